// Every control of the runtime's windows has a name a screen reader reads:
// the gallery (with a video theme selected, so its video settings show, and
// its list of themes), the settings, About and Make Theme dialogs, and the
// two dialogs that make a theme.
#include "runtime/dialogs/FrmAbout.h"
#include "runtime/dialogs/FrmVtSetting.h"
#include "runtime/gallery/FileChoice.h"
#include "runtime/gallery/FrmChangeTheme.h"
#include "runtime/gallery/GalleryGrid.h"
#include "runtime/maketheme/FrmImportTheme.h"

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "platform/os/Asker.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"

#include "support/AccessibleNames.h"
#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class AccessibleNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        // The build's own resources (the gallery's fallback pictures).
        SetExePath(QStringLiteral(VT_BIN_DIR "/"));
        SetDesignerBuild(false);
        SetLauncher(&m_launcher);
        SetAsker(&m_asker);
        // The video dialog asks for its file as it opens: none is chosen.
        SetFileChooser([](QWidget *, const QString &, const QString &) { return QString(); });
        LoadCfg();
        for (const auto &[folder, type] : {std::pair{"Clock", 0}, std::pair{"Film", 1}, std::pair{"Site", 2}})
            ASSERT_TRUE(WriteTestFile(ThemesPath() + folder + "/theme.vnt",
                                      QStringLiteral("{\"name\":\"%1\",\"themeType\":%2,\"src\":\"v.mp4\"}")
                                          .arg(QString::fromLatin1(folder))
                                          .arg(type)
                                          .toUtf8()));
        ThemeName = QStringLiteral("Film");
    }
    void TearDown() override
    {
        SetFileChooser({});
        SetAsker(nullptr);
        SetLauncher(nullptr);
        ThemeName = QStringLiteral("Default");
        ConfigIni().close();
        SettingIni().close();
    }

    PrivateHome m_home;
    RecordingLauncher m_launcher;
    ScriptedAsker m_asker{AskRequest::No};
};

} // namespace

TEST_F(AccessibleNames, EveryControlOfTheRuntimesWindowsHasAName)
{
    const struct
    {
        const char *window;
        std::function<QWidget *()> make;
    } windows[] = {
        {"gallery", [] { return new TFrmChangeTheme(nullptr); }},
        {"settings", [] { return new TFrmVtSetting; }},
        {"About", [] { return new TFrmAbout; }},
        {"Make Theme", [] { return new TFrmMakeTheme; }},
        {"Import From Video", [] { return new TFrmImportVideo; }},
        {"Import From URL", [] { return new TFrmImportURL; }},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.window);
        std::unique_ptr<QWidget> window(w.make());
        window->show();
        vt_test::pump(100);
        const QStringList unnamed = vt_test::UnnamedControls(window.get());
        EXPECT_TRUE(unnamed.isEmpty()) << "unnamed:\n" << unnamed.join(QLatin1Char('\n')).toStdString();
        window->hide();
    }
}

// The gallery's list is a list of its themes to a screen reader: each item
// is named after its theme, the selected one says so, and an item's actions
// select it and apply it.
TEST_F(AccessibleNames, TheGallerysThemesCanBeFoundAndChosenByAScreenReader)
{
    TFrmChangeTheme gallery(nullptr);
    gallery.show();
    vt_test::pump(100);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(gallery.dg);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_FALSE(list->text(QAccessible::Name).isEmpty());
    ASSERT_EQ(list->childCount(), gallery.dg->count());
    QStringList names;
    int selected = -1;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *item = list->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(list->indexOfChild(item), i);
        EXPECT_EQ(item->parent(), list);
        EXPECT_TRUE(gallery.dg->viewport()->rect().contains(
            gallery.dg->viewport()->mapFromGlobal(item->rect().center())));
        names << item->text(QAccessible::Name);
        if (item->state().selected)
            selected = i;
    }
    for (const char *theme : {"Clock", "Film", "Site"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(theme))) << names.join(", ").toStdString();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(list->child(selected)->text(QAccessible::Name), "Film");
    // The item under a point is the cell there.
    const QRect first = list->child(0)->rect();
    EXPECT_EQ(list->childAt(first.center().x(), first.center().y()), list->child(0));

    // "SetFocus" selects; "Press" applies, as a double click does.
    const int other = selected == 0 ? 1 : 0;
    QAccessibleActionInterface *actions = list->child(other)->actionInterface();
    ASSERT_TRUE(actions);
    int applied = -1;
    QObject::connect(gallery.dg, &GalleryGrid::activated, [&](int index) { applied = index; });
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(gallery.dg->currentIndex(), other);
    EXPECT_TRUE(list->child(other)->state().selected);
    EXPECT_FALSE(list->child(selected)->state().selected);
    EXPECT_EQ(applied, -1);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(applied, other);
}
