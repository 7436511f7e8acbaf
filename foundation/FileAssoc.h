#pragma once
// The theme-package file type: a shared-mime-info type for "*.vnp" and a
// desktop entry that opens such files with the runtime as "unpack:<file>",
// made the type's default application. Everything goes under the user's
// $XDG_DATA_HOME (and mimeapps.list under $XDG_CONFIG_HOME).
#include <QString>

// extension ".vnp", typeName "ThemePackage", appName "Vantora",
// commandPrefix "unpack:", the icon file and the program's folder. Files are
// written only when their content differs; errors are swallowed. A program
// installed with the type's desktop entry (../share/applications beside its
// folder, in a data folder the desktop reads) writes none for the user and is
// only made the type's default application.
void RegisterFileType(const QString &extension, const QString &typeName, const QString &appName,
                      const QString &commandPrefix, const QString &iconPath, const QString &programFolder);
// Removes what RegisterFileType wrote.
void UnregisterFileType(const QString &extension, const QString &typeName, const QString &appName);

// "application/x-vantora-themepackage" for "Vantora" and "ThemePackage".
QString FileTypeMimeName(const QString &typeName, const QString &appName);
QString FileTypeMimePath(const QString &typeName, const QString &appName);
QString FileTypeDesktopPath(const QString &typeName, const QString &appName);
