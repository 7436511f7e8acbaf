/*
 * Reads and writes Qt properties named by dotted, case-insensitive paths such as those stored in
 * themes. A path is walked to the object owning its last part, through sub-object properties,
 * parents and named children, and the last part is then looked up in an index built once per
 * class. Writing converts the value to the property's type first, while a sub-object is assigned
 * into rather than replaced. Failures are answered with false, null or an invalid property. The
 * class index is the state shared between calls, and a mutex guards it.
 */
#include "platform/ui/PropertyResolver.h"

#include "platform/ui/CheckedNumber.h"
#include "platform/ui/Control.h"
#include "platform/ui/SubObjects.h"
#include "platform/ui/ValueConvert.h"

#include <QColor>
#include <QGraphicsObject>
#include <QHash>
#include <QLocale>
#include <QMetaEnum>
#include <QMutex>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace vt::ui {

namespace {

// The stored number is the absolute property index, inherited properties included, as
// QMetaObject::property expects.
struct ClassIndex
{
    QHash<QString, int> byName; // lower-case name -> property index
};

// Guards the search and the insertion. An index is not changed or erased once it is in the map, so
// callers may read the returned reference after the lock is released.
QMutex g_cacheMutex;
// node-based, so references into it survive later insertions
std::unordered_map<const QMetaObject *, ClassIndex> g_cache;

// Property indexes run from the base class upwards: first QObject's, then QGraphicsObject's, then
// those of further subclasses. The hidden range is the middle one, so objectName stays visible,
// and so does a subclass's own redeclaration of "opacity", which has a higher index.
bool isHidden(const QMetaObject *meta, int index)
{
    // The item framework's own properties (x, y, opacity, visible, scale,
    // width ...) bypass the control's geometry; only ours are published.
    const QMetaObject &item = QGraphicsObject::staticMetaObject;
    if (index < QObject::staticMetaObject.propertyCount())
        return false;
    if (index >= item.propertyCount())
        return false;
    // In a class that does not derive from QGraphicsObject the same index numbers belong to its
    // own properties, so the ancestry has to be confirmed before hiding them.
    for (const QMetaObject *m = meta; m; m = m->superClass())
        if (m == &item)
            return true;
    return false;
}

const ClassIndex &indexOf(const QMetaObject *meta)
{
    QMutexLocker lock(&g_cacheMutex);
    auto it = g_cache.find(meta);
    if (it != g_cache.end())
        return it->second;
    ClassIndex idx;
    // From the most derived declaration down, so a subclass's "Opacity"
    // hides any "opacity" of a base.
    for (int i = meta->propertyCount() - 1; i >= 0; --i) {
        if (isHidden(meta, i))
            continue;
        const QString key = QString::fromLatin1(meta->property(i).name()).toLower();
        if (!idx.byName.contains(key))
            idx.byName.insert(key, i);
    }
    // The lock has been held since the search, so two threads asking for a new class do not both
    // build its index.
    return g_cache.emplace(meta, std::move(idx)).first->second;
}

bool isObjectProperty(const QMetaProperty &p)
{
    return p.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

QObject *parentOf(QObject *o)
{
    // A control's parent is the item it sits in, not its QObject parent. A control without a
    // parent item, or inside an item that is no QGraphicsObject, has none here.
    if (auto *c = qobject_cast<Control *>(o)) {
        if (QGraphicsItem *pi = c->parentItem())
            return pi->toGraphicsObject();
        return nullptr;
    }
    if (auto *g = qobject_cast<QGraphicsObject *>(o))
        return g->parentObject();
    return o->parent();
}

bool sameName(const QString &a, QStringView b)
{
    // Unnamed objects match nothing, not even an empty path part.
    return !a.isEmpty() && QStringView(a).compare(b, Qt::CaseInsensitive) == 0;
}

QVariant readProperty(QObject *owner, const QMetaProperty &p)
{
    return p.read(owner);
}

// Integer of any numeric or textual value; text that is no number reads 0.
qint64 intOf(const QVariant &v)
{
    // Reals are taken out before the general conversion so that their rounding is decided by the
    // convert helper and not by QVariant.
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: return convert::roundHalfEven(v.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray: return convert::toInt(v.toString()).value_or(0);
    default: break;
    }
    // Other types are tried as an integer, then as a real. A value that is neither reads as 0, so
    // callers that must refuse such values have to test the type beforehand.
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok)
        return i;
    const double d = v.toDouble(&ok);
    return ok ? convert::roundHalfEven(d) : 0;
}

double doubleOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        return convert::toDouble(v.toString()).value_or(0.0);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

bool isTextual(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray ||
           v.typeId() == QMetaType::QChar;
}

bool isNumeric(const QVariant &v)
{
    // A boolean counts as a number here, so it can be written to numeric properties as 0 or 1.
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Text is tried as a number first and then as names. `out` is written on success alone, so a
// refused value leaves the caller's variant as it was.
bool convertEnum(const QMetaProperty &p, const QVariant &value, QVariant *out)
{
    const QMetaEnum e = p.enumerator();
    int result = 0;
    auto byName = [&](QStringView name, int *v) {
        const QStringView n = name.trimmed();
        for (int k = 0; k < e.keyCount(); ++k)
            if (n.compare(QLatin1String(e.key(k)), Qt::CaseInsensitive) == 0) {
                *v = e.value(k);
                return true;
            }
        return false;
    };
    if (isTextual(value)) {
        const QString text = value.toString().trimmed();
        // A number given as text is not accepted yet: it still has to pass the checks at the end,
        // like one given as an integer.
        if (auto n = convert::toInt(text)) {
            result = int(*n);
        } else if (e.isFlag()) {
            // "topleft,topright" or "TopLeft|TopRight"; an empty text is no flag
            QString list = text;
            list.replace(u'|', u',');
            // For flags A = 1 and B = 2, "a | B" is split in two, each part is trimmed and matched
            // without regard to case, and the result is 3. One unknown name refuses the whole list
            // instead of applying the rest.
            for (QStringView part : QStringView(list).split(u',', Qt::SkipEmptyParts)) {
                int v = 0;
                if (!byName(part, &v))
                    return false;
                result |= v;
            }
        } else if (!byName(text, &result)) {
            return false;
        }
    } else if (value.metaType() == p.metaType()) {
        *out = value;
        // A value already of the property's own type is passed through without the range checks
        // below.
        return true;
    } else if (isNumeric(value) || value.canConvert<int>()) {
        result = int(intOf(value));
    } else {
        return false;
    }
    // A number becomes an enumeration only when it names one of its values.
    if (!e.isFlag() && !e.valueToKey(result)) {
        qCWarning(lcNumbers, "%s: %d is no value of %s; it is ignored", p.name(), result, e.name());
        return false;
    }
    if (e.isFlag()) {
        // Gathers every bit the flags define. With keys 1, 2 and 4 the mask is 7: a value of 5
        // passes, while 8 leaves a bit outside the mask and is refused.
        int all = 0;
        for (int k = 0; k < e.keyCount(); ++k)
            all |= e.value(k);
        if (result & ~all) {
            qCWarning(lcNumbers, "%s: %d holds flags %s does not have; it is ignored", p.name(), result, e.name());
            return false;
        }
    }
    *out = QVariant(p.metaType(), &result);
    return true;
}

template <class Int> bool fitInt(qint64 v, QVariant *out)
{
    // Out-of-range values stop at the nearest limit instead of wrapping: 70000 becomes 32767 for a
    // short, and -5 becomes 0 for an unsigned type. The maximum of quint64 does not fit the qint64
    // used for clamping, so there the upper limit is qint64's own maximum.
    const qint64 lo = qint64(std::numeric_limits<Int>::min());
    const qint64 hi = std::numeric_limits<Int>::max() > std::numeric_limits<qint64>::max()
                          ? std::numeric_limits<qint64>::max()
                          : qint64(std::numeric_limits<Int>::max());
    *out = QVariant::fromValue(Int(std::clamp(v, lo, hi)));
    return true;
}

QString textOf(const QVariant &v)
{
    return PropertyResolver::toText(v);
}

} // namespace

// Spaces around the name and its case are ignored. An unknown or empty name gives an invalid
// QMetaProperty, which callers must test with isValid before use.
QMetaProperty PropertyResolver::findProperty(const QMetaObject *meta, QStringView name)
{
    if (!meta)
        return {};
    const QString key = name.trimmed().toString().toLower();
    if (key.isEmpty())
        return {};
    const ClassIndex &idx = indexOf(meta);
    auto it = idx.byName.constFind(key);
    if (it == idx.byName.constEnd())
        return {};
    return meta->property(it.value());
}

QStringList PropertyResolver::propertyNames(const QMetaObject *meta)
{
    QStringList out;
    if (!meta)
        return out;
    const ClassIndex &idx = indexOf(meta);
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name());
        // A name is listed when the index points back at this very property. Hidden properties are
        // absent and yield -1, and a base property overridden by a subclass yields the other's
        // index, so each name appears once.
        if (idx.byName.value(name.toLower(), -1) == i)
            out.append(name);
    }
    return out;
}

