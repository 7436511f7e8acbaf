#pragma once
// What both programs check and print before they make their first window,
// the way command-line programs of this platform do.
#include <QString>

#include <cstdio>

// Why no window can be shown on the X display the toolkit will use (DISPLAY
// unset, or its server cannot be reached), as one sentence; empty when it
// can, or when another platform than X11 was chosen (QT_QPA_PLATFORM).
// The connection it made stays open until EndDisplayCheck(): an X server
// whose last client leaves starts afresh, and refuses connections for that
// moment, so the toolkit's own connection could fail where nothing else
// (no window manager yet) is connected.
QString DisplayProblem();
// Closes the check's connection, once the toolkit has its own.
void EndDisplayCheck();

// Writes the text and a line break, flushed; false when not all of it could
// be written (a closed pipe, a full disk), with errno telling why.
bool PrintLine(std::FILE *stream, const QString &text);
