/*
 * Drives the running program from start to exit: picks the theme to show, swaps the window that
 * shows it, runs text commands and tray menu items, and gets messages to the user. Start-up
 * settles a theme name first, loads it, and then brings up the tray, hook and watcher, so messages
 * raised early are queued until the tray is ready. LoadTheme is the single place where the shown
 * theme changes; it updates the global theme name, the shared theme information and the open
 * config.ini before the window reads them. Theme switches and Exit that arrive under a running
 * theme script or a modal wait go to the inbox and run later. Settings keys written around a
 * desktop theme's load let the next start recognise a load that never returned.
 */
#include "runtime/FrmVTMain.h"

#include "runtime/DeskNote.h"
#include "runtime/ThemeWindows.h"
#include "runtime/TrayMenu.h"
#include "runtime/UiWait.h"
#include "runtime/desktop/DeskPlacement.h"
#include "runtime/desktop/FrmVantora.h"

#include "foundation/DebugLog.h"
#include "foundation/FileAssoc.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/SystemVersion.h"
#include "foundation/ValueText.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

QString themeInfoFileOf(const QString &themeName)
{
    return ThemeFileOf(themeName, QStringLiteral("theme.vnt"));
}

// Known types open their own window; any other value is a desktop theme.
int windowTypeOf(int themeType)
{
    // Types are compared after this mapping, so two different unknown values count as the same
    // desktop type and a switch between such themes keeps the window.
    return themeType == TvtThemeInfo::Video || themeType == TvtThemeInfo::WebPage
               ? themeType
               : TvtThemeInfo::DesktopScene;
}

} // namespace

TFrmVTMain::TFrmVTMain(RuntimeServices services, TvtThemeInfo *themeInfo, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_themeInfo(themeInfo)
{
    // Comes before the first use: the services are dereferenced from here on without a null test.
    m_services.fillDefaults();
    m_services.dialogs->setMainForm(this);
    if (!m_themeInfo)
        m_themeInfo = &CurThemeInfo();
    // Works once the event loop runs; QCoreApplication::exit has no effect before that.
    // setTerminate can replace it.
    m_terminate = [] { QCoreApplication::exit(0); };
    // The settings store holds a callback into this form, so the destructor has to take it back.
    SettingIni().setFailureListener([this](const QString &reason) { settingsNotSaved(reason); });
    // Created stopped. finishStart starts it for a placement that does not follow desktop changes
    // by itself.
    m_tmprt = new QTimer(this);
    m_tmprt->setInterval(500);
    connect(m_tmprt, &QTimer::timeout, this, [this] { m_services.placement->repinTick(); });
    // The first function tells the inbox when kept work may run: not while the UI thread is inside
    // a wait.
    m_inbox = new TextCommandInbox([] { return !UiThreadIsWaiting(); }, [](const QString &line) { DebugLog(line); },
                                   50, this);
    // A script that a limit stopped while its theme loads marks the load.
    vt::lua::TLua::SetStopListener([self = QPointer<TFrmVTMain>(this)](const QString &message) {
        // Stops outside a theme load are ignored because m_loadingTheme is empty then, and the
        // first stop of a load wins, so a later message does not hide the original cause.
        if (self && !self->m_loadingTheme.isEmpty() && self->m_loadStopReason.isEmpty())
            self->m_loadStopReason = message;
    });
}

TFrmVTMain::~TFrmVTMain()
{
    // The form going away by other means than Exit (the session ends).
    AppClosing = true;
    // Both listeners go before the windows close, so a script stop or a failed save during the
    // teardown cannot call into a form that is being destroyed.
    vt::lua::TLua::SetStopListener({});
    SettingIni().setFailureListener({});
    m_tmprt->stop();
    m_services.hook->stopHook();
    m_services.watcher->terminate();
    m_services.dialogs->closeAll();
    CloseThemeWindows();
}

int TFrmVTMain::currentThemeType() const
{
    // The raw value from the theme's information, which may be unknown; code that chooses a window
    // passes it through windowTypeOf first.
    return m_themeInfo->themeType;
}

IThemeWindow *TFrmVTMain::shownThemeWindow() const
{
    // Null until LoadTheme has created the window of this type, for example when no theme could be
    // loaded at start.
    switch (windowTypeOf(currentThemeType())) {
    case TvtThemeInfo::Video:
        return m_video.get();
    case TvtThemeInfo::WebPage:
        return m_web.get();
    default:
        return m_desktop.get();
    }
}

bool TFrmVTMain::isRepinTimerActive() const
{
    return m_tmprt->isActive();
}

void TFrmVTMain::FormCreate(const QStringList &arguments, StartOrder order)
{
    // The file manager's desktop hid the theme behind its icons, and the
    // theme went in front of them: the user hears why, once.
    if (auto *desk = dynamic_cast<DeskPlacement *>(m_services.placement.get()))
        connect(desk, &DeskPlacement::themeInFrontOfHost, this, [this](const QString &host) {
            const QString text =
                Lang(QStringLiteral("The desktop of %1 paints its own background over the whole screen and hid the "
                                    "theme behind its icons, so the theme is shown in front of the icons. "
                                    "Double-click the desktop to show the icons again."))
                    .arg(host);
            DebugLog(text);
            notify(text, QSystemTrayIcon::Information);
        });
    // Kept because commands run with loads deferred report a chosen theme just by changing
    // ThemeName. With "Rain" saved and "loadTheme:Snow" given, the names differ, so an old failure
    // mark is erased instead of being applied to this start.
    const QString savedTheme = ThemeName;
    HandleCMDLine(arguments);
    // A theme named on the command line is the user's choice of now.
    if (ThemeName == savedTheme)
        skipThemeThatFailedToLoad();
    else
        WriteSettingStr(QString::fromLatin1(RootSection), QString::fromLatin1(LoadingThemeKey), QString(),
                        QString(), true);
    // Follows both steps that can change the name and precedes the load, because LoadTheme returns
    // without a message when theme.vnt is missing.
    fallBackWhenThemeIsGone();
    LoadCurTheme();
    if (order == StartOrder::AllAtOnce) {
        finishStart();
        return;
    }
    // The window's first expose is painted right after the filters have
    // seen it; the rest follows that paint.
    QObject *window = nullptr;
    // A theme window that is no QWidget, or has no native window yet, leaves this null, and the
    // start then goes on without waiting for a frame.
    if (auto *widget = dynamic_cast<QWidget *>(shownThemeWindow()))
        window = widget->windowHandle();
    if (window && !static_cast<QWindow *>(window)->isExposed()) {
        m_firstFrameWindow = window;
        window->installEventFilter(this);
        // Covers a window that is never exposed. If the expose comes too, finishStart is queued
        // twice and m_startFinished stops the second run.
        QTimer::singleShot(FirstFrameWaitMs, this, &TFrmVTMain::finishStartSoon);
    } else {
        finishStartSoon();
    }
}

bool TFrmVTMain::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on rather than consumed, since the window still has to paint in answer
    // to it.
    if (watched == m_firstFrameWindow && event->type() == QEvent::Expose
        && static_cast<QWindow *>(watched)->isExposed())
        finishStartSoon();
    return QObject::eventFilter(watched, event);
}

