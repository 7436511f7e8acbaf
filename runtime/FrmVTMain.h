#pragma once
// The runtime's hidden main form: never shown, it owns the tray icon and its
// menu, runs the text commands that arrive from the command line and from
// other programs, switches between the theme windows by the current theme's
// type, and owns the Exit and Reload sequences.
#include "runtime/RuntimeServices.h"
#include "platform/ipc/TextCommandInbox.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class DeskNote;
class IDesktopThemeWindow;
class IThemeWindow;
class IVideoWindow;
class IWebWindow;
class QTimer;
class TrayMenu;
class TvtThemeInfo;

class TFrmVTMain : public QObject
{
    Q_OBJECT
public:
    // The start found the data folder unusable and has told the user so: the
    // same cause is not told again (a settings save that fails) and no empty
    // gallery opens.
    void setDataFolderProblemTold() { m_settingsFailureTold = m_dataFolderProblemTold = true; }
    // themeInfo: the current theme's information shared with the gallery and
    // the windows; null: the catalogue's CurThemeInfo().
    explicit TFrmVTMain(RuntimeServices services, TvtThemeInfo *themeInfo = nullptr,
                        QObject *parent = nullptr);
    ~TFrmVTMain() override;

    // How FormCreate orders what the start does.
    enum class StartOrder {
        // Everything has run when FormCreate returns.
        AllAtOnce,
        // The theme window is made, loaded and shown first; what it does not
        // need in order to appear follows from the event loop once the window
        // has shown its first frame (or after FirstFrameWaitMs without one).
        WindowFirst,
    };
    static constexpr int FirstFrameWaitMs = 500;
    // How long a notification area has to appear after start (a session
    // starts its panel beside the program) before the user is told of none.
    static constexpr int NotificationAreaGraceMs = 5000;

    // Start-up with the program's arguments (arguments[0] is the program):
    // the command line and the current theme's window, then the tray with
    // its captions, hook, watcher, re-pin timer and the first-run actions.
    void FormCreate(const QStringList &arguments, StartOrder order = StartOrder::AllAtOnce);
    // Whether the part of the start that follows the theme window has run
    // (it never runs once Exit began).
    bool startFinished() const { return m_startFinished; }

    // Switches to a theme by its folder name under Themes; nothing happens
    // when the name is the current one and no reload is asked, when the name
    // is not one folder under Themes, or when it has no theme.vnt.
    void LoadTheme(const QString &themeName, bool reload);
    // Runs one text command; true when its name is known. With loads
    // deferred (the command line at start) a theme only becomes the current
    // theme name, loaded later by LoadCurTheme.
    bool DoCmd(const QString &command, const QString &parameter, bool allowLoadTheme);
    // The first program argument, run once as a text command with loads
    // deferred.
    void HandleCMDLine(const QStringList &arguments);
    // A text command from another program ("name:parameter"): split at the
    // first ":", both parts trimmed; a text without ":" is ignored (false).
    // An "unpack" that runs at once is answered by whether the package was
    // installed, so that the sender can tell its user.
    // Inside a wait of the theme (UiWait.h) a known command is answered true
    // at once and runs when the wait has ended; once MaxPendingCommands wait,
    // later ones are answered false and dropped, with a log line.
    bool HandleTextCommand(const QString &text);
    static constexpr int MaxPendingCommands = TextCommandInbox::MaxWaiting;
    // Whether the name is one of the text commands.
    static bool IsKnownCommand(const QString &name);
    // Work kept for when the wait under way ends, in order.
    int pendingCount() const { return m_inbox->size(); }

    // The settings keys of the theme load under way: set before a desktop
    // theme's load (its script runs then), removed after it unless a script
    // limit had to stop the script. Found at the next start, the theme is
    // skipped once for the default theme and the user is told why.
    static constexpr const char *LoadingThemeKey = "LoadingTheme";
    static constexpr const char *LoadingThemeReasonKey = "LoadingThemeReason";
    // The theme skipped at this start, with the reason (empty: none).
    QString skippedTheme() const { return m_skippedTheme; }

    // The current theme's folder was removed (the gallery's Remove): the
    // default theme is shown at once, copied anew when it was the one
    // removed. Nothing for another theme.
    void ThemeRemoved(const QString &themeName);

