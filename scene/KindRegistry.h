// The object kinds a layout can name by its "type" member, each described
// once by its descriptor beside its class, and the lookups from a control or
// data source to the behaviour object behind it.
//
// Kinds live in the ObjectKind category of the control layer's class
// registry, so a type name can never build an effect or a plain control.
// Lookup ignores letter case and surrounding blanks: "text", "Text" and
// " TEXT " all find Text. Registration is explicit: each layer registers the
// kinds it implements from its start-up routine, one descriptor each; the
// designer's component box, theme tree, selection frame and property frames
// read the descriptors and know no kind by name.
#pragma once

#include "platform/ui/ClassRegistry.h"
#include "scene/intf/Behaviour.h"

#include <QList>
#include <QPointer>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <type_traits>

namespace vt::scene {

enum class KindCategory {
    Control,    // offered among the objects of the component box
    DataSource, // offered among the data sources
    Container,  // made by the loader only (the pager)
};

struct KindDescriptor
{
    using Factory = ui::ClassRegistry::Factory;

    QString typeName;
    KindCategory category = KindCategory::Control;
    const QMetaObject *meta = nullptr;
    Factory factory;
    // Its picture in the designer's lists and tree, a file below the
    // designer's images folder ("Controls/Text.png"); empty for none.
    QString icon;
    // Where the component box lists it among its category (lower first;
    // kinds of the same place in registration order).
    int boxPlace = 1000;
    // A member a new object starts with holding its name (a text shows it),
    // then the members it starts with, after its name and before its place
    // (a text's size and colour).
    QString nameMember;
    QList<QPair<QString, QVariant>> newMembers;
    // Its box follows its content while its AutoSize is on.
    bool sizesItself = false;
    // The property frames of the kind's own members, by frame class name.
    QStringList frames;

    template <class T>
    static Factory FactoryOf()
    {
        return [](QObject *owner) -> QObject * { return new T(owner); };
    }
    template <class T>
    static KindDescriptor Of(const QString &typeName, KindCategory category = KindCategory::Control)
    {
        KindDescriptor d;
        d.typeName = typeName;
        d.category = category;
        d.meta = &T::staticMetaObject;
        d.factory = FactoryOf<T>();
        return d;
    }
};

class KindRegistry
{
public:
    using Factory = ui::ClassRegistry::Factory;

    // Registers a kind; a kind registered again under its name is replaced.
    // Refused, with a message naming the kind and why, for a name that is
    // no identifier or names a framework class, and for a descriptor
    // without class or factory.
    [[nodiscard]] static bool Register(const KindDescriptor &descriptor);
    template <class T>
    [[nodiscard]] static bool Register(const QString &typeName, KindCategory category = KindCategory::Control)
    {
        return Register(KindDescriptor::Of<T>(typeName, category));
    }
    // Why the last registration was refused; empty after one that was not.
    static QString LastRefusal();
    static void Unregister(const QString &typeName);
    static void UnregisterAll();
    static bool IsRegistered(const QString &typeName);
    // The registered kinds, in registration order.
    static QStringList RegisteredNames();
    static QList<KindDescriptor> Descriptors();
    // The descriptor of a type name (any letter case), or null.
    static const KindDescriptor *Find(const QString &typeName);
    // The descriptor of an object's kind, or null when it is none.
    static const KindDescriptor *DescriptorOf(const QObject *object);
    // The type name as registered, or empty for an unknown name.
    static QString CanonicalName(const QString &typeName);

    // A new object of the kind with that type name, or null.
    static QObject *Create(const QString &typeName, QObject *owner);
    // The type name of an object's kind, or empty when it is none.
    static QString TypeNameOf(const QObject *object);
    // How layouts store a type name: the first letter lower-cased.
    static QString WriterName(const QString &typeName);
};

// What a kind adds to its class Base: nothing for a data source; a control
// hands its mouse and paint events to its behaviour (IYForwardsControlEvents)
// after Base has handled them, as the behaviour's connections to the
// control's signals did.
template <class Base, bool = std::is_base_of_v<ui::Control, Base>>
class YKindBase : public Base
{
public:
    using Base::Base;

protected:
    void ForwardEventsTo(YObjectBase *) {}
};

template <class Base>
class YKindBase<Base, true> : public Base, public IYForwardsControlEvents
{
public:
    using Base::Base;

    void mouseDown(ui::MouseButton button, ui::ShiftState shift, QPointF local) override
    {
        const QPointer<QObject> self(this);
        Base::mouseDown(button, shift, local);
        if (self && m_forward)
            m_forward->DoMouseDown(button, shift, local);
    }
    void mouseMove(ui::ShiftState shift, QPointF local) override
    {
        const QPointer<QObject> self(this);
        Base::mouseMove(shift, local);
        if (self && m_forward)
            m_forward->DoMouseMove(shift, local);
    }
    void mouseUp(ui::MouseButton button, ui::ShiftState shift, QPointF local) override
    {
        const QPointer<QObject> self(this);
        Base::mouseUp(button, shift, local);
        if (self && m_forward)
            m_forward->DoMouseUp(button, shift, local);
    }
    void dblClick() override
    {
        const QPointer<QObject> self(this);
        Base::dblClick();
        if (self && m_forward)
            m_forward->DoDblClick();
    }
    void mouseEnter() override
    {
        const QPointer<QObject> self(this);
        Base::mouseEnter();
        if (self && m_forward)
            m_forward->DoMouseEnter();
    }
    void mouseLeave() override
    {
        const QPointer<QObject> self(this);
        Base::mouseLeave();
        if (self && m_forward)
            m_forward->DoMouseLeave();
    }
    void mouseWheel(ui::ShiftState shift, int delta, bool &handled) override
    {
        const QPointer<QObject> self(this);
        Base::mouseWheel(shift, delta, handled);
        if (self && m_forward)
            m_forward->DoMouseWheel(shift, delta, &handled);
    }

protected:
    void painting(QPainter *painter, const QRectF &rect) override
    {
        Base::painting(painter, rect);
        if (m_forward)
            m_forward->ForwardedPainting(this, painter, rect);
    }
    void afterPaint(QPainter *painter, const QRectF &rect) override
    {
        Base::afterPaint(painter, rect);
        if (m_forward)
            m_forward->ForwardedPaint(this, painter, rect);
    }
    void ForwardEventsTo(YObjectBase *behaviour) { m_forward = qobject_cast<YControlBase *>(behaviour); }

private:
    YControlBase *m_forward = nullptr;
};

// A kind: the control or data source class Base plus its behaviour, made
// right after Base (with the same owner, wrapping this object) and freed
// before Base's own destructor runs.
template <class Base, class Behaviour>
class YKind : public YKindBase<Base>, public IYObjectIntf
{
public:
    explicit YKind(QObject *aOwner = nullptr) : YKindBase<Base>(aOwner), yobj(new Behaviour(aOwner, this))
    {
        this->ForwardEventsTo(yobj);
    }
    ~YKind() override
    {
        this->ForwardEventsTo(nullptr);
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