void TFrmVTMain::finishStartSoon()
{
    // The pointer is null when the window has been destroyed in the meantime or when the time
    // limit follows the expose.
    if (QObject *window = m_firstFrameWindow.data())
        window->removeEventFilter(this);
    m_firstFrameWindow.clear();
    // A zero timer runs after the current event has been handled, which lets the first frame be
    // painted before the tray and hook take time.
    QTimer::singleShot(0, this, &TFrmVTMain::finishStart);
}

void TFrmVTMain::finishStart()
{
    // Exit or Reload came first: nothing more starts.
    if (m_startFinished || m_exiting)
        return;
    // Set before the steps below, so a second queued call returns at once even if it arrives while
    // they are still under way.
    m_startFinished = true;
    // Notices from the theme's load have been queued so far; the tray has to exist before they can
    // be delivered.
    InitTray();
    if (!m_services.hook->startHook())
        ShowMsgBox(QStringLiteral("TRAPLINE load faild!"), 1);
    m_services.watcher->start();
    // Polling is needed just for a placement that cannot notice desktop changes itself.
    if (!m_services.placement->followsDesktopChanges())
        m_tmprt->start();

    // Started by the designer to preview a theme: the theme shows at once,
    // and the first-start welcome waits for the first start of the user's own.
    if (isFirstRun && !m_previewAtStart) {
        // Cleared in memory and in the settings before the gallery is asked for, so closing the
        // program from there does not bring the welcome back.
        isFirstRun = false;
        WriteSettingBool(QString::fromLatin1(RootSection), QStringLiteral("isFirstRun"), false, true);
        // The "unpack:" prefix is the form that HandleCMDLine splits at its colon, so an opened
        // package arrives as an unpack command.
        RegisterFileType(QStringLiteral(".vnp"), QStringLiteral("ThemePackage"), QStringLiteral("Vantora"),
                         QStringLiteral("unpack:"), ResPath() + QStringLiteral("Images/ThemePackage.ico"),
                         ExePath());
        openGalleryOnce();
    } else if (m_galleryAtStart) {
        openGalleryOnce();
    }
}

