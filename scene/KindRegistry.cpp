/*
 * Keeps a process-wide list of kind descriptors in step with the ObjectKind category of the class
 * registry, and finds the behaviour behind a given object. Registration checks a descriptor first
 * and then writes it to both places, while lookups and object creation read the list alone. Names
 * are matched through one trimmed, case-insensitive search, and objects through their meta-object
 * chain. The behaviour helpers don't use the list: they ask the object for its interface and
 * narrow the result by dynamic cast.
 */
#include "scene/KindRegistry.h"

#include <QGraphicsObject>

namespace vt::scene {

using ui::ClassCategory;
using ui::ClassRegistry;

namespace {

struct Kinds
{
    QList<KindDescriptor> list; // registration order
    QString lastRefusal;
};

Kinds &kinds()
{
    static Kinds k;
    return k;
}

int indexOf(const QString &typeName)
{
    // Callers may pass a raw type name, as blanks are cut here: " TEXT " finds "Text". The answer
    // is -1 when nothing matches.
    const QString t = typeName.trimmed();
    const QList<KindDescriptor> &list = kinds().list;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].typeName.compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool isIdentifier(const QString &name)
{
    // The empty test must come first, because name[0] needs a character. "_a1" passes and "3D"
    // fails on its digit.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_')))
        return false;
    // isLetter also accepts letters beyond ASCII, so the 127 limit is what keeps those out.
    for (const QChar c : name)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

bool refuse(const QString &typeName, const QString &why)
{
    // Keeps the text for LastRefusal besides logging it. The result is false in every case, so
    // Register can return this call directly.
    kinds().lastRefusal = QStringLiteral("The object kind \"%1\" is not registered: %2").arg(typeName, why);
    qCritical("%s", qUtf8Printable(kinds().lastRefusal));
    return false;
}

} // namespace

bool KindRegistry::Register(const KindDescriptor &descriptor)
{
    const QString name = descriptor.typeName.trimmed();
    if (!isIdentifier(name))
        return refuse(name, QStringLiteral("a type name is one word of letters, digits and \"_\""));
    if (!descriptor.meta || !descriptor.factory)
        return refuse(name, QStringLiteral("it names no class to make"));
    // The last of the checks, all of which run before anything is stored: a refused descriptor
    // leaves both the class registry and the list as they were.
    if (ClassRegistry::instance().contains(ClassCategory::Control, name))
        return refuse(name, QStringLiteral("the name is a framework control's"));
    KindDescriptor d = descriptor;
    d.typeName = name;
    ClassRegistry::instance().registerClass(ClassCategory::ObjectKind, name, d.meta, d.factory);
    // A name already listed keeps its place, so replacing a kind doesn't change the registration
    // order. The move comes after registerClass because that call still reads d.
    if (const int at = indexOf(name); at >= 0)
        kinds().list[at] = std::move(d);
    else
        kinds().list.append(std::move(d));
    kinds().lastRefusal.clear();
    return true;
}

QString KindRegistry::LastRefusal()
{
    return kinds().lastRefusal;
}

void KindRegistry::Unregister(const QString &typeName)
{
    ClassRegistry::instance().unregisterClass(ClassCategory::ObjectKind, typeName);
    if (const int at = indexOf(typeName); at >= 0)
        kinds().list.removeAt(at);
}

void KindRegistry::UnregisterAll()
{
    // RegisteredNames builds a separate list, so Unregister can remove entries from the kinds
    // while this loop runs.
    for (const QString &n : RegisteredNames())
        Unregister(n);
}

bool KindRegistry::IsRegistered(const QString &typeName)
{
    return indexOf(typeName) >= 0;
}

QStringList KindRegistry::RegisteredNames()
{
    QStringList out;
    for (const KindDescriptor &d : kinds().list)
        out << d.typeName;
    return out;
}

QList<KindDescriptor> KindRegistry::Descriptors()
{
    return kinds().list;
}

const KindDescriptor *KindRegistry::Find(const QString &typeName)
{
    const int at = indexOf(typeName);
    // Points into the list itself, so the pointer must not be kept across a later Register or
    // Unregister.
    return at < 0 ? nullptr : &kinds().list[at];
}

const KindDescriptor *KindRegistry::DescriptorOf(const QObject *object)
{
    if (!object)
        return nullptr;
    // The most derived class registered as a kind decides.
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass())
        for (const KindDescriptor &d : kinds().list)
            if (d.meta == m)
                return &d;
    return nullptr;
}

QString KindRegistry::CanonicalName(const QString &typeName)
{
    const KindDescriptor *d = Find(typeName);
    return d ? d->typeName : QString();
}

QObject *KindRegistry::Create(const QString &typeName, QObject *owner)
{
    const KindDescriptor *d = Find(typeName);
    // An unknown name gives null, and the factory is not called.
    return d ? d->factory(owner) : nullptr;
}

QString KindRegistry::TypeNameOf(const QObject *object)
{
    const KindDescriptor *d = DescriptorOf(object);
    return d ? d->typeName : QString();
}

QString KindRegistry::WriterName(const QString &typeName)
{
    QString s = typeName;
    // "Layer3D" becomes "layer3D", which Find still resolves because it ignores case. The test
    // protects s[0] on an empty name.
    if (!s.isEmpty())
        s[0] = s[0].toLower();
    return s;
}

YObjectBase *GetYObjectBase(QObject *obj)
{
    if (auto *intf = QueryIntf<IYObjectIntf>(obj))
        return intf->GetYObj();
    return nullptr;
}

YControlBase *GetYControlBase(QObject *obj)
{
    // A null from GetYObjectBase passes through the cast as null, so objects without a behaviour
    // need no test of their own.
    return dynamic_cast<YControlBase *>(GetYObjectBase(obj));
}

YDataSourceBase *GetYDataSourceBase(QObject *obj)
{
    return dynamic_cast<YDataSourceBase *>(GetYObjectBase(obj));
}

bool HasBindingTags(const QString &text)
{
    return text.contains(QLatin1String("${")) && text.contains(QLatin1Char('}'));
}

bool IsYObject(QObject *obj)
{
    return QueryIntf<IYObjectIntf>(obj) != nullptr;
}

YRectangleBase *AsYRectangleBase(QObject *obj)
{
    return dynamic_cast<YRectangleBase *>(GetYObjectBase(obj));
}

QObject *FindOwnerLayer3D(QObject *selection)
{
    auto *item = qobject_cast<QGraphicsObject *>(selection);
    // The walk starts at the parent, so a selected Layer3D doesn't find itself, only one that
    // encloses it.
    for (QGraphicsObject *p = item ? item->parentObject() : nullptr; p; p = p->parentObject())
        if (KindRegistry::TypeNameOf(p) == QLatin1String("Layer3D"))
            return p;
    return nullptr;
}

} // namespace vt::scene
