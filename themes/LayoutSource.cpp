/*
 * Ties each object made during a layout read to its JSON entry: the entry's address serves as a
 * short-lived lookup key, a clone as the lasting copy. clear comes first and decides whether notes
 * are taken at all. noteMade and noteSkipped then gather, and finish turns entry addresses into
 * object pointers and forgets them, so the document may go away. After that made, keptBefore and
 * before answer a save from the clones and views alone.
 */
#include "themes/LayoutSource.h"

#include "platform/json/JsonNode.h"

#include <algorithm>

TLayoutSource::TLayoutSource() = default;
TLayoutSource::~TLayoutSource() = default;

void TLayoutSource::clear(bool keep)
{
    m_keep = keep;
    m_document.reset();
    m_made.clear();
    m_kept.clear();
    m_byEntry.clear();
    m_pending.clear();
    m_parts.clear();
}

void TLayoutSource::setDocument(const JsonNode &doc)
{
    if (!m_keep)
        return;
    m_document = doc.clone();
}

void TLayoutSource::noteMade(const JsonNode *entry, QObject *obj)
{
    if (!m_keep || !entry || !obj)
        return;
    auto made = std::make_shared<Made>();
    made->obj = obj;
    made->entry = entry->clone();
    m_made.insert(obj, made);
    m_byEntry.insert(entry, obj);
    m_pending << obj;
}

void TLayoutSource::noteSkipped(const JsonNode *entry, QObject *container)
{
    if (!m_keep || !entry)
        return;
    auto kept = std::make_shared<Kept>();
    kept->container = container;
    kept->entry = entry->clone();
    kept->source = entry;
    const JsonNode *parent = entry->parent();
    kept->index = parent ? parent->indexOf(entry) : 0;
    m_kept << kept;
}

void TLayoutSource::finish(const ViewFn &view)
{
    // The siblings that followed each kept entry, while the document exists.
    for (const auto &kept : std::as_const(m_kept)) {
        // Null after an earlier finish: such an entry is already placed, and its node may no
        // longer exist.
        if (!kept->source)
            continue;
        const JsonNode *parent = kept->source->parent();
        if (parent) {
            // With siblings A, X, B, C and X skipped, index is 1 and the loop visits 2 and 3,
            // giving followers B, C. Should B be deleted later, C marks the place.
            for (int j = kept->index + 1; j < parent->count(); ++j) {
                const QPointer<QObject> follower = m_byEntry.value(parent->at(j));
                if (follower)
                    kept->followers << follower;
            }
        }
        kept->source = nullptr;
    }
    for (const QPointer<QObject> &obj : std::as_const(m_pending)) {
        if (!obj)
            continue;
        const auto it = m_made.constFind(obj.data());
        if (it != m_made.cend() && view)
            (*it)->before = view(obj.data());
    }
    m_pending.clear();
    m_byEntry.clear();
}

const TLayoutSource::Made *TLayoutSource::made(QObject *obj) const
{
    const auto it = m_made.constFind(obj);
    // An object made anew where a freed one lived has no entry of its own.
    if (it == m_made.cend() || (*it)->obj.data() != obj || !(*it)->before)
        return nullptr;
    return it->get();
}

QList<const JsonNode *> TLayoutSource::keptBefore(QObject *container, QObject *next,
                                                  const std::function<bool(QObject *)> &isChild) const
{
    QList<const Kept *> found;
    for (const auto &kept : m_kept) {
        // The second test matters for a destroyed container, whose pointer reads null and would
        // equal a null argument.
        if (kept->container.data() != container || !kept->container)
            continue;
        // Stays null when no follower qualifies, which matches the call with a null next.
        QObject *place = nullptr;
        for (const QPointer<QObject> &f : kept->followers)
            if (f && (!isChild || isChild(f.data()))) {
                place = f.data();
                break;
            }
        if (place == next)
            found << kept.get();
    }
    // Entries were noted in reading order, which need not be sibling order; equal indexes keep the
    // order noted.
    std::stable_sort(found.begin(), found.end(), [](const Kept *a, const Kept *b) { return a->index < b->index; });
    QList<const JsonNode *> out;
    for (const Kept *k : found)
        out << k->entry.get();
    return out;
}

void TLayoutSource::setBefore(const QString &part, std::unique_ptr<JsonNode> view)
{
    if (!m_keep)
        return;
    m_parts.insert(part, std::shared_ptr<JsonNode>(std::move(view)));
}

const JsonNode *TLayoutSource::before(const QString &part) const
{
    // Still owned here: valid until clear, or until setBefore replaces the part.
    return m_parts.value(part).get();
}
