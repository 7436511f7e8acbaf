#pragma once
// The runtime program: the command line, a package handed to a running
// instance, one instance per user, and the hidden main form with its command
// socket.
//
// The command line takes one argument: "reload" (the running instance starts
// afresh; with none running, or while one is ending, this start waits up to
// 10 s for the lock and takes its place), "unpack:<package>" (handed to the
// running instance, or imported by this one when none runs; a relative path
// is taken against the caller's working folder), or one text command
// ("loadTheme:<name>", "showMsg:<text>" ...); "--help" / "-h" and "--version"
// print and end without touching a file. Anything else is refused with exit
// code 2. A second start that hands nothing over says that Vantora runs
// already and ends.
#include "runtime/RuntimeServices.h"

#include <QString>
#include <QStringList>

// How long the program may take to end once its event loop has ended and
// its settings are saved; then it ends at once.
inline constexpr int ShutdownGraceMs = 5000;

// What the arguments of a start ask for.
struct CommandLine
{
    enum class Kind {
        Start,       // no argument
        Help,        // "--help" or "-h" anywhere
        Version,     // "--version" anywhere
        Reload,      // "reload"
        Unpack,      // "unpack:<file>"
        TextCommand, // "<known command>:<parameter>"
        Invalid,     // anything else: error holds the one line to print
    };
    Kind kind = Kind::Start;
    // The argument as it is run or handed on; for Unpack "unpack:" and the
    // package's absolute path.
    QString argument;
    // Unpack: the package's absolute path.
    QString file;
    QString error;
};

// arguments[0] is the program. Relative package paths are made absolute
// against the current working folder.
CommandLine ParseCommandLine(const QStringList &arguments);

// The text of "--help": the commands a start takes, the data folder and the
// runtime folder with the sockets (none of them is created).
QString UsageText();

// Why a package named on the command line cannot be installed (it does not
// exist, is no file, cannot be read); empty when it can be read.
QString UnreadablePackageReason(const QString &file);

// A start that cannot do what it was asked: one line on stderr, and, when
// stderr is no terminal (started from a file manager), the same text in a
// message box.
void ReportStartFailure(const QString &text, bool stderrIsTerminal);

int VantoraMain(int argc, char **argv, RuntimeServices services = {});
