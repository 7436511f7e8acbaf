/*
 * Carries values between scripts and the published Qt properties of an object. Reading reduces a
 * property to a plain number, boolean or text; writing takes text and sends it either through the
 * object's own scaling or through the general property path.
 */
#include "scene/lua/LuaReflection.h"

#include "foundation/ValueText.h"
#include "platform/ui/CheckedNumber.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"

#include <QColor>
#include <QMetaEnum>

namespace vt::lua {

bool ReadPublishedProperty(QObject *object, const QString &name, QVariant &value)
{
    // On each false return value is left as the caller had it.
    if (!object)
        return false;
    const QMetaProperty prop = ui::PropertyResolver::findProperty(object->metaObject(), name);
    if (!prop.isValid() || !prop.isReadable())
        return false;
    const QVariant raw = prop.read(object);
    if (prop.isEnumType()) {
        const QMetaEnum e = prop.enumerator();
        bool ok = false;
        const int n = raw.toInt(&ok);
        if (!ok)
            return false;
        // A set becomes its key names joined with a bar; a single value without a key gives empty
        // text and still counts as read.
        value = e.isFlag() ? QString::fromLatin1(e.valueToKeys(n)) : QString::fromLatin1(e.valueToKey(n));
        return true;
    }
    switch (raw.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
        value = raw;
        return true;
    // Opaque red is 0xFFFF0000, or 4294901760, which is too big for a signed int but exact in a
    // double.
    case QMetaType::QColor:
        // Colours travel as the framework's ARGB number.
        value = double(raw.value<QColor>().rgba());
        return true;
    default:
        return false;
    }
}

void WritePropertyPath(QObject *object, const QString &path, const QString &text)
{
    if (!object)
        return;
    // A design-size value (font.size, a radius ...) is given in design
    // units and scales with the window, as the layout's own value does.
    if (scene::YObjectBase *yo = scene::GetYObjectBase(object); yo && !yo->ScaleKeyOf(path).isEmpty()) {
        double d = 0;
        // Text that is no number falls through to the general write. A number that CheckedNumber
        // does not accept is dropped, not written unscaled.
        if (TryTextToFloat(text, d)) {
            if (const auto v = ui::CheckedNumber(d, -ui::kMaxCoordinate, ui::kMaxCoordinate, path.trimmed()))
                yo->ScaledWrite(path, *v);
            return;
        }
    }
    ui::SetPropertyByPath(object, path, QVariant(text));
}

} // namespace vt::lua