// Runs before the tray exists: it changes just the current name and leaves the loading to
// LoadCurTheme, and its notice waits in m_notices.
void TFrmVTMain::fallBackWhenThemeIsGone()
{
    // The folder name is checked first, so a saved value that is really a path is not used to look
    // for a file outside Themes.
    auto installed = [](const QString &name) {
        return IsThemeFolderName(name) && QFileInfo(themeInfoFileOf(name)).isFile();
    };
    if (installed(ThemeName))
        return;
    // The user chooses in the gallery, with the default theme shown and
    // selected meanwhile (Cancel keeps it).
    m_galleryAtStart = true;
    // Copied because setCurrentThemeName overwrites ThemeName and the message still has to name
    // the missing theme.
    const QString gone = ThemeName;
    // Whether this worked is judged by the check for the default theme's theme.vnt that follows,
    // not by the return value.
    EnsureDefaultTheme();
    if (!installed(QStringLiteral("Default"))) {
        DebugLog(QStringLiteral("the theme \"%1\" is not installed, nor is the default theme: the gallery opens")
                     .arg(gone));
        return;
    }
    setCurrentThemeName(QStringLiteral("Default"));
    const QString text =
        Lang(QStringLiteral("The theme \"%1\" is not installed any more: the default theme is shown.")).arg(gone);
    DebugLog(text);
    notify(text, QSystemTrayIcon::Information);
}

void TFrmVTMain::openGalleryOnce()
{
    // The user was told why the data folder holds no theme: an empty gallery
    // would only repeat it without saying why.
    if (m_dataFolderProblemTold) {
        // The list is read again first, so the test for emptiness sees the themes present now.
        LoadThemeList();
        if (ThemeList().empty())
            return;
    }
    // From the program's own event loop, which an Exit from inside the
    // gallery then ends (start-up has not entered it yet).
    QTimer::singleShot(0, this, &TFrmVTMain::miChangeThemeClick);
}

void TFrmVTMain::InitTray()
{
    DeskMouseDown = false;
    DeskClickCount = 0;
    m_tray = std::make_unique<TrayMenu>();
    m_tray->setIconFile(ResPath() + QStringLiteral("Images/tray.ico"));
    m_tray->setHint(Lang(QStringLiteral("Vantora")) + QLatin1Char(' ') + GetAppVersion());
    // The names must match those that TrayMenu gives its actions, because the loop below connects
    // whatever action() returns for them.
    const struct
    {
        const char *name;
        void (TFrmVTMain::*handler)();
    } handlers[] = {
        {"test11", &TFrmVTMain::test11Click},
        {"miChangeTheme", &TFrmVTMain::miChangeThemeClick},
        {"miEditTheme", &TFrmVTMain::miEditThemeClick},
        {"miDownloadTheme", &TFrmVTMain::miDownloadThemeClick},
        {"miCreateTheme", &TFrmVTMain::miCreateThemeClick},
        {"miSettings", &TFrmVTMain::miSettingsClick},
        {"miAbout", &TFrmVTMain::miAboutClick},
        {"miReload", &TFrmVTMain::miReloadClick},
        {"miExit", &TFrmVTMain::miExitClick},
    };
    for (const auto &h : handlers)
        connect(m_tray->action(QString::fromLatin1(h.name)), &QAction::triggered, this, h.handler);
    connect(m_tray.get(), &TrayMenu::clicked, this, &TFrmVTMain::trayClick);
    connect(m_tray.get(), &TrayMenu::aboutToPopup, this, &TFrmVTMain::pmPopup);
    m_tray->icon()->show();
    // Without a notification area the tray's menu is reached by a right
    // click on an empty place of the theme; the log says so once.
    TFrmVantora::setProgramMenu([this]() -> QMenu * {
        // The test sits inside the callback, so each call answers for the present moment: once a
        // notification area appears, the theme stops offering the menu.
        return m_tray && !QSystemTrayIcon::isSystemTrayAvailable() ? m_tray->menu() : nullptr;
    });
    // A session starts its panel beside the program: the notices of the
    // start wait for it a while before they go to a note on the screen.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        notificationAreaKnown();
    else
        QTimer::singleShot(NotificationAreaGraceMs, this, &TFrmVTMain::notificationAreaKnown);
}

