#include "foundation/AutoRun.h"

#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/os/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The value of the key in the entry; null when the entry or the key is missing.
QString entryValueOf(const QString &path, QLatin1String key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(key) && line.mid(key.size()).startsWith(QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return {};
}

// A string value by the Desktop Entry rules: a path is written as it is,
// with the characters a key file reserves escaped.
QString desktopStringValue(const QString &text)
{
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            value += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else if (c == QLatin1Char(' ') && i == 0)
            value += QLatin1String("\\s");
        else
            value += c;
    }
    return value;
}

} // namespace

QString DesktopEntryValue(const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString DesktopExecArgument(const QString &argument)
{
    QString quoted;
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // the key-file layer reads "\\" as one backslash, so every backslash of
    // the quoted argument is doubled once more; "%" would start a field code
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return quoted;
}

bool WriteFileIfChanged(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return vt::os::WriteFileAtomic(path, bytes, error);
}

QString AutoRunEntryPath(const QString &valueName)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + SanitizeFileName(valueName.toLower()) + QStringLiteral(".desktop");
}

bool SetAutoRun(const QString &valueName, const QString &programPath, bool enabled, const QString &parameters,
                QString *error)
{
    if (valueName.trimmed().isEmpty())
        return true;
    const QString path = AutoRunEntryPath(valueName);
    if (!enabled) {
        QFile entry(path);
        if (entry.exists() && !entry.remove()) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(path, entry.errorString());
            return false;
        }
        return true;
    }
    QString exec = DesktopExecArgument(programPath);
    if (!parameters.isEmpty())
        exec += QLatin1Char(' ') + DesktopExecArgument(parameters);
    // The session skips an entry whose program is gone (uninstalled), so
    // it does not start a missing program at every login.
    const QString tryExec = desktopStringValue(programPath);
    if (QFileInfo::exists(path) && SameTextTrim(entryValueOf(path, QLatin1String("Exec")), exec)
        && entryValueOf(path, QLatin1String("TryExec")) == tryExec)
        return true;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "TryExec=%2\n"
                                        "Exec=%3\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(DesktopEntryValue(valueName), tryExec, exec);
    return WriteFileIfChanged(path, text.toUtf8(), error);
}
