#include "runtime/maketheme/NewTheme.h"

#include "foundation/DebugLog.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>

namespace {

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
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && image.save(&out, "JPG", 90) && out.commit();
}

} // namespace

QString FirstFreeThemeName()
{
    return GetUniqueFolderName(ThemesPath(), QStringLiteral("NewTheme"));
}

bool IsOneFolderName(const QString &name)
{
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

NewThemeResult WriteNewTheme(const NewThemeInput &in, QImage (*grabFrame)(const QString &file))
{
    using Field = NewThemeResult::Field;
    const bool video = in.themeType == 1;
    const QString source = in.source.trimmed();
    const QString title = in.title.trimmed();
    const QString folderName = in.folderName.trimmed();
    if (video && (source.isEmpty() || !QFileInfo(source).isFile()))
        return refuse(QStringLiteral("Please select video file"), Field::Source);
    if (!video && source.isEmpty())
        return refuse(QStringLiteral("Please input URL"), Field::Source);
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
    if (QFileInfo::exists(ThemesPath() + folderName) || QFileInfo(ThemesPath() + folderName).isSymLink())
        return refuse(QStringLiteral("Folder \"%s\" had exists"), Field::Folder, folderName);
    if (!QDir().mkdir(ThemesPath() + folderName))
        return refuse(QStringLiteral("Can not create folder \"%s\",please modify folder name"), Field::Folder,
                      folderName);

    NewThemeResult result;
    result.ok = true;
    result.folderPath = folder;

    // The preview picture: the chosen one, else a frame of the video.
    QImage picture;
    if (!in.picture.isEmpty()) {
        QImageReader reader(in.picture);
        reader.setAutoTransform(true);
        picture = reader.read();
        if (picture.isNull())
            DebugLog(QStringLiteral("new theme: the picture %1 could not be read: %2")
                         .arg(in.picture, reader.errorString()));
    } else if (video && grabFrame) {
        picture = grabFrame(source);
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
    doc.addString(QStringLiteral("src"), video ? QFileInfo(source).fileName() : NormalisedWebSource(source));
    QString error;
    if (!doc.saveFile(folder + QStringLiteral("theme.vnt"), &error)) {
        // A folder without theme.vnt is no theme: take it away again.
        QDir(folder).removeRecursively();
        return refuse(QStringLiteral("Can not create folder \"%s\",please modify folder name"), Field::Folder,
                      folderName);
    }

    if (video) {
        const QString target = folder + QFileInfo(source).fileName();
        QFile::remove(target);
        if (!QFile::copy(source, target))
            DebugLog(QStringLiteral("new theme: the video %1 could not be copied to %2").arg(source, target));
    }
    return result;
}
