/*
 * Turns the input of the theme dialogs into a folder under Themes. WriteNewTheme trims and checks
 * the input, works out through LocalPageOf whether a web source is a page on this machine, lists
 * that page's folder, and only then creates the theme folder and fills it. Up to that point a
 * refusal leaves the disk as it was; a refusal after it takes the new folder away again. The lists
 * made by listPageFolder are what copyPageFolder later works through, and both steps go through
 * runSlow with one shared progress object. Trouble with the preview picture is only logged and
 * does not stop the theme.
 */
#include "runtime/maketheme/NewTheme.h"

#include "foundation/DebugLog.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/ThemeBudget.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace {

// The text is translated while it still holds "%s", because the language table knows it in that
// form; the name goes in afterwards. With the name "Cats", "Folder \"%s\" had exists" is looked up
// as it stands and then filled with Cats.
NewThemeResult refuse(const QString &message, NewThemeResult::Field field, const QString &name = QString())
{
    NewThemeResult r;
    r.message = Lang(message);
    r.message.replace(QStringLiteral("%s"), name);
    r.field = field;
    return r;
}

bool saveJpeg(const QImage &image, const QString &file)
{
    QString error;
    if (vt::os::WriteImageAtomic(file, image, "JPG", 90, &error))
        return true;
    DebugLog(QStringLiteral("new theme: %1").arg(error));
    return false;
}

// Compares text only, so both paths must be in the same form; the caller passes canonical ones.
// The added "/" keeps "/a/Themes2" from counting as inside "/a/Themes", and a root that already
// ends with "/" gets no second one.
bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// What a page's folder holds: its files and sub-folders, relative to it,
// without links (a link could lead anywhere on the machine) or other special
// files. False when it holds more than a theme may take: files and folders
// count alike, since an empty folder costs as much to make as a small file.
bool listPageFolder(const QString &folder, QStringList &dirs, QStringList &files)
{
    const vt::ThemeLimits limits = vt::CurrentThemeLimits();
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        // Links go first because isDir() and isFile() answer for the target of a link, not for the
        // link itself.
        if (entry.isSymLink())
            continue;
        // QDirIterator does not descend through links, so every entry here
        // lies inside the folder.
        if (entry.isDir()) {
            dirs << base.relativeFilePath(entry.filePath());
        } else if (entry.isFile()) {
            files << base.relativeFilePath(entry.filePath());
            bytes += entry.size();
        } else {
            continue;
        }
        // Checked after each entry, so a huge tree ends the walk early instead of being read to
        // its end. Exactly the limit still passes. After false the lists are incomplete and must
        // not be copied from.
        if (bytes > limits.folderBytes || dirs.size() + files.size() > limits.folderEntries)
            return false;
    }
    return true;
}

// The copy; the file that could not be copied in `failed`.
bool copyPageFolder(const QString &from, const QStringList &dirs, const QStringList &files, const QString &to,
                    NewThemeProgress &progress, QString *failed)
{
    // Set before the first copy, so the progress has its full amount from the start; folders and
    // files count as one step each.
    progress.total = dirs.size() + files.size();
    // When a folder cannot be made, here or below, `failed` stays empty; only a file fills it. The
    // caller relies on that for its log line.
    if (!QDir().mkpath(to))
        return false;
    for (const QString &d : dirs) {
        if (!QDir().mkpath(to + QLatin1Char('/') + d))
            return false;
        ++progress.done;
    }
    for (const QString &f : files) {
        QString error;
        // The first failure ends the copy and leaves what was copied so far in place; taking it
        // away is the caller's part.
        if (!vt::os::CopyFileAtomic(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f, &error)) {
            DebugLog(QStringLiteral("new theme: %1/%2 could not be copied: %3").arg(from, f, error));
            *failed = f;
            return false;
        }
        ++progress.done;
    }
    return true;
}

// Slow work handed to the caller's runner, or done here without one.
void runSlow(const NewThemeSlowWork &run, NewThemeProgress &progress, const std::function<void()> &work)
{
    // One progress object serves first the listing and then the copy, so the counts of the earlier
    // run must go. The work captures local variables of WriteNewTheme by reference, so a runner
    // may return only when the work has ended.
    progress.done = 0;
    progress.total = 0;
    if (run)
        run(work, progress);
    else
        work();
}

} // namespace

