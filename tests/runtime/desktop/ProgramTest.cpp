// The vantora program on a display: started with a theme it shows it on the
// desktop, behind the icons of a file manager's desktop that paints only its
// icons, and it ends the orderly way at the session's end.
#include "DeskRig.h"
#include "DeskTheme.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(VantoraProgram, ShowsTheThemeOnTheDesktopBetweenTheIcons)
{
    ThemeFixture env;
    ASSERT_TRUE(deskTheme::install(env));
    // Two icons, far from where the theme is looked at.
    deskrig::IconHost host(QStringLiteral("1700,100,64,64;1700,200,64,64"));

    QProcess vantora;
    ASSERT_TRUE(deskTheme::startVantora(vantora));
    EXPECT_TRUE(deskrig::waitUntil(deskTheme::screenShowsIt, 20000)) << "the theme is not on the screen";

    vantora.terminate();
    EXPECT_TRUE(vantora.waitForFinished(20000));
    EXPECT_EQ(vantora.exitStatus(), QProcess::NormalExit);
}

} // namespace
