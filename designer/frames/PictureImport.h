// Bringing a picture the user picked into the theme folder, so a theme
// stays self-contained and every stored path is relative to its folder.
//
// A file that already lies inside the theme folder is used where it is.
// "Inside" compares canonical paths (links resolved), case-sensitively, with
// a trailing separator, so "/themes/Clock2/a.png" is not inside
// "/themes/Clock". Any other file is copied into the theme folder (or the
// sub-folder given, made when missing) under its own name; when a file of
// that name is there already, it is reused when it holds the same bytes and
// otherwise the copy takes a free name ("name(1).ext" ...). A file of the
// theme is never replaced: other objects may show it.
#pragma once

#include <QString>
#include <QStringList>

namespace vt::frames {

struct RImportedFile
{
    QString path;  // relative to the theme folder, "/" separated; empty on failure
    QString error; // why it failed, naming the file
    bool ok() const { return !path.isEmpty(); }
};

RImportedFile ImportFileIntoTheme(const QString &file, const QString &themeFolder,
                                  const QString &subFolder = QString());

// Whether a file lies inside a folder by the rule above.
bool IsInsideFolder(const QString &file, const QString &folder);

// The open-dialog filter of every picture format the program can read.
QString PictureFileFilter();

} // namespace vt::frames