    void LoadCurTheme();
    void CloseThemeWindows();
    void refreshlang();

    // The tray menu's commands.
    void trayClick();
    void miChangeThemeClick();
    void miEditThemeClick();
    void miDownloadThemeClick();
    void miCreateThemeClick();
    void miSettingsClick();
    void miAboutClick();
    void test11Click();
    void pmPopup();
    void miReloadClick();
    void miExitClick();

    // What Exit does last: end the program (by default, leave the event loop).
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }
    // What Reload does before it starts the new instance: stop taking text
    // commands, so that the new one waits for this one to end rather than
    // hand its "reload" back.
    void setStopListening(std::function<void()> stop) { m_stopListening = std::move(stop); }

    TrayMenu *tray() const { return m_tray.get(); }
    // The current theme's type as the windows were opened for (0, 1, 2).
    int currentThemeType() const;
    IDesktopThemeWindow *desktopWindow() const { return m_desktop.get(); }
    IVideoWindow *videoWindow() const { return m_video.get(); }
    IWebWindow *webWindow() const { return m_web.get(); }
    bool isRepinTimerActive() const;
    // The note that stands in for the tray icon's balloons, or null.
    DeskNote *deskNote() const { return m_deskNote.get(); }

Q_SIGNALS:
    // After LoadTheme switched to a theme (the gallery follows).
    void themeLoaded(const QString &themeName);
    // A message for the user at the tray icon, as it is given.
    void notified(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitTray();
    // The window of the current theme's type, or null.
    IThemeWindow *shownThemeWindow() const;
    // What the start does once the theme window is up.
    void finishStart();
    void finishStartSoon();
    // A message at the tray icon, or in a note on the screen when the
    // session has no notification area; kept until the start knows which.
    void notify(const QString &text, int icon);
    void deliverNotice(const QString &text, int icon);
    // The start has waited long enough for a notification area to appear.
    void notificationAreaKnown();
    // settings.ini could not be written: the user hears of it once.
    void settingsNotSaved(const QString &reason);
    // The gallery at start: the first run, or a current theme that is gone.
    void openGalleryOnce();
    // While a theme's script call or a wait of the theme (a message box) is
    // on the stack, or with anyWait inside any nested event loop, the work
    // is kept for when it has returned, and the answer is true; otherwise
    // false and the caller goes on.
    bool deferIfBusy(std::function<void()> work, bool anyWait, const QString &what);
    // A theme that stopped or ended the program while it loaded last time
    // is not loaded again by itself.
    void skipThemeThatFailedToLoad();
    void loadDesktopTheme(const QString &themeName);
    // "unpack": true when the package was installed.
    bool unpack(const QString &file, bool allowLoadTheme);
    // At start: a current theme that is not installed (any more) gives way
    // to the default theme, copied anew when it is missing too.
    void fallBackWhenThemeIsGone();
    // Makes the name the current theme name without loading it.
    void setCurrentThemeName(const QString &themeName);

    RuntimeServices m_services;
    TvtThemeInfo *m_themeInfo = nullptr;
    std::unique_ptr<TrayMenu> m_tray;
    std::unique_ptr<IDesktopThemeWindow> m_desktop;
    std::unique_ptr<IVideoWindow> m_video;
    std::unique_ptr<IWebWindow> m_web;
    QTimer *m_tmprt = nullptr;
    bool m_galleryOpen = false;
    bool m_settingsOpen = false;
    bool m_exiting = false;
    std::function<void()> m_terminate;
    std::function<void()> m_stopListening;
    TextCommandInbox *m_inbox = nullptr;
    bool m_previewAtStart = false; // started with "debugTheme:" by the designer
    QString m_loadingTheme;   // the desktop theme whose load runs now
    QString m_loadStopReason; // what stopped its script meanwhile
    QString m_skippedTheme;
    bool m_startFinished = false;
    bool m_galleryAtStart = false;
    bool m_settingsFailureTold = false;
    bool m_dataFolderProblemTold = false;
    QPointer<QObject> m_firstFrameWindow;
    QList<QPair<QString, int>> m_notices;
    bool m_notificationAreaKnown = false;
    std::unique_ptr<DeskNote> m_deskNote;
};
