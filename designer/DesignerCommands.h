// The texts the designer receives: its command line and the text commands
// that Vantora sends it ("editTheme:NAME", "showMsg:TEXT").
#pragma once

#include <QString>
#include <QStringList>

namespace designer {

// Splits a text at its first ":" into command and parameter, both trimmed;
// false when the text holds no ":".
bool SplitTextCommand(const QString &text, QString *command, QString *parameter);

// The theme name the program's arguments ask for (the first argument after
// the program, "editTheme:NAME", the command without case); empty when they
// ask for none.
QString EditThemeArgument(const QStringList &programArguments);

// Why a theme name from outside (the command line, a text command) cannot be
// opened: empty when it is one existing folder directly under the themes
// folder; else a message naming the name and the problem.
QString ThemeNameProblem(const QString &name);

} // namespace designer
