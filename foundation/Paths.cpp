#include "foundation/Paths.h"

#include "foundation/DebugLog.h"
#include "platform/os/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QReadWriteLock>
#include <QSet>
#include <QThread>
#include <QRegularExpression>

namespace {

struct Folders {
    bool initialised = false;
    QString exe, temp, win, sysDriveRoot, documents, pictures, music, desktop, res, base, deletableRoot;
};

QReadWriteLock foldersLock;
Folders folders;

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString existingOr(const QString &folder, const QString &fallback)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? withSlash(folder) : fallback;
}

void ensureInitialised()
{
    {
        QReadLocker lock(&foldersLock);
        if (folders.initialised)
            return;
    }
    InitPaths();
}

QString read(QString Folders::*member)
{
    ensureInitialised();
    QReadLocker lock(&foldersLock);
    return folders.*member;
}

void write(QString Folders::*member, const QString &value)
{
    ensureInitialised();
    QWriteLocker lock(&foldersLock);
    folders.*member = withSlash(value);
}

bool hasDriveOrAddress(const QString &path)
{
    return path.contains(QLatin1String(":\\")) || path.contains(QLatin1String("://"))
        || (path.size() >= 3 && path[0].isLetter() && path[1] == QLatin1Char(':') && path[2] == QLatin1Char('/'));
}

bool isAncestorOrSame(const QString &ancestor, const QString &path)
{
    if (ancestor == QLatin1String("/"))
        return true;
    return path == ancestor || path.startsWith(ancestor + QLatin1Char('/'));
}

// The position just after the folder part of a path ("\" or "/" separated).
qsizetype afterLastSeparator(const QString &path)
{
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
}

} // namespace

// ---- folder values ------------------------------------------------------

void InitPaths()
{
    Folders f;
    // before the application object exists the program's folder is unknown:
    // the next read tries again
    f.initialised = QCoreApplication::instance() != nullptr;
    if (f.initialised)
        f.exe = withSlash(QCoreApplication::applicationDirPath());
    f.temp = withSlash(QDir::tempPath());
    f.win.clear();
    f.sysDriveRoot = QStringLiteral("/");
    f.documents = existingOr(GetSpecialFolder(QStandardPaths::DocumentsLocation), f.temp);
    f.pictures = existingOr(GetSpecialFolder(QStandardPaths::PicturesLocation), f.temp);
    f.music = existingOr(GetSpecialFolder(QStandardPaths::MusicLocation), f.temp);
    f.desktop = existingOr(GetSpecialFolder(QStandardPaths::DesktopLocation), f.temp);
    QWriteLocker lock(&foldersLock);
    f.res = folders.res;
    f.base = folders.base;
    f.deletableRoot = folders.deletableRoot;
    folders = f;
}

void ClearPaths()
{
    QWriteLocker lock(&foldersLock);
    folders = Folders();
    folders.initialised = true;
}

QString ExePath() { return read(&Folders::exe); }
QString TempPath() { return read(&Folders::temp); }
QString WinPath() { return read(&Folders::win); }
QString SysDriveRoot() { return read(&Folders::sysDriveRoot); }
QString MyDocumentsPath() { return read(&Folders::documents); }
QString MyPicturesPath() { return read(&Folders::pictures); }
QString MyMusicPath() { return read(&Folders::music); }
QString DesktopPath() { return read(&Folders::desktop); }
QString ResPath() { return read(&Folders::res); }
QString BasePath() { return read(&Folders::base); }
QString DeletableRoot() { return read(&Folders::deletableRoot); }

void SetExePath(const QString &folder) { write(&Folders::exe, folder); }
void SetTempPath(const QString &folder) { write(&Folders::temp, folder); }
void SetMyDocumentsPath(const QString &folder) { write(&Folders::documents, folder); }
void SetMyPicturesPath(const QString &folder) { write(&Folders::pictures, folder); }
void SetMyMusicPath(const QString &folder) { write(&Folders::music, folder); }
void SetDesktopPath(const QString &folder) { write(&Folders::desktop, folder); }
void SetResPath(const QString &folder) { write(&Folders::res, folder); }
void SetBasePath(const QString &folder) { write(&Folders::base, folder); }
void SetDeletableRoot(const QString &folder) { write(&Folders::deletableRoot, folder); }

