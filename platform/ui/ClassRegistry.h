// Registry of creatable classes by name, looked up without case, with one
// namespace per category: a theme's effect member can only ever build an
// effect, never an object kind of the same name.
//
// Registration is explicit (each layer calls its own registering routine at
// start-up): static initialisers in static libraries are dropped by the
// linker when nothing else references their file.
#pragma once

#include "platform/ui/UiTypes.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
struct QMetaObject;

namespace vt::ui {

class ClassRegistry
{
public:
    // Builds an instance; `owner` is only a hint for host lookup (never the
    // instance's QObject parent unless the factory decides so).
    using Factory = std::function<QObject *(QObject *owner)>;

    struct Entry
    {
        QString name;            // as registered, for saving
        const QMetaObject *meta = nullptr;
        Factory create;
    };

    static ClassRegistry &instance();

    // Replaces an entry of the same name in the same category.
    void registerClass(ClassCategory category, const QString &name, const QMetaObject *meta, Factory factory);
    template <class T>
    void registerClass(ClassCategory category, const QString &name)
    {
        registerClass(category, name, &T::staticMetaObject, [](QObject *owner) -> QObject * { return new T(owner); });
    }
    void unregisterClass(ClassCategory category, const QString &name);

    std::optional<Entry> find(ClassCategory category, const QString &name) const;
    bool contains(ClassCategory category, const QString &name) const { return find(category, name).has_value(); }
    // nullptr for an unknown name
    QObject *create(ClassCategory category, const QString &name, QObject *owner = nullptr) const;

    // The registered name of an object's class (the most derived registered
    // class in any category); the bare C++ class name when none is registered.
    QString nameOf(const QObject *object) const;
    QString nameOf(const QMetaObject *meta) const;
    // The category an object's class is registered in, if any.
    bool categoryOf(const QMetaObject *meta, ClassCategory *category) const;

    QStringList names(ClassCategory category) const;

private:
    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry &) = delete;
    ClassRegistry &operator=(const ClassRegistry &) = delete;
    struct Private;
    Private *d;
};

// The bare class name of a meta object: "Rectangle" for "vt::ui::Rectangle".
QString bareClassName(const QMetaObject *meta);

} // namespace vt::ui
