// What a layout document held as it was read, kept so that a save writes
// back what the load read.
//
// The loader keeps the document as read, and for every page, object and
// data source it made the entry it made it from together with the writer's
// view of it right after the load. A save starts from those entries and
// writes only what changed since (platform/json/JsonMerge.h), so members
// this build does not know, number and text kinds, and the order stay as
// written. Entries the loader could not make (a kind it does not know, no
// name, nested too deep) are kept whole and written back in their place:
// before the sibling that followed them, or at the end when none of those
// is left.
//
// User-interface thread only; owned by one loader.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class JsonNode;

class TLayoutSource
{
public:
    // The writer's view of a thing (an object's members at their values).
    using ViewFn = std::function<std::unique_ptr<JsonNode>(QObject *)>;

    TLayoutSource();
    ~TLayoutSource();
    TLayoutSource(const TLayoutSource &) = delete;
    TLayoutSource &operator=(const TLayoutSource &) = delete;

    // Forgets everything; `keep` tells whether the next read is kept at all.
    // Only the designer saves layouts, so only it keeps what was read: the
    // runtime would carry a copy of every entry and its view per object for
    // nothing. Not kept, every note below does nothing and a save writes the
    // scene as the format lays it out.
    void clear(bool keep = true);
    bool keeps() const { return m_keep; }
    // The document as read (a copy is kept).
    void setDocument(const JsonNode &doc);
    // nullptr when no document was read.
    const JsonNode *document() const { return m_document.get(); }

    // obj was made from entry (a page member, an object or data source
    // entry); call before anything reads the entry.
    void noteMade(const JsonNode *entry, QObject *obj);
    // An entry that made nothing, kept as read; container is where it would
    // have gone (the page or control, or the loader for data sources).
    void noteSkipped(const JsonNode *entry, QObject *container);
    // Once the entries are read, while they still exist: places the kept
    // entries and takes the writer's view of everything made since the last
    // call.
    void finish(const ViewFn &view);

    // The entry obj was made from and the writer's view after the load;
    // nullptr for an object made otherwise (or made anew at that address).
    struct Made
    {
        QPointer<QObject> obj;
        std::unique_ptr<JsonNode> entry;
        std::unique_ptr<JsonNode> before;
    };
    const Made *made(QObject *obj) const;

    // Kept entries of a container, each written before the first of its
    // followers that is still a child of the container (see isChild), or
    // at the end.
    struct Kept
    {
        QPointer<QObject> container;
        std::unique_ptr<JsonNode> entry;
        QList<QPointer<QObject>> followers; // nearest first
        const JsonNode *source = nullptr;   // valid until finish
        int index = 0;                      // its place among its siblings
    };
    // The kept entries of the container to write before `next` (nullptr:
    // those left for the end), in document order.
    QList<const JsonNode *> keptBefore(QObject *container, QObject *next,
                                       const std::function<bool(QObject *)> &isChild) const;

    // Views of the document's own parts after the load, by name ("top",
    // "wallpaper", "setting", "actions").
    void setBefore(const QString &part, std::unique_ptr<JsonNode> view);
    const JsonNode *before(const QString &part) const;

private:
    bool m_keep = true;
    std::unique_ptr<JsonNode> m_document;
    QHash<QObject *, std::shared_ptr<Made>> m_made;
    QList<std::shared_ptr<Kept>> m_kept;
    // During reading: which entry made which object.
    QHash<const JsonNode *, QPointer<QObject>> m_byEntry;
    QList<QPointer<QObject>> m_pending;
    QHash<QString, std::shared_ptr<JsonNode>> m_parts;
};
