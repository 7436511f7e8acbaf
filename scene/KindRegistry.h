// The object kinds a layout can name by its "type" member, and the lookups
// from a control or data source to the behaviour object behind it.
//
// Kinds live in the ObjectKind category of the control layer's class
// registry, so a type name can never build an effect or a plain control.
// Lookup ignores letter case and surrounding blanks: "text", "Text" and
// " TEXT " all find Text. Registration is explicit: each layer registers the
// kinds it implements from its start-up routine.
#pragma once

#include "platform/ui/ClassRegistry.h"
#include "scene/intf/Behaviour.h"

#include <QStringList>

namespace vt::scene {

class KindRegistry
{
public:
    using Factory = ui::ClassRegistry::Factory;

    // The fourteen type names, in registration order.
    static const QStringList &TypeNames();
    // The type name as the table spells it, or empty for an unknown name.
    static QString CanonicalName(const QString &typeName);

    // Registers a kind under one of the fourteen names (any letter case; the
    // table's spelling is kept). False, and nothing registered, otherwise.
    static bool Register(const QString &typeName, const QMetaObject *meta, Factory factory);
    template <class T>
    static bool Register(const QString &typeName)
    {
        return Register(typeName, &T::staticMetaObject, [](QObject *owner) -> QObject * { return new T(owner); });
    }
    static void Unregister(const QString &typeName);
    static void UnregisterAll();
    static bool IsRegistered(const QString &typeName);
    // The registered kinds, in registration order of the table.
    static QStringList RegisteredNames();

    // A new object of the kind with that type name, or null.
    static QObject *Create(const QString &typeName, QObject *owner);
    // The type name of an object's kind, or empty when it is none.
    static QString TypeNameOf(const QObject *object);
    // How layouts store a type name: the first letter lower-cased.
    static QString WriterName(const QString &typeName);
};

// A kind: the control or data source class Base plus its behaviour, made
// right after Base (with the same owner, wrapping this object) and freed
// before Base's own destructor runs.
template <class Base, class Behaviour>
class YKind : public Base, public IYObjectIntf
{
public:
    explicit YKind(QObject *aOwner = nullptr) : Base(aOwner), yobj(new Behaviour(aOwner, this)) {}
    ~YKind() override
    {
        delete yobj;
        yobj = nullptr;
    }
    YObjectBase *GetYObj() override { return yobj; }
    Behaviour *behaviour() const { return yobj; }

protected:
    Behaviour *yobj;
};

// The behaviour behind an object, null for none or for an object that is no
// theme object (a page, the pager, a plain layout).
YObjectBase *GetYObjectBase(QObject *obj);
// Narrowed to the control branch / the data-source branch; null for the other.
YControlBase *GetYControlBase(QObject *obj);
YDataSourceBase *GetYDataSourceBase(QObject *obj);
// True when the text holds both "${" and "}" anywhere.
bool HasBindingTags(const QString &text);

// Designer helpers.
bool IsYObject(QObject *obj);
YRectangleBase *AsYRectangleBase(QObject *obj);
// The first Layer3D up the parent chain of a selection frame, or null.
QObject *FindOwnerLayer3D(QObject *selection);

} // namespace vt::scene
