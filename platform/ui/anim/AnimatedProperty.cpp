/*
 * Reads and writes an animated property by handing its path to the property resolver; the number
 * versions wrap the variant ones.
 */
#include "platform/ui/anim/AnimatedProperty.h"

#include "platform/ui/PropertyResolver.h"

namespace vt::ui {

QVariant readAnimatedValue(QObject *root, const QString &path)
{
    QVariant value;
    GetPropertyByPath(root, path, value);
    return value;
}

bool writeAnimatedValue(QObject *root, const QString &path, const QVariant &value)
{
    return SetPropertyByPath(root, path, value);
}

std::optional<double> readAnimatedNumber(QObject *root, const QString &path)
{
    bool ok = false;
    // An invalid variant also clears ok, so an unresolved path gives nullopt and not a zero.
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
