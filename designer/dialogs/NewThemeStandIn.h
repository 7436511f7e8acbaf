// Until the New Theme dialog arrives: asks for the name of a new theme and
// makes its folder with a theme.vnt at the default design size. The name of
// the theme made, empty when the user cancelled.
#pragma once

#include <QString>

class QWidget;

namespace designer {

QString AskNewTheme(QWidget *parent);
// The folder and theme.vnt of a new theme; false (and the reason) when the
// name is taken or the files cannot be written.
bool MakeNewThemeFolder(const QString &name, QString *error);

} // namespace designer