void TFrmVTMain::notificationAreaKnown()
{
    // The exchange lets the first call through and turns later ones into nothing. From here on
    // notify delivers directly instead of queueing.
    if (std::exchange(m_notificationAreaKnown, true) || !m_tray)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        const QString text = Lang(QStringLiteral("No notification area was found, so Vantora shows no tray icon. "
                                                 "Right-click an empty place of the theme for its menu."));
        DebugLog(text);
        // Said once to each user: a session without a panel stays so.
        if (!ReadSettingBool(QString::fromLatin1(RootSection), QStringLiteral("NoTrayTold"), false)) {
            WriteSettingBool(QString::fromLatin1(RootSection), QStringLiteral("NoTrayTold"), true, true);
            // Put in front of the queued notices, so the user learns how to reach the menu before
            // reading older messages.
            m_notices.prepend({text, int(QSystemTrayIcon::Information)});
        }
    }
    // The list is taken out of the member first, so the loop runs over its own copy and the queue
    // is left empty.
    for (const auto &[text, icon] : std::exchange(m_notices, {}))
        deliverNotice(text, icon);
}

void TFrmVTMain::notify(const QString &text, int icon)
{
    // Emitted at once even when the display has to wait, so listeners do not depend on the tray.
    Q_EMIT notified(text);
    if (!m_tray || !m_notificationAreaKnown) {
        // Held until notificationAreaKnown empties the queue: right after InitTray with a
        // notification area, otherwise after the grace time.
        m_notices.append({text, icon});
        return;
    }
    deliverNotice(text, icon);
}

void TFrmVTMain::deliverNotice(const QString &text, int icon)
{
    const QString caption = Lang(QStringLiteral("Vantora"));
    // Both conditions are needed, since a tray may exist on a platform that cannot show balloon
    // messages. In either failing case the note on the screen takes over.
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        m_tray->icon()->showMessage(caption, text, QSystemTrayIcon::MessageIcon(icon));
        return;
    }
    // Created on first need and then reused, which is what lets DeskNote gather several texts in
    // one window.
    if (!m_deskNote)
        m_deskNote = std::make_unique<DeskNote>();
    m_deskNote->add(caption, text, QSystemTrayIcon::MessageIcon(icon));
}

void TFrmVTMain::settingsNotSaved(const QString &reason)
{
    // Each failure is logged, but the user is told of the first alone. setDataFolderProblemTold
    // sets the same flag in advance, so after that message even the first failure goes just to the
    // log.
    DebugLog(QStringLiteral("the settings could not be saved: %1").arg(reason));
    if (std::exchange(m_settingsFailureTold, true))
        return;
    const QString text = Lang(QStringLiteral("Vantora could not save its settings (%1). The changes hold until "
                                             "Vantora ends; free some space on the disk to keep them."))
                             .arg(reason);
    DebugLog(text);
    notify(text, QSystemTrayIcon::Warning);
}

void TFrmVTMain::refreshlang()
{
    if (m_tray)
        m_tray->retranslate();
}

void TFrmVTMain::HandleCMDLine(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return;
    const QString first = arguments.at(1);
    // Splitting at the first colon keeps later ones in the parameter: "unpack:C:/a.vnp" gives
    // "unpack" and "C:/a.vnp". An argument without a colon is ignored.
    const qsizetype colon = first.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    DoCmd(first.left(colon), first.mid(colon + 1), false);
}

bool TFrmVTMain::HandleTextCommand(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString name = text.left(colon).trimmed();
    const QString param = text.mid(colon + 1).trimmed();
    // The inbox must be empty as well; otherwise a new command would overtake those that were kept
    // earlier.
    if (!UiThreadIsWaiting() && m_inbox->isEmpty()) {
        // Called directly because DoCmd answers true for unpack whether or not the package was
        // installed.
        if (SameTextTrim(name, QStringLiteral("unpack")))
            return unpack(param, true);
        return DoCmd(name, param, true);
    }
    // Checked now because the sender gets its answer before the command runs, and the result of
    // the later DoCmd is dropped.
    if (!IsKnownCommand(name))
        return false;
    return m_inbox->post([this, name, param] { DoCmd(name, param, true); },
                         QStringLiteral("the text command \"%1\"").arg(name));
}

