// Every control of the designer's windows has a name a screen reader reads:
// the main window with an object selected (each tab of its property panel
// in turn, effects among them), New Theme, New Ratio, the colour picker, the font manager, and
// the target, trigger and tag pickers.
#include "ActionTestFixture.h"

#include "designer/dialogs/FrmCreateTheme.h"
#include "designer/pickers/FrmFontMgr.h"
#include "designer/pickers/FrmSelectBindDS.h"
#include "designer/pickers/FrmSelectColor.h"
#include "support/AccessibleNames.h"

#include <QLineEdit>
#include <QTabWidget>

#include <functional>

using namespace designer;
using namespace designer::actions;

namespace {

// The unnamed controls of the window, with each page of every tab control
// in it shown once (a hidden page is not read).
QStringList unnamedOnEveryPage(QWidget *window)
{
    QStringList unnamed = vt_test::UnnamedControls(window);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            vt_test::pump(20);
            for (const QString &line : vt_test::UnnamedControls(window))
                if (!unnamed.contains(line))
                    unnamed << line;
        }
        tabs->setCurrentIndex(shown);
    }
    return unnamed;
}

} // namespace

TEST_F(ActionEditorFixture, EveryControlOfTheDesignersWindowsHasAName)
{
    select("image1");
    vt_test::pump(100);
    auto *image1 = vt::scene::GetYControlBase(object("image1"));
    auto *text1 = vt::scene::GetYObjectBase(object("text1"));
    TThemeLoader *themeLoader = loader();
    QLineEdit bound;
    const struct
    {
        const char *window;
        std::function<QWidget *()> open;
        bool owned; // deleted here when done
    } windows[] = {
        {"main window, a picture selected", [this] { return static_cast<QWidget *>(form.get()); }, false},
        {"main window, a picture with effects selected",
         [this] {
             for (const char *effect : {"TGlowEffect", "TBlurEffect", "TShadowEffect", "THueAdjustEffect"})
                 props()->AddEffect(QString::fromLatin1(effect));
             return static_cast<QWidget *>(form.get());
         },
         false},
        {"main window, a text selected",
         [this] {
             select("text1");
             return static_cast<QWidget *>(form.get());
         },
         false},
        {"New Theme", [] { return new TFrmCreateTheme; }, true},
        {"New Ratio", [] { return new TFrmNewRatio; }, true},
        {"colour picker", [] { return new TFrmSelectColor; }, true},
        {"font manager", [] { return new TfrmFontMgr; }, true},
        {"target picker",
         [this] {
             panel->SelectAction("ready");
             panel->sbtAddCmdClick();
             return static_cast<QWidget *>(panel->targetPicker());
         },
         true},
        {"trigger picker",
         [&] {
             TFrmSelectTriggerCmd *picker = TriggerPicker(true);
             picker->Init(image1, text1->GetCMDIntf());
             return static_cast<QWidget *>(picker);
         },
         true},
        {"tag picker",
         [&] {
             return static_cast<QWidget *>(ShowSelectBindDS(&bound, &bound, nullptr, object("text1"),
                                                            [themeLoader] { return themeLoader->DataSources(); }));
         },
         true},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.window);
        QWidget *window = w.open();
        ASSERT_NE(window, nullptr);
        window->show();
        vt_test::pump(100);
        const QStringList unnamed = unnamedOnEveryPage(window);
        EXPECT_TRUE(unnamed.isEmpty()) << "unnamed:\n" << unnamed.join(QLatin1Char('\n')).toStdString();
        if (w.owned)
            delete window;
    }
}
