#pragma once
// An ini file held wholly in memory, as the programs' settings.ini and every
// theme's config.ini need it:
// - section and key names compare without case; the order of sections and keys
//   is kept, new keys go to the end of their section, new sections to the end;
// - on load, lines are trimmed, blank lines and lines before the first section
//   are dropped, name and value are trimmed around the first "=";
// - ";" comment lines are kept where they stood (those before the first
//   section too) and written back in order; no lookup sees them;
//   quotes are kept; of duplicate sections or keys the first one is found;
// - a file is read in the encoding its byte-order mark names (UTF-8, UTF-16 LE
//   or BE); without one, as UTF-8 when it is valid UTF-8, else in the legacy
//   code page; it is written back the same way, except that text the legacy
//   code page cannot hold moves the file to UTF-8 with a BOM; a new file is
//   UTF-8 with a BOM;
// - saving is atomic: a crash or a full disk never leaves half a file.
// Values are plain texts; typed readers live in the stores above this layer.
#include "platform/os/CodePage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class IniDocument
{
public:
    using Encoding = TextEncoding;

    IniDocument() = default;

    // Replaces the content by the parsed bytes; the encoding is detected.
    void parse(const QByteArray &bytes);
    // Loads a file; an absent file gives an empty document (true). False, with
    // the reason in *error, when the file exists but cannot be read or is
    // larger than the theme budget's ini figure; the document is then empty.
    bool load(const QString &path, QString *error = nullptr);
    // Writes atomically; on failure the file on disk is unchanged.
    bool save(const QString &path, QString *error = nullptr) const;

    // The file's bytes in the document's encoding (CR LF lines, one blank line
    // after each section).
    QByteArray toBytes() const;

    Encoding encoding() const { return m_encoding; }
    void setEncoding(Encoding encoding) { m_encoding = encoding; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // The stored text (possibly empty) when the key exists, else the default.
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    // Changes the first key of that name or appends it; creates the section
    // when missing. Line breaks in the section, key or value become blanks so
    // that no text can add lines of its own to the file.
    void setValue(const QString &section, const QString &key, const QString &value);
    // Removes every key of that name from the section; the section stays.
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);
    void clear();

    QStringList sectionNames() const;
    // Keys of the (first) section of that name, in file order.
    QStringList keys(const QString &section) const;
    // "key=value" for every line of the section, in file order.
    QStringList sectionLines(const QString &section) const;

    // Line breaks turned into blanks, as setValue stores texts.
    static QString singleLine(const QString &text);

private:
    struct Entry
    {
        QString key;   // empty for a line without "=" kept as it stood
        QString value; // the whole line when key is empty
        bool raw = false;
        bool comment = false; // a ";" line: written back, never looked up
    };
    struct Section
    {
        QString name;
        std::vector<Entry> entries;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);

    std::vector<Section> m_sections;
    QStringList m_leadingComments; // ";" lines before the first section
    Encoding m_encoding = Encoding::Utf8Bom;
};