// ---- paths --------------------------------------------------------------

QString GetFullPath(const QString &path)
{
    const QString base = BasePath();
    return base.isEmpty() ? path : ExpandPath(base, path);
}

QString GetShortPath(const QString &path)
{
    const QString base = BasePath();
    return base.isEmpty() ? path : ShortenPath(base, path);
}

QString ExpandPath(const QString &base, const QString &path)
{
    const QString expanded = ExpandEnvVars(path);
    const QString combined = CombinePath(base, expanded);
    if (combined.startsWith(QLatin1Char('/')))
        return ResolvePathCase(combined);
    return combined;
}

QString ExpandEnvVars(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    static const QRegularExpression variable(QStringLiteral("%([A-Za-z0-9_()]+)%"));
    QString result;
    qsizetype last = 0;
    auto it = variable.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString name = match.captured(1);
        QString value = qEnvironmentVariable(name.toUtf8().constData());
        if (value.isEmpty()) {
            const QString upper = name.toUpper();
            if (upper == QLatin1String("USERPROFILE"))
                value = QDir::homePath();
            else if (upper == QLatin1String("TEMP") || upper == QLatin1String("TMP"))
                value = QDir::tempPath();
        }
        result += text.mid(last, match.capturedStart() - last);
        result += value.isEmpty() ? match.captured(0) : value;
        last = match.capturedEnd();
    }
    result += text.mid(last);
    return result.trimmed();
}

bool IsAbsoluteOrAddress(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) || hasDriveOrAddress(path);
}

QString CombinePath(const QString &base, const QString &path)
{
    if (IsAbsoluteOrAddress(path) || base.trimmed().isEmpty() || path.trimmed().isEmpty())
        return path;
    QString relative = path;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString folder = base;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString combined = QDir::cleanPath(folder + QLatin1Char('/') + relative);
    if (relative.endsWith(QLatin1Char('/')) && !combined.endsWith(QLatin1Char('/')))
        combined += QLatin1Char('/');
    return combined;
}

QString ShortenPath(const QString &base, const QString &path)
{
    return MakeRelativeToFile(base, path);
}

QString MakeRelativeToFile(const QString &baseFile, const QString &path)
{
    if (path.trimmed().isEmpty() || baseFile.trimmed().isEmpty())
        return path;
    if (!path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1String(":\\")))
        return path;
    return MakeRelativePath(baseFile.left(afterLastSeparator(baseFile)), path);
}

QString MakeRelativePath(const QString &baseFolder, const QString &path)
{
    QString folder = baseFolder.trimmed();
    if (folder.isEmpty() || path.trimmed().isEmpty())
        return path;
    if (!path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1String(":\\")))
        return path;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += folder.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    if (!path.startsWith(folder, Qt::CaseInsensitive))
        return path;
    QString relative = path.mid(folder.size());
    if (relative.startsWith(QLatin1String("./")) || relative.startsWith(QLatin1String(".\\")))
        relative.remove(0, 2);
    return relative;
}

QString ResolvePathCase(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return path;
    QFileInfo whole(path);
    if (whole.exists() || whole.isSymLink())
        return path;
    const bool trailingSlash = path.endsWith(QLatin1Char('/')) && path.size() > 1;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const QString exact = current + part;
        QString next;
        if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink()) {
            next = exact;
        } else {
            const QStringList entries = QDir(current).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = current + entry;
                    break;
                }
            }
            if (next.isEmpty()) {
                // nothing on disk answers: keep the rest as written
                QString rest = parts.mid(i).join(QLatin1Char('/'));
                return current + rest + (trailingSlash ? QStringLiteral("/") : QString());
            }
        }
        current = next + QLatin1Char('/');
    }
    if (!trailingSlash)
        current.chop(1);
    return current;
}

void ForceFolder(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty() || p.size() <= 3 || QFileInfo(p).exists())
        return;
    QDir().mkdir(p);
}

QString GetSpecialFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty())
        return withSlash(QDir::tempPath());
    return withSlash(folder);
}