QString LocalPageOf(const QString &address)
{
    const QString text = address.trimmed();
    QString path;
    // Tested before the text is read as a URL, since a Windows path such as "C:/site/index.html"
    // would otherwise parse with "c" as its scheme.
    if (QDir::isAbsolutePath(text)) {
        path = text;
    } else {
        const QUrl url(text, QUrl::StrictMode);
        if (url.isLocalFile())
            path = url.toLocalFile();
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    // Links and ".." are resolved here, so the folder taken from this path is the real one and can
    // be compared with the canonical path of Themes.
    return QFileInfo(path).canonicalFilePath();
}

QString FirstFreeThemeName()
{
    return GetUniqueFolderName(ThemesPath(), QStringLiteral("NewTheme"));
}

bool IsOneFolderName(const QString &name)
{
    // An empty name and "." would mean Themes itself, and ".." the folder above it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString NormalisedWebSource(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty() || text.contains(QLatin1String("://")) || QDir::isAbsolutePath(text))
        return text;
    const QUrl url(text);
    if (!url.scheme().isEmpty() && url.scheme().size() > 1)
        return text; // "about:blank", "mailto:..." stay as written
    return QStringLiteral("http://") + text;
}

QString WebAddressProblem(const QString &address)
{
    if (!LocalPageOf(address).isEmpty())
        return {};
    const QUrl url(NormalisedWebSource(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && (!url.isValid() || url.host().isEmpty()))
        return QStringLiteral("The address \"%s\" is not a web address");
    return {};
}

// The order of the checks decides which message the user sees when several boxes are wrong:
// source, title, folder name, then the page's folder or the video itself. The costly checks come
// last, after the cheap ones have passed.
NewThemeResult WriteNewTheme(const NewThemeInput &in, QImage (*grabFrame)(const QString &file),
                             const NewThemeSlowWork &run)
{
    using Field = NewThemeResult::Field;
    NewThemeProgress progress;
    // Every type other than 1 is handled as a web theme and is written to theme.vnt as 2.
    const bool video = in.themeType == 1;
    const QString source = in.source.trimmed();
    const QString title = in.title.trimmed();
    const QString folderName = in.folderName.trimmed();
    if (video && (source.isEmpty() || !QFileInfo(source).isFile()))
        return refuse(QStringLiteral("Please select video file"), Field::Source);
    if (!video && source.isEmpty())
        return refuse(QStringLiteral("Please input URL"), Field::Source);
    if (const QString problem = video ? QString() : WebAddressProblem(source); !problem.isEmpty())
        return refuse(problem, Field::Source, source);
    if (title.isEmpty())
        return refuse(QStringLiteral("Please input Theme Name"), Field::Title);
    if (folderName.isEmpty())
        return refuse(QStringLiteral("Please input Folder Name"), Field::Folder);
    // One folder under Themes, never a path leading elsewhere.
    if (!IsOneFolderName(folderName))
        return refuse(QStringLiteral("The folder name \"%s\" may not hold \"/\" or \"\\\" and may not be \".\" or "
                                     "\"..\""),
                      Field::Folder, folderName);
    const QString folder = ThemesPath() + folderName + QLatin1Char('/');
    // exists() follows a link and says no when its target is gone, so a dangling link of that name
    // needs the second test.
    if (QFileInfo::exists(ThemesPath() + folderName) || QFileInfo(ThemesPath() + folderName).isSymLink())
        return refuse(QStringLiteral("Folder \"%s\" had exists"), Field::Folder, folderName);

    // A local page goes into the theme with its folder (its pictures,
    // scripts and styles), so the theme does not point at this machine.
    const QString page = video ? QString() : LocalPageOf(source);
    const QString pageFolder = page.isEmpty() ? QString() : QFileInfo(page).absolutePath();
    QStringList pageDirs, pageFiles;
    if (!page.isEmpty()) {
        // Empty when Themes does not exist yet; there is then nothing the page's folder could
        // hold. With Themes at "/home/u/Themes", a page "/home/u/index.html" is refused, as its
        // folder would bring every theme along, while "/home/u/site/index.html" passes.
        const QString themes = QFileInfo(ThemesPath()).canonicalFilePath();
        if (!themes.isEmpty() && isInside(themes, pageFolder))
            return refuse(QStringLiteral("The folder of the page \"%s\" holds the themes themselves; put the page "
                                         "in a folder of its own"),
                          Field::Source, pageFolder);
        bool fits = false;
        // Listed before the theme folder is made, so a folder that is too large is refused without
        // leaving anything behind.
        runSlow(run, progress, [&] { fits = listPageFolder(pageFolder, pageDirs, pageFiles); });
        if (!fits)
            return refuse(QStringLiteral("The folder of the page \"%s\" is too large to be copied into a theme (at "
                                         "most 512 MB in 20000 files and folders)"),
                          Field::Source, pageFolder);
    }
    // A video theme of a file the player cannot show would stay black: the
    // player reads a picture of it first.
    QImage frame;
    if (video && grabFrame) {
        frame = grabFrame(source);
        if (frame.isNull())
            return refuse(QStringLiteral("The file \"%s\" is not a video that can be played"), Field::Source, source);
    }
    // mkdir, unlike mkpath, fails when the folder already exists, even if it appeared only after
    // the check above. The removals further down therefore delete only a folder this call has
    // made.
    if (!QDir().mkdir(ThemesPath() + folderName))
        return refuse(QStringLiteral("Can not create folder \"%s\",please modify folder name"), Field::Folder,
                      folderName);

    NewThemeResult result;
    result.ok = true;
    result.folderPath = folder;

    // The preview picture: the chosen one, else the frame of the video.
    QImage picture;
    // A chosen picture that cannot be read is not replaced by the video's frame; the theme then
    // has no preview.jpg.
    if (!in.picture.isEmpty()) {
        QImageReader reader(in.picture);
        // Applies the orientation stored in a photo; without it a picture taken upright could lie
        // on its side.
        reader.setAutoTransform(true);
        picture = reader.read();
        if (picture.isNull())
            DebugLog(QStringLiteral("new theme: the picture %1 could not be read: %2")
                         .arg(in.picture, reader.errorString()));
    } else if (video) {
        picture = frame;
    }
    if (!picture.isNull() && !saveJpeg(picture, folder + QStringLiteral("preview.jpg")))
        DebugLog(QStringLiteral("new theme: %1preview.jpg could not be written").arg(folder));

    JsonNode doc(JsonNode::Kind::Object);
    doc.addString(QStringLiteral("name"), title);
    doc.addString(QStringLiteral("author"), in.author.trimmed());
    if (!in.authorURL.trimmed().isEmpty())
        doc.addString(QStringLiteral("authorURL"), in.authorURL.trimmed());
    if (!in.description.trimmed().isEmpty())
        doc.addString(QStringLiteral("description"), in.description.trimmed());
    doc.addInt(QStringLiteral("themeType"), video ? 1 : 2);
    // The page "/home/u/site/index.html" gives "page/index.html". For a video or a web address
    // `page` is empty and this value is not used.
    const QString pageSource = QLatin1String(PageFolderName) + QLatin1Char('/') + QDir(pageFolder).relativeFilePath(page);
    // A video is stored by its bare file name, which is also the name its copy gets below; a web
    // address is stored in its normalised form.
    doc.addString(QStringLiteral("src"), video           ? QFileInfo(source).fileName()
                                         : page.isEmpty() ? NormalisedWebSource(source)
                                                          : pageSource);
    // The page or the video first, theme.vnt last: a folder without
    // theme.vnt is no theme, so an end halfway never leaves a theme that
    // lacks its page or its video.
    bool copied = true;
    QString failed;
    if (!page.isEmpty())
        runSlow(run, progress, [&] {
            // The lists from the check are used again, so files added to the page's folder since
            // then are not copied. A failed copy is cleared away inside the work too, so that a
            // large removal also runs under the caller's runner.
            copied = copyPageFolder(pageFolder, pageDirs, pageFiles, folder + QLatin1String(PageFolderName), progress,
                                    &failed);
            if (!copied)
                QDir(folder).removeRecursively();
        });
    if (!copied) {
        if (!failed.isEmpty())
            DebugLog(QStringLiteral("new theme: %1/%2 could not be copied to %3%4")
                         .arg(pageFolder, failed, folder, QLatin1String(PageFolderName)));
        return refuse(QStringLiteral("The folder of the page \"%s\" could not be copied into the theme"),
                      Field::Source, pageFolder);
    }

    if (video) {
        // Must stay the same name as "src" above, or the theme would point at a file it does not
        // have.
        const QString target = folder + QFileInfo(source).fileName();
        QString copyError;
        if (!vt::os::CopyFileAtomic(source, target, &copyError)) {
            DebugLog(QStringLiteral("new theme: the video %1 could not be copied: %2").arg(source, copyError));
            QDir(folder).removeRecursively();
            return refuse(QStringLiteral("Can not create folder \"%s\",please modify folder name"), Field::Folder,
                          folderName);
        }
    }

    QString error;
    if (!doc.saveFile(folder + QStringLiteral("theme.vnt"), &error)) {
        // A folder without theme.vnt is no theme: take it away again.
        QDir(folder).removeRecursively();
        return refuse(QStringLiteral("Can not create folder \"%s\",please modify folder name"), Field::Folder,
                      folderName);
    }
    return result;
}
