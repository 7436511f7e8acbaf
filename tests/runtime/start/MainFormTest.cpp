// The hidden main form with fake windows and services: the text-command
// table, theme switching by type, the command line at start, first run, the
// gallery opened once, and the Exit and Reload sequences.
#include "runtime/DeskNote.h"
#include "runtime/FrmVTMain.h"
#include "runtime/TrayMenu.h"

#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"
#include "support/RuntimeFakes.h"
#include "support/SmallDisk.h"

#include "foundation/EditMode.h"
#include "foundation/FileAssoc.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/ModalWait.h"
#include "foundation/Paths.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/ipc/TextCommandWire.h"
#include "platform/os/Asker.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <future>

namespace {

// Each test drives one TFrmVTMain built from fake services that write what they are asked to do as
// lines in a shared journal, so window and service effects are checked as ordered lists of text.
// ThemeName, isFirstRun and AppClosing are globals outside the form: a test that changes one
// before or through a form must account for it, because a new form does not reset them.
class MainFormTest : public ::testing::Test
{
protected:
    // The paths are set before the configuration is loaded and before the themes are written,
    // since the folders used below come from ThemesPath() and DataRootPath(). If the private home
    // is not valid the set-up stops here, before anything is written.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        SetExePath(m_home.path() + QStringLiteral("/prog/"));
        SetDesignerBuild(false);
        SetAsker(&m_asker);
        SetLauncher(&m_launcher);
        LoadCfg();
        // A settings.ini that is past its first run, unless a test says so.
        WriteSettingBool(RootSection, "isFirstRun", false, true);
        // The global is set as well as the stored value, because it is what the tests switch on:
        // the first-run tests set isFirstRun alone, after this, and the form acts on it.
        isFirstRun = false;

        // The themes cover the ways a type is chosen: 0 is a desktop theme, 1 a video, 2 a web
        // page, while a theme.vnt with no themeType (Desk2) or an unknown one (7, in Odd) is
        // treated as a desktop theme.
        theme("Default", R"({"name":"Default","themeType":0})");
        theme("Desk2", R"({"name":"No type member"})");
        theme("Odd", R"({"themeType":7})");
        theme("Video1", R"({"themeType":1,"src":"clip.mp4"})");
        // After JSON unescaping, src is Media\other.mp4 with one backslash. The switching test
        // expects the video window to play Media/other.mp4, so the separator has to be converted
        // on the way.
        theme("Video2", R"({"themeType":1,"src":"Media\\other.mp4"})");
        theme("Web1", R"({"themeType":2,"src":"https://example.invalid/page"})");
        // The folder exists but holds no theme.vnt, which separates "no such folder" from "not a
        // theme"; loading it must leave the shown theme in place.
        QDir().mkpath(ThemesPath() + "NoInfo");
        // A complete theme just outside the themes folder. "../Outside" would find a real
        // theme.vnt here, so its refusal has to come from the shape of the name and not from a
        // file that is not there.
        ASSERT_TRUE(WriteTestFile(DataRootPath() + "Outside/theme.vnt", R"({"themeType":0})"));
        // The content does not matter to the fake importer, but the file has to exist: an unpack
        // of a path with no file never reaches the importer.
        ASSERT_TRUE(WriteTestFile(m_home.path() + "/pkg.vnp", "not read by the fake importer"));
    }
    // The form goes first, while the asker, the launcher and the ini files it may use are still in
    // place. The two global pointers are then cleared because they point at members of this
    // fixture, and the ini files are closed before m_home is destroyed.
    void TearDown() override
    {
        m_form.reset();
        SetAsker(nullptr);
        SetLauncher(nullptr);
        ConfigIni().close();
        SettingIni().close();
        ResetLang();
    }
    void theme(const char *name, const char *info)
    {
        ASSERT_TRUE(WriteTestFile(ThemesPath() + name + "/theme.vnt", info));
    }
    // Built on first use, so a test can still change the fakes before the form exists. After
    // m_form.reset() the next call makes a new form on the same fakes, folders and globals, which
    // is how the tests play a second start.
    TFrmVTMain &form()
    {
        if (!m_form) {
            m_form = std::make_unique<TFrmVTMain>(m_fakes.services());
            // Ending the program becomes a journal line; otherwise Exit and Reload would act on
            // the test process itself.
            m_form->setTerminate([this] { m_fakes.journal->add("terminated"); });
        }
        return *m_form;
    }
    // Takes the lines out of the journal, so the next check sees what happened since this call. A
    // bare journal() in a test throws away the effects of its preparation.
    QStringList journal() { return m_fakes.journal->take(); }
    QString storedThemeName()
    {
        IniDocument doc;
        doc.load(DataRootPath() + "settings.ini");
        return doc.value(RootSection, "ThemeName", "<none>");
    }

    // Declared first and therefore destroyed last: members go in reverse order, so the folder
    // outlasts the fakes and the form that use it.
    PrivateHome m_home;
    ScriptedAsker m_asker;
    RecordingLauncher m_launcher;
    FakeRuntime m_fakes;
    std::unique_ptr<TFrmVTMain> m_form;
};

// Reads XDG_RUNTIME_DIR at the time of the call, so the path is that of the test's own folder once
// useRuntimeFolder() has run.
QString RuntimeFolderSocket()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vantora/TFrmVTMain";
}

} // namespace