bool PropertyResolver::convertFor(const QMetaProperty &p, const QVariant &value, QVariant *out)
{
    if (!p.isValid() || !out)
        return false;
    // Reals are checked once, here, whatever they are written to: NaN and
    // the infinities are refused, huge values clamped.
    const QString what = QString::fromLatin1(p.name());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        if (!CheckedNumber(value.toDouble(), -kMaxMagnitude, kMaxMagnitude, what))
            return false;
    } else if (isTextual(value)) {
        // "nan" and "inf" spelled out: a number, but none to use.
        bool ok = false;
        // The C locale is used so that the same text parses alike whatever the user's regional
        // settings. Text that is no number passes on to the conversion for the target type.
        const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (ok && !CheckedNumber(d, -kMaxMagnitude, kMaxMagnitude, what))
            return false;
    }
    // For numbers that appear later, such as the parts of a rectangle or a number parsed from
    // text. The check above sees a single real and not these.
    const auto real = [&](double d) { return CheckedNumberOr(d, 0.0, -kMaxMagnitude, kMaxMagnitude, what); };
    const auto realPoint = [&](QPointF pt) { return QPointF(real(pt.x()), real(pt.y())); };
    // Enumerations are taken before the switch, which has no case for their type ids, and before
    // the same-type shortcut.
    if (p.isEnumType())
        return convertEnum(p, value, out);
    const int target = p.metaType().id();
    if (value.metaType() == p.metaType()) {
        *out = value;
        return true;
    }
    switch (target) {
    case QMetaType::Bool:
        // Text that is not recognised as a boolean is stored as false and reported as success. Any
        // number other than zero is true.
        if (isTextual(value))
            *out = convert::toBool(value.toString()).value_or(false);
        else if (isNumeric(value))
            *out = doubleOf(value) != 0;
        else
            return false;
        return true;
    // From here the integer targets refuse nothing: text that is no number becomes 0, and a number
    // out of range becomes the nearest limit.
    case QMetaType::Int: return fitInt<int>(intOf(value), out);
    case QMetaType::UInt: return fitInt<uint>(intOf(value), out);
    case QMetaType::Short: return fitInt<short>(intOf(value), out);
    case QMetaType::UShort: return fitInt<ushort>(intOf(value), out);
    case QMetaType::LongLong: return fitInt<qint64>(intOf(value), out);
    case QMetaType::ULongLong: return fitInt<quint64>(intOf(value), out);
    case QMetaType::Double: *out = real(doubleOf(value)); return true;
    case QMetaType::Float: *out = float(real(doubleOf(value))); return true;
    case QMetaType::QString: *out = textOf(value); return true;
    case QMetaType::QColor: {
        if (isTextual(value)) {
            auto c = convert::toColor(value.toString());
            if (!c)
                return false;
            *out = *c;
            return true;
        }
        // The number is read as alpha, red, green and blue from the highest byte down. 4278190335
        // is 0xFF0000FF, an opaque blue, whereas plain 255 has alpha 0 and is fully transparent.
        // Values that do not fit 32 unsigned bits are refused rather than cut.
        if (isNumeric(value)) {
            const qint64 v = intOf(value);
            if (v < 0 || v > 0xFFFFFFFFLL)
                return false;
            *out = QColor::fromRgba(QRgb(quint32(v)));
            return true;
        }
        return false;
    }
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        QRectF r;
        if (isTextual(value)) {
            auto n = convert::toNumbers(value.toString(), 4);
            if (!n)
                return false;
            // The four numbers are left, top, right and bottom, not a width and height:
            // "10,20,110,70" gives a rectangle 100 wide and 50 high. toText writes the same order,
            // so its text can be read back.
            r = QRectF(realPoint({(*n)[0], (*n)[1]}), realPoint({(*n)[2], (*n)[3]}));
        } else if (value.canConvert<QRectF>()) {
            const QRectF raw = value.toRectF();
            // The width and height are tested themselves, because the corner used below is
            // computed from them.
            if (!std::isfinite(raw.left()) || !std::isfinite(raw.top()) || !std::isfinite(raw.width()) ||
                !std::isfinite(raw.height()))
                return false;
            r = QRectF(realPoint(raw.topLeft()), realPoint(raw.bottomRight()));
        } else {
            return false;
        }
        *out = target == QMetaType::QRect ? QVariant(r.toRect()) : QVariant(r);
        return true;
    }
    case QMetaType::QPointF:
    case QMetaType::QSizeF: {
        if (!isTextual(value))
            break;
        auto n = convert::toNumbers(value.toString(), 2);
        if (!n)
            return false;
        const QPointF pt = realPoint({(*n)[0], (*n)[1]});
        if (target == QMetaType::QPointF)
            *out = pt;
        else
            *out = QSizeF(pt.x(), pt.y());
        return true;
    }
    default:
        break;
    }
    // The conversion works on a copy, since QVariant::convert changes its object even when it
    // fails. The caller's output is set after success.
    QVariant v = value;
    if (!v.convert(p.metaType()))
        return false;
    *out = v;
    return true;
}

