/*
 * Keeps an ini document in memory and serves typed reads and writes on it, with two shared
 * instances behind the free functions at the end. Reads and writes go through ensureOpen, which
 * loads the document on first use once a path is known. Readers can change the document too, since
 * forgetIfDefault drops a key that holds its default. m_dirty records such changes and decides
 * whether open() saves the old document before a switch. m_path is the file wanted and m_docPath
 * the file the document came from; they differ only while open() moves from one to the other.
 */
#include "foundation/IniStore.h"

#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

#include <QFileInfo>
#include <QtDebug>

IniStore::IniStore(Reopen reopen, Place place) : m_reopen(reopen), m_place(place) {}

void IniStore::open(const QString &path)
{
    // An empty path keeps the current one, which makes open() without arguments a reload and lets
    // ensureOpen use it.
    if (!path.isEmpty())
        m_path = path;
    if (m_path.isEmpty())
        return;
    if (m_doc) {
        // Only a document that changed is written back: the result on disk
        // is the same, and an untouched theme gets no file it never had.
        if (m_reopen == Reopen::SaveFirst && m_dirty)
            save();
        // By now m_path may already name the next file. Going from A to B, save() still writes to
        // A, because it uses m_docPath.
        m_doc.reset();
    }
    auto doc = std::make_unique<IniDocument>();
    QString error;
    // A theme's settings are read from its own folder only: a config.ini
    // that links elsewhere starts empty.
    const bool refused = m_place == Place::ThemeFolder && QFileInfo::exists(m_path)
        && ThemeFileToRead(ThemeRead::Config, m_path, QFileInfo(m_path).absolutePath()).isEmpty();
    // After a refusal or a failed load the new document is still installed, so the store counts as
    // open and is not loaded again at each read.
    if (!refused && !doc->load(m_path, &error))
        qWarning("ini store: %s", qUtf8Printable(error));
    m_doc = std::move(doc);
    m_docPath = m_path;
    m_dirty = false;
}

// Writes the document whether or not it is dirty. On each failing exit m_dirty keeps its value, so
// a later open() of a SaveFirst store tries again.
bool IniStore::save(QString *error)
{
    if (!m_doc || m_docPath.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file is open");
        return false;
    }
    // The document stays as it is, so nothing the user set is lost while the
    // program runs; only the file is not written.
    if (m_place == Place::ThemeFolder && !MayWriteInThemeFolder(QFileInfo(m_docPath).absolutePath(), m_docPath)) {
        if (error)
            *error = QStringLiteral("%1: not a file the theme may write").arg(m_docPath);
        return false;
    }
    QString why;
    if (!m_doc->save(m_docPath, &why)) {
        qWarning("ini store: cannot save %s", qUtf8Printable(why));
        if (error)
            *error = why;
        // Reached only when the write itself failed; having no document or being refused by the
        // folder check returns earlier, without a call to the listener.
        if (m_onFailure)
            m_onFailure(why);
        return false;
    }
    m_dirty = false;
    return true;
}

void IniStore::close()
{
    // With the path cleared as well, ensureOpen cannot bring the file back: reads answer their
    // defaults until open() is given a path again.
    m_doc.reset();
    m_path.clear();
    m_docPath.clear();
    m_dirty = false;
}

bool IniStore::ensureOpen()
{
    // open() returns early when no path is set, so m_doc can still be null afterwards and has to
    // be tested.
    if (!m_doc)
        open();
    return m_doc != nullptr;
}

IniDocument *IniStore::document()
{
    // The store keeps ownership, and the pointer ends with the next open() or close(). Changes
    // made through it do not set m_dirty, so they need an explicit save().
    return ensureOpen() ? m_doc.get() : nullptr;
}

void IniStore::forgetIfDefault(const QString &section, const QString &key, bool isDefault)
{
    // Expects an open document, so callers run ensureOpen first. The hasKey test keeps a read of
    // an absent key from marking the document as changed.
    if (isDefault && m_doc->hasKey(section, key)) {
        m_doc->removeKey(section, key);
        m_dirty = true;
    }
}

QString IniStore::readSection(const QString &section)
{
    if (!ensureOpen())
        return {};
    QString text;
    for (const QString &line : m_doc->sectionLines(section))
        text += line + QLatin1String("\r\n");
    return text;
}

QString IniStore::readStr(const QString &section, const QString &key, const QString &defaultValue)
{
    if (!ensureOpen())
        return defaultValue;
    const QString result = m_doc->value(section, key, defaultValue);
    // An absent key also yields the default, but then there is nothing to remove and the document
    // stays unchanged.
    forgetIfDefault(section, key, result == defaultValue);
    return result;
}

int IniStore::readInt(const QString &section, const QString &key, int defaultValue)
{
    if (!ensureOpen())
        return defaultValue;
    int result = defaultValue;
    // The result is set to the default explicitly, whatever a failed conversion left in it. With
    // default 5, a stored "abc" gives 5 and loses its key, while "7" gives 7 and stays.
    if (!m_doc->hasKey(section, key) || !TryTextToInt(m_doc->value(section, key), result))
        result = defaultValue;
    forgetIfDefault(section, key, result == defaultValue);
    return result;
}

float IniStore::readFloat(const QString &section, const QString &key, float defaultValue)
{
    if (!ensureOpen())
        return defaultValue;
    float result = defaultValue;
    double number = 0;
    if (m_doc->hasKey(section, key) && TryTextToFloat(m_doc->value(section, key), number))
        result = static_cast<float>(number);
    // The number was narrowed to a single before this comparison. A stored "0.3" therefore equals
    // the default 0.3f; compared as a double it would differ and the key would stay.
    forgetIfDefault(section, key, result == defaultValue);
    return result;
}

