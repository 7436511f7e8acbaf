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

} // namespace