bool TFrmVTMain::IsKnownCommand(const QString &name)
{
    // Keep this list in step with the branches of DoCmd: a name missing here is refused during a
    // wait although DoCmd would run it at other times.
    for (const char *known : {"showMsg", "unpack", "loadTheme", "debugTheme", "disabled_debug", "action", "reload"})
        if (SameTextTrim(name, QString::fromLatin1(known)))
            return true;
    return false;
}

bool TFrmVTMain::deferIfBusy(std::function<void()> work, bool anyWait, const QString &what)
{
    // The narrow test, which LoadTheme and miExitClick use, looks at active script calls and modal
    // waits; it ignores work already queued, so a kept call is not put back merely because others
    // wait behind it.
    const bool busy = anyWait ? UiThreadIsWaiting() || !m_inbox->isEmpty()
                              : vt::lua::TLua::ActiveCalls() > 0 || ModalWaitDepth() > 0;
    if (!busy)
        return false;
    // The work runs after the caller has returned, so it must hold its values by copy, and a
    // caller that gets true must return without doing the work itself.
    m_inbox->keep(std::move(work), what);
    return true;
}

void TFrmVTMain::skipThemeThatFailedToLoad()
{
    const QString root = QString::fromLatin1(RootSection);
    // Not empty when the last desktop load never returned or had its script stopped;
    // loadDesktopTheme clears the key after a normal load.
    const QString failed = ReadSettingStr(root, QString::fromLatin1(LoadingThemeKey), QString()).trimmed();
    if (failed.isEmpty())
        return;
    // A crash or hang leaves no reason behind, so a general text stands in for it.
    QString reason = ReadSettingStr(root, QString::fromLatin1(LoadingThemeReasonKey), QString()).trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("the program stopped or hung while the theme was loading");
    // Told once: the mark goes now.
    WriteSettingStr(root, QString::fromLatin1(LoadingThemeKey), QString(), QString(), false);
    WriteSettingStr(root, QString::fromLatin1(LoadingThemeReasonKey), QString(), QString(), true);
    // The mark is erased by now, but a mark for some other theme says nothing about the one about
    // to load, so that one goes ahead.
    if (failed.compare(ThemeName, Qt::CaseInsensitive) != 0)
        return;
    m_skippedTheme = failed;
    setCurrentThemeName(QStringLiteral("Default"));
    const QString text = Lang(QStringLiteral("The theme \"%1\" was not loaded at start: %2. The default theme is "
                                             "shown; choose the theme again to load it."))
                             .arg(failed, reason);
    DebugLog(text);
    notify(text, QSystemTrayIcon::Warning);
}

void TFrmVTMain::loadDesktopTheme(const QString &themeName)
{
    // The mark lasts until the load, its script included, has returned.
    const QString root = QString::fromLatin1(RootSection);
    m_loadingTheme = themeName;
    m_loadStopReason.clear();
    // The old reason is cleared before the new mark is set; otherwise a crash in this load would
    // be explained with the reason of an earlier one.
    WriteSettingStr(root, QString::fromLatin1(LoadingThemeReasonKey), QString(), QString(), false);
    WriteSettingStr(root, QString::fromLatin1(LoadingThemeKey), themeName, QString(), true);
    QPointer<TFrmVTMain> self(this);
    if (m_desktop) {
        m_desktop->loadTheme(themeName);
    } else {
        // No theme name is handed over here: a new window takes the current theme, which is why
        // LoadTheme sets the name, paths and config.ini beforehand.
        m_desktop = m_services.windows->createDesktopWindow();
        m_desktop->showWindow();
    }
    if (!self)
        return;
    // There are three outcomes: a normal return removes the mark, a stopped script keeps it and
    // adds the reason, and a crash never gets here, so the mark stays without a reason.
    if (m_loadStopReason.isEmpty()) {
        WriteSettingStr(root, QString::fromLatin1(LoadingThemeKey), QString(), QString(), true);
    } else {
        DebugLog(QStringLiteral("the theme \"%1\" had its script stopped while loading: %2")
                     .arg(themeName, m_loadStopReason));
        WriteSettingStr(root, QString::fromLatin1(LoadingThemeReasonKey), m_loadStopReason, QString(), true);
    }
    // From here on the stop listener ignores messages, so a script stopped later does not count as
    // a failed load.
    m_loadingTheme.clear();
}

void TFrmVTMain::setCurrentThemeName(const QString &themeName)
{
    // The name and the catalogue's folder change together, because CurThemePath and CurThemeFile
    // are used right after this for the new theme.
    ThemeName = themeName;
    SetCurThemeFolder(themeName);
}

