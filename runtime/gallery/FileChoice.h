#pragma once
// The file choices of the gallery and the theme makers: a file dialog, or in
// tests a chooser that answers instead of a person.
#include <QString>

#include <functional>

class QWidget;

// title and filter as QFileDialog takes them; empty when nothing was chosen.
using FileChooser = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;

QString ChooseFileToOpen(QWidget *parent, const QString &title, const QString &filter);
// An empty chooser brings the file dialog back.
void SetFileChooser(FileChooser chooser);

// A question with the buttons Yes and No in a top-most box; true for Yes.
bool AskYesNo(const QString &text);