QString GetDriveOfPath(const QString &path)
{
    QString p = path;
    if (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    qsizetype at = p.indexOf(QLatin1Char('\\'));
    if (at >= 0)
        p.truncate(at);
    at = p.indexOf(QLatin1Char('/'));
    if (at >= 0)
        p.truncate(at);
    while (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// ---- files and folders --------------------------------------------------

bool DeleteFolder(const QString &folder)
{
    QString path = folder.trimmed();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path == QLatin1String("/"))
        return false;
    const QString root = QFileInfo(DeletableRoot()).canonicalFilePath();
    if (root.isEmpty())
        return false;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // a link inside the root goes, whatever it points at stays
        const QString parent = info.dir().canonicalPath();
        if (!isAncestorOrSame(root, parent))
            return false;
        return QFile::remove(path);
    }
    if (!info.isDir())
        return false;
    const QString target = info.canonicalFilePath();
    if (target.isEmpty() || target == QLatin1String("/") || target == root)
        return false;
    if (!home.isEmpty() && isAncestorOrSame(target, home))
        return false;
    if (!target.startsWith(root + QLatin1Char('/')))
        return false;
    return QDir(target).removeRecursively();
}

void ListSubFolders(const QString &folder, QStringList &list, const QString &fileName, bool fullPaths)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    const QString prefix = withSlash(folder);
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &entry : entries) {
        if (!fileName.isEmpty()) {
            const QString candidate = ResolvePathCase(QDir(prefix + entry).absoluteFilePath(fileName));
            if (!QFileInfo(candidate).isFile())
                continue;
        }
        list << (fullPaths ? prefix + entry + QLatin1Char('/') : entry);
    }
}

void ListFilesByExt(const QString &folder, QStringList &list, const QString &ext, bool fullPaths)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    QString extension = ext;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    dir.setNameFilters({QStringLiteral("*.") + extension});
    // no QDir::CaseSensitive: the filter matches "*.TTF" as well as "*.ttf"
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QString prefix = withSlash(folder);
    for (const QString &entry : dir.entryList())
        list << (fullPaths ? prefix + entry : entry);
}

QString GetUniqueFolderName(const QString &parent, const QString &base)
{
    const QString prefix = withSlash(parent);
    QString name = base;
    for (int n = 1; QFileInfo(prefix + name).isDir(); ++n)
        name = base + QString::number(n);
    return name;
}

QString GetUniqueFileName(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const qsizetype folderEnd = afterLastSeparator(path);
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < folderEnd)
        dot = path.size();
    const QString name = path.left(dot);
    const QString extension = path.mid(dot);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(name).arg(n).arg(extension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString SanitizeFileName(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
        case '/': result += QLatin1Char('_'); break;
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|': break;
        default: result += c;
        }
    }
    return result;
}

QString GetFolderName(const QString &path)
{
    if (path.isEmpty())
        return {};
    if (path.size() <= 3)
        return path.left(1).toUpper();
    QString p = path;
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    auto lastPart = [](const QString &s) {
        const qsizetype at = qMax(qMax(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\'))),
                                  s.lastIndexOf(QLatin1Char(':')));
        return s.mid(at + 1);
    };
    if (QFileInfo(p).isDir())
        return lastPart(p);
    const qsizetype folderEnd = afterLastSeparator(p);
    if (folderEnd <= 1)
        return {};
    return lastPart(p.left(folderEnd - 1));
}

QString TextAfterLastSlash(const QString &text)
{
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

namespace {

QString canonicalFolder(const QString &folder)
{
    QString c = QFileInfo(folder).canonicalFilePath();
    if (c.isEmpty())
        return {};
    if (!c.endsWith(QLatin1Char('/')))
        c += QLatin1Char('/');
    return c;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 Chunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(Chunk) != fb.read(Chunk))
            return false;
    }
    return fb.atEnd();
}

QString copyTr(const char *text)
{
    return QCoreApplication::translate("PictureImport", text);
}

} // namespace

bool IsInsideFolder(const QString &file, const QString &folder)
{
    const QString root = canonicalFolder(folder);
    const QString path = QFileInfo(file).canonicalFilePath();
    return !root.isEmpty() && !path.isEmpty() && path.startsWith(root, Qt::CaseSensitive);
}

