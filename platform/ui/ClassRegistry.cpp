/*
 * Keeps one table per category, mapping a trimmed, lower-cased name to an entry with display name,
 * meta object and factory. Registering, finding and removing build their key the same way, and one
 * mutex guards the tables. Reverse lookups climb from a class through its bases until a registered
 * meta object matches.
 */
#include "platform/ui/ClassRegistry.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <map>

namespace vt::ui {

struct ClassRegistry::Private
{
    mutable QMutex mutex;
    // category -> lower-case name -> entry
    std::map<ClassCategory, QHash<QString, Entry>> entries;
};

ClassRegistry &ClassRegistry::instance()
{
    static ClassRegistry registry;
    return registry;
}

ClassRegistry::ClassRegistry() : d(new Private) {}
ClassRegistry::~ClassRegistry() { delete d; }

static QString keyOf(const QString &name)
{
    return name.trimmed().toLower();
}

void ClassRegistry::registerClass(ClassCategory category, const QString &name, const QMetaObject *meta,
                                  Factory factory)
{
    const QString key = keyOf(name);
    // Blank names and empty factories stop here, so create can call the factory it finds without
    // testing it.
    if (key.isEmpty() || !factory)
        return;
    QMutexLocker lock(&d->mutex);
    // An equal key is overwritten: registering "Box" and then " box " leaves one entry, whose name
    // is "box".
    d->entries[category].insert(key, Entry{name.trimmed(), meta, std::move(factory)});
}

void ClassRegistry::unregisterClass(ClassCategory category, const QString &name)
{
    QMutexLocker lock(&d->mutex);
    auto it = d->entries.find(category);
    if (it != d->entries.end())
        it->second.remove(keyOf(name));
}

std::optional<ClassRegistry::Entry> ClassRegistry::find(ClassCategory category, const QString &name) const
{
    QMutexLocker lock(&d->mutex);
    auto it = d->entries.find(category);
    if (it == d->entries.end())
        return std::nullopt;
    auto e = it->second.constFind(keyOf(name));
    if (e == it->second.constEnd())
        return std::nullopt;
    return e.value();
}

QObject *ClassRegistry::create(ClassCategory category, const QString &name, QObject *owner) const
{
    const std::optional<Entry> e = find(category, name);
    if (!e)
        return nullptr;
    // The entry is a copy and find has released the lock, so a factory may itself use the registry
    // without deadlocking on the non-recursive mutex.
    return e->create(owner);
}

QString ClassRegistry::nameOf(const QMetaObject *meta) const
{
    for (const QMetaObject *m = meta; m; m = m->superClass()) {
        QMutexLocker lock(&d->mutex);
        for (const auto &[category, table] : d->entries)
            for (const Entry &e : table)
                if (e.meta == m)
                    return e.name;
    }
    return bareClassName(meta);
}

QString ClassRegistry::nameOf(const QObject *object) const
{
    return object ? nameOf(object->metaObject()) : QString();
}

bool ClassRegistry::categoryOf(const QMetaObject *meta, ClassCategory *category) const
{
    QMutexLocker lock(&d->mutex);
    // The class chain is the outer loop, so the nearest registered class wins whatever its
    // category.
    for (const QMetaObject *m = meta; m; m = m->superClass())
        for (const auto &[cat, table] : d->entries)
            for (const Entry &e : table)
                if (e.meta == m) {
                    if (category)
                        *category = cat;
                    return true;
                }
    return false;
}

QStringList ClassRegistry::names(ClassCategory category) const
{
    QMutexLocker lock(&d->mutex);
    QStringList out;
    auto it = d->entries.find(category);
    if (it != d->entries.end())
        for (const Entry &e : it->second)
            out.append(e.name);
    // The hash yields no dependable order; sorting gives callers a steady one.
    out.sort(Qt::CaseInsensitive);
    return out;
}

QString bareClassName(const QMetaObject *meta)
{
    if (!meta)
        return {};
    const QString full = QString::fromLatin1(meta->className());
    const qsizetype cut = full.lastIndexOf(QLatin1String("::"));
    // In "vt::ui::Rectangle" the last "::" is at 6, so the name starts at 8.
    return cut < 0 ? full : full.mid(cut + 2);
}

} // namespace vt::ui
