// The runtime's settings and About dialogs, offscreen: what OK stores and
// applies, that Cancel stores nothing, the autostart entry following the
// switch, the video wallpaper taking up the global mute at once, and the
// About dialog's texts and links.
#include "runtime/desktop/FullScreenWatcher.h"
#include "runtime/dialogs/FrmAbout.h"
#include "runtime/dialogs/FrmVtSetting.h"
#include "runtime/dialogs/RuntimeDialogs.h"
#include "runtime/dialogs/SwitchButton.h"
#include "runtime/video/FrmVtVideo.h"
#include "runtime/video/VideoPlayer.h"
#include "runtime/FrmVTMain.h"
#include "runtime/TrayMenu.h"
#include "support/PrivateHome.h"
#include "support/RuntimeFakes.h"

#include "foundation/AutoRun.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/SystemVersion.h"
#include "platform/ini/IniDocument.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A left click on a widget as the window system would deliver it.
void click(QWidget *widget)
{
    // Both events go to the widget's centre. The release names the left button as its cause but
    // passes NoButton as the held state, since nothing is down any more by then. sendEvent
    // delivers directly, so whatever the click triggers has happened when this function returns.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// Gives each test a private home, a recording launcher and a freshly saved settings file. The
// settings under test are globals shared by the whole process, so they are copied in SetUp and put
// back in TearDown; otherwise one test's values would leak into the next.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        SetExePath(m_home.path() + QStringLiteral("/prog/"));
        SetDesignerBuild(false);
        SetLauncher(&m_launcher);
        LoadCfg();
        // Written once up front, so the file already holds the loaded values.
        // CancelStoresAndChangesNothing relies on this: it takes the file's bytes as its baseline
        // and saves again later.
        SaveSettingIni();
        // The values are matched to the struct's members by position. Five of them are bool, so
        // two swapped names would still compile and restore the wrong setting.
        m_saved = {AutoRun, IsDblClickShowHideDeskIcon, IsHighPerformanceMode, IsAutoPauseWhenHaveFullScreenWin,
                   IsGlobalMute, DefaultVolume};
    }
    void TearDown() override
    {
        AutoRun = m_saved.autoRun;
        IsDblClickShowHideDeskIcon = m_saved.dbl;
        IsHighPerformanceMode = m_saved.high;
        IsAutoPauseWhenHaveFullScreenWin = m_saved.pause;
        IsGlobalMute = m_saved.mute;
        DefaultVolume = m_saved.volume;
        FullScreenActive = false;
        // The launcher is a member of this fixture and dies with it, so the pointer handed over in
        // SetUp has to be withdrawn first.
        SetLauncher(nullptr);
        ConfigIni().close();
        SettingIni().close();
        ResetLang();
    }
    QString settingsFile() const { return DataRootPath() + QStringLiteral("settings.ini"); }
    QString stored(const char *key)
    {
        IniDocument doc;
        doc.load(settingsFile());
        return doc.value(QString::fromLatin1(RootSection), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    QString autostartEntry() const { return AutoRunEntryPath(QStringLiteral("Vantora")); }

    PrivateHome m_home;
    RecordingLauncher m_launcher;

private:
    // Zero-initialised because googletest runs TearDown even when an assertion in SetUp fails
    // before the values are copied; it then reads defined values.
    struct
    {
        bool autoRun, dbl, high, pause, mute;
        int volume;
    } m_saved{};
};

TEST_F(DialogTest, ShowsTheProgramsCurrentValues)
{
    // Four of the five switches and the volume are set away from the defaults listed in the OK
    // test, so a dialog that showed the defaults would fail here.
    AutoRun = false;
    IsDblClickShowHideDeskIcon = true;
    IsHighPerformanceMode = true;
    IsAutoPauseWhenHaveFullScreenWin = false;
    IsGlobalMute = true;
    DefaultVolume = 73;
    TFrmVtSetting dialog;
    EXPECT_FALSE(dialog.swautorun->isChecked());
    EXPECT_TRUE(dialog.swDblClickShowHide->isChecked());
    EXPECT_TRUE(dialog.swHighPerformanceMode->isChecked());
    EXPECT_FALSE(dialog.swAutoPause->isChecked());
    EXPECT_TRUE(dialog.swMute->isChecked());
    EXPECT_EQ(dialog.tbV->value(), 73);
    EXPECT_EQ(dialog.tbV->minimum(), 0);
    EXPECT_EQ(dialog.tbV->maximum(), 100);
    EXPECT_EQ(dialog.size(), QSize(494, 540));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);

    EXPECT_EQ(dialog.windowTitle(), "Settings");
    EXPECT_EQ(dialog.label(0)->text(), "AutoRun With Windows");
    EXPECT_EQ(dialog.label(3)->text(), "Auto Pause When Exists FullScreen Window(Save CPU usage)");
    EXPECT_EQ(dialog.lbVolume()->text(), "Default Volume (73%)");
    // The label has to follow the slider while the dialog is open: 73% becomes 12% with no OK in
    // between.
    dialog.tbV->setValue(12);
    EXPECT_EQ(dialog.lbVolume()->text(), "Default Volume (12%)");
    EXPECT_EQ(dialog.btOK->text(), "OK");
    EXPECT_EQ(dialog.btCancel->text(), "Cancel");

    // A click turns the switch over and re-colours its thumb.
    EXPECT_EQ(dialog.swMute->stateText(), "On");
    EXPECT_EQ(dialog.swMute->thumbColor(), dialog.swMute->palette().color(QPalette::Highlight));
    // The switch starts at On because IsGlobalMute was set before the dialog was built, so one
    // click must lead to Off.
    dialog.swMute->click();
    EXPECT_FALSE(dialog.swMute->isChecked());
    EXPECT_EQ(dialog.swMute->stateText(), "Off");
    EXPECT_EQ(dialog.swMute->thumbColor(), dialog.swMute->palette().color(QPalette::WindowText));
}

