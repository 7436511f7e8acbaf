// The theme gallery, offscreen: the grid's arithmetic, thumbnails made on the
// worker and cached, what a selection shows, the video panel's writes and
// their way to the playing video, Apply, Pack and Import, Remove and what it
// refuses, and the way the program opens the gallery.
#include "runtime/FrmVTMain.h"
#include "runtime/TrayMenu.h"
#include "runtime/dialogs/RuntimeDialogs.h"
#include "runtime/dialogs/SwitchButton.h"
#include "runtime/gallery/FileChoice.h"
#include "runtime/gallery/FrmChangeTheme.h"
#include "runtime/gallery/GalleryGrid.h"
#include "runtime/gallery/ThumbnailWorker.h"
#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"
#include "support/RuntimeFakes.h"

#include "foundation/DebugLog.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "platform/ini/IniDocument.h"
#include "platform/os/Asker.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

using vt_test::waitUntil;

namespace {

// A video window that writes what the gallery tells it.
class SoundJournalVideo : public FakeVideoWindow
{
public:
    using FakeVideoWindow::FakeVideoWindow;
    void setThemeMute(bool on) override { calls << QStringLiteral("mute %1").arg(on); }
    void setThemeVolume(int v) override { calls << QStringLiteral("volume %1").arg(v); }
    void setThemeRate(double r) override { calls << QStringLiteral("rate %1").arg(r); }
    static QStringList calls;
};
QStringList SoundJournalVideo::calls;

class SoundJournalFactory : public FakeWindowFactory
{
public:
    explicit SoundJournalFactory(std::shared_ptr<RuntimeJournal> j) : FakeWindowFactory(j), m_j(std::move(j)) {}
    std::unique_ptr<IVideoWindow> createVideoWindow() override { return std::make_unique<SoundJournalVideo>(m_j); }

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

QByteArray themeVnt(const QString &name, int type, const QString &src = QString())
{
    return QStringLiteral("{\"name\":\"%1\",\"author\":\"A. %1\",\"themeType\":%2,\"src\":\"%3\"}")
        .arg(name)
        .arg(type)
        .arg(src)
        .toUtf8();
}

QByteArray jpeg(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, right.rgb());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
}

// Every file below a folder with its contents, by relative name.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        files.insert(f.mid(folder.size()), ReadTestFile(f));
    }
    return files;
}

class GalleryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        SetExePath(m_home.path() + QStringLiteral("/prog/"));
        SetDesignerBuild(false);
        SetLauncher(&m_launcher);
        SetAsker(&m_asker);
        LoadCfg();
        SoundJournalVideo::calls.clear();
        m_savedVolume = DefaultVolume;
    }
    void TearDown() override
    {
        SetFileChooser({});
        SetAsker(nullptr);
        SetLauncher(nullptr);
        DefaultVolume = m_savedVolume;
        ThemeName = QStringLiteral("Default");
        AppClosing = false;
        ConfigIni().close();
        SettingIni().close();
    }

    bool addTheme(const QString &folder, int type = 0, const QByteArray &preview = {})
    {
        bool ok = WriteTestFile(ThemesPath() + folder + "/theme.vnt", themeVnt(folder, type, "v.mp4"));
        if (!preview.isEmpty())
            ok = WriteTestFile(ThemesPath() + folder + "/preview.jpg", preview) && ok;
        return ok;
    }
    int indexOf(const TFrmChangeTheme &g, const QString &folder) const
    {
        for (int i = 0; i < g.themes().size(); ++i)
            if (g.themes().at(i).folderName == folder)
                return i;
        return -1;
    }
    QString configValue(const QString &folder, const QString &key)
    {
        IniDocument doc;
        doc.load(ThemesPath() + folder + "/config.ini");
        return doc.value("Theme", key, "<none>");
    }

    PrivateHome m_home;
    RecordingLauncher m_launcher;
    ScriptedAsker m_asker{AskRequest::Yes};
    int m_savedVolume = 40;
};

