#include "scene/KindRegistry.h"

#include <QGraphicsObject>

namespace vt::scene {

using ui::ClassCategory;
using ui::ClassRegistry;

const QStringList &KindRegistry::TypeNames()
{
    static const QStringList names = {
        QStringLiteral("Layer"),        QStringLiteral("Layer3D"),      QStringLiteral("Text"),
        QStringLiteral("Image"),        QStringLiteral("GIF"),          QStringLiteral("AnimateImage"),
        QStringLiteral("SwimLayer"),    QStringLiteral("Spectrum"),     QStringLiteral("YViewPager"),
        QStringLiteral("DateTimeData"), QStringLiteral("WeatherData"),  QStringLiteral("ShortcutData"),
        QStringLiteral("SysInfoData"),  QStringLiteral("SpectrumData"),
    };
    return names;
}

QString KindRegistry::CanonicalName(const QString &typeName)
{
    const QString t = typeName.trimmed();
    for (const QString &n : TypeNames())
        if (n.compare(t, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

bool KindRegistry::Register(const QString &typeName, const QMetaObject *meta, Factory factory)
{
    const QString name = CanonicalName(typeName);
    if (name.isEmpty() || !factory)
        return false;
    ClassRegistry::instance().registerClass(ClassCategory::ObjectKind, name, meta, std::move(factory));
    return true;
}

void KindRegistry::Unregister(const QString &typeName)
{
    ClassRegistry::instance().unregisterClass(ClassCategory::ObjectKind, typeName);
}

void KindRegistry::UnregisterAll()
{
    for (const QString &n : TypeNames())
        Unregister(n);
}

bool KindRegistry::IsRegistered(const QString &typeName)
{
    return ClassRegistry::instance().contains(ClassCategory::ObjectKind, typeName);
}

QStringList KindRegistry::RegisteredNames()
{
    QStringList out;
    for (const QString &n : TypeNames())
        if (IsRegistered(n))
            out << n;
    return out;
}

QObject *KindRegistry::Create(const QString &typeName, QObject *owner)
{
    return ClassRegistry::instance().create(ClassCategory::ObjectKind, typeName, owner);
}

QString KindRegistry::TypeNameOf(const QObject *object)
{
    if (!object)
        return {};
    // The most derived class registered as a kind decides.
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass())
        for (const QString &n : TypeNames())
            if (const auto e = ClassRegistry::instance().find(ClassCategory::ObjectKind, n); e && e->meta == m)
                return n;
    return {};
}

QString KindRegistry::WriterName(const QString &typeName)
{
    QString s = typeName;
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
    for (QGraphicsObject *p = item ? item->parentObject() : nullptr; p; p = p->parentObject())
        if (KindRegistry::TypeNameOf(p) == QLatin1String("Layer3D"))
            return p;
    return nullptr;
}

} // namespace vt::scene
