#pragma once
// Starting the runtime with the user's session: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<name>.desktop ("vantora.desktop" for the value
// name "Vantora").
#include <QByteArray>
#include <QString>

// Enabled: the entry runs the program with the parameters (one argument);
// it is written only when the command it holds differs by SameTextTrim.
// Not enabled: the entry is removed. False, with the reason in `error`,
// when the entry could not be written or removed (it then stays as it was).
bool SetAutoRun(const QString &valueName, const QString &programPath, bool enabled,
                const QString &parameters = QString(), QString *error = nullptr);
// The entry's path for a value name.
QString AutoRunEntryPath(const QString &valueName);

// One argument of a desktop entry's Exec line: quoted, with the characters
// the Desktop Entry rules reserve escaped ("%" written as "%%").
QString DesktopExecArgument(const QString &argument);
// A desktop entry value on one line (line breaks become blanks).
QString DesktopEntryValue(const QString &text);
// Writes the bytes atomically unless the file holds them already; false,
// with the reason in `error`, on a write error.
bool WriteFileIfChanged(const QString &path, const QByteArray &bytes, QString *error = nullptr);
