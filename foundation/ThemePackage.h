// Theme packages: zip archives (".vnp") of one theme folder whose entry names
// are relative to the data root ("Themes/<folder>/..."), stored with deflate.
//
// Packing is plain. Unpacking treats the package as a downloaded, hostile file:
// it accepts only entries under "Themes/<one folder>/" where that folder holds
// the marker file (theme.vnt), refuses absolute names, drive letters, "." and
// ".." parts, control characters, links, encrypted entries and archives over
// the caps, extracts into a temporary folder inside the data root and only
// then swaps the theme in, the replaced folder moving to "Backup". A refused
// or failed unpack leaves the data root as it was.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

enum class ZipCompression { Stored, Deflate };

// Creates archiveFile (an existing file is replaced atomically) holding every
// listed file and every file below every listed folder, each under its path
// relative to baseFolder with "/" separators. Paths that are neither a file nor
// a folder are skipped, and so are files of a listed folder that are links
// leading out of it (logged). False, with the reason in *error, when the list is
// empty, a file could not be read or lies outside baseFolder (it is left out),
// or the archive could not be written; a failed write leaves no archive.
bool ZipFiles(const QString &archiveFile, const QStringList &paths, const QString &baseFolder,
              ZipCompression compression = ZipCompression::Deflate, QString *error = nullptr);
bool ZipFile(const QString &archiveFile, const QString &path, const QString &baseFolder,
             ZipCompression compression = ZipCompression::Deflate, QString *error = nullptr);

// Packs the folder sourceParent/name into targetFolder/<name>.<extension>
// (spaces turned into "_", the name sanitised, made unique with "(1)", "(2)"...)
// or into archivePath when that is given. archiveFile becomes the archive's
// path, or stays targetFolder when the source folder does not exist. With
// extraFiles the source folder and those files are packed. A source folder
// that is a link is refused. True only when the archive was written whole; an
// incomplete archive is removed.
bool MakeThemePackage(const QString &baseFolder, const QString &sourceParent,
                      const QString &targetFolder, QString &archiveFile,
                      const QString &archivePath, const QStringList &extraFiles,
                      const QString &extension, const QString &name,
                      QString *error = nullptr);

struct PackageLimits
{
    qint64 maxEntries = 20000;
    // Sum of the sizes of the extracted files, declared and actually written.
    qint64 maxTotalBytes = qint64(4) << 30;
    // An entry larger than ratioFreeBytes may expand at most this many times
    // its packed size: a few kilobytes that unpack to gigabytes are a zip
    // bomb, while pictures and videos hardly pack at all.
    double maxExpansionRatio = 100;
    qint64 ratioFreeBytes = qint64(10) << 20;
};

// Told while the files are written: bytes written so far of the total. May
// be called on the thread that installs.
using InstallProgress = std::function<void(qint64 done, qint64 total)>;

struct ThemeInstallResult
{
    enum class Status { Installed, Cancelled, Refused, Failed };
    Status status = Status::Failed;
    QString themeFolder; // the one folder under Themes the package holds
    QString markerPath;  // dataRoot/Themes/<folder>/<marker> once installed
    QString backupPath;  // where the replaced theme went, empty when none was there
    QString error;       // why it was refused or failed, naming the package
    bool installed() const { return status == Status::Installed; }
};

// Asked before an installed theme is replaced, with the path of its marker
// file (or of its folder when the marker is missing); true replaces.
using ReplaceAsker = std::function<bool(const QString &existingPath)>;

// How many backups of one theme "Backup" keeps; older ones are removed.
inline constexpr int KeptBackupsPerTheme = 3;

// Installs a theme package into dataRoot/Themes. Without an asker an existing
// theme is replaced without asking. The theme folder is installed under its
// name without the blanks around it (the name the program shows and loads).
// A replaced theme keeps what the user set: the keys of its config.ini go into
// the new copy's (the package's values stand only for keys the installed copy
// does not have), and of its backups the newest KeptBackupsPerTheme stay.
ThemeInstallResult InstallThemePackage(const QString &dataRoot, const QString &archiveFile,
                                       const QString &markerName = QStringLiteral("theme.vnt"),
                                       const ReplaceAsker &askReplace = {},
                                       const PackageLimits &limits = {},
                                       const InstallProgress &progress = {});

// Why InstallThemePackage would refuse the package (it cannot be opened, is
// no zip archive, or its entries would be refused), in the words of its
// error; empty when it would go on to install. Nothing is written.
QString ThemePackageProblem(const QString &archiveFile, const QString &markerName = QStringLiteral("theme.vnt"));

// The name the user knows an installed theme by, from the path given to a
// ReplaceAsker: the "name" of its theme.vnt, else its folder name.
QString InstalledThemeName(const QString &existingPath);

// InstallThemePackage with the program's messages: before an installed theme
// is replaced (confirmOverwrite) a question made of the prompt and the
// theme's name (InstalledThemeName); when a package is refused or fails (showErrors) the
// translated "UnCompress package failed." with the reason. found becomes the
// path of the installed marker file, or "false" when nothing was installed.
// Called on the user-interface thread, the install runs on a worker thread
// while the caller waits showing its progress, so the desktop keeps being
// drawn; commands and clicks meanwhile wait (ModalWait.h).
bool UnpackThemePackage(const QString &targetFolder, const QString &archiveFile,
                        const QString &fileName, QString &found, bool showErrors,
                        bool confirmOverwrite, const QString &prompt);
