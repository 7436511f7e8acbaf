// A new user's first start of the real program: the theme gallery opens over
// the desktop, its buttons are found by name and pressed with the pointer,
// and the program goes on showing the theme. The gallery opened from the
// tray shows themes that were never shown by their first frames.
#include "../XSession.h"
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include <QFileInfo>
#include <QImage>

#include <optional>

#include <gtest/gtest.h>

namespace {

const QString kApp = QStringLiteral("vantora");

TEST(FirstStartJourney, GalleryOpensAndClosesWithThePointer)
{
    PrivateHome home;
    home.useRuntimeFolder();
    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path());
    ASSERT_TRUE(vantora.running());

    const auto cancel = journey::find(kApp, {QStringLiteral("Cancel"), QStringLiteral("push button"),
                                             QStringLiteral("Change Theme")},
                                      30000);
    ASSERT_TRUE(cancel) << qPrintable(journey::dump(kApp));
    EXPECT_TRUE(journey::find(kApp, {QStringLiteral("Import Package"), QStringLiteral("push button")}, 2000));

    journey::click(*cancel);
    // The gallery is gone and the desktop theme goes on.
    EXPECT_TRUE(vt_test::waitUntil(
        [] { return !journey::find(kApp, {QStringLiteral("Change Theme"), QStringLiteral("dialog")}, 500); }, 15000));
    EXPECT_TRUE(vantora.running());
}

// A session with no notification area (this one has no panel): a note on the
// screen says so once, and a right click on an empty place of the theme opens
// what the tray icon's menu would.
TEST(FirstStartJourney, WithoutANotificationAreaANoteSaysSoOnceAndTheThemeHasTheMenu)
{
    PrivateHome home;
    home.useRuntimeFolder();
    const journey::Query told{QStringLiteral("re:^No notification area was found"), QStringLiteral("label")};
    {
        journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path());
        ASSERT_TRUE(vantora.running());
        ASSERT_TRUE(journey::clickOn(kApp, {QStringLiteral("Cancel"), QStringLiteral("push button"),
                                            QStringLiteral("Change Theme")},
                                     1, 1, 30000))
            << qPrintable(journey::dump(kApp));
        const auto note = journey::find(kApp, told, 20000);
        ASSERT_TRUE(note) << qPrintable(journey::dump(kApp));

        // The menu opens where the pointer is: light menu rows on the dark
        // sky, below and right of the click.
        const QPoint empty(40, 540);
        journey::click(empty, 3);
        // (The few stars of the sky there are single light pixels.)
        int light = 0;
        EXPECT_TRUE(vt_test::waitUntil(
            [&] {
                light = journey::pixelsLike(journey::screenshot(), QRect(empty, QSize(160, 160)), qRgb(240, 240, 240),
                                            60);
                return light > 3000;
            },
            10000))
            << "no menu at the click: " << light << " light pixels of 6400 looked at";
        journey::key(QStringLiteral("Escape"));
        // A click puts the note away.
        journey::click(note->center());
        EXPECT_TRUE(vt_test::waitUntil([&] { return !journey::find(kApp, told, 500); }, 10000));
        EXPECT_TRUE(vantora.running());
    }
    // The same user's next start says nothing of it again (the log still
    // does, once the start has waited for a panel).
    journey::Program again(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path());
    ASSERT_TRUE(vt_test::waitUntil([&] { return again.errorText().contains(QStringLiteral("No notification area")); },
                                   30000))
        << qPrintable(again.errorText());
    EXPECT_FALSE(journey::find(kApp, told, 2000)) << qPrintable(journey::dump(kApp));
}

// A user with a theme made in the designer and a web theme, neither with a
// picture of its own nor ever shown, opens the gallery from the tray: both
// tiles come to show their first frame, not the stand-in.
TEST(FirstStartJourney, GalleryTilesShowTheFirstFrameOfThemesNeverShown)
{
    xsession::TrayHost trayer;
    ASSERT_TRUE(trayer.started());
    PrivateHome home;
    home.useRuntimeFolder();
    const QString dataRoot = home.path() + QStringLiteral("/Documents/Vantora/");
    const QString themes = dataRoot + QStringLiteral("Themes/");
    const QRgb designed = qRgb(20, 120, 200);
    const QRgb page = qRgb(199, 21, 133);
    ASSERT_TRUE(WriteTestFile(themes + "Designed/theme.vnt", R"({"name":"Designed","width":1920,"height":1080})"));
    ASSERT_TRUE(WriteTestFile(themes + "Designed/layout.jui",
                              R"({ "layout": { "color": "20,120,200,255", "pages": { "main": { "controls": [] } } } })"));
    ASSERT_TRUE(WriteTestFile(themes + "Page/theme.vnt", R"({"name":"Page","themeType":2,"src":"index.html"})"));
    ASSERT_TRUE(WriteTestFile(themes + "Page/index.html",
                              "<!doctype html><html><body style='margin:0;background:#c71585'></body></html>"));
    ASSERT_TRUE(WriteTestFile(dataRoot + "settings.ini", "[Root]\r\nisFirstRun=0\r\nAutoRun=0\r\nThemeName=Default\r\n"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // The engine frees some objects of the pages the gallery lets go of
    // through a base type of another size: that is its own affair.
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        extra.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS")
                                                         + QStringLiteral(":new_delete_type_mismatch=0"));
    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path(), extra);
    ASSERT_TRUE(vantora.running());
    xsession::TrayPanel panel;
    ASSERT_TRUE(vt_test::waitUntil(
        [&] {
            panel = xsession::trayPanel(kApp);
            return panel.holdsIcon && !panel.rect.isEmpty();
        },
        30000));
    std::optional<QRect> grid;
    // A click the icon missed while it was being embedded is made again.
    ASSERT_TRUE(vt_test::waitUntil(
        [&] {
            journey::click(panel.rect.center());
            grid = journey::find(kApp, {QStringLiteral("Themes"), QString(), QStringLiteral("Change Theme")}, 5000);
            return grid.has_value();
        },
        30000))
        << qPrintable(journey::dump(kApp));
    // Each tile is 128 pixels square, its lower 40 under the title band; the
    // count takes every second pixel each way: most of the rest is the
    // frame's colour.
    constexpr int Tile = 128 * 88 / 4 * 3 / 4;
    int seenDesigned = 0, seenPage = 0;
    EXPECT_TRUE(vt_test::waitUntil(
        [&] {
            const QImage shot = journey::screenshot();
            seenDesigned = journey::pixelsLike(shot, *grid, designed, 30);
            seenPage = journey::pixelsLike(shot, *grid, page, 30);
            return seenDesigned > Tile && seenPage > Tile;
        },
        90000))
        << seenDesigned << " " << seenPage;
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "Cache/Preview/Designed.jpg"));
    EXPECT_TRUE(QFileInfo::exists(dataRoot + "Cache/Preview/Page.jpg"));
    EXPECT_FALSE(QFileInfo::exists(themes + "Designed/preview.jpg"));
    EXPECT_TRUE(vantora.running());
}

} // namespace