TEST_F(DialogTest, TranslatedTextsComeFromTheLanguageFile)
{
    // The file has no entry for Cancel, which is why that button is expected to keep its English
    // text below. The volume entry holds the words alone; the dialog adds the number, giving
    // "Lautstaerke (40%)".
    ASSERT_TRUE(WriteTestFile(m_home.path() + "/lang.txt",
                              "[Lang]\nSettings=Einstellungen\nGlobal Mute=Alles stumm\nDefault Volume=Lautstaerke\n"
                              "On=Ein\nOff=Aus\nOK=Gut\n"));
    SetLangIniFilePath(m_home.path() + "/lang.txt");
    DefaultVolume = 40;
    IsGlobalMute = false;
    TFrmVtSetting dialog;
    EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
    EXPECT_EQ(dialog.label(4)->text(), "Alles stumm");
    EXPECT_EQ(dialog.lbVolume()->text(), "Lautstaerke (40%)");
    EXPECT_EQ(dialog.swMute->stateText(), "Aus");
    EXPECT_EQ(dialog.btOK->text(), "Gut");
    EXPECT_EQ(dialog.btCancel->text(), "Cancel");
}

TEST_F(DialogTest, OkAppliesAndWritesAllSixSettingsEvenAtTheirDefaults)
{
    // Every value at its default: the truth values and the volume of 40 are
    // written anyway.
    const struct
    {
        // Rows are filled by position, in the order of the assertions below. The volumes take in
        // both ends of the slider, 0 and 100.
        bool autoRun, dbl, high, pause, mute;
        int volume;
    } cases[] = {
        {true, true, false, true, false, 40},
        {false, false, true, false, true, 0},
        {true, false, true, false, true, 100},
    };
    // The globals are not reset between rounds, so each dialog starts from what the previous OK
    // left. From the first row to the second all five switches flip and the volume drops from 40
    // to 0, so a control that OK ignored would keep its old value and fail.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.volume);
        TFrmVtSetting dialog;
        dialog.swautorun->setChecked(c.autoRun);
        dialog.swDblClickShowHide->setChecked(c.dbl);
        dialog.swHighPerformanceMode->setChecked(c.high);
        dialog.swAutoPause->setChecked(c.pause);
        dialog.swMute->setChecked(c.mute);
        dialog.tbV->setValue(c.volume);
        dialog.btOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);

        EXPECT_EQ(AutoRun, c.autoRun);
        EXPECT_EQ(IsDblClickShowHideDeskIcon, c.dbl);
        EXPECT_EQ(IsHighPerformanceMode, c.high);
        EXPECT_EQ(IsAutoPauseWhenHaveFullScreenWin, c.pause);
        EXPECT_EQ(IsGlobalMute, c.mute);
        EXPECT_EQ(DefaultVolume, c.volume);

        // Switches are stored as the digits 1 and 0, not as words.
        auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
        EXPECT_EQ(stored("AutoRun"), flag(c.autoRun));
        EXPECT_EQ(stored("IsDblClickShowHideDeskIcon"), flag(c.dbl));
        EXPECT_EQ(stored("IsHighPerformanceMode"), flag(c.high));
        EXPECT_EQ(stored("IsAutoPauseWhenHaveFullScreenWin"), flag(c.pause));
        EXPECT_EQ(stored("IsGlobalMute"), flag(c.mute));
        EXPECT_EQ(stored("DefaultVolume"), QString::number(c.volume));
        // Over the three rows the entry must exist, be gone, and exist again.
        EXPECT_EQ(QFileInfo::exists(autostartEntry()), c.autoRun);
    }
}

