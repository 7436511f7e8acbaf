#pragma once
// Everything that starts something outside the program: documents, folders
// and addresses, programs (always with an argument list, never a shell
// string), power and session actions (logind over D-Bus), showing the desktop
// and turning the monitors off. Callers go through the current launcher, so
// tests record what would have been started.
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

enum class PowerAction { PowerOff, Reboot, Suspend, LogOut };

class Launcher
{
public:
    virtual ~Launcher() = default;
    // A document, folder or address in the user's default application.
    virtual bool openUrl(const QUrl &url) = 0;
    // A program with its arguments, detached, in a working folder (empty:
    // the program's own).
    virtual bool startProgram(const QString &program, const QStringList &arguments,
                              const QString &workFolder) = 0;
    // delaySeconds > 0 schedules power-off and reboot; the other actions
    // happen at once.
    virtual bool power(PowerAction action, int delaySeconds) = 0;
    virtual bool toggleDesktop() = 0;
    virtual bool monitorOff() = 0;
};

// The launcher in use: the system's unless one was set. Thread-safe.
Launcher &CurrentLauncher();
// nullptr restores the system launcher. The caller keeps ownership.
void SetLauncher(Launcher *launcher);

class SystemLauncher : public Launcher
{
public:
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workFolder) override;
    bool power(PowerAction action, int delaySeconds) override;
    bool toggleDesktop() override;
    bool monitorOff() override;
};

// Tests: records each call as one line of text, starts nothing.
//   "open <url>", "start <program> [<arg>|<arg>] in <folder>",
//   "power poweroff|reboot|suspend|logout <delay>", "toggle desktop",
//   "monitor off"
class RecordingLauncher : public Launcher
{
public:
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workFolder) override;
    bool power(PowerAction action, int delaySeconds) override;
    bool toggleDesktop() override;
    bool monitorOff() override;

    QStringList calls() const;
    void clear();

private:
    void record(const QString &line);
    mutable QMutex mutex_;
    QStringList calls_;
};
