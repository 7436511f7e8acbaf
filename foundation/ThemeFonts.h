#pragma once
// The fonts a theme brings in its folder, registered for this process while
// the theme is loaded and removed when it closes. User-interface thread only.
//
// Themes name fonts as Windows does, by the legacy family name ("Roboto
// Light"); fontconfig may know the same file by its typographic family
// ("Roboto"). A registered font is reachable by both: the legacy name is
// mapped to the family Qt reports.
#include <QString>
#include <QStringList>

// The family a theme uses for the font file (the legacy name of the file's
// name table, else the family Qt reads); empty when it is no font.
QString GetFontFamilyName(const QString &fontFile);
// Registers the file unless its family is registered already; answers the
// family (empty when the file is missing or no font).
QString AddPrivateFont(const QString &fontFile, bool notify);
// Every "*.ttf" (without regard to case) of the folder and its sub-folders,
// then one notification when notify is set and a file was found.
void LoadFolderFonts(const QString &folder, bool notify);
void RemovePrivateFonts();
// Designer: removes the font of that file (and family when given), or of
// the family when no file is given.
void RemovePrivateFont(const QString &fontFile, const QString &family);
// Designer: "" first, then every installed family not starting with "@",
// sorted, with the registered private families merged in.
QStringList GetFontFamilyList();
// Lines "family=file" of the registered fonts, in order.
QStringList PrivateFontList();

// Tells the user interface that the fonts changed; counts the calls.
void NotifyFontChange();
int FontChangeCount();
