// A theme made in the designer and shown by the runtime: a new theme with
// an empty text, an empty picture, a date-and-time source and a setting
// page; in the property panel the text is bound to the clock's time tag
// through the tag picker, the picture imported from outside the theme, a
// glow effect added that shows on hover, a context-menu item added and the
// setting page bound to the clock; saved, the runtime's loader reads it
// without a problem and shows all of it.
#include "FramesFakes.h"

#include "designer/frames/ConMenuFrame.h"
#include "designer/frames/PictureImport.h"
#include "foundation/Paths.h"
#include "designer/frames/Propertys.h"
#include "designer/frames/RowBuilder.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YControlBase.h"
#include "scene/controls/VtImage.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt::frames;

namespace {

// The shell's import, over a file the user "picked".
class ImportingHost : public FakeFramesHost
{
public:
    QStringList ImportPictures(QWidget *, const QString &, bool, const QString &subFolder) override
    {
        const RImportedFile r = CopyFileIntoTheme(picked, CurThemePath(), subFolder);
        if (!r.ok())
            messages << r.error;
        return r.ok() ? QStringList{r.path} : QStringList();
    }
    QString picked;
};

QByteArray newThemeLayout()
{
    return R"({
  "layout": {
    "pages": {
      "page1": {
        "controls": [
          {"type": "text", "name": "Time", "left": 10, "top": 10, "width": 200, "height": 40, "text": ""},
          {"type": "image", "name": "Photo", "left": 10, "top": 60, "width": 50, "height": 50}
        ]
      }
    }
  },
  "dataSource": [{"type": "dateTimeData", "name": "Clock"}],
  "setting": {"Look": {"isCustom": false, "items": {}}},
  "actions": {"wave": {"enabled": true, "commands": [{"cmd": "move", "target": "Photo", "x": 5}]}}
})";
}

TEST(EndToEnd, AThemeEditedInThePanelLoadsInTheRuntime)
{
    QTemporaryDir outside;
    const QString picture = outside.filePath(QStringLiteral("photo.png"));
    {
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(picture));
    }
    QString themeFolder;
    PanelTheme made(newThemeLayout());
    {
        ASSERT_NE(made.object("Time"), nullptr) << made.messages.join('\n').toStdString();
        ImportingHost host;
        host.loader = made.loader.get();
        host.picked = picture;
        themeFolder = CurThemePath();
        TFmPropertys panel(&host);

        // the text, bound to the clock's time tag chosen in the tag picker
        panel.InitAllFM(made.object("Time"));
        auto *memo = panel.Frame("TfmText")->findChild<QPlainTextEdit *>(QStringLiteral("Text"));
        ASSERT_NE(memo, nullptr);
        host.tagToPick = QStringLiteral("${clock.time}");
        panel.Frame("TfmText")->findChild<QPushButton *>(QStringLiteral("Select from DataSource"))->click();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("${clock.time}"));

        // the picture, imported from outside the theme
        panel.InitAllFM(made.object("Photo"));
        panel.Frame("TFmImage")->findChild<QPushButton *>(QStringLiteral("Import from file"))->click();
        EXPECT_EQ(panel.Frame("TFmImage")->findChild<QLineEdit *>(QStringLiteral("Source"))->text(),
                  QStringLiteral("photo.png"));
        EXPECT_TRUE(QFileInfo(themeFolder + QStringLiteral("/photo.png")).isFile());

        // a glow that shows while the mouse is over it
        ASSERT_TRUE(panel.AddEffect(QStringLiteral("TGlowEffect")));
        TFmEfBase *glow = nullptr;
        for (TFmEfBase *f : panel.EffectFrames())
            if (f && f->efClassType() == QLatin1String("TGlowEffect"))
                glow = f;
        ASSERT_TRUE(glow && glow->ef);
        glow->cbTrigger->setCurrentIndex(1);
        EXPECT_EQ(glow->ef->trigger(), QStringLiteral("IsMouseOver=true"));

        // a context-menu item running the theme's action
        auto *menu = qobject_cast<TFmConMenu *>(panel.Frame("TFmConMenu"));
        ASSERT_NE(menu, nullptr);
        menu->btAddClick();
        menu->findChild<QLineEdit *>(QStringLiteral("Title"))->setText(QStringLiteral("Wave"));
        menu->findChild<QComboBox *>(QStringLiteral("OnClick"))->setCurrentText(QStringLiteral("wave"));
        menu->btDoneClick();

        // the setting page bound to the clock
        TSettingPage *page = SettingPageList().front().get();
        panel.InitAllFM(page);
        auto *sources = panel.Frame("TFmSettingPage")->findChild<QComboBox *>(QStringLiteral("Bind DataSource"));
        sources->setCurrentIndex(sources->findText(QStringLiteral("Clock")));
        EXPECT_EQ(page->Datasource, QStringLiteral("Clock"));

        QString error;
        ASSERT_TRUE(made.loader->SaveTheme(&error)) << error.toStdString();
        EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();
    }

    // the runtime reads what was saved
    made.loader.reset();
    SetDesignerBuild(false);
    vt::ui::Scene scene;
    auto *root = new vt::ui::Layout;
    root->setWidth(400);
    root->setHeight(300);
    scene.addItem(root);
    QStringList problems;
    {
        TThemeLoader runtime(nullptr, QString(), root, false, 400, 300);
        runtime.messageSink = [&](const QString &m) { problems << m; };
        runtime.summarySink = [&](const QString &m) { problems << m; };
        runtime.loadTheme(QStringLiteral("Panel"));
        EXPECT_TRUE(runtime.LoadProblems().isEmpty()) << problems.join('\n').toStdString();

        QObject *time = runtime.FindObject(QStringLiteral("Time"));
        ASSERT_NE(time, nullptr);
        EXPECT_EQ(vt::scene::GetYObjectBase(time)->GetBindingDataSource(), QStringLiteral("${clock.time}"));
        // the text shows the clock's time, not the tag
        const QString shown = vt::ui::PropertyByPath(time, u"Text").toString();
        EXPECT_FALSE(shown.contains(QStringLiteral("${"))) << shown.toStdString();

        auto *photo = qobject_cast<vt::scene::TvtImage *>(runtime.FindObject(QStringLiteral("Photo")));
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(vt::scene::GetYObjectBase(photo)->GetBindingDataSource(), QStringLiteral("photo.png"));
        EXPECT_TRUE(photo->Src().endsWith(QStringLiteral("/photo.png")));
        EXPECT_FALSE(photo->Bitmap()->isEmpty()) << "the picture shows";
        vt::scene::YControlBase *ycon = vt::scene::GetYControlBase(photo);
        ASSERT_EQ(ycon->efList().size(), 1);
        EXPECT_EQ(vt::ui::ClassRegistry::instance().nameOf(ycon->efList().first()), QStringLiteral("TGlowEffect"));
        EXPECT_EQ(ycon->efList().first()->trigger(), QStringLiteral("IsMouseOver=true"));
        ASSERT_EQ(ycon->miList().size(), 1);
        EXPECT_EQ(ycon->miList().first()->Text, QStringLiteral("Wave"));
        EXPECT_EQ(ycon->miList().first()->OnClick, QStringLiteral("wave"));

        ASSERT_FALSE(SettingPageList().empty());
        EXPECT_EQ(SettingPageList().front()->Datasource, QStringLiteral("Clock"));
        EXPECT_NE(runtime.FindObject(QStringLiteral("Clock")), nullptr);
    }
    delete root;
}

} // namespace
