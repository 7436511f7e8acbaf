#pragma once
// The shortcut source ("ShortcutData"): a launcher. It holds a target (a
// program, document, folder, web address or one of the shell words such as
// "My Computer" or "Shutdown"), its parameters, working folder and window
// mode, a caption and an icon picture, publishes them as labels for the
// objects that show the launcher, and opens the target on "OpenShortcut".
//
// It has no refresh timer: its labels change when its settings do, or on
// "UpdateData". Opening runs on a worker thread of its own with copies of
// the settings, and follows the rules of RunShellCommand: documents,
// folders and addresses open in the desktop's handler; programs, command
// lines and power words only when the user's input started the command
// (never from a theme's load, a data event or a delay), and only after the
// user allowed them.
#include "datasources/DataSource.h"

#include <QStringList>

class TvtShortcutData : public TvtDataSource
{
    Q_OBJECT
    Q_PROPERTY(QString Path READ Path WRITE SetPath)
    Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName)
    Q_PROPERTY(QString Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(QString Param READ Param WRITE SetParam)
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(int Showcmd READ Showcmd WRITE SetShowcmd)
    Q_PROPERTY(int HotKey READ HotKey WRITE SetHotKey)
    Q_PROPERTY(bool Running READ Running WRITE SetRunning)

public:
    explicit TvtShortcutData(QObject *AOwner = nullptr);
    ~TvtShortcutData() override;

    // Writing a different Path, DisplayName or Icon refreshes the labels.
    QString Path() const { return m_path; }
    void SetPath(const QString &v);
    QString DisplayName() const { return m_displayName; }
    void SetDisplayName(const QString &v);
    // A picture path, relative to the theme folder when it lies in it.
    QString Icon() const { return m_icon; }
    void SetIcon(const QString &v);
    QString Param() const { return m_param; }
    void SetParam(const QString &v) { m_param = v; }
    QString Directory() const { return m_directory; }
    void SetDirectory(const QString &v) { m_directory = v; }
    // 0 hidden, 1 normal, 2 minimized, 3 maximized (kept for the themes'
    // sake; programs start as their desktop shows them).
    int Showcmd() const { return m_showcmd; }
    void SetShowcmd(int v) { m_showcmd = v; }
    int HotKey() const { return m_hotKey; }
    void SetHotKey(int v) { m_hotKey = v; }
    bool Running() const { return m_running; }
    void SetRunning(bool v) { m_running = v; }

    // Always enabled, and the timer always off: "Start" and "Stop" change
    // nothing.
    bool GetEnabled() const override { return true; }
    void SetEnabled(bool v) override;
    // The configuration, then the labels once.
    void InitFinished() override;

    // Path, Icon, ShowCmd, DisplayName, HotKey, Param and Directory.
    void UpdateLabels() override;
    static QStringList LabelNames();

    using TvtDataSource::Cmd;
    // "OpenShortcut", then the data-source commands.
    bool Cmd(const QString &aCmd) override;
    // Starts a worker that opens the target with the settings as they are
    // now; whether the user's input started it is taken here, on the
    // user-interface thread.
    void OpenShortcut();
    // The folder name of the theme the source belongs to (answers the user
    // gave are remembered per theme); empty without a host.
    QString ThemeId() const;
    // Workers that have finished opening, in this process (tests).
    static int OpensFinished();

    void SaveConfig() override;
    TFmSettingPageBase *InitSettingPage() override;

private:
    QString m_path;
    int m_hotKey = 0;
    QString m_displayName;
    QString m_param;
    bool m_running = false;
    QString m_icon;
    int m_showcmd = 1;
    QString m_directory;
};
