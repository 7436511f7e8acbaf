/*
 * Registers and removes a file type on a freedesktop desktop by writing a MIME description and a
 * desktop entry, then running the desktop's own tools. The type's name and both file paths derive
 * from the same type and program names, so removal finds what registration wrote without any
 * record of it. Registration first builds both texts, then asks whether the installation already
 * supplies the entry; if so it writes nothing and only sets the default application. The tools run
 * synchronously, so a call can block for seconds.
 */
#include "foundation/FileAssoc.h"

#include "foundation/AutoRun.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Shared stem of the MIME name and both file names. Changing how it is built would leave files
// registered earlier out of reach of UnregisterFileType.
QString baseName(const QString &typeName, const QString &appName)
{
    return SanitizeFileName(appName.toLower() + QLatin1Char('-') + typeName.toLower());
}

QString xmlEscaped(const QString &text)
{
    // This also escapes double quotes, which the type and glob pattern need because they stand
    // inside double-quoted attributes.
    return text.toHtmlEscaped();
}

// The desktop's own tools refresh their caches; they are optional.
void runTool(const QString &tool, const QStringList &arguments)
{
    // A tool that is not installed is skipped silently, and the exit code of one that runs is not
    // looked at.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        process.kill();
    // After a kill this gives the process up to a second to end before the QProcess is destroyed;
    // after a normal finish it returns at once.
    process.waitForFinished(1000);
}

// The type's desktop entry installed with the program (share/applications
// beside its folder), in a data folder the desktop reads: the installation
// provides the type, and a copy for the user would only outlive it.
bool installationProvides(const QString &programFolder, const QString &desktopFileName)
{
    // A program in "/usr/bin" is looked up in "/usr/share"; cleanPath also absorbs the trailing
    // slash that RegisterFileType adds to the folder.
    const QString share = QDir::cleanPath(programFolder + QStringLiteral("/../share"));
    if (programFolder.isEmpty()
        || !QFileInfo(share + QStringLiteral("/applications/") + desktopFileName).isFile())
        return false;
    // Links are resolved on both sides, so one folder reached by two spellings still matches.
    // `share` exists here, so its canonical path is not empty and cannot equal the empty result of
    // a missing data folder.
    const QString canonical = QFileInfo(share).canonicalFilePath();
    const QStringList read = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    return std::any_of(read.begin(), read.end(),
                       [&](const QString &dir) { return QFileInfo(dir).canonicalFilePath() == canonical; });
}

} // namespace

QString FileTypeMimeName(const QString &typeName, const QString &appName)
{
    return QStringLiteral("application/x-") + baseName(typeName, appName);
}

QString FileTypeMimePath(const QString &typeName, const QString &appName)
{
    return dataHome() + QStringLiteral("/mime/packages/") + baseName(typeName, appName) + QStringLiteral(".xml");
}

QString FileTypeDesktopPath(const QString &typeName, const QString &appName)
{
    return dataHome() + QStringLiteral("/applications/") + baseName(typeName, appName) + QStringLiteral(".desktop");
}

void RegisterFileType(const QString &extension, const QString &typeName, const QString &appName,
                      const QString &commandPrefix, const QString &iconPath, const QString &programFolder)
{
    // A blank name would yield a type or file name with a part missing, so nothing is written at
    // all.
    if (extension.trimmed().isEmpty() || typeName.trimmed().isEmpty() || appName.trimmed().isEmpty())
        return;
    const QString mime = FileTypeMimeName(typeName, appName);
    // One leading dot is removed because the pattern below brings its own: ".vnp" and "vnp" both
    // give "*.vnp".
    QString glob = extension.trimmed();
    if (glob.startsWith(QLatin1Char('.')))
        glob.remove(0, 1);
    // The values go in through one arg() call, so a "%1" inside a name is not taken for a
    // placeholder.
    const QString xml = QStringLiteral(
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"%1\">\n"
                            "    <comment>%2</comment>\n"
                            "    <glob pattern=\"*.%3\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n")
                            .arg(xmlEscaped(mime), xmlEscaped(appName + QLatin1Char('.') + typeName),
                                 xmlEscaped(glob.toLower()));
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // With an empty folder this is the bare program name, which the desktop looks up in PATH.
    const QString program = folder + appName.toLower();
    // the field code must stay outside quotes (Desktop Entry rules), so the
    // prefix joins it bare; only a prefix of plain characters can do that
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9:_.=+-]*$"));
    // A prefix with a space, for instance, is dropped rather than quoted, and the program then
    // receives the bare file path.
    const QString prefix = plain.match(commandPrefix).hasMatch() ? commandPrefix : QString();
    // "%f" is not a numbered placeholder, so arg() leaves it for the launcher to replace with the
    // file: "unpack:" gives "unpack:%f".
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2 %3%f\n"
                                         "Icon=%4\n"
                                         "MimeType=%5;\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n")
                              .arg(DesktopEntryValue(appName), DesktopExecArgument(program),
                                   prefix,
                                   DesktopEntryValue(iconPath), mime);
    const QString mimePath = FileTypeMimePath(typeName, appName);
    const QString desktopPath = FileTypeDesktopPath(typeName, appName);
    // The tools know an entry by its file name, not its path; the installed entry must carry this
    // same name to be recognised.
    const QString desktopId = QFileInfo(desktopPath).fileName();
    if (installationProvides(folder, desktopId)) {
        runTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), desktopId, mime});
        return;
    }
    // The old description has to be read before the write below, or it would always equal the new
    // one and the database would not be refreshed. A file that cannot be opened counts as changed.
    QFile oldMime(mimePath);
    const bool mimeChanged = !oldMime.open(QIODevice::ReadOnly) || oldMime.readAll() != xml.toUtf8();
    oldMime.close();
    WriteFileIfChanged(mimePath, xml.toUtf8());
    WriteFileIfChanged(desktopPath, entry.toUtf8());
    // The tool takes the "mime" folder, not the "packages" folder inside it where the description
    // lies.
    if (mimeChanged)
        runTool(QStringLiteral("update-mime-database"), {dataHome() + QStringLiteral("/mime")});
    // Comes last, when the entry it names has been written. It runs even if neither file changed,
    // so each registration sets the default again.
    runTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), desktopId, mime});
}

void UnregisterFileType(const QString &extension, const QString &typeName, const QString &appName)
{
    // The file names come from the type and program names alone, which must be those given at
    // registration.
    Q_UNUSED(extension);
    // remove() is true only if a file was really deleted, so the database is not rebuilt when
    // there was no description. The desktop entry is removed regardless, which also clears up
    // after half a registration.
    const bool hadMime = QFile::remove(FileTypeMimePath(typeName, appName));
    QFile::remove(FileTypeDesktopPath(typeName, appName));
    if (hadMime)
        runTool(QStringLiteral("update-mime-database"), {dataHome() + QStringLiteral("/mime")});
}
