/*
 * Reads and writes a theme's description by walking Qt's property table instead of naming fields
 * one by one. Init resets the object, passes the path through the read gate, loads the JSON
 * members and then derives the ratio, folder and date from the result. Saving walks the same table
 * in the other direction. A property added to the class is thus loaded and saved without a change
 * here, as long as its type has a fitting case in both switches.
 */
#include "themes/ThemeInfo.h"

#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>

// Members are walked in the object's order and written at once, which is why a later duplicate
// overrides an earlier one. A member that matches no writable property is passed over.
void LoadPublishedProperties(QObject *target, const JsonNode &object)
{
    if (!target || !object.isObject())
        return;
    const QMetaObject *meta = target->metaObject();
    const int first = QObject::staticMetaObject.propertyCount(); // past objectName
    for (const auto &member : object.items()) {
        for (int i = first; i < meta->propertyCount(); ++i) {
            const QMetaProperty prop = meta->property(i);
            if (!prop.isWritable()
                || member->name().compare(QLatin1String(prop.name()), Qt::CaseInsensitive) != 0)
                continue;
            const QString text = member->toText();
            switch (prop.metaType().id()) {
            case QMetaType::QString:
                prop.write(target, text);
                break;
            case QMetaType::Int:
                if (member->isBool())
                    break; // a truth value is no number
                // The current value is the fallback, so unreadable text writes back what was
                // there.
                prop.write(target, StrToIntDefEx(text, prop.read(target).toInt()));
                break;
            case QMetaType::Bool:
                prop.write(target, StrToBoolDefEx(text, prop.read(target).toBool()));
                break;
            case QMetaType::Double:
            case QMetaType::Float: {
                double value = 0;
                if (TryTextToFloat(text, value))
                    prop.write(target, value);
                break;
            }
            default:
                break;
            }
            // The name has matched, so the search for this member ends even when nothing was
            // written.
            break;
        }
    }
}

TvtThemeInfo::TvtThemeInfo(QObject *owner) : QObject(owner)
{
    Clear();
}

void TvtThemeInfo::Clear()
{
    name = QStringLiteral("newTheme");
    ver = QStringLiteral("1.0.0");
    verNo = 100;
    author.clear();
    authorURL.clear();
    categories = 0;
    tags.clear();
    description.clear();
    pageCount = 1;
    defaultPage = 0;
    defWidth = DefaultWidth;
    defHeight = DefaultHeight;
    strRatio.clear();
    pageScroll = false;
    themeType = DesktopScene;
    src.clear();
    dt = QDateTime();
    folderName.clear();
    folderPath.clear();
    defRatio = 4.0f / 3.0f;
    // The current layout starts as the design layout, so these copies must follow the design
    // fields above.
    curHeight = defHeight;
    curRatio = defRatio;
    curStrRatio = strRatio;
    iRatio = 0;
}

bool TvtThemeInfo::Init(const QString &afn, QString *error)
{
    Clear();
    const QFileInfo file(afn);
    if (!file.isFile()) {
        if (error)
            *error = QStringLiteral("%1: the file does not exist").arg(afn);
        return false;
    }
    // theme.vnt is the theme's own, read only when it is no link to elsewhere;
    // a refusal is told by the gate.
    const QString gated = ThemeFileToRead(ThemeRead::ThemeInfo, file.absoluteFilePath(), file.absolutePath());
    // Folder fields and date stay empty here, whereas a file that fails to parse still gets them
    // below.
    if (gated.isEmpty())
        return false;
    QString why;
    const std::unique_ptr<JsonNode> doc = JsonNode::loadFile(gated, &why);
    const bool read = doc && doc->isObject();
    if (read)
        LoadAttr(*doc);
    else if (error)
        *error = doc ? QStringLiteral("%1: the document is no JSON object").arg(afn) : why;

    // A design size of 0 would divide by zero in the ratio here and in the
    // scale of every object later.
    if (defWidth <= 0)
        defWidth = DefaultWidth;
    if (defHeight <= 0)
        defHeight = DefaultHeight;
    // Computed after both fallbacks: a width of 1920 with a height of 0 becomes 1920 / 768 = 2.5.
    // The cast keeps the fraction that integer division would drop.
    defRatio = float(defWidth) / float(defHeight);
    curHeight = defHeight;
    curRatio = defRatio;
    curStrRatio = strRatio;

    const QString folder = file.absolutePath();
    folderName = QFileInfo(folder).fileName();
    // A root folder already ends in a slash, so none is added there.
    folderPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    dt = file.lastModified();
    return read;
}

void TvtThemeInfo::LoadAttr(const JsonNode &js)
{
    LoadPublishedProperties(this, js);
}

void TvtThemeInfo::SaveAttr(JsonNode &js) const
{
    const QMetaObject *meta = metaObject();
    // Starting past QObject's own properties keeps objectName out of the file.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        const QString key = QString::fromLatin1(prop.name());
        const QVariant value = prop.read(this);
        JsonNode *member = js.find(key);
        // The null is a placeholder; the switch below gives the new member its value and type.
        if (!member)
            member = js.add(key, JsonNode::Kind::Null);
        switch (prop.metaType().id()) {
        case QMetaType::Int:
            member->setInt(value.toInt());
            break;
        case QMetaType::Bool:
            member->setBool(value.toBool());
            break;
        default:
            member->setString(value.toString());
            break;
        }
    }
}

bool TvtThemeInfo::SaveToFile(const QString &path, QString *error) const
{
    if (!MayWriteInThemeFolder(QFileInfo(path).absolutePath(), path, error))
        return false;
    // Starts from an empty object, so the file holds the published properties and nothing else an
    // earlier file had.
    JsonNode doc(JsonNode::Kind::Object);
    SaveAttr(doc);
    return doc.saveFile(path, error);
}