TEST_F(DialogTest, CancelStoresAndChangesNothing)
{
    // Taken before the dialog exists, so that changes made by opening it would count as well.
    const QByteArray before = ReadTestFile(settingsFile());
    const bool entryBefore = QFileInfo::exists(autostartEntry());
    const bool mute = IsGlobalMute;
    const int volume = DefaultVolume;
    {
        TFrmVtSetting dialog;
        dialog.swautorun->setChecked(!AutoRun);
        dialog.swMute->setChecked(!mute);
        // Picks a volume that is sure to differ from the current one: 40 gives 5, and 5 gives 6.
        // With an equal value the check would prove nothing.
        dialog.tbV->setValue(volume == 5 ? 6 : 5);
        dialog.btCancel->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Saving after the dialog is gone writes out the globals as they are now. Had Cancel altered
    // one without storing it, the file would differ from the baseline here.
    SaveSettingIni();
    EXPECT_EQ(ReadTestFile(settingsFile()), before);
    EXPECT_EQ(QFileInfo::exists(autostartEntry()), entryBefore);
    EXPECT_EQ(IsGlobalMute, mute);
    EXPECT_EQ(DefaultVolume, volume);
}

TEST_F(DialogTest, TheAutostartEntryAppearsAndGoesWithTheSwitch)
{
    // Starts with off, so the first round also covers an OK that has no entry to create; then the
    // entry is made and taken away again.
    for (bool on : {false, true, false}) {
        TFrmVtSetting dialog;
        dialog.swautorun->setChecked(on);
        dialog.btOKClick();
        // Fatal on purpose: without the entry there would be no file to read in the block below.
        ASSERT_EQ(QFileInfo::exists(autostartEntry()), on) << on;
        if (on) {
            const QString entry = QString::fromUtf8(ReadTestFile(autostartEntry()));
            EXPECT_TRUE(entry.contains(QStringLiteral("Exec=")));
            EXPECT_TRUE(entry.contains(QCoreApplication::applicationFilePath()));
        }
    }
}

TEST_F(DialogTest, TurningAutoPauseOffClearsTheFullScreenFlagAtOnce)
{
    FullScreenWatcher watcher; // never started: nothing covers the screen
    IsAutoPauseWhenHaveFullScreenWin = true;
    FullScreenActive = true;
    TFrmVtSetting dialog;
    dialog.swAutoPause->setChecked(false);
    dialog.btOKClick();
    // Read straight after OK, with no event loop run in between, so the flag must be cleared
    // within the OK call itself and not by a later check of the screen.
    EXPECT_FALSE(FullScreenActive.load());
}

// A player that only keeps what it is told.
class QuietPlayer : public VideoPlayer
{
public:
    // Playback calls do nothing and the state stays Stopped, so the test needs neither a media
    // file nor a window to draw on. Mute and volume are the only calls that leave a trace.
    void open(const QString &) override {}
    void play() override {}
    void pause() override {}
    void stop() override {}
    State state() const override { return Stopped; }
    double duration() const override { return 0; }
    double position() const override { return 0; }
    void setPosition(double) override {}
    QSize videoSize() const override { return {}; }
    void setMute(bool on) override { muted = on; }
    bool mute() const override { return muted; }
    void setVolume(int v) override { vol = v; }
    int volume() const override { return vol; }
    void setRate(double) override {}
    double rate() const override { return 1; }
    QWidget *surface() const override { return nullptr; }

    // Public so the test can look at them directly. The volume starts at 0, so the 40 expected
    // after playVideo can only come from a setVolume call.
    bool muted = false;
    int vol = 0;
};

TEST_F(DialogTest, ThePlayingVideoTakesUpTheGlobalMuteAndDefaultVolumeAtOnce)
{
    ASSERT_TRUE(WriteTestFile(m_home.path() + "/theme/config.ini", "[Theme]\nspeed=100\n"));
    OpenConfigIni(m_home.path() + "/theme/config.ini");
    IsGlobalMute = false;
    DefaultVolume = 40;
    auto player = std::make_unique<QuietPlayer>();
    // Kept before the move, because the video form takes over the player. The pointer stays usable
    // only while the form holds that player.
    QuietPlayer *p = player.get();
    TFrmVtVideo video(std::move(player));
    video.playVideo(QString()); // nothing to play: the sound is set all the same
    EXPECT_FALSE(p->muted);
    EXPECT_EQ(p->vol, 40);

    TFrmVtSetting dialog;
    dialog.swMute->setChecked(true);
    dialog.tbV->setValue(65);
    // playVideo is not called again, so the new mute and the volume of 65 have to reach the
    // running player through OK alone.
    dialog.btOKClick();
    EXPECT_TRUE(p->muted);
    EXPECT_EQ(p->vol, 65);

    // Built after the first OK, so it takes up the mute just stored; switching it off tests the
    // way back.
    TFrmVtSetting again;
    again.swMute->setChecked(false);
    again.btOKClick();
    EXPECT_FALSE(p->muted);
}

TEST_F(DialogTest, AboutShowsNameVersionAndTheAddressesOfTheSettings)
{
    // The addresses must be in the settings before the dialog is built, as its labels are checked
    // right after construction.
    SettingIni().writeStr("Web", "HomePage", "https://example.org/vantora", "");
    SettingIni().writeStr("Web", "SupportMail", "help@example.org", "");
    TFrmAbout about;
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.size(), QSize(606, 407));
    EXPECT_EQ(about.lbtitle->text(), "Vantora");
    EXPECT_EQ(about.lbver->text(),
              "Ver " + GetFileVersionText(QCoreApplication::applicationFilePath(), false));
    EXPECT_EQ(about.lburl->text(), "https://example.org/vantora");
    EXPECT_EQ(about.lbemail->text(), "help@example.org");

    click(about.lburl);
    click(about.lbver);
    click(about.lbemail);
    // The page is expected twice because the version label opens the same address as the link
    // label. The mail address gets its "mailto:" prefix only when opened; the label shows it bare.
    EXPECT_EQ(m_launcher.calls(), (QStringList{"open https://example.org/vantora", "open https://example.org/vantora",
                                               "open mailto:help@example.org"}));
}