TEST(GalleryGridMath, ColumnsAndRowsFollowTheWidth)
{
    const struct
    {
        int width, themes, columns, rows;
    } cases[] = {
        {700, 12, 5, 3}, {260, 12, 2, 6}, {128, 3, 1, 3}, {0, 5, 1, 5},
        {129 * 7, 100, 7, 15}, {1000, 0, 7, 0}, {129, 1, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const int cols = gallery::ColumnCount(c.width);
        EXPECT_EQ(cols, c.columns);
        EXPECT_EQ(gallery::RowCount(c.themes, cols), c.rows);
    }
}

TEST(GalleryGridMath, APictureCoversTheThumbnailCentredSidewaysAndTopAligned)
{
    const struct
    {
        QSize picture;
        QRect rect;
    } cases[] = {
        {{400, 300}, {-21, 0, 171, 128}},
        {{300, 400}, {0, 0, 128, 171}},
        {{128, 128}, {0, 0, 128, 128}},
        {{64, 32}, {-64, 0, 256, 128}},
        {{1920, 1080}, {-50, 0, 228, 128}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture.width());
        EXPECT_EQ(gallery::ThumbnailPictureRect(c.picture), c.rect);
    }
    // The picture's left and right edges are cut evenly; the top stays.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (y < 30)
                picture.setPixel(x, y, qRgb(0, 0, 255));
    const QImage thumb = gallery::MakeThumbnail(picture);
    EXPECT_EQ(thumb.size(), QSize(128, 128));
    EXPECT_TRUE(near(thumb.pixel(64, 5), Qt::blue));   // the top band of the picture
    EXPECT_TRUE(near(thumb.pixel(64, 100), Qt::red));
    EXPECT_TRUE(near(thumb.pixel(0, 100), Qt::red));    // no white left
}

TEST_F(GalleryTest, ThumbnailsAreMadeOnTheWorkerCachedAndDrawnAtOnceNextTime)
{
    ASSERT_TRUE(addTheme("Pic", 0, jpeg({400, 300}, Qt::red, Qt::blue)));
    ASSERT_TRUE(addTheme("NoPic"));
    const QString cached = ThumbnailWorker::ThumbnailFolder() + "Pic.jpg";
    QFile::remove(cached);
    {
        TFrmChangeTheme g(nullptr);
        const int pic = indexOf(g, "Pic");
        ASSERT_GE(pic, 0);
        const QImage loading = g.dg->thumbnail(pic);
        bool shown = false;
        QObject::connect(&g, &TFrmChangeTheme::thumbnailShown, [&](const QString &f) { shown = f == "Pic"; });
        ASSERT_TRUE(waitUntil([&] { return shown; }, 10000));
        const QImage made = g.dg->thumbnail(pic);
        EXPECT_NE(made, loading);
        EXPECT_EQ(made.size(), QSize(128, 128));
        // Half red, half blue, 21 pixels of the left cut away.
        EXPECT_TRUE(near(made.pixel(10, 64), Qt::red));
        EXPECT_TRUE(near(made.pixel(120, 64), Qt::blue));
        EXPECT_FALSE(g.dg->thumbnail(indexOf(g, "NoPic")).isNull());
    }
    ASSERT_TRUE(QFileInfo(cached).isFile());
    EXPECT_EQ(QImage(cached).size(), QSize(128, 128));

    // Cached: the grid has it before any event runs, and no worker starts.
    TFrmChangeTheme again(nullptr);
    EXPECT_FALSE(again.isMakingThumbnails());
    EXPECT_TRUE(near(again.dg->thumbnail(indexOf(again, "Pic")).pixel(10, 64), Qt::red));
}

// Every kind of theme through the gallery's one road to a thumbnail: a
// picture of its own wins; a desktop theme without one gets its first page
// as laid out (drawn in a process of its own); a web
// theme without one gets its page, through the wallpaper's browser; what has
// no first frame keeps the stand-in and says why in the log.
TEST_F(GalleryTest, EveryKindOfThemeGetsItsThumbnailFromItsPictureOrItsFirstFrame)
{
    const QColor laidOut(20, 120, 200);
    const QColor page(199, 21, 133);
    const QByteArray desktopLayout =
        QStringLiteral(R"({ "layout": { "color": "%1,%2,%3,255", "pages": { "main": { "controls": [
        { "type": "image", "name": "Left", "left": 0, "top": 0, "width": 960, "height": 1080, "src": "white.png" }
        ] } } } })")
            .arg(laidOut.red())
            .arg(laidOut.green())
            .arg(laidOut.blue())
            .toUtf8();
    QImage white(16, 16, QImage::Format_RGB32);
    white.fill(Qt::white);
    QByteArray whitePng;
    {
        QBuffer buffer(&whitePng);
        buffer.open(QIODevice::WriteOnly);
        white.save(&buffer, "PNG");
    }
    const QByteArray sizedInfo = R"({"name":"%1","width":1920,"height":1080,"themeType":%2,"src":"%3"})";
    auto info = [&](const char *folder, int type, const char *src) {
        return QString::fromLatin1(sizedInfo).arg(QLatin1String(folder)).arg(type).arg(QLatin1String(src)).toUtf8();
    };
    const struct
    {
        const char *folder;
        int type;
        const char *src;
        QList<QPair<const char *, QByteArray>> files;
        // Where to look and what to see; an invalid colour: the stand-in.
        QPoint at;
        QColor seen;
        QPoint at2 = {};
        QColor seen2 = {};
    } cases[] = {
        {"Picture", 0, "", {{"preview.jpg", jpeg({400, 300}, Qt::red, Qt::blue)}, {"layout.jui", desktopLayout},
                            {"white.png", whitePng}}, {10, 64}, Qt::red, {120, 64}, Qt::blue},
        {"Video", 1, "v.mp4", {{"preview.jpg", jpeg({300, 300}, Qt::green, Qt::green)}}, {64, 64}, Qt::green},
        {"Designed", 0, "", {{"layout.jui", desktopLayout}, {"white.png", whitePng}},
         {20, 64}, Qt::white, {110, 64}, laidOut},
        {"Page", 2, "index.html", {{"index.html", QStringLiteral(R"(<!doctype html><html><body style="margin:0;background:%1"></body></html>)")
                                                      .arg(page.name()).toUtf8()}},
         {64, 64}, page},
        {"BrokenLayout", 0, "", {{"layout.jui", "{ \"layout\": { \"pages\": "}}, {64, 64}, QColor()},
        {"NoLayout", 0, "", {}, {64, 64}, QColor()},
        {"NoPage", 2, "missing.html", {}, {64, 64}, QColor()},
        {"VideoWithoutPicture", 1, "v.mp4", {}, {64, 64}, QColor()},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(WriteTestFile(ThemesPath() + c.folder + "/theme.vnt", info(c.folder, c.type, c.src)));
        for (const auto &f : c.files)
            ASSERT_TRUE(WriteTestFile(ThemesPath() + c.folder + "/" + f.first, f.second));
    }
    const QString shownTheme = ThemeName;
    const QString shownFolder = CurThemePath();
    const QString log = m_home.path() + "/debug.log";
    SetDebugLogFile(log);

    auto check = [&](TFrmChangeTheme &g, const char *when) {
        SCOPED_TRACE(when);
        const QImage standIn = g.dg->thumbnail(indexOf(g, "VideoWithoutPicture"));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.folder);
            const QImage thumb = g.dg->thumbnail(indexOf(g, c.folder));
            ASSERT_EQ(thumb.size(), QSize(128, 128));
            if (!c.seen.isValid()) {
                EXPECT_EQ(thumb, standIn);
                EXPECT_FALSE(QFileInfo::exists(ThumbnailWorker::ThumbnailFolder() + c.folder + ".jpg"));
                continue;
            }
            EXPECT_TRUE(near(thumb.pixel(c.at), c.seen)) << QColor(thumb.pixel(c.at)).name().toStdString();
            if (c.seen2.isValid()) {
                EXPECT_TRUE(near(thumb.pixel(c.at2), c.seen2)) << QColor(thumb.pixel(c.at2)).name().toStdString();
            }
            EXPECT_TRUE(QFileInfo(ThumbnailWorker::ThumbnailFolder() + c.folder + ".jpg").isFile());
        }
    };
    {
        TFrmChangeTheme g(nullptr);
        // At once: the list with stand-ins, the pictures still to come.
        EXPECT_TRUE(g.isMakingThumbnails());
        ASSERT_TRUE(waitUntil([&] { return !g.isMakingThumbnails(); }, 180000));
        check(g, "made");
    }
    // Nothing went into the themes' folders, and the theme being shown is
    // still the current one.
    for (const auto &c : cases) {
        EXPECT_EQ(QFileInfo::exists(ThemesPath() + c.folder + "/preview.jpg"),
                  QByteArray(c.folder) == "Picture" || QByteArray(c.folder) == "Video")
            << c.folder;
    }
    EXPECT_EQ(ThemeName, shownTheme);
    EXPECT_EQ(CurThemePath(), shownFolder);
    // One line for each theme whose first frame could not be made, naming
    // it; nothing for those that have nothing to make one of.
    FlushDebugLog();
    const QString lines = QString::fromUtf8(ReadTestFile(log));
    for (const char *folder : {"BrokenLayout", "NoPage"})
        EXPECT_EQ(lines.count(QStringLiteral("no thumbnail of the theme \"%1\"").arg(QLatin1String(folder))), 1)
            << folder << "\n"
            << lines.toStdString();
    for (const char *folder : {"NoLayout", "VideoWithoutPicture"})
        EXPECT_EQ(lines.count(QStringLiteral("\"%1\"").arg(QLatin1String(folder))), 0) << folder;

    // Cached: drawn at once next time.
    {
        TFrmChangeTheme again(nullptr);
        for (const char *folder : {"Picture", "Designed", "Page"})
            EXPECT_NE(again.dg->thumbnail(indexOf(again, folder)), again.dg->thumbnail(indexOf(again, "NoLayout")))
                << folder;
        ASSERT_TRUE(waitUntil([&] { return !again.isMakingThumbnails(); }, 180000));
        check(again, "cached");
    }

    // A layout saved again (the designer) makes its first frame again.
    const QColor changed(230, 200, 20);
    QByteArray relaid = desktopLayout;
    relaid.replace(QStringLiteral("%1,%2,%3").arg(laidOut.red()).arg(laidOut.green()).arg(laidOut.blue()).toUtf8(),
                   QStringLiteral("%1,%2,%3").arg(changed.red()).arg(changed.green()).arg(changed.blue()).toUtf8());
    const QString cached = ThumbnailWorker::ThumbnailFolder() + "Designed.jpg";
    QFile layout(ThemesPath() + "Designed/layout.jui");
    ASSERT_TRUE(WriteTestFile(layout.fileName(), relaid));
    ASSERT_TRUE(layout.open(QIODevice::ReadWrite));
    ASSERT_TRUE(layout.setFileTime(QFileInfo(cached).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    layout.close();
    TFrmChangeTheme third(nullptr);
    ASSERT_TRUE(waitUntil([&] { return !third.isMakingThumbnails(); }, 180000));
    const QImage remade = third.dg->thumbnail(indexOf(third, "Designed"));
    EXPECT_TRUE(near(remade.pixel(110, 64), changed)) << QColor(remade.pixel(110, 64)).name().toStdString();
    SetDebugLogFile(QString());
}

TEST_F(GalleryTest, AHundredThumbnailsArriveOneByOneWhileTheWindowGoesOn)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(addTheme(QStringLiteral("T%1").arg(i), 0, jpeg({320, 240}, Qt::green, Qt::yellow)));
    int shown = 0;
    int ticksBetween = 0;
    int arrivalsWithTicks = 0;
    TFrmChangeTheme g(nullptr);
    // The list is there before any thumbnail: none arrived inside the
    // constructor.
    const bool hasDefault = QFileInfo(ThemesPath() + "Default/theme.vnt").isFile();
    EXPECT_EQ(g.themes().size(), 100 + (hasDefault ? 1 : 0));
    EXPECT_EQ(shown, 0);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticksBetween; });
    ticker.start(0);
    QObject::connect(&g, &TFrmChangeTheme::thumbnailShown, [&] {
        ++shown;
        if (ticksBetween > 0)
            ++arrivalsWithTicks;
        ticksBetween = 0;
    });
    ASSERT_TRUE(waitUntil([&] { return shown == 100; }, 60000)) << shown;
    // The event loop ran between the arrivals, not after all of them.
    EXPECT_GT(arrivalsWithTicks, 10);
}

