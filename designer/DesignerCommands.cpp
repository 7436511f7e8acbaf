/*
 * Parses "command:parameter" texts and explains why a theme name cannot be opened.
 * EditThemeArgument relies on SplitTextCommand and gives an empty name for a missing argument, a
 * text without a colon or another command.
 */
#include "designer/DesignerCommands.h"

#include "foundation/Lang.h"
#include "foundation/ValueText.h"
#include "themes/ProgramConfig.h"

#include <QFileInfo>

namespace designer {

bool SplitTextCommand(const QString &text, QString *command, QString *parameter)
{
    // Only the first colon splits, so "showMsg: a:b" gives "showMsg" and "a:b". Without a colon
    // both outputs stay untouched.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    *command = text.left(colon).trimmed();
    *parameter = text.mid(colon + 1).trimmed();
    return true;
}

QString EditThemeArgument(const QStringList &programArguments)
{
    if (programArguments.size() < 2)
        return QString();
    QString command;
    QString name;
    if (!SplitTextCommand(programArguments.at(1).trimmed(), &command, &name))
        return QString();
    return SameTextTrim(command, QStringLiteral("editTheme")) ? name : QString();
}

QString ThemeNameProblem(const QString &name)
{
    // Existing folders pass first; the checks below only choose between the malformed-name and the
    // missing-folder message.
    if (IsThemeFolderName(name))
        return QString();
    const bool oneComponent = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
                              && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                              && !name.contains(QChar(u'\0'));
    if (!oneComponent)
        return Lang(QStringLiteral("\"%1\" is no theme name: a theme is one folder in %2"))
            .arg(name, ThemesPath());
    return Lang(QStringLiteral("There is no theme \"%1\" in %2")).arg(name, ThemesPath());
}

} // namespace designer
