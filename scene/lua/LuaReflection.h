// The road from script property names to the published properties of an
// object. It goes through the control layer's property resolver, the one
// resolver that layouts, settings, commands and animations use as well.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace vt::lua {

// The published property of that name (without case) converted for a
// script: enumerations and sets as their names. False when there is none.
bool ReadPublishedProperty(QObject *object, const QString &name, QVariant &value);

// Writes text to the property path (dotted, without case); errors are ignored.
void WritePropertyPath(QObject *object, const QString &path, const QString &text);

} // namespace vt::lua
