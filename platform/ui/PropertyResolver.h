// The one road by which a name or a dotted path reaches a property: layout
// attributes, config.ini values, the changeProperty command, animations,
// effects, designer bindings and scripts all go through here.
//
// Names are matched without case (a per-class index over the meta object is
// built once and cached). A path is read head by head:
//   - a head naming a sub-object property ("Fill", "Position", "Font")
//     descends into that object;
//   - otherwise a head naming a direct child (a child control, or a named
//     QObject child such as an effect) descends into that child;
//   - "Parent" climbs to the parent control (or the QObject parent of a
//     non-control, so an effect's or animation's "Parent.Opacity" works);
//   - anything else fails: the path does not resolve.
// Writing converts the value to the property's type: text to numbers ("."
// or "," decimals, "$hex"), truth ("true", "1", "-1", "false", "0"),
// enumerations and flags by ordinal or by name, colours ("r,g,b[,a]" or an
// ARGB number), rectangles ("l,t,r,b"), points ("x,y"); a float written to
// an integer is rounded half to even. A text written to a sub-object
// ("Margins" = "1,2,3,4") assigns the whole object.
// As stored themes expect, a text that is not a number writes 0 to a number
// property and false to a truth property. Nothing changes, and the answer
// is false, when the path does not resolve, the property is read-only, or an
// enumeration name, colour, rectangle or point cannot be read.
#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QStringView>
#include <QVariant>

namespace vt::ui {

struct PropertyRef
{
    QObject *owner = nullptr;   // the object that holds the property
    QMetaProperty property;     // invalid when nothing was found
    bool isValid() const { return owner && property.isValid(); }
};

class PropertyResolver
{
public:
    // The property of a class by name without case (surrounding blanks
    // ignored); the most derived declaration wins. Invalid when unknown.
    static QMetaProperty findProperty(const QMetaObject *meta, QStringView name);
    // Property names of a class in declaration order, as published.
    static QStringList propertyNames(const QMetaObject *meta);

    // Converts a value for a property; false when it cannot be converted.
    static bool convertFor(const QMetaProperty &property, const QVariant &value, QVariant *out);
    // The value of a property as text (numbers with ".", colours
    // "r,g,b,a", enumerations by ordinal, rectangles "l,t,r,b").
    static QString toText(const QVariant &value);

    // The object a path's heads lead to and the name left for the last
    // part; nullptr when a head does not resolve.
    static QObject *resolveOwner(QObject *root, QStringView path, QString *lastName);
};

// Finds the owner and property a path names. False (owner and property
// cleared) for a missing root, an empty path or a path that does not resolve.
bool FindPropertyByPath(QObject *root, QStringView path, PropertyRef &out);
// Writes a value through a path; false when nothing was written.
bool SetPropertyByPath(QObject *instance, QStringView path, const QVariant &value);
// Reads the current value; false, and `value` untouched, when the path does
// not resolve.
bool GetPropertyByPath(QObject *instance, QStringView path, QVariant &value);
// Convenience: the value, or `fallback` when the path does not resolve.
QVariant PropertyByPath(QObject *instance, QStringView path, const QVariant &fallback = {});

} // namespace vt::ui
