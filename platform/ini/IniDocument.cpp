/*
 * Turns ini text into an ordered list of sections and entries, answers lookups by scanning that
 * list, and writes it back out. Loading goes through parse, which also records the detected
 * encoding; saving goes through toBytes, which encodes with it. Entries flagged raw hold a whole
 * line in their value and are skipped by key lookups, so comments and lines without "=" survive a
 * load and save in their place. Edits change only the lists in memory until save is called.
 */
#include "platform/ini/IniDocument.h"

#include "platform/os/AtomicFile.h"
#include "platform/os/ThemeBudget.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString IniDocument::singleLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString result = text;
    // The pair goes first so that a CR LF becomes one blank: "a\r\nb" gives "a b". Replacing the
    // single characters first would give two.
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

void IniDocument::parse(const QByteArray &bytes)
{
    clear();
    const DecodedText decoded = DecodeTextBytes(bytes);
    m_encoding = decoded.encoding;
    const QString &text = decoded.text;

    Section *current = nullptr;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char(';'))) {
            // Both flags are needed: raw hides the line from key lookups and has it written
            // verbatim, comment also keeps it out of sectionLines.
            if (current)
                current->entries.push_back(Entry{QString(), line, true, true});
            else
                m_leadingComments << line;
            continue;
        }
        // The brackets are cut off, so "[Main]" is stored as "Main" and "[]" opens a section with
        // an empty name. A repeated name gets a section of its own; nothing is merged.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            m_sections.push_back(Section{line.mid(1, line.size() - 2), {}});
            // Appending may move the sections in memory, so the pointer is taken anew after each
            // push_back and never outlives the next one.
            current = &m_sections.back();
            continue;
        }
        if (!current)
            continue;
        // Only the first "=" splits: "a = b=c" gives key "a" and value "b=c". A line such as "=x"
        // is an ordinary entry with an empty key, not a raw one.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        Entry entry;
        if (eq < 0) {
            entry.raw = true;
            entry.value = line;
        } else {
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        }
        current->entries.push_back(std::move(entry));
    }
}

bool IniDocument::load(const QString &path, QString *error)
{
    clear();
    // Set before any early return, so an absent or refused file leaves the default encoding rather
    // than that of a previously loaded one.
    m_encoding = Encoding::Utf8Bom;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(path).absoluteFilePath(),
                                                  file.errorString());
        return false;
    }
    // Read no further than the budget allows: a file that grows meanwhile
    // is refused as well.
    const qint64 maxBytes = vt::CurrentThemeLimits().iniBytes;
    // The one extra byte tells a file of exactly maxBytes, which is accepted, from a longer one
    // without reading the rest. The shift in the message turns bytes into KiB: 65536 >> 10 is 64.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("%1: the file is larger than %2 KiB; it is not read")
                         .arg(QFileInfo(path).absoluteFilePath())
                         .arg(maxBytes >> 10);
        return false;
    }
    parse(bytes);
    return true;
}

QByteArray IniDocument::toBytes() const
{
    QString text;
    for (const QString &comment : m_leadingComments)
        text += comment + QLatin1String("\r\n");
    for (const Section &section : m_sections) {
        text += QLatin1Char('[') + section.name + QLatin1String("]\r\n");
        for (const Entry &entry : section.entries) {
            if (entry.raw)
                text += entry.value;
            else
                text += entry.key + QLatin1Char('=') + entry.value;
            text += QLatin1String("\r\n");
        }
        // parse drops blank lines, so repeated loads and saves do not pile up these separators.
        text += QLatin1String("\r\n");
    }

    return EncodeTextBytes(text, m_encoding);
}

bool IniDocument::save(const QString &path, QString *error) const
{
    return vt::os::WriteFileAtomic(path, toBytes(), error);
}

// The result points into m_sections: adding or removing sections can invalidate it, so callers use
// it at once and do not keep it.
const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    for (const Section &section : m_sections)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

IniDocument::Section *IniDocument::findSection(const QString &name)
{
    for (Section &section : m_sections)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section.trimmed()) != nullptr;
}

// True for a key whose value is empty as well, which value() alone cannot tell from a missing key
// when the default is empty.
bool IniDocument::hasKey(const QString &section, const QString &key) const
{
    const Section *found = findSection(section.trimmed());
    if (!found)
        return false;
    const QString name = key.trimmed();
    for (const Entry &entry : found->entries)
        if (!entry.raw && sameName(entry.key, name))
            return true;
    return false;
}

QString IniDocument::value(const QString &section, const QString &key,
                           const QString &defaultValue) const
{
    const Section *found = findSection(section.trimmed());
    if (!found)
        return defaultValue;
    const QString name = key.trimmed();
    for (const Entry &entry : found->entries)
        if (!entry.raw && sameName(entry.key, name))
            return entry.value;
    return defaultValue;
}

// Works in three steps: normalise the texts, find or create the section, then overwrite the first
// matching key or append one. An overwritten key keeps its position and its existing spelling;
// later duplicates stay as they are, since lookups stop at the first.
void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    // Names and values are stored as a reload would give them back: trimmed,
    // on one line.
    const QString sectionName = singleLine(section).trimmed();
    const QString keyName = singleLine(key).trimmed();
    const QString text = singleLine(value).trimmed();
    Section *found = findSection(sectionName);
    if (!found) {
        // The pointer is taken after the append, as push_back may have moved the whole list.
        m_sections.push_back(Section{sectionName, {}});
        found = &m_sections.back();
    }
    for (Entry &entry : found->entries) {
        if (!entry.raw && sameName(entry.key, keyName)) {
            entry.value = text;
            return;
        }
    }
    found->entries.push_back(Entry{keyName, text, false});
}

void IniDocument::removeKey(const QString &section, const QString &key)
{
    Section *found = findSection(section.trimmed());
    if (!found)
        return;
    const QString name = key.trimmed();
    // Duplicates have to go too, or the next one of that name would become visible to value(). Raw
    // lines are spared, even when the name is empty and would match their empty key.
    std::erase_if(found->entries,
                  [&](const Entry &entry) { return !entry.raw && sameName(entry.key, name); });
}

void IniDocument::removeSection(const QString &section)
{
    const QString name = section.trimmed();
    // Removes all sections of that name with their comments; taking only the first would bring a
    // duplicate into view.
    std::erase_if(m_sections, [&](const Section &s) { return sameName(s.name, name); });
}

void IniDocument::clear()
{
    // The encoding is left alone here; parse and load set it themselves right after this call.
    m_sections.clear();
    m_leadingComments.clear();
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

// Keys that occur twice are listed twice, and a missing section gives an empty list, just as an
// empty one does.
QStringList IniDocument::keys(const QString &section) const
{
    QStringList result;
    if (const Section *found = findSection(section.trimmed()))
        for (const Entry &entry : found->entries)
            if (!entry.raw)
                result << entry.key;
    return result;
}

// Unlike keys(), this includes raw lines without "=", unchanged, and leaves out only comments.
// Pairs are rebuilt from their trimmed halves, so "a = 1" in the file comes back as "a=1".
QStringList IniDocument::sectionLines(const QString &section) const
{
    QStringList result;
    if (const Section *found = findSection(section.trimmed()))
        for (const Entry &entry : found->entries)
            if (!entry.comment)
                result << (entry.raw ? entry.value : entry.key + QLatin1Char('=') + entry.value);
    return result;
}
