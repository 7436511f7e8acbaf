/*
 * Answers questions about the system and the program with plain text, and stands in for the
 * Windows version calls by reading os-release files. The system name comes from one parser, tried
 * on two paths in turn, with "Linux" as its answer when a file gives nothing usable. Program
 * versions go from the build's version text through four integers into one formatter, which both
 * the long and the short form share.
 */
#include "foundation/SystemVersion.h"

#include "foundation/MsgBox.h"
#include "foundation/Shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef VT_VERSION_TEXT
// Used only when the build does not define the text itself. Parts are split at the dots, so three
// parts are enough: the fourth then reads as 0.
#define VT_VERSION_TEXT "1.0.0"
#endif

namespace {

QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
        && value.endsWith(value.front()))
        value = value.mid(1, value.size() - 2);
    value.replace(QLatin1String("\\\""), QLatin1String("\""));
    value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return value;
}

} // namespace

int GetWindowsVersionCode()
{
    return 0;
}

QString OSNameFromFile(const QString &osReleasePath)
{
    QFile file(osReleasePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Linux");
    QString pretty, name, version;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips comments, lines without "=" and lines with nothing before it.
        if (eq <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1));
        if (key == QLatin1String("PRETTY_NAME"))
            pretty = value;
        else if (key == QLatin1String("NAME"))
            name = value;
        else if (key == QLatin1String("VERSION"))
            version = value;
    }
    // PRETTY_NAME wins wherever it stands in the file, since the choice waits until all lines are
    // read. With NAME "Debian" and VERSION "12" alone the answer is "Debian 12".
    if (!pretty.isEmpty())
        return pretty;
    if (!name.isEmpty())
        return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
    return QStringLiteral("Linux");
}

QString GetWindowsVersionName()
{
    const QString name = OSNameFromFile(QStringLiteral("/etc/os-release"));
    // "Linux" doubles as the sign of failure, so a first file that really says just that also
    // leads to the second read.
    if (name != QLatin1String("Linux"))
        return name;
    return OSNameFromFile(QStringLiteral("/usr/lib/os-release"));
}

QString GetOSVersionText()
{
    return GetWindowsVersionName();
}

QString GetComputerNameStr()
{
    return GetComputerNameText();
}

void ShowMessageText(const QString &text)
{
    ShowMsgBox(text, 0);
}

QString FormatVersionText(int major, int minor, int release, int build, bool shortForm)
{
    if (shortForm) {
        QString text = QStringLiteral("%1.%2").arg(major).arg(minor);
        if (release != 0)
            text += QLatin1Char('.') + QString::number(release);
        return text;
    }
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

QString GetFileVersionText(const QString &file, bool shortForm)
{
    const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Canonical paths are compared so that a link to the program, or a relative path to it, still
    // counts as the program.
    if (!self.isEmpty() && QFileInfo(file).canonicalFilePath() == QFileInfo(self).canonicalFilePath()) {
        const QStringList parts = QStringLiteral(VT_VERSION_TEXT).split(QLatin1Char('.'));
        int n[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4 && i < parts.size(); ++i)
            n[i] = parts[i].toInt();
        return FormatVersionText(n[0], n[1], n[2], n[3], shortForm);
    }
    return shortForm ? QString() : QStringLiteral("1.0.0.0");
}

QString GetAppVersion()
{
    return GetFileVersionText(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString(),
                              false);
}
