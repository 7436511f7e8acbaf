// Preview with a running Vantora in a private X session: the edited theme
// shows on the desktop, and Back brings the user's theme back.
#include "designer/dialogs/ThemeSender.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/os/Launcher.h"
#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A layout of one page without controls, so the background colour alone decides what the desktop
// shows. The colour text is put between the quotes as it is, so it must not hold a quote or
// backslash.
QByteArray themeLayout(const char *colour)
{
    return QByteArray(R"({"layout": {"color": ")") + colour + R"(", "pages": {"main": {"controls": []}}}})";
}

// The colour in the middle of the screen, as X shows it.
QRgb screenMiddle()
{
    QProcess p;
    p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    p.waitForFinished(10000);
    const QImage shot = QImage::fromData(p.readAllStandardOutput(), "PNG");
    // A failed grab gives 0, which is black and matches neither test colour, so the waits around
    // this function simply try again.
    return shot.isNull() ? 0 : shot.pixel(shot.width() / 2, shot.height() / 2);
}

// Each channel may be off by up to 39 and alpha is ignored. Red 200,0,0 and blue 0,0,200 differ by
// 200 in two channels, so one colour can't pass for the other.
bool looksLike(QRgb c, int r, int g, int b)
{
    return std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 && std::abs(qBlue(c) - b) < 40;
}

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.useRuntimeFolder();
        InitPaths();
        SetExePath(QStringLiteral(VT_BIN_DIR "/"));
        LoadCfg();
        SetLauncher(&launcher);
        // The two themes differ only in name and colour, so the pixel in the middle of the screen
        // tells which one is shown.
        for (const auto &[name, colour] : {std::pair{"Home", "200,0,0,255"}, std::pair{"Edited", "0,0,200,255"}}) {
            const QString folder = ThemesPath() + QString::fromLatin1(name) + QLatin1Char('/');
            ASSERT_TRUE(WriteTestFile(folder + QStringLiteral("theme.vnt"),
                                      QByteArray(R"({"name": ")") + name + R"(", "width": 400, "height": 300})"));
            ASSERT_TRUE(WriteTestFile(folder + QStringLiteral("layout.jui"), themeLayout(colour)));
        }
        // The user's theme is set before the program starts; its red is the starting point that
        // the test checks first.
        WriteSettingStr(QString::fromLatin1(RootSection), QStringLiteral("ThemeName"), QStringLiteral("Home"), QString(),
                        true);
        WriteSettingBool(QString::fromLatin1(RootSection), QStringLiteral("isFirstRun"), false, true);
        vantora.setProcessChannelMode(QProcess::ForwardedChannels);
        vantora.start(QStringLiteral(VT_BIN_DIR "/vantora"), {});
        ASSERT_TRUE(vantora.waitForStarted(5000));
        // A started process need not answer yet. The test goes on only once the program can be
        // reached by text commands, as the preview depends on that.
        ASSERT_TRUE(vt_test::waitUntil(
            [] { return TextCommandClient::isRunning(QString::fromLatin1(RuntimeWindowClass)); }, 60000));
    }
    // This also runs when an ASSERT in SetUp fails, so the process may not have been started.
    void TearDown() override
    {
        // The launcher is a member of this fixture, so the global pointer is cleared before the
        // object goes away.
        SetLauncher(nullptr);
        if (vantora.state() != QProcess::NotRunning) {
            vantora.terminate();
            if (!vantora.waitForFinished(5000)) {
                vantora.kill();
                vantora.waitForFinished(3000);
            }
        }
    }

    // Members are destroyed in reverse order, so the process object goes before the launcher and
    // the private home.
    PrivateHome home;
    RecordingLauncher launcher; // nothing else is started; the desktop is not toggled
    QProcess vantora;
};

TEST_F(PreviewTest, PreviewShowsTheEditedThemeAndBackTheUsersTheme)
{
    // Without this wait, a desktop that never showed the user's theme could not be told from one
    // that changed.
    ASSERT_TRUE(vt_test::waitUntil([] { return looksLike(screenMiddle(), 200, 0, 0); }, 30000))
        << "the user's theme is not on the desktop";

    // The sender runs without a designer window: these callbacks supply the theme's name, a save
    // that succeeds and a place for the log.
    designer::TThemeSender sender;
    QStringList log;
    sender.themeName = [] { return QStringLiteral("Edited"); };
    sender.save = [] { return true; };
    sender.log = [&log](const QString &t) { log << t; };
    sender.sbtPreviewClick();
    EXPECT_TRUE(vt_test::waitUntil([] { return looksLike(screenMiddle(), 0, 0, 200); }, 30000))
        << "the edited theme is not on the desktop";
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("could not")));
    // Vantora was running: nothing was started.
    EXPECT_FALSE(launcher.calls().join(QLatin1Char('\n')).contains(QStringLiteral("start ")));

    sender.sbtBackToDesignerClick();
    EXPECT_TRUE(vt_test::waitUntil([] { return looksLike(screenMiddle(), 200, 0, 0); }, 30000))
        << "the user's theme did not come back";
    // The colour shows what is painted; this checks that the theme name has gone back as well.
    EXPECT_EQ(designer::DesktopThemeName(), QStringLiteral("Home"));
}

} // namespace