// A theme's title and author are text of a downloaded file: markup in them
// is shown as its characters, as a screen reader reads them too.
TEST_F(GalleryTest, MarkupInAThemesTitleAndAuthorIsShownAsItsCharacters)
{
    const QString markup = QStringLiteral("<b>Bold</b><img src=\\\"/etc/hostname\\\">");
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Marked/theme.vnt",
                              QStringLiteral("{\"name\":\"%1\",\"author\":\"%1\",\"themeType\":0}")
                                  .arg(markup)
                                  .toUtf8()));
    TFrmChangeTheme g(nullptr);
    g.show();
    g.dg->setCurrentIndex(indexOf(g, "Marked"));
    const QString shown = QStringLiteral("<b>Bold</b><img src=\"/etc/hostname\">");
    for (QLabel *label : {g.lbt, g.lba}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), shown);
    }
}

TEST_F(GalleryTest, ASelectionShowsTheThemeAndItsVideoSettings)
{
    ASSERT_TRUE(addTheme("Vid", 1));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Vid/config.ini", "[Theme]\nmute=1\nvolume=30\nspeed=150\n"));
    ASSERT_TRUE(addTheme("Page", 2));
    ASSERT_TRUE(addTheme("Plain", 7));
    DefaultVolume = 40;
    TFrmChangeTheme g(nullptr);
    g.show();
    const struct
    {
        const char *folder;
        const char *type;
        bool panel;
    } cases[] = {{"Vid", "Video", true}, {"Page", "Web", false}, {"Plain", "Active Desktop", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        g.dg->setCurrentIndex(indexOf(g, c.folder));
        ASSERT_EQ(g.curTi()->folderName, c.folder);
        EXPECT_EQ(g.lbt->text(), c.folder);
        EXPECT_EQ(g.lba->text(), QStringLiteral("A. ") + c.folder);
        EXPECT_EQ(g.lbtype2->text(), c.type);
        EXPECT_EQ(g.plVideoset->isVisible(), c.panel);
        EXPECT_FALSE(g.imgPreview->pixmap().isNull()); // the stand-in picture
    }
    g.dg->setCurrentIndex(indexOf(g, "Vid"));
    EXPECT_TRUE(g.swMute->isChecked());
    EXPECT_EQ(g.tbV->value(), 30);
    EXPECT_EQ(g.tbps->value(), 150);
    EXPECT_EQ(g.lbV->text(), "Volume (30%)");
    EXPECT_EQ(g.lbps->text(), "Play Speed (150%)");
    // Filling the panel wrote nothing.
    EXPECT_EQ(configValue("Vid", "volume"), "30");
    EXPECT_TRUE(SoundJournalVideo::calls.isEmpty());
}

TEST_F(GalleryTest, VideoSettingsGoToTheSelectedThemeAndTheRunningVideo)
{
    ASSERT_TRUE(addTheme("Playing", 1));
    ASSERT_TRUE(addTheme("Other", 1));
    FakeRuntime fakes;
    RuntimeServices services = fakes.services();
    services.windows = std::make_shared<SoundJournalFactory>(fakes.journal);
    TFrmVTMain form(services);
    form.LoadTheme("Playing", true);
    ASSERT_NE(form.videoWindow(), nullptr);
    DefaultVolume = 40;

    TFrmChangeTheme g(&form);
    ASSERT_EQ(g.curTi()->folderName, "Playing");
    // Another video theme: its file is written, the running video changes.
    g.dg->setCurrentIndex(indexOf(g, "Other"));
    g.tbV->setValue(77);
    g.swMute->setChecked(true);
    g.tbps->setValue(250);
    EXPECT_EQ(configValue("Other", "volume"), "77");
    EXPECT_EQ(configValue("Other", "mute"), "1");
    EXPECT_EQ(configValue("Other", "speed"), "250");
    EXPECT_EQ(configValue("Playing", "volume"), "<none>");
    EXPECT_EQ(SoundJournalVideo::calls, (QStringList{"volume 77", "mute 1"}));
    // The speed waits for the slider to rest.
    ASSERT_TRUE(waitUntil([&] { return SoundJournalVideo::calls.size() == 3; }, 3000));
    EXPECT_EQ(SoundJournalVideo::calls.last(), "rate 2.5");

    // The current theme: through its store, so store and file agree.
    g.dg->setCurrentIndex(indexOf(g, "Playing"));
    g.tbV->setValue(55);
    EXPECT_EQ(ConfigIni().readInt("Theme", "volume", 40), 55);
    EXPECT_EQ(configValue("Playing", "volume"), "55");

    // Reset: speed 100, the default volume, sound on.
    g.btReset->click();
    EXPECT_EQ(g.tbps->value(), 100);
    EXPECT_EQ(g.tbV->value(), 40);
    EXPECT_FALSE(g.swMute->isChecked());
    EXPECT_EQ(SoundJournalVideo::calls.last(), "mute 0");
}

TEST_F(GalleryTest, WithGlobalMuteOnAVideoThemesSwitchShowsItMutedAndKeepsItsOwnChoice)
{
    ASSERT_TRUE(addTheme("Loud", 1));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Loud/config.ini", "[Theme]\nmute=0\n"));
    const struct
    {
        bool global;
        bool checked, enabled;
        const char *text;
    } cases[] = {{false, false, true, "Off"}, {true, true, false, "On"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.global);
        IsGlobalMute = c.global;
        TFrmChangeTheme g(nullptr);
        g.show();
        g.dg->setCurrentIndex(indexOf(g, "Loud"));
        EXPECT_EQ(g.swMute->isChecked(), c.checked);
        EXPECT_EQ(g.swMute->isEnabled(), c.enabled);
        EXPECT_EQ(g.swMute->stateText(), c.text);
        // Reset keeps the theme's own sound on, and the switch still tells
        // the truth.
        g.btReset->click();
        EXPECT_EQ(g.swMute->isChecked(), c.checked);
        EXPECT_EQ(configValue("Loud", "mute"), "0");
    }
    IsGlobalMute = false;
}

TEST_F(GalleryTest, ApplyAndOkSwitchToTheSelectedTheme)
{
    ASSERT_TRUE(addTheme("First"));
    ASSERT_TRUE(addTheme("Second", 2));
    FakeRuntime fakes;
    TFrmVTMain form(fakes.services());
    form.LoadTheme("First", true);
    fakes.journal->take();

    TFrmChangeTheme g(&form);
    EXPECT_EQ(g.curTi()->folderName, "First"); // opens at the current theme
    g.btApply->click();                        // already current: nothing
    EXPECT_TRUE(fakes.journal->take().isEmpty());
    g.dg->setCurrentIndex(indexOf(g, "Second"));
    g.btApply->click();
    EXPECT_EQ(ThemeName, "Second");
    EXPECT_TRUE(fakes.journal->take().contains("web created"));
    g.dg->setCurrentIndex(indexOf(g, "First"));
    g.btOK->click();
    EXPECT_EQ(ThemeName, "First");
    EXPECT_EQ(g.result(), QDialog::Accepted);
}

TEST_F(GalleryTest, PackThenRemoveThenImportGivesTheThemeBack)
{
    ASSERT_TRUE(addTheme("Trip", 0, jpeg({64, 64}, Qt::red, Qt::red)));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Trip/images/a.png", "not really a png"));
    const QMap<QString, QByteArray> before = filesBelow(ThemesPath() + "Trip");

    TFrmChangeTheme g(nullptr);
    g.dg->setCurrentIndex(indexOf(g, "Trip"));
    g.btPack->click();
    const QString package = g.lastPackage();
    ASSERT_TRUE(QFileInfo(package).isFile()) << package.toStdString();
    EXPECT_TRUE(package.startsWith(PackagedPath()));
    EXPECT_EQ(g.btPack->text(), "Pack");
    EXPECT_TRUE(g.isEnabled());

    m_asker.clear();
    g.btRemove->click();
    ASSERT_EQ(m_asker.requests().size(), 1);
    EXPECT_EQ(m_asker.requests().first().text, "Delete Theme \"Trip\"?");
    EXPECT_FALSE(QFileInfo::exists(ThemesPath() + "Trip"));
    EXPECT_EQ(indexOf(g, "Trip"), -1);

    SetFileChooser([&](QWidget *, const QString &, const QString &filter) {
        EXPECT_TRUE(filter.contains("*.vnp"));
        return package;
    });
    g.btImport->click();
    EXPECT_EQ(filesBelow(ThemesPath() + "Trip"), before);
    ASSERT_NE(g.curTi(), nullptr);
    EXPECT_EQ(g.curTi()->folderName, "Trip");
}

TEST_F(GalleryTest, RemoveTakesOnlyAFolderDirectlyUnderThemesAndNoLink)
{
    const QString outside = m_home.path() + "/outside/";
    ASSERT_TRUE(WriteTestFile(outside + "theme.vnt", themeVnt("Outside", 0)));
    ASSERT_TRUE(WriteTestFile(outside + "keep.txt", "keep"));
    ASSERT_TRUE(QFile::link(QDir::cleanPath(outside), ThemesPath() + "Linked"));
    ASSERT_TRUE(addTheme("Real"));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Real/sub/file.txt", "x"));

    const char *refused[] = {"Linked", "../outside", "..", ".", "", "Real/sub", " Real", "Missing"};
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_FALSE(TFrmChangeTheme::RemoveThemeFolder(QString::fromUtf8(name), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(outside + "keep.txt").isFile());
    EXPECT_TRUE(QFileInfo(ThemesPath() + "Linked").isSymLink());
    EXPECT_TRUE(QFileInfo(ThemesPath() + "Real/sub/file.txt").isFile());

    // Through the gallery: the linked theme is listed but not removed.
    TFrmChangeTheme g(nullptr);
    const int linked = indexOf(g, "Linked");
    if (linked >= 0) {
        g.dg->setCurrentIndex(linked);
        m_asker.clear();
        g.btRemove->click();
        EXPECT_EQ(m_asker.requests().size(), 2); // the question and the refusal
        EXPECT_TRUE(QFileInfo(outside + "keep.txt").isFile());
    }
    EXPECT_TRUE(TFrmChangeTheme::RemoveThemeFolder("Real"));
    EXPECT_FALSE(QFileInfo::exists(ThemesPath() + "Real"));

    // "No" keeps the theme.
    ASSERT_TRUE(addTheme("Kept"));
    g.UpdateList();
    g.dg->setCurrentIndex(indexOf(g, "Kept"));
    m_asker.setAnswer(AskRequest::No);
    g.btRemove->click();
    EXPECT_TRUE(QFileInfo(ThemesPath() + "Kept/theme.vnt").isFile());
}

TEST_F(GalleryTest, TheDownloadButtonNeedsADownloadAddress)
{
    TFrmChangeTheme without(nullptr);
    EXPECT_FALSE(without.btDown->isEnabled());
    SettingIni().writeStr("Web", "ThemeDownloadPage", "https://example.org/themes", "");
    TFrmChangeTheme with(nullptr);
    EXPECT_TRUE(with.btDown->isEnabled());
    with.btDown->click();
    EXPECT_EQ(m_launcher.calls(), QStringList{"open https://example.org/themes"});
}

TEST_F(GalleryTest, TheProgramOpensTheGalleryFromTheTrayAndWhenItsThemeIsGone)
{
    FakeRuntime fakes;
    RuntimeServices services = fakes.services();
    auto dialogs = std::make_shared<RuntimeDialogs>();
    services.dialogs = dialogs;
    TFrmVTMain form(services);
    ASSERT_TRUE(addTheme("Here"));
    ThemeName = "Here";
    isFirstRun = false;
    form.FormCreate({"vantora"});
    form.pmPopup();
    for (const char *item : {"miChangeTheme", "miCreateTheme"})
        EXPECT_TRUE(form.tray()->action(item)->isEnabled()) << item;

    for (const char *how : {"click", "menu"}) {
        SCOPED_TRACE(how);
        bool open = false;
        QTimer::singleShot(0, [&] {
            open = dialogs->galleryDialog() && dialogs->galleryDialog()->isVisible();
            dialogs->closeAll();
        });
        if (QByteArray(how) == "click")
            Q_EMIT form.tray()->clicked();
        else
            form.tray()->action("miChangeTheme")->trigger();
        EXPECT_TRUE(open);
        EXPECT_EQ(dialogs->galleryDialog(), nullptr);
    }
    AppClosing = false;

    // The current theme was removed: the next start opens the gallery.
    FakeRuntime next;
    ThemeName = "Removed";
    TFrmVTMain again(next.services());
    again.FormCreate({"vantora"});
    EXPECT_TRUE(waitUntil([&] { return next.journal->lines.contains("gallery opened"); }, 3000));
    AppClosing = false;
}

} // namespace