// The answer tells whether the name is known, not whether the command succeeded: a refused theme
// name or a failed unpack still gives true.
bool TFrmVTMain::DoCmd(const QString &command, const QString &parameter, bool allowLoadTheme)
{
    const QString name = command.trimmed();
    const QString param = parameter.trimmed();
    if (name.isEmpty())
        return false;

    if (SameTextTrim(name, QStringLiteral("showMsg"))) {
        ShowMsgBox(param, 0);
        return true;
    }
    if (SameTextTrim(name, QStringLiteral("unpack"))) {
        unpack(param, allowLoadTheme);
        return true;
    }
    if (SameTextTrim(name, QStringLiteral("loadTheme")) || SameTextTrim(name, QStringLiteral("debugTheme"))) {
        if (param.isEmpty())
            return true;
        // A sender names a theme, never a path: anything else could make a
        // folder outside Themes the current theme and run its script.
        if (!IsThemeFolderName(param)) {
            DebugLog(QStringLiteral("%1: refused theme name \"%2\"").arg(name, param));
            return true;
        }
        if (allowLoadTheme) {
            // Reload is asked for, so naming the theme already shown loads it afresh.
            LoadTheme(param, true);
        } else {
            setCurrentThemeName(param);
            // Set just on the deferred path at start, where finishStart reads it to hold back the
            // first-run welcome.
            m_previewAtStart = SameTextTrim(name, QStringLiteral("debugTheme"));
        }
        return true;
    }
    if (SameTextTrim(name, QStringLiteral("disabled_debug")))
        return true;
    // "vantora reload" typed while this instance runs. At start the program
    // starts afresh anyway.
    if (SameTextTrim(name, QStringLiteral("reload"))) {
        // Queued rather than called, so this command returns to its caller before the program
        // begins to end.
        if (allowLoadTheme)
            QTimer::singleShot(0, this, &TFrmVTMain::miReloadClick);
        return true;
    }
    if (SameTextTrim(name, QStringLiteral("action"))) {
        // An action makes sense for a desktop scene alone; with a video or web theme, or before
        // the window exists, it is accepted without effect.
        if (!param.isEmpty() && windowTypeOf(currentThemeType()) == TvtThemeInfo::DesktopScene && m_desktop)
            m_desktop->doAction(param);
        return true;
    }
    return false;
}

bool TFrmVTMain::unpack(const QString &file, bool allowLoadTheme)
{
    // A relative path would be taken against this program's folder, not
    // the sender's: the command line makes it absolute before sending.
    if (!QFileInfo(file).isAbsolute()) {
        DebugLog(QStringLiteral("unpack: refused the relative path \"%1\"").arg(file));
        return false;
    }
    if (!QFileInfo(file).isFile()) {
        DebugLog(QStringLiteral("unpack: no file \"%1\"").arg(file));
        return false;
    }
    // An empty name means the import failed. The name is checked again below because it is about
    // to be used as a folder under Themes.
    const QString themeName = m_services.importer->importPackage(file).trimmed();
    if (themeName.isEmpty() || !IsThemeFolderName(themeName))
        return false;
    // The result stands for the installation alone: the load may be kept for later or refused and
    // the answer is still true.
    if (allowLoadTheme)
        LoadTheme(themeName, true);
    else
        setCurrentThemeName(themeName);
    return true;
}

void TFrmVTMain::ThemeRemoved(const QString &themeName)
{
    if (themeName != ThemeName)
        return;
    const QString fallback = QStringLiteral("Default");
    // The removed theme may be the default one itself, so its files have to be back before it can
    // be loaded.
    if (!EnsureDefaultTheme()) {
        DebugLog(QStringLiteral("the shown theme \"%1\" was removed and the default theme could not be installed")
                     .arg(themeName));
        return;
    }
    // Reload is needed for that same case: the fallback name then equals ThemeName, and without it
    // LoadTheme would return early.
    LoadTheme(fallback, true);
}

void TFrmVTMain::LoadCurTheme()
{
    // The name is current already, though nothing may have been loaded for it yet, so without
    // reload this would do nothing.
    LoadTheme(ThemeName, true);
}

