/*
 * Holds label values under folded keys and stamps each with a revision from one rising counter, so
 * that a reader can tell a change by comparing numbers. Setting a label and loading a file both go
 * through setFolded, which leaves the stamp alone when the value is the same. Saving writes one
 * escaped "key=value" line per label, and loading reverses that. The methods ending in Folded
 * expect a key already folded, while prefixes and file keys are folded here.
 */
#include "scene/LabelStore.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>

namespace vt::scene {

namespace {

// A label value on one line of the cache file.
QString escapeLabel(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (QChar ch : v) {
        // The backslash is doubled so that a value holding a real backslash followed by "n" is
        // written as two backslashes and "n", and isn't read back as a line break.
        if (ch == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (ch == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (ch == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += ch;
    }
    return out;
}

QString unescapeLabel(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        const QChar ch = v.at(i);
        // Only the three sequences escapeLabel writes are decoded. A backslash before another
        // character, as in "C:\temp", or at the very end stays as it is.
        if (ch == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v.at(i + 1);
            if (n == QLatin1Char('n') || n == QLatin1Char('r') || n == QLatin1Char('\\')) {
                out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
                // Skips the second character of the pair, so that the second half of a doubled
                // backslash can't start another sequence.
                ++i;
                continue;
            }
        }
        out += ch;
    }
    return out;
}

} // namespace

QString TLabelStore::valueFolded(const QString &foldedKey, quint64 *revision) const
{
    const auto it = m_entries.constFind(foldedKey);
    if (it == m_entries.cend()) {
        // Revision 0 marks a missing key, which the returned empty string alone could not tell
        // from a label whose value is empty.
        if (revision)
            *revision = 0;
        return QString();
    }
    if (revision)
        *revision = it->revision;
    return it->value;
}

quint64 TLabelStore::revisionFolded(const QString &foldedKey) const
{
    const auto it = m_entries.constFind(foldedKey);
    return it == m_entries.cend() ? 0 : it->revision;
}

void TLabelStore::setFolded(const QString &foldedKey, const QString &v)
{
    const auto it = m_entries.find(foldedKey);
    if (it != m_entries.end()) {
        // A source sets every label at each refresh; most stay as they were.
        if (it->value == v)
            return;
        it->value = v;
        it->revision = ++m_revision;
        return;
    }
    // A new key counts as a change even when its value is empty.
    m_entries.insert(foldedKey, {v, ++m_revision});
}

void TLabelStore::clear(const QString &aPrefix)
{
    if (aPrefix.trimmed().isEmpty()) {
        // The counter moves on once for the whole clearing and is never reset. With the counter at
        // 7, clearing makes it 8 and a label set again gets 9, so a reader that remembers an older
        // number sees the difference.
        if (!m_entries.isEmpty())
            ++m_revision;
        m_entries.clear();
        return;
    }
    const QString prefix = FoldLabelKey(aPrefix);
    bool removed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().startsWith(prefix)) {
            // erase returns the entry after the removed one, so the iterator advances by hand only
            // in the other branch.
            it = m_entries.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        ++m_revision;
}

void TLabelStore::load(const QByteArray &fileText, const QString &aPrefix)
{
    const QString prefix = FoldLabelKey(aPrefix);
    const QStringList lines = QString::fromUtf8(fileText).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // save ends lines with "\r\n" and the split is at "\n", so the "\r" left over would
        // otherwise become part of the value.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // The first "=" divides the line: "a=b=c" gives the key "a" and the value "b=c". Without
        // one, the whole line is a key with an empty value.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const QString key = FoldLabelKey((eq < 0 ? line : line.left(eq)).trimmed());
        // Labels are merged into those already held, and nothing is removed. When a key occurs
        // twice, the later line wins.
        if (prefix.isEmpty() || key.startsWith(prefix))
            setFolded(key, eq < 0 ? QString() : unescapeLabel(line.mid(eq + 1)));
    }
}

QByteArray TLabelStore::save(const QString &aPrefix) const
{
    const QString prefix = FoldLabelKey(aPrefix);
    QList<QPair<QString, QString>> lines;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (prefix.isEmpty() || it.key().startsWith(prefix))
            lines.append({it.key(), it->value});
    // The order the files always had, so that an unchanged set of labels
    // writes the same file.
    std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray out;
    // Escaping leaves no raw line break in the value, so load's split can't cut it in two.
    for (const auto &line : lines)
        out += (line.first + QLatin1Char('=') + escapeLabel(line.second) + QLatin1String("\r\n")).toUtf8();
    return out;
}

} // namespace vt::scene
