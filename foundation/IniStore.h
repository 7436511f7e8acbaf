#pragma once
// The two process-wide ini stores: the theme store on the current theme's
// config.ini and the settings store on the program's settings.ini.
//
// Both follow one rule: a value equal to its default is never kept. A reader
// that finds the stored value equal to the default it was given removes the
// key (so a key that was absent is never created, and a key whose text does
// not read as the type disappears); a text or number writer given its default
// removes the key instead of writing it. Truth writers always write "1" or
// "0". Floats are written with "." and read with "." or ",". Nothing reaches
// the disk until a save.
//
// Every operation catches its own failures and goes on: a reader with no
// document answers the default; a failed save leaves the file and the
// document as they were. Both stores belong to the user-interface thread.
#include "platform/ini/IniDocument.h"

#include <QString>

#include <functional>
#include <memory>

class IniStore
{
public:
    // What opening another file does with the document open until then.
    enum class Reopen {
        SaveFirst, // the theme store: the previous theme's changes are kept
        Discard,   // the settings store: unsaved changes are dropped
    };

    // Where the store may write its file.
    enum class Place {
        Anywhere,    // settings.ini: the user's own file, a link of theirs included
        ThemeFolder, // a theme's config.ini: only a plain file in a real theme
                     // folder (MayWriteInThemeFolder), never through a link
    };

    explicit IniStore(Reopen reopen, Place place = Place::Anywhere);

    // A non-empty path becomes the store's path; then, when the store has a
    // path, the open document is saved (SaveFirst, to the file it came from)
    // or dropped, and a new one is loaded (an absent file gives an empty one).
    void open(const QString &path = QString());
    // Writes the open document to its file; false when that failed or was
    // refused (a theme store's file that is a link), with the reason in
    // `error` and logged. The file then keeps its old content.
    bool save(QString *error = nullptr);
    // Told the reason of every save that failed (not of one that was only
    // refused by the theme write gate), on the thread of the store.
    void setFailureListener(std::function<void(const QString &reason)> listener)
    {
        m_onFailure = std::move(listener);
    }
    // Frees the document without saving and forgets the path (unit end).
    void close();

    QString path() const { return m_path; }
    bool isOpen() const { return m_doc != nullptr; }
    // The open document (opened on demand); null when no path was ever set.
    IniDocument *document();

    // Every line of the section as "key=value", each ended by CR LF.
    QString readSection(const QString &section);
    QString readStr(const QString &section, const QString &key, const QString &defaultValue);
    int readInt(const QString &section, const QString &key, int defaultValue);
    float readFloat(const QString &section, const QString &key, float defaultValue);
    bool readBool(const QString &section, const QString &key, bool defaultValue);

    void writeStr(const QString &section, const QString &key, const QString &value,
                  const QString &defaultValue);
    void writeInt(const QString &section, const QString &key, int value, int defaultValue);
    void writeFloat(const QString &section, const QString &key, float value, float defaultValue);
    void writeBool(const QString &section, const QString &key, bool value);

    // The text a float is stored as: shortest form of the single, with ".".
    static QString floatText(float value);

private:
    bool ensureOpen();
    void forgetIfDefault(const QString &section, const QString &key, bool isDefault);

    Reopen m_reopen;
    Place m_place;
    QString m_path;    // the store's path
    QString m_docPath; // the file the open document came from
    std::unique_ptr<IniDocument> m_doc;
    bool m_dirty = false;
    std::function<void(const QString &)> m_onFailure;
};

// The theme store (config.ini of the current theme).
IniStore &ConfigIni();
// The settings store (settings.ini in the data root).
IniStore &SettingIni();

// ---- theme store --------------------------------------------------------
void OpenConfigIni(const QString &path);
bool SaveConfigIni(QString *error = nullptr);
QString ReadConfigSection(const QString &section);
QString ReadConfigStr(const QString &section, const QString &key, const QString &defaultValue);
int ReadConfigInt(const QString &section, const QString &key, int defaultValue);
float ReadConfigFloat(const QString &section, const QString &key, float defaultValue);
bool ReadConfigBool(const QString &section, const QString &key, bool defaultValue);
void WriteConfigStr(const QString &section, const QString &key, const QString &value,
                    const QString &defaultValue);
void WriteConfigBool(const QString &section, const QString &key, bool value);
void WriteConfigInt(const QString &section, const QString &key, int value, int defaultValue);
void WriteConfigFloat(const QString &section, const QString &key, float value, float defaultValue);

// ---- settings store -----------------------------------------------------
void OpenSettingIni(const QString &path);
bool SaveSettingIni(QString *error = nullptr);
QString ReadSettingStr(const QString &section, const QString &key, const QString &defaultValue);
int ReadSettingInt(const QString &section, const QString &key, int defaultValue);
bool ReadSettingBool(const QString &section, const QString &key, bool defaultValue);
void WriteSettingStr(const QString &section, const QString &key, const QString &value,
                     const QString &defaultValue, bool saveNow);
void WriteSettingBool(const QString &section, const QString &key, bool value, bool saveNow);
void WriteSettingInt(const QString &section, const QString &key, int value, int defaultValue,
                     bool saveNow);
