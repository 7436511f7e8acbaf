#pragma once
// How animations read and write the property a path names on the object they
// animate: always through the property resolver, so an animation reaches
// exactly what a layout attribute or a script of the same path reaches.
#include <QString>
#include <QVariant>

#include <optional>

class QObject;

namespace vt::ui {

// The current value of the property at `path` below `root`; an invalid
// variant when the path does not resolve.
QVariant readAnimatedValue(QObject *root, const QString &path);
// Writes `value`; false when the path does not resolve or the property
// refuses the value.
bool writeAnimatedValue(QObject *root, const QString &path, const QVariant &value);

// The same for a property that holds a number.
std::optional<double> readAnimatedNumber(QObject *root, const QString &path);
bool writeAnimatedNumber(QObject *root, const QString &path, double value);

} // namespace vt::ui
