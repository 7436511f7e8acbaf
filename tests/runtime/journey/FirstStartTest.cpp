// A new user's first start of the real program: the theme gallery opens over
// the desktop, its buttons are found by name and pressed with the pointer,
// and the program goes on showing the theme.
#include "support/Journey.h"
#include "support/PrivateHome.h"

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

} // namespace