// Calls DoCmd directly, past the splitting of text at ":". The result says whether the command
// name was known, not whether it achieved anything: loadTheme with "../Outside" returns true and
// has no effect, "nosuch" returns false.
TEST_F(MainFormTest, TextCommandTable)
{
    form().LoadTheme("Default", true);
    journal();
    // The theme the fake importer claims to have installed; the unpack cases therefore end with
    // Desk2 whatever the package is called.
    m_fakes.importer->installs = "Desk2";
    const QString package = m_home.path() + "/pkg.vnp";

    struct Case
    {
        const char *what;
        QString command, parameter;
        // False stands for a command handled before a theme may be loaded: loadTheme then changes
        // ThemeName without touching a window, and unpack still imports but leaves the loading for
        // later.
        bool allowLoad;
        bool result;
        // The exact journal of the case, so an empty list also proves that no window or service
        // was touched. A showMsg leaves no line here and is checked through the asker instead.
        QStringList effect;
        QString themeNameAfter;
    };
    const QList<Case> cases = {
        {"empty name", "", "Desk2", true, false, {}, "Default"},
        {"blank name", "   ", "Desk2", true, false, {}, "Default"},
        {"unknown command", "nosuch", "Desk2", true, false, {}, "Default"},
        {"load", "loadTheme", "Desk2", true, true, {"desktop loads Desk2"}, "Desk2"},
        {"blanks and letter case", "  LOADTHEME ", "  Desk2 ", true, true, {"desktop loads Desk2"}, "Desk2"},
        {"the current theme is loaded again", "loadtheme", "Default", true, true, {"desktop loads Default"},
         "Default"},
        {"debugTheme loads too", "DebugTheme", "Desk2", true, true, {"desktop loads Desk2"}, "Desk2"},
        {"empty theme name", "loadTheme", "", true, true, {}, "Default"},
        {"deferred load only names the theme", "loadTheme", "Desk2", false, true, {}, "Desk2"},
        {"a path is refused", "loadTheme", "../Outside", true, true, {}, "Default"},
        {"a path is refused when deferred", "loadTheme", "../Outside", false, true, {}, "Default"},
        {"a slash is refused", "loadTheme", "Desk2/sub", true, true, {}, "Default"},
        {"dot-dot is refused", "debugTheme", "..", true, true, {}, "Default"},
        {"an absolute path is refused", "loadTheme", "/etc", true, true, {}, "Default"},
        {"a folder that is not there", "loadTheme", "Missing", true, true, {}, "Default"},
        {"a folder without theme.vnt", "loadTheme", "NoInfo", true, true, {}, "Default"},
        {"disabled_debug", "disabled_debug", "anything", true, true, {}, "Default"},
        {"action reaches the desktop window", "action", " Go ", true, true, {"desktop action Go"}, "Default"},
        {"action without a name", "action", "", true, true, {}, "Default"},
        {"showMsg", "showMsg", " hello ", true, true, {}, "Default"},
        {"unpack of a missing file", "unpack", "/no/such.vnp", true, true, {}, "Default"},
        {"unpack imports and loads", "UNPACK", package, true, true,
         {"import " + package, "desktop loads Desk2"}, "Desk2"},
        {"unpack deferred imports and names", "unpack", package, false, true, {"import " + package},
         "Desk2"},
        // Relative to whose folder? The sender makes it absolute.
        {"unpack of a relative path", "unpack", "pkg.vnp", true, true, {}, "Default"},
        {"reload at start: the program starts afresh anyway", "reload", "", false, true, {}, "Default"},
    };
    for (const Case &c : cases) {
        // Cases expecting "Default" afterwards prove that nothing changed only if they begin
        // there. The load is forced with true because a deferred case changes the name while the
        // window still shows the earlier theme.
        if (ThemeName != "Default") {
            form().LoadTheme("Default", true);
            journal();
        }
        // Drops the messages of earlier cases, so the count of one below belongs to the showMsg
        // case itself.
        m_asker.clear();
        EXPECT_EQ(form().DoCmd(c.command, c.parameter, c.allowLoad), c.result) << c.what;
        EXPECT_EQ(journal(), c.effect) << c.what;
        EXPECT_EQ(ThemeName, c.themeNameAfter) << c.what;
        if (QString(c.what) == "showMsg") {
            ASSERT_EQ(m_asker.requests().size(), 1);
            EXPECT_EQ(m_asker.requests().first().text, QStringLiteral("hello"));
        }
    }
}

