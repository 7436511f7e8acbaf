// The binding engine of the property frames: two-way bindings between a
// member of a frame's widget and a property path of the shown object.
//
// A binding (TBindExpression) joins
//   - a control component (a widget of a frame) and its member, one of
//     "Value", "IsChecked", "IsPressed", "Text", "ItemIndex", "TabIndex",
//     "Color", "Src", "HAlign", "VAlign" (without case), and
//   - a source component (the shown control, its behaviour, an effect, the
//     theme information, a setting page, or another widget of the frame)
//     and a property path on it ("Position.X", "Background.Color"); when the
//     source is a widget, its path is a member name as above.
// Paths are resolved by the control layer's property resolver, the one road
// that layouts, commands, animations and scripts take; the resolver also
// converts a value to the property's type. What the engine adds is the
// widget side: which Qt property a member names, and the few conversions a
// widget needs (numbers shown as text in the user's locale, enumerations
// shown as list indexes, colours as 32-bit ARGB).
//
// Every binding lives in one TBindingsList, which owns it:
//   - activating a binding copies the source value into the control;
//   - Notify(control, member) copies that member of the control into every
//     source bound to it; Notify(source, member) copies the source into
//     every control bound to a path at or below the member ("Position"
//     reaches "Position.X" and "Position.Y"); an empty member stands for all
//     members. Each copy is followed by the bindings of what it changed, so
//     a spin box bound to an object and to its track bar moves both. A
//     notification visits every binding at most once: no loop.
//   - writes into widgets block the widget's signals, so a frame's change
//     handlers never see the engine's own writes (no echo); values equal
//     to what a side holds are not written again.
// Before each assignment the binding's before-assign hook may change the
// value or veto it; after it, the after-assign hook hears of it.
//
// User-interface thread only.
#pragma once

#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace vt::frames {

class TBindingsList;

enum class TExpressionDirection {
    SourceToControl,
    ControlToSource,
    Bidirectional,
};

// How a value crosses between widget and property when their types alone do
// not say it.
enum class TBindConversion {
    // By the types of the two sides: numbers shown in a text member are
    // written and read in the user's locale, enumerations meet list indexes
    // by ordinal, colours meet integers as 32-bit ARGB.
    Auto,
    // Texts as the stored files write them ("." decimals): what the
    // property resolver gives.
    StoredText,
    // A list stored as one text joined with "|", shown one item a line.
    Lines,
};

// One assignment, as the hooks see it.
struct RAssignValue
{
    QObject *component = nullptr; // the component assigned to (control or source)
    QString expression;           // its member or path as the binding names it
    QObject *owner = nullptr;     // the object that holds the property written
    QString property;             // that property's name
    bool toControl = false;       // source to control (else control to source)
};

class TBindExpression : public QObject
{
    Q_OBJECT

public:
    using AssigningHook = std::function<void(TBindExpression *sender, const RAssignValue &rec, QVariant &value,
                                             bool &handled)>;
    using AssignedHook = std::function<void(TBindExpression *sender, const RAssignValue &rec, const QVariant &value)>;

    QObject *ControlComponent() const { return m_control; }
    QString ControlExpression() const { return m_controlExpr; }
    QObject *SourceComponent() const { return m_source; }
    QString SourceExpression() const { return m_sourceExpr; }
    TExpressionDirection Direction() const { return m_direction; }
    TBindConversion Conversion() const { return m_conversion; }
    void SetConversion(TBindConversion c) { m_conversion = c; }
    bool IsActive() const { return m_active; }

    // Whether both ends exist and resolve.
    bool IsValid() const;
    // Copies the source into the control; false (and nothing else done)
    // when the binding does not resolve.
    bool Activate();
    // One copy each way; false when nothing was assigned.
    bool AssignToControl();
    bool AssignToSource();

    AssigningHook OnAssigningValue;
    AssignedHook OnAssignedValue;

private:
    friend class TBindingsList;
    TBindExpression(QObject *control, const QString &controlExpr, QObject *source, const QString &sourceExpr,
                    TExpressionDirection direction, TBindingsList *owner);

    bool assign(bool toControl);

    QPointer<QObject> m_control;
    QString m_controlExpr;
    QPointer<QObject> m_source;
    QString m_sourceExpr;
    TExpressionDirection m_direction;
    TBindConversion m_conversion = TBindConversion::Auto;
    bool m_active = false;
};

class TBindingsList : public QObject
{
    Q_OBJECT

public:
    explicit TBindingsList(QObject *parent = nullptr);
    ~TBindingsList() override;

    // A new binding owned by the list, not yet active; null when either
    // component is missing or a member is blank.
    TBindExpression *Add(QObject *control, const QString &controlExpr, QObject *source, const QString &sourceExpr,
                         TExpressionDirection direction = TExpressionDirection::Bidirectional);
    // Frees every binding.
    void Clear();
    int Count() const;
    QList<TBindExpression *> Bindings() const;

    // A member of `component` changed (see the header comment).
    void Notify(QObject *component, const QString &member);

    // The Qt property a member names on a widget (invalid when the widget
    // has no such member): "Value" the spin box's or track's value,
    // "IsChecked"/"IsPressed" the check, "Text" the line, editable list or
    // plain text, "ItemIndex" the list's current index, "TabIndex" the
    // current tab, "Color" a colour button's colour, "Src" a picture box's
    // path.
    static QMetaProperty ControlMember(const QObject *widget, const QString &member);

private:
    QList<QPointer<TBindExpression>> m_items;
    int m_notifyDepth = 0;
};

} // namespace vt::frames