QString PropertyResolver::toText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: return convert::numberText(v.toDouble());
    case QMetaType::QColor: return convert::colorText(v.value<QColor>());
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        // An integer rectangle is turned into a real one first, because QRect::right() is one less
        // than left plus width. A QRect at 0,0 of 10 by 10 is therefore written as "0,0,10,10",
        // which reads back at the same size.
        const QRectF r = v.toRectF();
        return QStringList{convert::numberText(r.left()), convert::numberText(r.top()),
                           convert::numberText(r.right()), convert::numberText(r.bottom())}
            .join(u',');
    }
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF p = v.toPointF();
        return convert::numberText(p.x()) + u',' + convert::numberText(p.y());
    }
    default: break;
    }
    if (v.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        if (auto *s = qobject_cast<SubObject *>(v.value<QObject *>()))
            return s->toText();
        return {};
    }
    if (v.metaType().flags().testFlag(QMetaType::IsEnumeration)) {
        int i = 0;
        // Enumerations are written as their number, which convertEnum accepts again. This comes
        // before the general text conversion, which could give a key name instead. One stored in
        // another width than int is left to that conversion.
        if (v.metaType().sizeOf() == int(sizeof(int))) {
            std::memcpy(&i, v.constData(), sizeof(int));
            return QString::number(i);
        }
    }
    if (v.canConvert<QString>())
        return v.toString();
    return {};
}

