#pragma once
// Shell targets and system commands named by themes, the text sender of the
// command protocol between the programs, and small waits.
//
// Everything started goes through the current launcher (platform/os/
// Launcher.h): documents, folders and addresses open in the user's default
// application; a program or a "Run" command line starts with an argument
// list, never through a shell; power and session actions go to logind.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class IniDocument;
class QWidget;

// What a target word opens: "computer:///", "trash:///", "network:///", a
// well-known folder, a web address, or the theme-relative file when it
// exists; empty when the target names nothing (command words among them).
QString ResolveShellTarget(const QString &target);

// What a theme's shortcut may do, and how it is decided.
//
// Documents, folders and addresses open in the desktop's handler for them,
// from anywhere. A program (an executable file, or a file whose type runs
// code when opened), a "Run" command line and the power and session words
// start only from an action that the user's input started; a program or
// command line then asks once, naming the exact program and arguments, and
// the answer Yes is remembered per theme and target in settings.ini; the
// power words ask every time. Programs start with an argument list, never
// through a shell. Words that have no equivalent on this desktop, and
// targets that name nothing, are refused with a logged reason.
enum class ShellTargetKind { Document, Folder, Address, Program, RunLine, Power, Session, None };
enum class ShellDecision { Open, Ask, Refuse };

struct ShellContext {
    // The action was started by the user's input (IsUserInputActive()).
    bool fromUserInput = false;
    // The theme a remembered confirmation belongs to (its folder name).
    QString themeId;
};

struct ShellPlan {
    ShellTargetKind kind = ShellTargetKind::None;
    ShellDecision decision = ShellDecision::Refuse;
    // Why it is refused (empty otherwise).
    QString reason;
    // Document, Folder, Address, and a Program opened through its handler.
    QUrl url;
    // Program and RunLine: what starts, with which arguments, where.
    QString program;
    QStringList arguments;
    QString workFolder;
    // Power and Session: the command word as the table spells it
    // ("Shutdown", "Restart", "Logout", "Sleep", "ShowDesktop",
    // "CloseMonitor"), and its delay in seconds.
    QString command;
    double delaySeconds = 0;
};

// What RunShellCommand would do with the target; changes nothing.
ShellPlan PlanShellCommand(const QString &target, const QString &parameters, const QString &workFolder,
                           const ShellContext &context);

// Opens a target or runs a command word ("Run", "ShowDesktop", "Shutdown",
// "Restart", "Logout", "Sleep", "CloseMonitor" and their other spellings)
// as planned above; true when something was started. parameters reach a
// program as one argument; for "Shutdown" and "Restart" they are the delay
// in whole seconds, for "CloseMonitor" in seconds. showCommand is accepted
// for the callers' sake and has no effect here. Callable from any thread:
// questions and the remembered answers are handled on the user-interface
// thread.
bool RunShellCommand(const QString &target, const QString &parameters, const QString &workFolder,
                     int showCommand = 1, const ShellContext &context = {});

// The settings.ini section and key under which the answer for a program of
// a theme is remembered.
QString ShellConfirmSection();
QString ShellConfirmKey(const QString &themeId, const ShellPlan &plan);

// Turns the monitors off now, or after the delay without blocking the caller.
void CloseMonitor(double delaySeconds);
// Splits the command line into program and arguments and starts it.
void RunWithWScript(const QString &commandLine);
void ToggleDesktop();
// Ends this program at once (exit code 0) when the window is one of ours.
void KillWindowProcess(QWidget *window);
QString GetComputerNameText();

// Sends a text command to the program owning the window class (nothing for
// a blank class or when none runs); true when the receiver answered.
bool SendTextToWindowClass(const QString &windowClass, const QString &text);
// The same to a known command socket.
bool SendWindowText(const QString &socketPath, const QString &text);

// Waits while the event loop keeps running (no busy loop).
void DelayMs(int milliseconds);
// "12x34" with separator "x" gives 12 and 34; both 0 when the text lacks
// the separator or a part is empty.
void ParseIntPair(const QString &text, int &first, int &second, const QString &separator);
void FreeIniFile(std::unique_ptr<IniDocument> &document);
