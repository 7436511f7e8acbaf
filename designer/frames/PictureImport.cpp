#include "designer/frames/PictureImport.h"

#include "foundation/Paths.h"
#include "platform/os/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vt::frames {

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

QString tr(const char *text)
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

RImportedFile ImportFileIntoTheme(const QString &file, const QString &themeFolder, const QString &subFolder)
{
    RImportedFile out;
    const QFileInfo picked(file);
    if (!picked.isFile()) {
        out.error = tr("%1: no such file").arg(file);
        return out;
    }
    const QString root = canonicalFolder(themeFolder);
    if (root.isEmpty()) {
        out.error = tr("%1: the theme folder does not exist").arg(themeFolder);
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
            out.error = tr("%1: not a folder of the theme").arg(subFolder);
            return out;
        }
        targetDir = root + sub + QLatin1Char('/');
        QString refused;
        if (!MayWriteInThemeFolder(themeFolder, QDir(themeFolder).filePath(sub), &refused)) {
            out.error = refused;
            return out;
        }
        if (!QDir().mkpath(targetDir)) {
            out.error = tr("%1: the folder cannot be made").arg(targetDir);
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
        out.error = tr("%1: cannot be copied into the theme (%2)").arg(file, why);
        return out;
    }
    out.path = QDir(root).relativeFilePath(target);
    return out;
}

QString PictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    return tr("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace vt::frames