void TFrmVTMain::LoadTheme(const QString &themeName, bool reload)
{
    // Never under a running script of the current theme (a tray command
    // inside its message box): the switch waits until the call returned.
    if (deferIfBusy([this, themeName, reload] { LoadTheme(themeName, reload); }, false,
                       QStringLiteral("loading the theme \"%1\"").arg(themeName)))
        return;
    if (!reload && themeName == ThemeName)
        return;
    // Checked here too, since names also come from the saved settings and from other callers that
    // did not go through DoCmd.
    if (!IsThemeFolderName(themeName))
        return;
    const QString infoFile = themeInfoFileOf(themeName);
    if (!QFileInfo(infoFile).isFile())
        return;

    // A theme that cannot be shown is refused before anything of the shown
    // theme closes: that one stays, and stays the current theme.
    TvtThemeInfo incoming;
    // Read into a local object because m_themeInfo is shared with the gallery and the windows and
    // must keep describing the shown theme until the new one is accepted.
    incoming.Init(infoFile);
    if (windowTypeOf(incoming.themeType) == TvtThemeInfo::WebPage) {
        // An empty answer means web themes may be shown.
        if (const QString refusal = m_services.windows->webThemeRefusal(); !refusal.isEmpty()) {
            const QString title = incoming.name.trimmed().isEmpty() ? themeName : incoming.name.trimmed();
            const QString text =
                Lang(QStringLiteral("The web theme \"%1\" is not shown: the browser engine cannot keep web pages "
                                    "in its sandbox while the program runs as root. Run the program as a normal "
                                    "user, or start it with the variable QTWEBENGINE_DISABLE_SANDBOX set to 1. The "
                                    "theme shown before stays."))
                    .arg(title);
            DebugLog(QStringLiteral("%1 (%2)").arg(text, refusal));
            notify(text, QSystemTrayIcon::Warning);
            return;
        }
    }
    // Read once: the windows of the type before close after it.
    const int typeBefore = windowTypeOf(m_themeInfo->themeType);
    m_themeInfo->Init(infoFile);
    // Going from Video to WebPage closes the video window here, before the web window is made.
    // Between two themes of one type nothing closes, and the open window below just gets new
    // content.
    if (windowTypeOf(m_themeInfo->themeType) != typeBefore)
        CloseThemeWindows();

    // The order matters: CurThemePath depends on the folder set here, and both the base path and
    // the source are built from it.
    setCurrentThemeName(themeName);
    SetBasePath(CurThemePath());
    // Done once after each Init, which has just filled in the theme's own value, and before a
    // window plays or loads it.
    m_themeInfo->src = CombinePath(CurThemePath(), m_themeInfo->src);
    // Opened before the window loads, so the new theme does not start with the settings file of
    // the previous one.
    OpenConfigIni(CurThemeFile(QStringLiteral("config.ini")));

    switch (windowTypeOf(m_themeInfo->themeType)) {
    case TvtThemeInfo::Video:
        if (m_video) {
            m_video->playVideo(m_themeInfo->src);
        } else {
            m_video = m_services.windows->createVideoWindow();
            // The new window gets no source from here, unlike the open one above; it has to take
            // it from the shared theme information.
            m_video->showWindow();
        }
        break;
    case TvtThemeInfo::WebPage:
        if (m_web) {
            m_web->loadSource(m_themeInfo->src);
        } else {
            m_web = m_services.windows->createWebWindow();
            // Set before the window is shown, so a notice raised while it opens reaches the user
            // as well.
            m_web->setNotice([this](const QString &text) { notify(text, QSystemTrayIcon::Warning); });
            m_web->showWindow();
        }
        break;
    default:
        loadDesktopTheme(themeName);
        break;
    }
    // Written with an empty default, so "Default" is stored too.
    WriteSettingStr(QString::fromLatin1(RootSection), QStringLiteral("ThemeName"), themeName, QString(), true);
    // Reached after a completed switch, reloads of the same theme included; the refusals above
    // return without it.
    Q_EMIT themeLoaded(ThemeName);
}

// Each member is emptied before its window is hidden, so code running during the hiding finds no
// window, and a second call, as from the destructor after Exit, does nothing. The window is
// destroyed at the end of its if statement.
void TFrmVTMain::CloseThemeWindows()
{
    // Each window on its own: a failing one never keeps the next open.
    if (auto window = std::move(m_video))
        window->hideWindow();
    if (auto window = std::move(m_web))
        window->hideWindow();
    if (auto window = std::move(m_desktop))
        window->hideWindow();
}

void TFrmVTMain::trayClick()
{
    miChangeThemeClick();
}

