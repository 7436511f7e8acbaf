#pragma once
// Top-most message boxes with the translated application title as caption,
// answered through the current asker (platform/os/Asker.h). Callable from
// any thread.
#include <QString>

// Kinds: 0 information/OK, 1 error/OK, 2 question/OK+Cancel,
// 3 question/Yes+No+Cancel (Cancel the default), 4 question/OK+Cancel
// (Cancel the default). The answer: 1 OK, 2 Cancel, 6 Yes, 7 No; any other
// kind shows nothing and answers 0.
int ShowMsgBox(const QString &text, int kind);

// The program's title, the caption of every box before translation. A
// program sets it at start ("Quillmark"); unset, it is the application's
// display name with a capital first letter ("vantora" reads "Vantora").
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);