// Walks all parts but the last, trying each as an object property, then as "parent", then as a
// named child, in that order. The last part is returned in `lastName` without a check that it
// exists, so callers must still look it up on the returned owner.
QObject *PropertyResolver::resolveOwner(QObject *root, QStringView path, QString *lastName)
{
    if (!root)
        return nullptr;
    const QList<QStringView> parts = path.split(u'.');
    if (parts.isEmpty())
        return nullptr;
    QObject *owner = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QStringView head = parts[i].trimmed();
        if (head.isEmpty())
            return nullptr;
        const QMetaProperty p = findProperty(owner->metaObject(), head);
        if (p.isValid() && isObjectProperty(p)) {
            // An object property that is null ends the search, although a child of the same name
            // might exist.
            QObject *sub = p.read(owner).value<QObject *>();
            if (!sub)
                return nullptr;
            owner = sub;
            continue;
        }
        if (head.compare(QLatin1String("parent"), Qt::CaseInsensitive) == 0) {
            owner = parentOf(owner);
            if (!owner)
                return nullptr;
            continue;
        }
        // A named child: the first one of that name in which the rest of the
        // path resolves (so two children of one name are tried in z-order).
        QList<QObject *> candidates;
        if (auto *c = qobject_cast<Control *>(owner))
            for (Control *child : c->controls())
                if (sameName(child->objectName(), head))
                    candidates.append(child);
        // An object can be both a listed control and a QObject child. The contains test keeps it
        // from being tried twice, and the controls stay first in line.
        for (QObject *child : owner->children())
            if (sameName(child->objectName(), head) && !candidates.contains(child))
                candidates.append(child);
        // The parts are views into `path`, so the distance between their starts is an offset in
        // it. For "Panel.Card.Opacity" at the first part it is 6, and the rest is "Card.Opacity".
        const qsizetype restStart = std::distance(path.begin(), parts[i + 1].begin());
        const QStringView rest = path.mid(restStart);
        for (QObject *child : candidates) {
            QString last;
            // The recursion walks the whole remaining path below this child, so a success ends the
            // outer loop as well. The child is accepted if the final name is a property there,
            // otherwise the next candidate is tried. The local `last` keeps failed attempts out of
            // the caller's `lastName`.
            QObject *o = resolveOwner(child, rest, &last);
            if (o && findProperty(o->metaObject(), last).isValid()) {
                if (lastName)
                    *lastName = last;
                return o;
            }
        }
        // A head that names nothing here is skipped and the owner stays, as
        // stored themes expect: "TextSettings.FontColor" reaches FontColor.
        // (So a path does not resolve only when its last part names nothing,
        // a sub-object is missing or "Parent" has none.)
    }
    if (lastName)
        *lastName = parts.last().trimmed().toString();
    return owner;
}