RImportedFile CopyFileIntoTheme(const QString &file, const QString &themeFolder, const QString &subFolder)
{
    RImportedFile out;
    const QFileInfo picked(file);
    if (!picked.isFile()) {
        out.error = copyTr("%1: no such file").arg(file);
        return out;
    }
    const QString root = canonicalFolder(themeFolder);
    if (root.isEmpty()) {
        out.error = copyTr("%1: the theme folder does not exist").arg(themeFolder);
        return out;
    }
    if (IsInsideFolder(file, root)) {
        out.path = QDir(root).relativeFilePath(picked.canonicalFilePath());
        return out;
    }
    QString targetDir = root;
    const QString sub = QDir::cleanPath(QString(subFolder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!subFolder.trimmed().isEmpty() && sub != QLatin1String(".")) {
        if (QDir::isAbsolutePath(sub) || sub.startsWith(QLatin1String(".."))) {
            out.error = copyTr("%1: not a folder of the theme").arg(subFolder);
            return out;
        }
        targetDir = root + sub + QLatin1Char('/');
        // A folder to be made is checked here; one that is there is checked
        // with the copy's own path below.
        QString refused;
        if (!QFileInfo::exists(targetDir)
            && !MayWriteInThemeFolder(themeFolder, QDir(themeFolder).filePath(sub), &refused)) {
            out.error = refused;
            return out;
        }
        if (!QDir().mkpath(targetDir)) {
            out.error = copyTr("%1: the folder cannot be made").arg(targetDir);
            return out;
        }
    }
    // The file's own name, then the names an earlier import of another
    // file of that name took: the first one holding the same bytes is
    // reused, else the first free one takes the copy.
    const QString base = picked.completeBaseName();
    const QString ext = picked.suffix().isEmpty() ? QString() : QLatin1Char('.') + picked.suffix();
    QString target = targetDir + picked.fileName();
    for (int n = 1; QFileInfo::exists(target); ++n) {
        if (sameBytes(picked.absoluteFilePath(), target)) {
            out.path = QDir(root).relativeFilePath(target);
            return out;
        }
        target = targetDir + QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(ext);
    }
    // Checked as the theme folder is named, not as resolved: a theme folder
    // or sub-folder that is a link leads out of the theme.
    QString refused;
    if (!MayWriteInThemeFolder(themeFolder, QDir(themeFolder).filePath(QDir(root).relativeFilePath(target)),
                               &refused)) {
        out.error = refused;
        return out;
    }
    QString why;
    if (!vt::os::CopyFileAtomic(picked.absoluteFilePath(), target, &why)) {
        out.error = copyTr("%1: cannot be copied into the theme (%2)").arg(file, why);
        return out;
    }
    out.path = QDir(root).relativeFilePath(target);
    return out;
}

// ---- reading the files a theme names ----------------------------------------

QString ThemeReadName(ThemeRead use)
{
    switch (use) {
    case ThemeRead::Picture: return QStringLiteral("picture");
    case ThemeRead::Wallpaper: return QStringLiteral("background picture");
    case ThemeRead::Strip: return QStringLiteral("picture strip");
    case ThemeRead::Gif: return QStringLiteral("GIF picture");
    case ThemeRead::Font: return QStringLiteral("font");
    case ThemeRead::Layout: return QStringLiteral("layout");
    case ThemeRead::ThemeInfo: return QStringLiteral("theme information");
    case ThemeRead::Script: return QStringLiteral("script");
    case ThemeRead::Require: return QStringLiteral("script module");
    case ThemeRead::ShortcutIcon: return QStringLiteral("shortcut icon");
    case ThemeRead::WebPage: return QStringLiteral("web page");
    case ThemeRead::Preview: return QStringLiteral("preview picture");
    case ThemeRead::Config: return QStringLiteral("theme settings");
    }
    return QStringLiteral("file");
}

namespace {

bool isWindowsDrivePath(const QString &text)
{
    return text.size() >= 3 && text[0].isLetter() && text[1] == QLatin1Char(':')
        && (text[2] == QLatin1Char('/') || text[2] == QLatin1Char('\\'));
}

QString themeFolderOr(const QString &themeFolder)
{
    const QString folder = themeFolder.trimmed().isEmpty() ? BasePath() : themeFolder;
    return folder.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

bool lexicallyInside(const QString &path, const QString &root)
{
    return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

// Refusals already logged, per theme folder and line: a picture set again (a
// reload, a label that changes, the gallery listed anew) does not fill the
// log with the same line.
QMutex toldLock;
QSet<QString> told;
ThemeReadListener listener;

void logOnce(const QString &folder, const QString &text)
{
    // The listener belongs to the user-interface thread (the loader's
    // problems, which it tells once per load); a refusal on another thread,
    // or with nobody listening, goes to the log, once.
    ThemeReadListener hear;
    {
        QMutexLocker lock(&toldLock);
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            hear = listener;
        if (!hear) {
            if (told.size() > 4096)
                told.clear();
            const QString key = folder + QLatin1Char('\n') + text;
            if (told.contains(key))
                return;
            told.insert(key);
        }
    }
    if (hear)
        hear(text);
    else
        DebugLog(text);
}

} // namespace

ThemeReadListener SetThemeReadListener(ThemeReadListener l)
{
    QMutexLocker lock(&toldLock);
    std::swap(listener, l);
    return l;
}

QString ThemePathOf(const QString &name, const QString &themeFolder)
{
    QString text = name.trimmed();
    if (text.isEmpty() || text.contains(QLatin1String("://")))
        return text;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isWindowsDrivePath(text))
        return text;
    if (text.startsWith(QLatin1Char('/')))
        return ResolvePathCase(QDir::cleanPath(text));
    const QString folder = themeFolderOr(themeFolder);
    if (folder.isEmpty())
        return text;
    return ResolvePathCase(QDir::cleanPath(folder + QLatin1Char('/') + text));
}

// Who reads a theme's files through this gate, and why it is the only road:
//
// | road                         | reader                                           | folder            |
// |------------------------------|--------------------------------------------------|-------------------|
// | picture Src, OverlaySrc      | TvtImage::SetSrc, SetOverlaySrc (scene)          | BasePath          |
// | shape background bitmap      | YRectangleBase background.bitmap.src (scene)     | BasePath          |
// | theme and page backgrounds   | TvtWallpaperImage through TvtImage::SetSrc       | BasePath          |
// | picture strip, frame files   | TvtAnimateImage::BuildFrames (scene)             | BasePath          |
// | GIF                          | TvtGif::SetSrc (scene)                           | BasePath          |
// | fonts                        | LoadFolderFonts, every *.ttf (foundation)        | BasePath          |
// | layout.jui, sub-layouts      | TThemeLoader::LoadThemeLayout, loadWallpaper     | the theme folder  |
// | theme.vnt                    | TvtThemeInfo::Init, for every caller: loader,    | the file's folder |
// |                              | catalogue, gallery, main form, web window        |                   |
// | script                       | TThemeLoader::LoadScript (the designer's editor  | the theme folder  |
// |                              | gets the text read there)                        |                   |
// | require                      | the script sandbox's module search (scene/lua)   | the theme folder  |
// | shortcut icon                | TFmSettingPageShortcut::UpdateData (datasources) | BasePath          |
// | web theme's page             | TfrmVtWeb::PageUrl (runtime/web)                 | the theme folder  |
// | designer previews            | TPictureBox::showPreview, the frame-list preview | the theme folder  |
// |                              | and the tag picker's icons (designer)            |                   |
// | gallery previews             | preview.jpg: TFrmChangeTheme, ThumbnailWorker    | the theme folder  |
// | config.ini                   | IniStore::open of the theme's store (foundation) | the file's folder |
//
// Setting pages are members of the layout and read with it; the settings
// page of a data source reads its pictures through the rows above.
//
// Names that rightly lie elsewhere, and so never come here:
// - a web address: a picture's URL property (downloaded, not read from disk)
//   and a web theme whose "src" is an http or https address;
// - the program's own resources (ResPath): the weather source's icons reach a
//   picture as absolute paths there, which this gate lets through;
// - a file the user picks in a dialog of the designer or of a settings page
//   (the picture frames, the font manager, the shortcut
//   icon, all through CopyFileIntoTheme): it is the user's choice, shown as
//   picked and copied into the theme
//   folder, and the theme names the copy from then on;
// - a video theme's "src", which the theme format lets be an absolute path
//   of the user's video.
QString ThemeFileToRead(ThemeRead use, const QString &name, const QString &themeFolder, QString *reason)
{
    if (reason)
        reason->clear();
    const QString text = name.trimmed();
    if (text.isEmpty())
        return {};
    const QString folder = themeFolderOr(themeFolder);
    const auto refuse = [&](const QString &why) {
        const QString line = QStringLiteral("The %1 \"%2\" is not read: %3").arg(ThemeReadName(use), text, why);
        logOnce(folder, line);
        if (reason)
            *reason = line;
        return QString();
    };
    const QString path = ThemePathOf(text, folder);
    if (folder.isEmpty()) {
        // no theme is current: nothing to confine the name to
        return QFileInfo(path).isFile() ? path : QString();
    }
    if (text.contains(QLatin1String("://")))
        return refuse(QStringLiteral("a web address is no file of the theme"));
    QString slashed = text;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashed.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return refuse(QStringLiteral("the path holds \"..\" and could lead outside the theme folder"));
    if (isWindowsDrivePath(slashed))
        return refuse(QStringLiteral("an absolute path of Windows lies outside the theme folder"));
    // The roots a file may lie in: the theme folder, then the program's own.
    QString root;
    const QString res = ResPath().isEmpty() ? QString() : QDir::cleanPath(ResPath());
    if (lexicallyInside(path, folder))
        root = folder;
    else if (lexicallyInside(path, res))
        root = res;
    else
        return refuse(QStringLiteral("it lies outside the theme folder \"%1\"").arg(folder));
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Links are followed only while they stay inside.
    const QString canonical = info.canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonical.isEmpty() || canonicalRoot.isEmpty() || !lexicallyInside(canonical, canonicalRoot))
        return refuse(QStringLiteral("it leads through a link to \"%1\", outside the theme folder").arg(canonical));
    if (!info.isFile())
        return {};
    return path;
}

bool MayWriteInThemeFolder(const QString &folder, const QString &file, QString *reason)
{
    const QString filePath = QDir::fromNativeSeparators(file);
    const auto refuse = [&](const QString &why) {
        const QString text = QStringLiteral("\"%1\" is not written: %2").arg(filePath, why);
        DebugLog(text);
        if (reason)
            *reason = text;
        return false;
    };
    if (folder.trimmed().isEmpty() || file.trimmed().isEmpty())
        return refuse(QStringLiteral("no theme folder is given"));
    // ".." could climb out through a link that a purely textual check never
    // sees; a theme's own files never need it.
    if (filePath.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return refuse(QStringLiteral("the path holds \"..\""));
    QString root = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(folder)).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    if (!target.startsWith(root + QLatin1Char('/')))
        return refuse(QStringLiteral("it lies outside the theme folder \"%1\"").arg(root));
    const QFileInfo rootInfo(root);
    if (rootInfo.isSymLink())
        return refuse(QStringLiteral("the theme folder \"%1\" is a link to \"%2\"; a theme's files are written "
                                     "only inside a real theme folder")
                          .arg(root, rootInfo.symLinkTarget()));
    if (!rootInfo.isDir())
        return refuse(QStringLiteral("the theme folder \"%1\" does not exist").arg(root));
    QString at = root;
    const QStringList parts = target.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        at += QLatin1Char('/') + part;
        const QFileInfo fi(at);
        if (fi.isSymLink())
            return refuse(QStringLiteral("\"%1\" is a link to \"%2\"; a theme's files are written only inside "
                                         "its folder, never through a link")
                              .arg(at, fi.symLinkTarget()));
        if (!fi.exists())
            break; // the rest is made anew, inside
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isFile())
        return refuse(QStringLiteral("it is no plain file"));
    return true;
}

bool ResolvesInsideFolder(const QString &path, const QString &folder)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !resolved.isEmpty() && !root.isEmpty() && resolved.startsWith(root + QLatin1Char('/'));
}
