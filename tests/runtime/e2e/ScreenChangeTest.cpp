// The screen changes under a running program: its size goes from 1920 x 1080
// to 1280 x 1024 (a new mode, as a person picks another resolution or a
// monitor is swapped). The theme window takes the new bounds, the theme the
// layout made for the new ratio and the scale of the new width, within a
// second, with nothing reloaded by hand.
//
// Xvfb cannot change its mode, so the program runs on a display of its own:
// the X server with its dummy video driver (package
// xserver-xorg-video-dummy), whose modes xrandr switches between, and
// openbox.
#include "ScreenCheck.h"
#include "VantoraChild.h"
#include "XScreen.h"

#include "../XSession.h"

#include "support/PrivateHome.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using xsession::waitUntil;

namespace {

// No input devices of the machine, and no console switched to the server.
const char DummyConfig[] = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080" "1280x1024"
    Virtual 1920 1080
  EndSubSection
EndSection
)";

// A theme of two layouts: its own for 16:9 and one for 5:4, told apart by
// their background colours; both hold a white box over the right half of
// the top, whose place on the screen shows the theme's scale.
const QRgb WideColour = qRgb(10, 60, 10);
const QRgb SquareColour = qRgb(60, 10, 60);

QByteArray layoutOf(QRgb colour)
{
    return QStringLiteral(R"({ "layout": { "color": "%1,%2,%3,255", "pages": { "main": { "controls": [
        { "type": "image", "name": "Box", "left": 960, "top": 0, "width": 960, "height": 120, "src": "white.png" }
        ] } } } })")
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour))
        .toUtf8();
}

class ScreenChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xorg")).isEmpty()
            || !QFileInfo::exists(QStringLiteral("/usr/lib/xorg/modules/drivers/dummy_drv.so")))
            GTEST_SKIP() << "no X server with the dummy driver (scripts/deps.sh installs xserver-xorg-video-dummy)";
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(WriteTestFile(m_dir.filePath("dummy.conf"), DummyConfig));
        // The server tells its display number on a descriptor of its own.
        m_server.start(QStringLiteral("bash"),
                       {"-c", "exec Xorg -noreset -nolisten tcp -novtswitch -sharevts -logfile \"$1/xorg.log\" -config \"$1/dummy.conf\" "
                              "-displayfd 3 3>\"$1/display\"",
                        "_", m_dir.path()});
        ASSERT_TRUE(m_server.waitForStarted(5000));
        const QString displayFile = m_dir.filePath("display");
        if (!waitUntil([&] { return !ReadTestFile(displayFile).trimmed().isEmpty(); }, 10000)) {
            std::fprintf(stderr, "%s\n", ReadTestFile(m_dir.filePath("xorg.log")).right(2000).constData());
            GTEST_SKIP() << "the X server with the dummy driver did not start here (it needs to run as root)";
        }
        m_savedDisplay = qgetenv("DISPLAY");
        m_display = ":" + ReadTestFile(displayFile).trimmed();
        // The program, the window manager and xscreen's reads go to it.
        qputenv("DISPLAY", m_display);
        m_wm.start(QStringLiteral("openbox"), {"--sm-disable"});
        ASSERT_TRUE(m_wm.waitForStarted(5000));
        ASSERT_TRUE(waitUntil(
            [] {
                QProcess xprop;
                xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
                xprop.waitForFinished(3000);
                return xprop.readAllStandardOutput().contains("window id");
            },
            10000))
            << "openbox did not come up";

        // The theme, current from the start (no first-run gallery).
        const QString root = m_child.dataRoot();
        ASSERT_TRUE(WriteTestFile(root + "settings.ini", "[Root]\nThemeName=Ratio\nisFirstRun=0\n"));
        const QString theme = root + "Themes/Ratio/";
        ASSERT_TRUE(WriteTestFile(theme + "theme.vnt",
                                  R"({ "name": "Ratio", "width": 1920, "height": 1080, "themeType": 0 })"));
        ASSERT_TRUE(WriteTestFile(theme + "layout.jui", layoutOf(WideColour)));
        ASSERT_TRUE(WriteTestFile(theme + "layout_1280x1024.jui", layoutOf(SquareColour)));
        QImage white(96, 12, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(white.save(theme + "white.png"));
    }
    void TearDown() override
    {
        m_child.kill();
        xsession::stopProcess(m_wm);
        xsession::stopProcess(m_server);
        if (!m_savedDisplay.isNull())
            qputenv("DISPLAY", m_savedDisplay);
    }

    QRect themeWindowRect() const
    {
        for (const xscreen::OwnedWindow &w : xscreen::WindowsOf(m_child.processId()))
            if (w.managed && w.desktopType)
                return w.rect;
        return {};
    }
    static QRgb at(const QImage &shot, int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; }
    static bool is(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

    // The screen shows the layout of this colour at the screen's width,
    // with the box at the theme's scale.
    static bool showsLayout(QRgb colour, int width)
    {
        const QImage shot = xscreen::GrabScreen();
        if (shot.width() != width)
            return false;
        const int boxLeft = width / 2;
        const int boxBottom = 120 * width / 1920;
        return is(at(shot, boxLeft - 20, boxBottom / 2), colour) && is(at(shot, boxLeft + 20, boxBottom / 2), 0xFFFFFF)
            && is(at(shot, boxLeft + 20, boxBottom + 20), colour) && is(at(shot, width / 2, shot.height() - 40), colour);
    }

    bool setMode(const QString &mode)
    {
        QProcess xrandr;
        xrandr.start(QStringLiteral("xrandr"), {"-s", mode});
        return xrandr.waitForFinished(5000) && xrandr.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_wm;
    QByteArray m_display;
    QByteArray m_savedDisplay;
    VantoraChild m_child;
};

TEST_F(ScreenChange, TheThemeWindowTakesTheNewBoundsLayoutAndScale)
{
    ASSERT_TRUE(m_child.start());
    ASSERT_TRUE(m_child.waitForSocket(30000));
    ASSERT_TRUE(waitUntil([&] { return themeWindowRect() == QRect(0, 0, 1920, 1080); }, 10000))
        << "the theme window never covered the 1920 x 1080 screen";
    EXPECT_TRUE(waitUntil([] { return showsLayout(WideColour, 1920); }, 10000))
        << "the 16:9 layout is not shown at 1920 x 1080";

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(setMode(QStringLiteral("1280x1024"))) << "xrandr could not switch the mode";
    // A second, three in the sanitizer build of a loaded machine.
    EXPECT_TRUE(waitUntil([&] { return themeWindowRect() == QRect(0, 0, 1280, 1024); }, 3000))
        << "the theme window is at " << themeWindowRect().width() << " x " << themeWindowRect().height();
    EXPECT_TRUE(waitUntil([] { return showsLayout(SquareColour, 1280); }, 3000))
        << "the 5:4 layout at the scale of 1280 is not shown";
    std::printf("the theme followed the new mode in %lld ms\n", static_cast<long long>(clock.elapsed()));
    if (HasFailure()) {
        xscreen::GrabScreen().save(QStringLiteral(VT_BIN_DIR "/../tests/screen-change-actual.png"));
        return;
    }

    // And back.
    ASSERT_TRUE(setMode(QStringLiteral("1920x1080")));
    EXPECT_TRUE(waitUntil([&] { return themeWindowRect() == QRect(0, 0, 1920, 1080); }, 3000));
    EXPECT_TRUE(waitUntil([] { return showsLayout(WideColour, 1920); }, 3000));

    const QStringList unexpected = UnexpectedProblems(m_child.errorLines(), {});
    EXPECT_TRUE(unexpected.isEmpty()) << "the program printed:\n" << unexpected.join('\n').toStdString();
}

} // namespace
