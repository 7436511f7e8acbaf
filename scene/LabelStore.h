#pragma once
// The labels of one theme: texts by key, the key found without case
// (FoldLabelKey), each with the revision of its last change so that a bound
// object can tell whether anything it shows changed. Also the text of the
// label cache files: "key=value" lines ending in CR LF, UTF-8, keys folded
// and in the order of their UTF-16 code units, "\", CR and LF of a value
// escaped as "\\", "\r" and "\n".
//
// User-interface thread only.
#include "scene/intf/ObjectIntf.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vt::scene {

class TLabelStore
{
public:
    QString value(const QString &k) const { return valueFolded(FoldLabelKey(k)); }
    QString valueFolded(const QString &foldedKey, quint64 *revision = nullptr) const;
    // 0 while the key is absent.
    quint64 revisionFolded(const QString &foldedKey) const;
    void set(const QString &k, const QString &v) { setFolded(FoldLabelKey(k), v); }
    // A value equal to the one stored changes nothing; a new key is a change
    // even with an empty value.
    void setFolded(const QString &foldedKey, const QString &v);
    // Every key when the prefix is blank, else the keys that begin with the
    // folded prefix as given (blanks and all).
    void clear(const QString &aPrefix = QString());
    // The lines of a cache file whose folded key begins with the folded
    // prefix; the other keys stay. A line without "=" is a key with an
    // empty value, a blank line nothing.
    void load(const QByteArray &fileText, const QString &aPrefix);
    // The cache file of the keys that begin with the folded prefix.
    QByteArray save(const QString &aPrefix) const;

    bool contains(const QString &foldedKey) const { return m_entries.contains(foldedKey); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return int(m_entries.size()); }
    // Grows with every change; unchanged means no label changed.
    quint64 revision() const { return m_revision; }

private:
    struct Entry
    {
        QString value;
        quint64 revision = 0;
    };
    QHash<QString, Entry> m_entries;
    quint64 m_revision = 0;
};

} // namespace vt::scene
