#pragma once
// Shell targets and system commands named by themes, the text sender of the
// command protocol between the programs, and small waits.
//
// Everything started goes through the current launcher (platform/os/
// Launcher.h): documents, folders and addresses open in the user's default
// application; a program or a "Run" command line starts with an argument
// list, never through a shell; power and session actions go to logind.
#include <QString>

#include <memory>

class IniDocument;
class QWidget;

// What a target word opens: "computer:///", "trash:///", "network:///", a
// well-known folder, a web address, or the theme-relative file when it
// exists; empty when the target names nothing (command words among them).
QString ResolveShellTarget(const QString &target);

// Opens a target or runs a command word ("Run", "ShowDesktop", "Shutdown",
// "Restart", "Logout", "Sleep", "CloseMonitor" and their other spellings).
// parameters reach a program as one argument; for "Shutdown" and "Restart"
// they are the delay in whole seconds, for "CloseMonitor" in seconds.
// showCommand is accepted for the callers' sake and has no effect here.
// Power and session actions ask first. Callable from any thread.
void RunShellCommand(const QString &target, const QString &parameters, const QString &workFolder,
                     int showCommand = 1);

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