TEST_F(DialogTest, AboutLeavesOutAddressesThatAreNotPlain)
{
    // Each row pairs a home page with a mail address, and both must be left out: empty texts,
    // schemes other than a web page's, a mail address with extra fields attached, and text that is
    // no address.
    const struct
    {
        const char *home, *mail;
    } cases[] = {
        {"", ""},
        {"file:///etc/passwd", "a@b.org?cc=other@x.org"},
        {"javascript:alert(1)", "not a mail"},
        {"ftp://example.org", "a@b.org&body=x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.home);
        SettingIni().writeStr("Web", "HomePage", c.home, "");
        SettingIni().writeStr("Web", "SupportMail", c.mail, "");
        // The launcher lives as long as the test, so its record is emptied to judge each row by
        // its own calls.
        m_launcher.clear();
        TFrmAbout about;
        EXPECT_EQ(about.lburl->text(), "");
        EXPECT_EQ(about.lbemail->text(), "");
        // The handlers are called directly: an empty label is not enough, the click behind it must
        // open nothing either.
        about.lburlClick();
        about.lbemailClick();
        EXPECT_TRUE(m_launcher.calls().isEmpty());
    }
}

TEST_F(DialogTest, TheRuntimeOffersBothDialogsAndClosesThemOnRequest)
{
    RuntimeDialogs dialogs;
    EXPECT_TRUE(dialogs.has(IRuntimeDialogs::Settings));
    EXPECT_TRUE(dialogs.has(IRuntimeDialogs::About));
    EXPECT_TRUE(dialogs.has(IRuntimeDialogs::Gallery));
    EXPECT_TRUE(dialogs.has(IRuntimeDialogs::MakeTheme));

    // Modal: the program asks every dialog to close from inside the loop.
    bool sawSettings = false;
    // execSettings blocks until the dialog closes, so the checks are queued beforehand and run
    // inside its event loop. The nested execSettings has to return at once, or closeAll would not
    // be reached and the outer call would never end.
    QTimer::singleShot(0, [&] {
        sawSettings = dialogs.settingsDialog() && dialogs.settingsDialog()->isVisible();
        dialogs.execSettings(); // already open: brought to the front only
        dialogs.closeAll();
    });
    dialogs.execSettings();
    EXPECT_TRUE(sawSettings);
    EXPECT_EQ(dialogs.settingsDialog(), nullptr);

    bool sawAbout = false;
    QTimer::singleShot(0, [&] {
        sawAbout = dialogs.aboutDialog() && dialogs.aboutDialog()->isVisible();
        dialogs.closeAll();
    });
    dialogs.execAbout();
    EXPECT_TRUE(sawAbout);
    EXPECT_EQ(dialogs.aboutDialog(), nullptr);
}

TEST_F(DialogTest, TheTrayMenuOffersSettingsAndAboutWithTheProgramsDialogs)
{
    FakeRuntime fakes;
    RuntimeServices services = fakes.services();
    // Replaces the fake's dialogs with the real ones, and must do so before the form receives the
    // services.
    services.dialogs = std::make_shared<RuntimeDialogs>();
    TFrmVTMain form(services);
    // Not a first start, and the current theme is there: no gallery opens.
    isFirstRun = false;
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Here/theme.vnt", "{\"name\":\"Here\"}"));
    ThemeName = "Here";
    form.FormCreate({"vantora"});
    // The items' states are read only after the popup handler has run, as they would be when a
    // person opens the menu.
    form.pmPopup();
    const struct
    {
        const char *item;
        bool enabled;
    } cases[] = {{"miSettings", true}, {"miAbout", true}, {"miChangeTheme", true}, {"miCreateTheme", true}};
    for (const auto &c : cases)
        EXPECT_EQ(form.tray()->action(c.item)->isEnabled(), c.enabled) << c.item;
    // Not covered by the fixture's saved values, so it is put back here for the tests that follow.
    AppClosing = false;
}

} // namespace