bool FindPropertyByPath(QObject *root, QStringView path, PropertyRef &out)
{
    // Cleared before anything can fail, so a reference left from an earlier call is not mistaken
    // for a result.
    out = PropertyRef();
    if (!root || path.trimmed().isEmpty())
        return false;
    QString last;
    QObject *owner = PropertyResolver::resolveOwner(root, path, &last);
    if (!owner)
        return false;
    const QMetaProperty p = PropertyResolver::findProperty(owner->metaObject(), last);
    if (!p.isValid())
        return false;
    out.owner = owner;
    out.property = p;
    return true;
}

bool SetPropertyByPath(QObject *instance, QStringView path, const QVariant &value)
{
    PropertyRef ref;
    if (!FindPropertyByPath(instance, path, ref))
        return false;
    // The sub-object stays in place and takes over the content of the value, so pointers to it
    // held elsewhere remain good. This is done before the writable test, because such a property
    // needs no setter for it.
    if (isObjectProperty(ref.property)) {
        auto *sub = qobject_cast<SubObject *>(readProperty(ref.owner, ref.property).value<QObject *>());
        if (!sub)
            return false;
        if (value.metaType().flags().testFlag(QMetaType::PointerToQObject))
            return sub->assign(qobject_cast<SubObject *>(value.value<QObject *>()));
        if (isTextual(value))
            return sub->assignText(value.toString());
        // A point is accepted for a Position alone. Both coordinates are tested before the call,
        // so a point with one bad coordinate changes neither.
        if (value.canConvert<QPointF>() && qobject_cast<Position *>(sub)) {
            const QPointF pt = value.toPointF();
            if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
                return false;
            static_cast<Position *>(sub)->setPoint(pt);
            return true;
        }
        return false;
    }
    if (!ref.property.isWritable())
        return false;
    QVariant v;
    if (!PropertyResolver::convertFor(ref.property, value, &v))
        return false;
    // The answer is that of the write itself, so true means the meta-object system accepted the
    // value, not that the setter stored it unchanged.
    return ref.property.write(ref.owner, v);
}

// `value` is assigned only on success. PropertyByPath relies on this: it puts the fallback in
// first and ignores the answer.
bool GetPropertyByPath(QObject *instance, QStringView path, QVariant &value)
{
    PropertyRef ref;
    if (!FindPropertyByPath(instance, path, ref) || !ref.property.isReadable())
        return false;
    value = readProperty(ref.owner, ref.property);
    return true;
}

QVariant PropertyByPath(QObject *instance, QStringView path, const QVariant &fallback)
{
    QVariant v = fallback;
    GetPropertyByPath(instance, path, v);
    return v;
}

} // namespace vt::ui
