#include "platform/ui/anim/AnimatedProperty.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>

namespace vt::ui {

namespace {

// Interim walk over sub-objects until the control layer's resolver is in;
// then both functions go through it.
int findProperty(const QObject *object, QStringView name)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (name.compare(QLatin1StringView(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool resolve(QObject *root, const QString &path, QObject *&owner, QMetaProperty &property)
{
    if (!root)
        return false;
    const QStringList parts = path.trimmed().split(u'.');
    owner = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const int index = findProperty(owner, parts[i]);
        if (index < 0)
            return false;
        QObject *sub = owner->metaObject()->property(index).read(owner).value<QObject *>();
        if (!sub)
            return false;
        owner = sub;
    }
    const int index = findProperty(owner, parts.last());
    if (index < 0)
        return false;
    property = owner->metaObject()->property(index);
    return true;
}

} // namespace

QVariant readAnimatedValue(QObject *root, const QString &path)
{
    QObject *owner = nullptr;
    QMetaProperty property;
    if (!resolve(root, path, owner, property))
        return {};
    return property.read(owner);
}

bool writeAnimatedValue(QObject *root, const QString &path, const QVariant &value)
{
    QObject *owner = nullptr;
    QMetaProperty property;
    if (!resolve(root, path, owner, property) || !property.isWritable())
        return false;
    return property.write(owner, value);
}

std::optional<double> readAnimatedNumber(QObject *root, const QString &path)
{
    bool ok = false;
    const double value = readAnimatedValue(root, path).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool writeAnimatedNumber(QObject *root, const QString &path, double value)
{
    return writeAnimatedValue(root, path, QVariant(value));
}

} // namespace vt::ui