// The text is split at the first ":", and both halves are trimmed: "  LoadTheme  :   Default  "
// loads Default, while "loadTheme:Default:extra" asks for a theme called "Default:extra". Text
// without a colon is refused even when it is a known name, as with disabled_debug, which DoCmd
// accepts.
TEST_F(MainFormTest, TextFromAnotherProgram)
{
    form().LoadTheme("Default", true);
    journal();
    const struct
    {
        const char *text;
        bool result;
        QStringList effect;
    } cases[] = {
        {"loadtheme:Desk2", true, {"desktop loads Desk2"}},
        {"  LoadTheme  :   Default  ", true, {"desktop loads Default"}},
        {"loadTheme:Default:extra", true, {}}, // "Default:extra" names no folder
        {"no colon at all", false, {}},
        {"disabled_debug", false, {}},
        {":Default", false, {}},
        {"bogus:Default", false, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(form().HandleTextCommand(c.text), c.result) << c.text;
        EXPECT_EQ(journal(), c.effect) << c.text;
    }
}

// The steps build on each other, so their order matters. A theme of the same type is loaded into
// the open window; a change of type hides and frees the old window before the new one is created.
// NoInfo leaves Video2 shown, which is why the Web1 step after it still closes a video window.
TEST_F(MainFormTest, SwitchingReusesTheWindowOfATypeAndReplacesItOtherwise)
{
    const struct
    {
        const char *theme;
        // Asks for a load even when the theme is already current. With false, the second Desk2
        // step does nothing.
        bool reload;
        QStringList effect;
    } steps[] = {
        {"Default", true, {"desktop created", "desktop shown"}},
        {"Desk2", false, {"desktop loads Desk2"}},     // no themeType: a desktop theme
        {"Desk2", false, {}},                          // already current, no reload asked
        {"Odd", false, {"desktop loads Odd"}},         // unknown types are desktop themes
        {"Video1", false, {"desktop hidden", "desktop freed", "video created", "video shown"}},
        {"Video2", false, {"video plays " + QDir::cleanPath(ThemesPath() + "Video2/Media/other.mp4")}},
        {"NoInfo", true, {}},                          // no theme.vnt: the previous theme stays
        {"Web1", false, {"video hidden", "video freed", "web created", "web shown"}},
        {"Default", false, {"web hidden", "web freed", "desktop created", "desktop shown"}},
    };
    for (const auto &s : steps) {
        form().LoadTheme(s.theme, s.reload);
        EXPECT_EQ(journal(), s.effect) << s.theme;
    }
    EXPECT_EQ(ThemeName, QStringLiteral("Default"));
    // The paths and the theme's config.ini must follow the name; if one of them stayed behind,
    // settings would be read from or written to another theme's folder.
    EXPECT_EQ(CurThemePath(), ThemesPath() + "Default/");
    EXPECT_EQ(BasePath(), ThemesPath() + "Default/");
    EXPECT_EQ(ConfigIni().path(), ThemesPath() + "Default/config.ini");
    // Always written, also when it is the default name.
    EXPECT_EQ(storedThemeName(), QStringLiteral("Default"));
}

// Whether web pages can be shown has to be asked before the old window closes; asked later, a
// refusal would leave the user with no theme window at all. A text in webRefusal is the reason for
// refusing, and an empty one lets the switch go ahead.
TEST_F(MainFormTest, AWebThemeThatCannotBeShownIsRefusedBeforeTheShownThemeCloses)
{
    *m_fakes.webRefusal = QStringLiteral("no sandbox for root");
    for (const char *shown : {"Default", "Video1"}) {
        SCOPED_TRACE(shown);
        form().LoadTheme(shown, true);
        journal();
        // Kept to compare after the refusal: the type must stay that of the shown theme, or the
        // next switch would look for the wrong window.
        const int typeBefore = form().currentThemeType();
        form().LoadTheme("Web1", false);
        // Nothing of the shown theme closed, nothing opened.
        EXPECT_EQ(journal(), QStringList{});
        EXPECT_EQ(ThemeName, QString::fromLatin1(shown));
        EXPECT_EQ(storedThemeName(), QString::fromLatin1(shown));
        EXPECT_EQ(CurThemePath(), ThemesPath() + shown + "/");
        EXPECT_EQ(form().currentThemeType(), typeBefore);
    }
    // Once pages can be shown, the same switch goes ahead.
    m_fakes.webRefusal->clear();
    // The loop ended with Video1 shown, so it is the video window that closes here.
    form().LoadTheme("Web1", false);
    EXPECT_EQ(journal(), (QStringList{"video hidden", "video freed", "web created", "web shown"}));
    EXPECT_EQ(storedThemeName(), QStringLiteral("Web1"));
}

// ThemeRemoved reacts only when the removed name is the shown one. From a video or web theme that
// means a new desktop window, while Odd is itself a desktop theme, so its window stays and just
// loads Default.
TEST_F(MainFormTest, RemovingTheShownThemeShowsTheDefaultThemeAtOnce)
{
    // The shipped copy, for a data root that lost its own.
    ASSERT_TRUE(WriteTestFile(AppPath() + "Themes/Default/theme.vnt", R"({"name":"Shipped Default"})"));
    const struct
    {
        const char *shown;
        const char *removed;
        QStringList effect;
    } cases[] = {
        {"Video1", "Video1", {"video hidden", "video freed", "desktop created", "desktop shown"}},
        {"Web1", "Web1", {"web hidden", "web freed", "desktop created", "desktop shown"}},
        // Another theme went: the shown one stays.
        {"Odd", "Desk2", {}},
        {"Odd", "Odd", {"desktop loads Default"}},
        // The default theme itself: installed afresh and loaded again.
        {"Default", "Default", {"desktop loads Default"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.removed);
        form().LoadTheme(c.shown, true);
        journal();
        // The folder is deleted before the form is told, so ThemeRemoved cannot rely on any file
        // of that theme.
        ASSERT_TRUE(QDir(ThemesPath() + c.removed).removeRecursively());
        form().ThemeRemoved(c.removed);
        EXPECT_EQ(journal(), c.effect);
        const QString expected = QString::fromLatin1(c.shown) == QString::fromLatin1(c.removed)
                                     ? QStringLiteral("Default")
                                     : QString::fromLatin1(c.shown);
        EXPECT_EQ(ThemeName, expected);
        EXPECT_EQ(storedThemeName(), expected);
        // In the last case the Default folder itself was just deleted, so this file can be there
        // only if it was put back, the shipped copy being the one under AppPath().
        EXPECT_TRUE(QFileInfo(ThemesPath() + "Default/theme.vnt").isFile());
    }
}

// Settings of a theme belong to its own config.ini. The value has to be in Default's file once
// Desk2 is current, and must not leak into Desk2.
TEST_F(MainFormTest, TheThemesConfigIniFollowsTheSwitch)
{
    form().LoadTheme("Default", true);
    WriteConfigInt("Clock", "Style", 3, 0);
    form().LoadTheme("Desk2", false);
    EXPECT_TRUE(ReadTestFile(ThemesPath() + "Default/config.ini").contains("Style=3"));
    // Desk2 has no Style, so the fallback 0 comes back; a 3 here would mean the old theme's values
    // are still being read.
    EXPECT_EQ(ReadConfigInt("Clock", "Style", 0), 0);
}

// Three starts with different arguments. In the first, the command names the theme before anything
// is loaded, so a web window is created straight away and no desktop window for the stored theme
// comes and goes before it.
TEST_F(MainFormTest, StartRunsTheCommandLineOnceAndLoadsThatTheme)
{
    form().FormCreate({"vantora", "loadTheme:Web1"});
    EXPECT_EQ(journal(), (QStringList{"web created", "web shown", "hook started", "watcher started"}));
    EXPECT_EQ(storedThemeName(), QStringLiteral("Web1"));
    EXPECT_TRUE(form().isRepinTimerActive());
    EXPECT_EQ(form().tray()->icon()->toolTip().left(8), QStringLiteral("Vantora "));

    // A message on the command line comes before any window.
    m_form.reset();
    journal();
    // The global outlives the form and still says Web1 from the start before; without this the
    // second start would open a web window.
    ThemeName = "Default";
    form().FormCreate({"vantora", "showMsg:hi there"});
    ASSERT_EQ(m_asker.requests().size(), 1);
    EXPECT_EQ(m_asker.requests().first().text, QStringLiteral("hi there"));
    EXPECT_EQ(journal().first(), QStringLiteral("desktop created"));

    // An argument without ":" is not a command; the stored theme loads.
    m_form.reset();
    journal();
    // This is the argument miReload gives to the new process. To FormCreate it is no command, so
    // the start goes on as a plain one.
    form().FormCreate({"vantora", "reload"});
    EXPECT_EQ(journal().mid(0, 2), (QStringList{"desktop created", "desktop shown"}));
}

TEST_F(MainFormTest, FirstRunRegistersThePackageTypeAndOpensTheGalleryOnce)
{
    // Set after SetUp has stored false, so the start follows this global and not the value in
    // settings.ini.
    isFirstRun = true;
    m_fakes.hook->starts = false; // the hook failing is told, start goes on
    form().FormCreate({"vantora"});
    // The gallery opens from the program's event loop.
    EXPECT_FALSE(m_fakes.journal->lines.contains("gallery opened"));
    QElapsedTimer clock;
    clock.start();
    // The gallery is opened by a queued event, so events are run until it has closed again, for at
    // most 5 s; if it never opens, the comparison below fails instead of the test hanging.
    while (!m_fakes.journal->lines.contains("gallery closed") && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QStringList lines = journal();
    // "hook started" is noted although the hook was told to fail: the fake records the attempt.
    // The watcher and the gallery after it show that the failure does not stop the start.
    EXPECT_EQ(lines, (QStringList{"desktop created", "desktop shown", "hook started", "watcher started",
                                  "gallery opened", "gallery closed"}));
    EXPECT_EQ(m_asker.requests().size(), 1);
    EXPECT_FALSE(isFirstRun);
    IniDocument doc;
    doc.load(DataRootPath() + "settings.ini");
    // Stored as well as cleared in memory; if it stayed only in memory, the gallery would open
    // again at the next start.
    EXPECT_EQ(doc.value(RootSection, "isFirstRun"), QStringLiteral("0"));
    EXPECT_TRUE(QFile::exists(FileTypeMimePath("ThemePackage", "Vantora")));
    // The registration has to land inside the private home, so that a test run does not change the
    // file types of the user who runs it.
    EXPECT_TRUE(FileTypeMimePath("ThemePackage", "Vantora").startsWith(m_home.path()));
}

// WindowFirst splits the start in two: FormCreate returns with the theme loaded and shown, and the
// tray, hook, watcher and first-run work follow from the event loop. Between the two, tray() is
// null and startFinished() is false, yet commands already have to work.
TEST_F(MainFormTest, WindowFirstShowsTheThemeBeforeTheTrayHookAndWatcher)
{
    isFirstRun = true;
    form().FormCreate({"vantora"}, TFrmVTMain::StartOrder::WindowFirst);
    // Only the theme window, loaded and shown, when FormCreate returns.
    EXPECT_EQ(journal(), (QStringList{"desktop created", "desktop shown"}));
    EXPECT_EQ(form().tray(), nullptr);
    EXPECT_FALSE(form().startFinished());
    EXPECT_FALSE(form().isRepinTimerActive());
    EXPECT_TRUE(isFirstRun);
    // A command that arrives now finds the theme loaded.
    EXPECT_TRUE(form().HandleTextCommand("loadTheme:Desk2"));
    EXPECT_EQ(journal(), (QStringList{"desktop loads Desk2"}));

    // The rest follows from the event loop, in the order of a start at once.
    QElapsedTimer clock;
    clock.start();
    // "gallery closed" is the last line of a first start, so waiting for it covers the whole
    // second half.
    while (!m_fakes.journal->lines.contains("gallery closed") && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(journal(), (QStringList{"hook started", "watcher started", "gallery opened", "gallery closed"}));
    EXPECT_TRUE(form().startFinished());
    ASSERT_NE(form().tray(), nullptr);
    EXPECT_TRUE(form().tray()->icon()->isVisible());
    EXPECT_EQ(form().tray()->icon()->toolTip().left(8), QStringLiteral("Vantora "));
    EXPECT_TRUE(form().isRepinTimerActive());
    EXPECT_FALSE(isFirstRun);
    EXPECT_TRUE(QFile::exists(FileTypeMimePath("ThemePackage", "Vantora")));
}

// The second half of a WindowFirst start is still pending when the program is told to end. It has
// to notice that when its time comes, or it would start a hook and a watcher that the exit has
// already passed by.
TEST_F(MainFormTest, ExitBeforeTheWindowFirstStartFinishedStartsNothingMore)
{
    form().FormCreate({"vantora"}, TFrmVTMain::StartOrder::WindowFirst);
    journal();
    // Reload (from another program's "reload") before the tray was made.
    form().miReloadClick();
    EXPECT_EQ(m_launcher.calls().size(), 1);
    QElapsedTimer clock;
    clock.start();
    // Waits 200 ms beyond FirstFrameWaitMs, so the postponed half has had its chance to run;
    // checked earlier, the expectations below would hold without proving anything.
    while (clock.elapsed() < TFrmVTMain::FirstFrameWaitMs + 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QStringList lines = journal();
    EXPECT_EQ(lines.last(), QStringLiteral("terminated"));
    EXPECT_FALSE(lines.contains("hook started")) << lines.join(", ").toStdString();
    EXPECT_FALSE(lines.contains("watcher started")) << lines.join(", ").toStdString();
    EXPECT_FALSE(form().startFinished());
    EXPECT_EQ(form().tray(), nullptr);
    EXPECT_FALSE(form().isRepinTimerActive());
    // The exit sets this global and nothing in the fixture resets it; left true, it would be seen
    // by the next test in the same process.
    AppClosing = false;
}

TEST_F(MainFormTest, GalleryAlreadyOpenIsBroughtToFront)
{
    form().FormCreate({"vantora"});
    journal();
    // Runs between "gallery opened" and "gallery closed", that is, nested in the first
    // trayClick(). The second click must raise the open gallery and not open another, while the
    // settings may open beside it.
    m_fakes.dialogs->whileGalleryOpen = [this] {
        form().trayClick(); // a second click while the gallery is open
        form().miSettingsClick();
    };
    form().trayClick();
    EXPECT_EQ(journal(), (QStringList{"gallery opened", "gallery raised", "settings opened", "gallery closed"}));
    m_fakes.dialogs->whileGalleryOpen = nullptr;
    // After closing, the gallery opens anew; if the form still took it for open, it would only be
    // raised.
    form().miChangeThemeClick();
    EXPECT_EQ(journal(), (QStringList{"gallery opened", "gallery closed"}));
}

TEST_F(MainFormTest, EditThemeIsOfferedForDesktopThemesOnly)
{
    form().FormCreate({"vantora"});
    // Fetched once and used for all themes, so pmPopup() has to update this action and must not
    // build new ones.
    QAction *edit = form().tray()->action("miEditTheme");
    for (const char *name : {"Desk2", "Video1", "Web1", "Odd"}) {
        form().LoadTheme(name, false);
        journal();
        form().pmPopup();
        const bool desktop = QString(name) == "Desk2" || QString(name) == "Odd";
        EXPECT_EQ(edit->isVisible(), desktop) << name;
        // Called even when the item is hidden: the handler checks the theme type itself and does
        // not rely on the menu to keep it from being called.
        form().miEditThemeClick();
        EXPECT_EQ(journal(), desktop ? QStringList{QString("to designer edittheme:") + name} : QStringList{})
            << name;
    }
}

// Items are enabled or greyed when the menu pops up, by what is there at that moment. Desk2 is a
// desktop theme, so miEditTheme is grey here because of the designer alone, whereas miCreateTheme
// stays enabled without one.
TEST_F(MainFormTest, ItemsOfMissingDialogsAndAMissingDesignerAreGreyedOut)
{
    form().FormCreate({"vantora"});
    form().LoadTheme("Desk2", false);
    m_fakes.dialogs->missing = {IRuntimeDialogs::Settings, IRuntimeDialogs::About};
    m_fakes.peers->designer = false;
    m_fakes.peers->downloadPage = false;
    form().pmPopup();
    const struct
    {
        const char *item;
        bool enabled;
    } cases[] = {
        {"miChangeTheme", true}, {"miCreateTheme", true},    {"miSettings", false},
        {"miAbout", false},      {"miEditTheme", false},     {"miDownloadTheme", false},
        {"miExit", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(form().tray()->action(c.item)->isEnabled(), c.enabled) << c.item;
    // A missing dialog is not asked to open by any road (a left click on the
    // tray icon opens the gallery, the first start too).
    journal();
    form().miSettingsClick();
    form().miAboutClick();
    EXPECT_EQ(journal(), QStringList{});

    // Once they are there, the items come back.
    m_fakes.dialogs->missing.clear();
    m_fakes.peers->designer = true;
    m_fakes.peers->downloadPage = true;
    // The states are worked out again at each popup; until this call the items keep those of the
    // last one.
    form().pmPopup();
    for (const auto &c : cases)
        EXPECT_TRUE(form().tray()->action(c.item)->isEnabled()) << c.item;
}

// Uses the real SocketPeerLink, not the fake peers. Only http and https addresses count; blanks
// are the same as no address, and other schemes such as file: are not offered.
TEST_F(MainFormTest, TheDownloadPageIsOfferedOnlyWithAnAddress)
{
    SocketPeerLink peers;
    const struct
    {
        const char *address;
        bool offered;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://themes.example.org/", true},
        {"http://themes.example.org/list", true},
    };
    for (const auto &c : cases) {
        // The same peers object is asked after each change, so the address has to be read from the
        // settings at the time of the question.
        SettingIni().writeStr("Web", "ThemeDownloadPage", c.address, "");
        EXPECT_EQ(peers.hasDownloadPage(), c.offered) << c.address;
    }
}

// Triggers the real menu actions, so the connection from item to handler is tested along with the
// handler.
TEST_F(MainFormTest, MenuCommandsReachTheirServices)
{
    form().FormCreate({"vantora"});
    journal();
    const struct
    {
        const char *item;
        QString effect;
    } cases[] = {
        {"test11", "pin to desk"},
        {"miChangeTheme", "gallery opened"},
        {"miDownloadTheme", "download page"},
        {"miCreateTheme", "make theme opened"},
        {"miSettings", "settings opened"},
        {"miAbout", "about opened"},
    };
    for (const auto &c : cases) {
        form().tray()->action(c.item)->trigger();
        const QStringList lines = journal();
        ASSERT_FALSE(lines.isEmpty()) << c.item;
        // Just the first line is compared, because a dialog can add more when it closes, as the
        // gallery does with "gallery closed".
        EXPECT_EQ(lines.first(), c.effect) << c.item;
    }
}

// The order is part of the rule: the watcher ends first, then the theme window closes, then the
// wallpaper is restored, and ending the program comes last, since nothing could be relied on to
// run after it.
TEST_F(MainFormTest, ExitClosesEverythingAndEndsTheProgram)
{
    form().FormCreate({"vantora"});
    form().LoadTheme("Video1", false);
    journal();
    form().tray()->action("miExit")->trigger();
    EXPECT_TRUE(AppClosing);
    EXPECT_FALSE(form().isRepinTimerActive());
    EXPECT_FALSE(form().tray()->icon()->isVisible());
    EXPECT_EQ(journal(), (QStringList{"watcher terminated", "video hidden", "video freed", "wallpaper restored",
                                      "terminated"}));
    EXPECT_EQ(form().videoWindow(), nullptr);
    // This is what sets Exit apart from Reload, which starts a new process on the same way out.
    EXPECT_TRUE(m_launcher.calls().isEmpty());
    AppClosing = false;
}

TEST_F(MainFormTest, ReloadStartsTheProgramWithReloadThenExits)
{
    form().FormCreate({"vantora"});
    journal();
    form().tray()->action("miReload")->trigger();
    ASSERT_EQ(m_launcher.calls().size(), 1);
    // Compares the beginning only, so whatever the launcher records after the arguments is left
    // open.
    EXPECT_TRUE(m_launcher.calls().first().startsWith(
        "start " + QCoreApplication::applicationFilePath() + " [reload]"))
        << m_launcher.calls().first().toStdString();
    EXPECT_EQ(journal().last(), QStringLiteral("terminated"));
    AppClosing = false;
}

TEST_F(MainFormTest, ReloadFromAnotherProgramFirstStopsTakingCommands)
{
    form().FormCreate({"vantora"});
    journal();
    // A marker no launcher call can produce. If the callback never ran it would still be here,
    // whereas an empty list shows that listening stopped before anything was launched.
    QStringList launchedBeforeStop{"<never stopped>"};
    form().setStopListening([&] { launchedBeforeStop = m_launcher.calls(); });
    // "vantora reload" typed by hand while this instance runs.
    EXPECT_TRUE(form().HandleTextCommand("reload:"));
    // Answered first: the restart follows from the event loop.
    EXPECT_TRUE(m_launcher.calls().isEmpty());
    QCoreApplication::processEvents();
    // Stopping first matters because a "reload" start sends "reload:" to an instance that still
    // listens. With the socket open, the new process could hand its command back to the one that
    // is ending, and exit.
    EXPECT_EQ(launchedBeforeStop, QStringList{});
    ASSERT_EQ(m_launcher.calls().size(), 1);
    EXPECT_TRUE(m_launcher.calls().first().contains(" [reload]")) << m_launcher.calls().first().toStdString();
    EXPECT_EQ(journal().last(), QStringLiteral("terminated"));
    AppClosing = false;
}

TEST_F(MainFormTest, ClientsOfTheSocketGetTheCommandsAnswer)
{
    // Has to come before listen() and before the client looks up the path, so that both use the
    // test's own runtime folder and not that of a running program.
    m_home.useRuntimeFolder();

    TextCommandServer server([this](const QString &text) { return form().HandleTextCommand(text); });
    ASSERT_TRUE(server.listen("TFrmVTMain"));
    // The client blocks, so it runs beside the event loop that serves it.
    auto send = [](const QByteArray &frame) {
        // Gives the answer byte, 1 or 0, or -2 when it could not connect and -1 when no answer
        // came. So a command that ran and was refused (0) can be told from a frame that was
        // dropped (-1).
        auto future = std::async(std::launch::async, [frame] {
            QLocalSocket socket;
            socket.connectToServer(RuntimeFolderSocket());
            if (!socket.waitForConnected(2000))
                return -2;
            socket.write(frame);
            socket.waitForBytesWritten(2000);
            if (!socket.waitForReadyRead(5000))
                return -1;
            char reply = 0;
            return socket.read(&reply, 1) == 1 ? int(reply) : -1;
        });
        QElapsedTimer clock;
        clock.start();
        // The server lives on this thread, so events must be run here or the client would wait in
        // vain. The client's own waits add up to 2 + 2 + 5 = 9 s, well under the 20 s limit, so
        // get() then has its result.
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return future.get();
    };

    EXPECT_EQ(send(TextCommandWire::encodeFrame("loadtheme:Default")), 1);
    EXPECT_EQ(journal(), (QStringList{"desktop created", "desktop shown"}));
    EXPECT_EQ(send(TextCommandWire::encodeFrame("nosuch:Default")), 0);
    EXPECT_EQ(send(TextCommandWire::encodeFrame("loadtheme")), 0); // no ":"
    EXPECT_TRUE(journal().isEmpty());

    // Frames of the wrong size: dropped, nothing run.
    QByteArray tooLong(4, Qt::Uninitialized);
    // A length field announcing 70000 bytes, in network byte order, with just 64 bytes sent after
    // it.
    qToBigEndian<quint32>(70000, tooLong.data());
    // A correct frame with one byte too many. Its command must not run either, although the part
    // before the extra byte is complete.
    QByteArray beyond = TextCommandWire::encodeFrame("loadtheme:Desk2") + "x";
    EXPECT_EQ(send(tooLong + QByteArray(64, 'a')), -1);
    EXPECT_EQ(send(beyond), -1);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(ThemeName, QStringLiteral("Default"));

}

TEST_F(MainFormTest, CommandsRunAtOnceWhileADialogOfTheProgramIsOpen)
{
    // The gallery (as at the first start, or from the tray) holds nothing of
    // the theme on the stack: a package opened in the file manager or the
    // designer's Preview must not wait for the user to close it.
    form().LoadTheme("Default", true);
    journal();
    bool answered = false;
    QString nameWhileOpen;
    // No real count is negative, so -1 would show that the callback did not run.
    int pendingWhileOpen = -1;
    m_fakes.dialogs->whileGalleryOpen = [&] {
        answered = form().HandleTextCommand("loadTheme:Desk2");
        nameWhileOpen = ThemeName;
        pendingWhileOpen = form().pendingCount();
    };
    form().miChangeThemeClick();
    EXPECT_TRUE(answered);
    EXPECT_EQ(nameWhileOpen, QStringLiteral("Desk2"));
    EXPECT_EQ(pendingWhileOpen, 0);
    EXPECT_EQ(journal(), (QStringList{"gallery opened", "desktop loads Desk2", "gallery closed"}));

    // A wait of the theme's own (its message box) still holds them.
    m_fakes.dialogs->whileGalleryOpen = [&] {
        // Lives until the callback returns, so the command arrives during the theme's wait and is
        // queued. The true it gets then means accepted, not done.
        const ModalWaitScope themeWaits;
        answered = form().HandleTextCommand("loadTheme:Default");
        pendingWhileOpen = form().pendingCount();
    };
    form().miChangeThemeClick();
    EXPECT_TRUE(answered);
    EXPECT_EQ(pendingWhileOpen, 1);
    // The queue is emptied from the event loop once the wait is over, which puts the load after
    // "gallery closed" in the journal.
    EXPECT_TRUE(vt_test::waitUntil([&] { return form().pendingCount() == 0; }, 3000));
    EXPECT_EQ(journal(), (QStringList{"gallery opened", "gallery closed", "desktop loads Default"}));
}

// A message box of the theme can stay open for long, so the queue of commands has an upper limit.
// Beyond it the sender is told false at once, instead of the list growing and a flood of boxes
// following later.
TEST_F(MainFormTest, CommandsWaitingForTheThemeAreBoundedAndTheRestRefused)
{
    form().LoadTheme("Default", true);
    journal();
    // Three times the limit, so a third is taken and the other two thirds are refused.
    constexpr int Sent = 3 * TFrmVTMain::MaxPendingCommands;
    int accepted = 0;
    {
        const ModalWaitScope themeWaits; // the theme's message box is open
        for (int i = 0; i < Sent; ++i)
            accepted += form().HandleTextCommand(QStringLiteral("showMsg:%1").arg(i)) ? 1 : 0;
        EXPECT_EQ(form().pendingCount(), TFrmVTMain::MaxPendingCommands);
        EXPECT_TRUE(m_asker.requests().isEmpty());
    }
    EXPECT_EQ(accepted, TFrmVTMain::MaxPendingCommands);
    EXPECT_TRUE(vt_test::waitUntil([&] { return form().pendingCount() == 0; }, 5000));
    // The first ones, in order; a box for each of those only.
    QStringList shown;
    for (const AskRequest &r : m_asker.requests())
        shown << r.text;
    QStringList expected;
    for (int i = 0; i < TFrmVTMain::MaxPendingCommands; ++i)
        expected << QString::number(i);
    // The messages are numbered as sent. Getting 0 up to MaxPendingCommands - 1 shows that the
    // earliest were kept in order and that later ones did not push them out.
    EXPECT_EQ(shown, expected);
    // Once the queue is free again, commands are taken again.
    EXPECT_TRUE(form().HandleTextCommand("loadTheme:Desk2"));
    EXPECT_EQ(journal(), QStringList{"desktop loads Desk2"});
}

// For text from outside, unpack answers whether something was installed, unlike DoCmd, which
// returns true even for a file that is not there. The sending process turns a false into exit code
// 1.
TEST_F(MainFormTest, AnUnpackFromAnotherProgramIsAnsweredByWhetherItInstalled)
{
    form().LoadTheme("Default", true);
    const QString package = m_home.path() + "/pkg.vnp";
    const struct
    {
        const char *what;
        QString text;
        QString installs;
        bool result;
    } cases[] = {
        {"installed", "unpack:" + package, "Desk2", true},
        {"refused or kept by the user", "unpack:" + package, "", false},
        {"no such file", "unpack:/no/such.vnp", "Desk2", false},
        {"a relative path", "unpack:pkg.vnp", "Desk2", false},
    };
    for (const auto &c : cases) {
        // An empty name makes the fake importer install nothing, as when the user keeps the theme
        // already there.
        m_fakes.importer->installs = c.installs;
        EXPECT_EQ(form().HandleTextCommand(c.text), c.result) << c.what;
    }
}

// The stored theme no longer exists at start. The form falls back to Default, saves that name and
// opens the gallery although this is no first run, so that the user can choose another.
TEST_F(MainFormTest, ACurrentThemeThatIsGoneGivesWayToTheDefaultTheme)
{
    // The shipped copy, for a data root that lost its own.
    ASSERT_TRUE(WriteTestFile(AppPath() + "Themes/Default/theme.vnt", R"({"name":"Shipped Default"})"));
    for (const bool defaultGoneToo : {false, true}) {
        SCOPED_TRACE(defaultGoneToo ? "the default theme is gone too" : "the default theme is there");
        m_form.reset();
        journal();
        if (defaultGoneToo) {
            ASSERT_TRUE(QDir(ThemesPath() + "Default").removeRecursively());
        }
        // Both the stored name and the global are set, because the settings were loaded in SetUp
        // and are not read into ThemeName again here.
        WriteSettingStr(RootSection, "ThemeName", "Removed", QString(), true);
        ThemeName = "Removed";
        QString nameInGallery;
        // Catches the name while the gallery is open, which proves that the fallback is finished
        // by then and the gallery does not show the removed theme as current.
        m_fakes.dialogs->whileGalleryOpen = [&] { nameInGallery = ThemeName; };
        form().FormCreate({"vantora"});
        EXPECT_TRUE(vt_test::waitUntil([&] { return m_fakes.journal->lines.contains("gallery closed"); }, 5000));
        EXPECT_EQ(ThemeName, QStringLiteral("Default"));
        EXPECT_EQ(nameInGallery, QStringLiteral("Default"));
        EXPECT_EQ(storedThemeName(), QStringLiteral("Default"));
        // In the second round the folder was deleted above, so the start must have restored it.
        EXPECT_TRUE(QFileInfo(ThemesPath() + "Default/theme.vnt").isFile());
        const QStringList lines = journal();
        EXPECT_TRUE(lines.contains("desktop created")) << lines.join("; ").toStdString();
        EXPECT_EQ(lines.filter("gallery opened").size(), 1);
    }
}

TEST_F(MainFormTest, SettingsThatCannotBeSavedAreToldOnceWithTheReason)
{
    SmallDisk disk(1 << 20);
    VT_REQUIRE_SMALL_DISK(disk);
    const QString file = disk.path() + "/settings.ini";
    ASSERT_TRUE(WriteTestFile(file, "[Root]\r\nisFirstRun=0\r\nIsGlobalMute=0\r\n"));
    // The content before the failed saves, to prove further down that a full disk leaves the old
    // file whole and not cut short.
    const QByteArray before = ReadTestFile(file);
    OpenSettingIni(file);
    QStringList notes;
    QObject::connect(&form(), &TFrmVTMain::notified, [&notes](const QString &text) { notes << text; });
    ASSERT_TRUE(disk.fill());
    // The settings dialog's switches, each saved at once, and its OK.
    WriteSettingBool(RootSection, "IsGlobalMute", true, true);
    WriteSettingBool(RootSection, "IsHighPerformanceMode", true, true);
    EXPECT_FALSE(SaveSettingIni());
    // Three saves failed, the two switches and the explicit one, but the user is told once; a note
    // for each would repeat the same reason.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains("settings")) << qPrintable(notes[0]);
    EXPECT_TRUE(notes[0].contains(file)) << qPrintable(notes[0]);
    EXPECT_TRUE(notes[0].contains("No space left on device")) << qPrintable(notes[0]);
    EXPECT_EQ(ReadTestFile(file), before);
    // The changes hold meanwhile, and reach the file once there is room.
    EXPECT_TRUE(ReadSettingBool(RootSection, "IsGlobalMute", false));
    disk.unfill();
    EXPECT_TRUE(SaveSettingIni());
    EXPECT_TRUE(ReadTestFile(file).contains("IsGlobalMute=1"));
    // The save that worked adds no note of its own.
    EXPECT_EQ(notes.size(), 1);
}

// Without a notification area (this test platform has none) the messages of
// the tray icon are shown in a note on the screen that takes no keyboard:
// those of the start once the start has waited for a panel, those after it
// at once; the missing notification area itself is told once to each user.
TEST_F(MainFormTest, WithoutANotificationAreaMessagesGoToANoteOnTheScreen)
{
    // The expectations below hold only without a tray, so the test stops here on a platform that
    // has one.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    WriteSettingStr(RootSection, "ThemeName", "Removed", QString(), true);
    ThemeName = "Removed";
    form().FormCreate({"vantora"});
    // A panel may appear shortly after the program at login, so the messages of the start are held
    // back until NotificationAreaGraceMs has passed.
    EXPECT_FALSE(form().deskNote()) << "nothing is shown before the start has waited for a panel";
    ASSERT_TRUE(vt_test::waitUntil([&] { return form().deskNote() && form().deskNote()->isVisible(); },
                                   TFrmVTMain::NotificationAreaGraceMs + 5000));
    DeskNote *note = form().deskNote();
    const QStringList texts = note->texts();
    // Both messages of the start arrive together in one note, the notification area first and the
    // removed theme second.
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts[0].contains("No notification area")) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains("\"Removed\"")) << texts[1].toStdString();
    EXPECT_TRUE(note->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(note->testAttribute(Qt::WA_ShowWithoutActivating));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(note->frameGeometry())) << "the note stays on the screen";

    // A click puts it away; a later message shows it again at once, alone.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(8, 8), note->mapToGlobal(QPointF(8, 8)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the click before it returns, so the note can be checked at once without
    // running the event loop.
    QCoreApplication::sendEvent(note, &press);
    EXPECT_FALSE(note->isVisible());
    WriteSettingBool(RootSection, "IsGlobalMute", true, true);
    SmallDisk disk(1 << 20);
    // A save that fails is the way to get a later message. Where no small disk can be mounted this
    // part is left out, and the rest of the test still runs.
    if (disk.isMounted() && disk.fill()) {
        OpenSettingIni(disk.path() + "/settings.ini");
        EXPECT_FALSE(SaveSettingIni());
        EXPECT_TRUE(note->isVisible());
        // Just the new message: the click dropped the two earlier texts and did not merely hide
        // them.
        ASSERT_EQ(note->texts().size(), 1);
        EXPECT_TRUE(note->texts()[0].contains("settings")) << note->texts()[0].toStdString();
        disk.unfill();
        // Back to the settings in the home, so the next start does not work on the small disk.
        OpenSettingIni(DataRootPath() + "settings.ini");
    }

    // The next start of the same user says nothing of the panel again.
    m_form.reset();
    // The theme message does not return either, since the first start already replaced "Removed"
    // by Default.
    form().FormCreate({"vantora"});
    // Runs events for 500 ms beyond the grace time, when a note would have appeared if there were
    // anything to tell.
    vt_test::pump(TFrmVTMain::NotificationAreaGraceMs + 500);
    EXPECT_FALSE(form().deskNote() && form().deskNote()->isVisible());
}
