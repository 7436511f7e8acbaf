#pragma once
// Debug lines for the outside log window (window class "TfrmNubrickLog"):
// "[date time]: text", sent over that window's text-command socket and
// written to stderr as well. Callable from any thread; it never blocks the
// caller: lines are handed to one sending thread, and when no log window
// runs they go to stderr only.
#include <QString>

void DebugLog(const QString &text);
// A routine trace (an event fired, a state seen): for the log window only,
// never stderr, where a line a second would bury the problems worth reading.
// Without a log window nothing is formatted.
void DebugTrace(const QString &text);
// Whether a log window listens now: a caller that builds a costly trace text
// asks first.
bool DebugTraceWanted();

// The line as it is sent: "[", local short date and time, "]: ", the text.
QString DebugLogLine(const QString &text);

// Waits until every line handed over so far has been sent or dropped
// (tests, and the end of the program). False when the wait timed out.
bool FlushDebugLog(int timeoutMs = 5000);

// The window class the lines go to; tests point it at a socket of their own.
QString DebugLogWindowClass();
void SetDebugLogWindowClass(const QString &windowClass);
// Whether DebugLog lines are also written to stderr (on by default).
void SetDebugLogToStderr(bool enabled);

// DebugLog lines (not traces) are also appended to a file when one is set,
// so that a program started by the session keeps them where its user can
// read them. The file is kept small: past DebugLogFileLimit bytes it becomes
// "<file>.1" (the one older file kept) and a new one is begun. Empty stops.
constexpr qint64 DebugLogFileLimit = 256 * 1024;
void SetDebugLogFile(const QString &path);
QString DebugLogFile();
// The file a program keeps its log in: "<name>.log" in the user's state
// folder ($XDG_STATE_HOME, else ~/.local/state) under "vantora".
QString DefaultDebugLogFile(const QString &programName);