void TFrmVTMain::miChangeThemeClick()
{
    if (!m_services.dialogs->has(IRuntimeDialogs::Gallery))
        return;
    // The gallery runs its own event loop, so a second tray click can arrive while it is open; it
    // raises that gallery instead of nesting another.
    if (m_galleryOpen) {
        m_services.dialogs->raiseGallery();
        return;
    }
    m_galleryOpen = true;
    // The form may be destroyed while the dialog's loop runs, so the flag is touched afterwards
    // just if the form still exists.
    QPointer<TFrmVTMain> self(this);
    m_services.dialogs->execGallery();
    if (self)
        m_galleryOpen = false;
}

void TFrmVTMain::miEditThemeClick()
{
    // Tested here as well as in pmPopup, because the theme type can change between opening the
    // menu and the click.
    if (windowTypeOf(currentThemeType()) != TvtThemeInfo::DesktopScene)
        return;
    m_services.peers->sendToDesigner(QStringLiteral("edittheme:") + ThemeName);
}

void TFrmVTMain::miDownloadThemeClick()
{
    m_services.peers->openDownloadPage();
}

void TFrmVTMain::miCreateThemeClick()
{
    if (m_services.dialogs->has(IRuntimeDialogs::MakeTheme))
        m_services.dialogs->execMakeTheme();
}

void TFrmVTMain::miSettingsClick()
{
    if (!m_services.dialogs->has(IRuntimeDialogs::Settings))
        return;
    if (m_settingsOpen) {
        m_services.dialogs->raiseSettings();
        return;
    }
    m_settingsOpen = true;
    // Guards the flag in the same way as for the gallery.
    QPointer<TFrmVTMain> self(this);
    m_services.dialogs->execSettings();
    if (self)
        m_settingsOpen = false;
}

void TFrmVTMain::miAboutClick()
{
    if (m_services.dialogs->has(IRuntimeDialogs::About))
        m_services.dialogs->execAbout();
}

void TFrmVTMain::test11Click()
{
    m_services.placement->pinToDesk();
}

void TFrmVTMain::pmPopup()
{
    // Runs each time the menu is about to open, so the items match the present theme and peers. A
    // wrong theme type hides the item, while a missing designer just greys it out.
    if (QAction *edit = m_tray->action(QStringLiteral("miEditTheme"))) {
        edit->setVisible(windowTypeOf(currentThemeType()) == TvtThemeInfo::DesktopScene);
        edit->setEnabled(m_services.peers->hasDesigner());
    }
    // Without a download address the item could only do nothing.
    if (QAction *download = m_tray->action(QStringLiteral("miDownloadTheme")))
        download->setEnabled(m_services.peers->hasDownloadPage());
    const struct
    {
        const char *item;
        IRuntimeDialogs::Dialog dialog;
    } dialogItems[] = {
        {"miChangeTheme", IRuntimeDialogs::Gallery},
        {"miCreateTheme", IRuntimeDialogs::MakeTheme},
        {"miSettings", IRuntimeDialogs::Settings},
        {"miAbout", IRuntimeDialogs::About},
    };
    for (const auto &d : dialogItems) {
        if (QAction *action = m_tray->action(QString::fromLatin1(d.item)))
            action->setEnabled(m_services.dialogs->has(d.dialog));
    }
}

void TFrmVTMain::miReloadClick()
{
    if (m_exiting)
        return;
    // The new instance waits for this one to let go of the lock.
    if (m_stopListening)
        m_stopListening();
    // The argument has no colon, so HandleCMDLine in the new instance ignores it and the start
    // runs as usual.
    CurrentLauncher().startProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("reload")},
                                   QString());
    miExitClick();
}

void TFrmVTMain::miExitClick()
{
    if (m_exiting)
        return;
    // Comes before m_exiting is set; otherwise the kept call would find the flag and return
    // without ending anything.
    if (deferIfBusy([this] { miExitClick(); }, false, QStringLiteral("Exit")))
        return;
    // Also tells a finishStart that is still queued to do nothing.
    m_exiting = true;
    AppClosing = true;
    // The timer and the watcher stop before the windows close, so neither acts on a theme that is
    // being taken down.
    m_tmprt->stop();
    m_services.watcher->terminate();
    if (m_tray)
        m_tray->icon()->hide();
    CloseThemeWindows();
    // Follows the closing of the windows, so the wallpaper comes back once no theme covers it.
    m_services.placement->restoreWallpaper();
    // Last, because a replacement set through setTerminate may end the program in its own way; an
    // empty function is skipped.
    if (m_terminate)
        m_terminate();
}
