// Every kind of theme through the gallery's thumbnail road, in an X session
// of its own: the web themes' pages are drawn by the browser engine, which
// needs a display with OpenGL.
#include "runtime/gallery/FirstFrame.h"
#include "runtime/gallery/GalleryFixture.h"

namespace {

using namespace gallery_test;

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
        { "type": "image", "name": "Left", "left": 0, "top": 0, "width": 960, "height": 1080, "src": "white.jpg" }
        ] } } } })")
            .arg(laidOut.red())
            .arg(laidOut.green())
            .arg(laidOut.blue())
            .toUtf8();
    const QByteArray white = jpeg({16, 16}, Qt::white, Qt::white);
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
                            {"white.jpg", white}}, {10, 64}, Qt::red, {120, 64}, Qt::blue},
        {"Video", 1, "v.mp4", {{"preview.jpg", jpeg({300, 300}, Qt::green, Qt::green)}}, {64, 64}, Qt::green},
        {"Designed", 0, "", {{"layout.jui", desktopLayout}, {"white.jpg", white}},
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

} // namespace