bool IniStore::readBool(const QString &section, const QString &key, bool defaultValue)
{
    if (!ensureOpen())
        return defaultValue;
    // Stored as an integer: any non-zero number is true, "true" is no number.
    bool result = defaultValue;
    int number = 0;
    if (m_doc->hasKey(section, key) && TryTextToInt(m_doc->value(section, key), number))
        result = number != 0;
    // Compares truth values, not texts: with default true a stored "2" reads as true, and its key
    // is removed.
    forgetIfDefault(section, key, result == defaultValue);
    return result;
}

void IniStore::writeStr(const QString &section, const QString &key, const QString &value,
                        const QString &defaultValue)
{
    if (!ensureOpen())
        return;
    if (value == defaultValue) {
        // Deleting is enough, since a later read with the same default gives the same value back.
        forgetIfDefault(section, key, true);
        return;
    }
    m_doc->setValue(section, key, value);
    m_dirty = true;
}

void IniStore::writeInt(const QString &section, const QString &key, int value, int defaultValue)
{
    if (!ensureOpen())
        return;
    if (value == defaultValue) {
        forgetIfDefault(section, key, true);
        return;
    }
    m_doc->setValue(section, key, QString::number(value));
    m_dirty = true;
}

void IniStore::writeFloat(const QString &section, const QString &key, float value, float defaultValue)
{
    if (!ensureOpen())
        return;
    // An exact comparison: a value that differs from the default only in its last bit is stored.
    if (value == defaultValue) {
        forgetIfDefault(section, key, true);
        return;
    }
    m_doc->setValue(section, key, floatText(value));
    m_dirty = true;
}

void IniStore::writeBool(const QString &section, const QString &key, bool value)
{
    if (!ensureOpen())
        return;
    // There is no default here to compare with, so the key stays until readBool meets a value
    // equal to its own default and removes it.
    m_doc->setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
    m_dirty = true;
}

QString IniStore::floatText(float value)
{
    // The JSON writer's shortest single text, without the ".0" that keeps a
    // whole number a float in JSON: ini values carry no kind.
    QString text = JsonNode::singleText(value);
    // For example 5 arrives as "5.0" and is stored as "5", while 0.5 stays "0.5".
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

IniStore &ConfigIni()
{
    // Created on first use and kept for the whole run; SaveFirst keeps a theme's pending changes
    // when the next theme is opened.
    static IniStore store(IniStore::Reopen::SaveFirst, IniStore::Place::ThemeFolder);
    return store;
}

IniStore &SettingIni()
{
    // The place is left at its default, Anywhere, so the theme folder checks in open() and save()
    // do not apply to this store.
    static IniStore store(IniStore::Reopen::Discard);
    return store;
}

void OpenConfigIni(const QString &path) { ConfigIni().open(path); }
bool SaveConfigIni(QString *error) { return ConfigIni().save(error); }
QString ReadConfigSection(const QString &section) { return ConfigIni().readSection(section); }
QString ReadConfigStr(const QString &section, const QString &key, const QString &defaultValue)
{
    return ConfigIni().readStr(section, key, defaultValue);
}
int ReadConfigInt(const QString &section, const QString &key, int defaultValue)
{
    return ConfigIni().readInt(section, key, defaultValue);
}
float ReadConfigFloat(const QString &section, const QString &key, float defaultValue)
{
    return ConfigIni().readFloat(section, key, defaultValue);
}
bool ReadConfigBool(const QString &section, const QString &key, bool defaultValue)
{
    return ConfigIni().readBool(section, key, defaultValue);
}
void WriteConfigStr(const QString &section, const QString &key, const QString &value,
                    const QString &defaultValue)
{
    ConfigIni().writeStr(section, key, value, defaultValue);
}
void WriteConfigBool(const QString &section, const QString &key, bool value)
{
    ConfigIni().writeBool(section, key, value);
}
void WriteConfigInt(const QString &section, const QString &key, int value, int defaultValue)
{
    ConfigIni().writeInt(section, key, value, defaultValue);
}
void WriteConfigFloat(const QString &section, const QString &key, float value, float defaultValue)
{
    ConfigIni().writeFloat(section, key, value, defaultValue);
}

void OpenSettingIni(const QString &path) { SettingIni().open(path); }
bool SaveSettingIni(QString *error) { return SettingIni().save(error); }
QString ReadSettingStr(const QString &section, const QString &key, const QString &defaultValue)
{
    return SettingIni().readStr(section, key, defaultValue);
}
int ReadSettingInt(const QString &section, const QString &key, int defaultValue)
{
    return SettingIni().readInt(section, key, defaultValue);
}
bool ReadSettingBool(const QString &section, const QString &key, bool defaultValue)
{
    return SettingIni().readBool(section, key, defaultValue);
}
void WriteSettingStr(const QString &section, const QString &key, const QString &value,
                     const QString &defaultValue, bool saveNow)
{
    SettingIni().writeStr(section, key, value, defaultValue);
    // Saves the whole document, including earlier changes written without saveNow. The result is
    // not returned; a failed write shows up in the log and at the failure listener.
    if (saveNow)
        SettingIni().save();
}
void WriteSettingBool(const QString &section, const QString &key, bool value, bool saveNow)
{
    SettingIni().writeBool(section, key, value);
    if (saveNow)
        SettingIni().save();
}
void WriteSettingInt(const QString &section, const QString &key, int value, int defaultValue,
                     bool saveNow)
{
    SettingIni().writeInt(section, key, value, defaultValue);
    if (saveNow)
        SettingIni().save();
}
