#pragma once
// What both programs check and print before they make their first window,
// the way command-line programs of this platform do.
#include <QString>

#include <cstdio>

// Why no window can be shown on the X display the toolkit will use (DISPLAY
// unset, or its server cannot be reached), as one sentence; empty when it
// can, or when another platform than X11 was chosen (QT_QPA_PLATFORM).
QString DisplayProblem();

// Writes the text and a line break, flushed; false when not all of it could
// be written (a closed pipe, a full disk), with errno telling why.
bool PrintLine(std::FILE *stream, const QString &text);
