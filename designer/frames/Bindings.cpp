/*
 * Copies values between widget members and properties of other objects, in one or both directions.
 * TBindingsList owns the TBindExpression objects; Activate makes one live and, unless it runs only
 * from control to source, fills the control at once. Later changes arrive through Notify, which
 * finds the bindings touching the changed member, has each assign its value, and follows the
 * targets that were really written. An assignment resolves both ends, asks the veto hook,
 * converts, compares and only then writes.
 */
#include "designer/frames/Bindings.h"

#include "platform/ui/PropertyResolver.h"
#include "platform/ui/ValueConvert.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QColor>
#include <QComboBox>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace vt::frames {

namespace {

using ui::PropertyResolver;

// A deep chain of bindings (or a frame that notifies from its own hook)
// stops here instead of recursing without end.
constexpr int MaxNotifyDepth = 16;

// Maps a member name, whatever its case, to the Qt property that holds it. The same name can lead
// to different properties: "Text" is currentText on a combo box and plainText on a text edit. Null
// means that the name cannot be bound on a widget.
const char *memberPropertyName(const QObject *w, const QString &member)
{
    const QString m = member.trimmed().toLower();
    if (m == QLatin1String("value"))
        return "value";
    if (m == QLatin1String("ischecked") || m == QLatin1String("ispressed"))
        return "checked";
    if (m == QLatin1String("text")) {
        if (qobject_cast<const QComboBox *>(w))
            return "currentText";
        if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w))
            return "plainText";
        return "text";
    }
    if (m == QLatin1String("itemindex")) {
        if (qobject_cast<const QListWidget *>(w))
            return "currentRow";
        return "currentIndex";
    }
    if (m == QLatin1String("tabindex"))
        return "currentIndex";
    if (m == QLatin1String("color"))
        return "color";
    if (m == QLatin1String("src"))
        return "src";
    if (m == QLatin1String("halign"))
        return "hAlign";
    if (m == QLatin1String("valign"))
        return "vAlign";
    return nullptr;
}

// One end of a binding, resolved.
struct Side
{
    QObject *component = nullptr;
    QString expression;
    // The object that holds the property. For a dotted path it may differ from component, where
    // the path starts.
    QObject *owner = nullptr;
    QMetaProperty property;
    bool widget = false;
    bool isValid() const { return owner && property.isValid(); }
};

// Runs anew for each check and assignment, so no property owner is kept between calls. Widgets go
// through the fixed member names, other objects through a property path. An end that cannot be
// found comes back invalid rather than as an error.
Side resolve(QObject *component, const QString &expression)
{
    Side s;
    s.component = component;
    s.expression = expression;
    if (!component)
        return s;
    if (component->isWidgetType()) {
        s.widget = true;
        s.owner = component;
        s.property = TBindingsList::ControlMember(component, expression);
        return s;
    }
    ui::PropertyRef ref;
    if (ui::FindPropertyByPath(component, expression, ref)) {
        s.owner = ref.owner;
        s.property = ref.property;
    }
    return s;
}

bool isIntegral(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloating(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

QLocale userLocale()
{
    QLocale loc;
    // Numbers go into edit fields, so 1234.5 gets the locale's decimal sign but no thousands
    // separator.
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

// The value prepared for the property of the side it goes to, before the
// resolver's own conversion; false when it cannot be taken.
bool prepare(const Side &to, QVariant &v, TBindConversion conv)
{
    // The order of the cases matters: Lines comes first, so its text is never read as a number,
    // and values that match no case pass unchanged to the resolver's conversion.
    const int target = to.property.metaType().id();
    const bool enumTarget = to.property.isEnumType();
    if (conv == TBindConversion::Lines && isText(v)) {
        QString text = v.toString();
        // The direction decides the replacement: "a|b" becomes two lines in a widget, and two
        // lines are stored as "a|b".
        if (to.widget) {
            text.replace(QLatin1Char('|'), QLatin1Char('\n'));
        } else {
            // Done first, so that a Windows line end gives one bar with no carriage return left
            // over.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\n'), QLatin1Char('|'));
        }
        v = text;
        return true;
    }
    if (v.typeId() == QMetaType::QColor && isIntegral(target) && !enumTarget) {
        // Going through an unsigned 32-bit value keeps the number positive: opaque red is
        // 0xFFFF0000, stored as 4294901760 instead of a negative number.
        v = QVariant::fromValue(qint64(quint32(v.value<QColor>().rgba())));
        return true;
    }
    if (target == QMetaType::QString && conv == TBindConversion::Auto && isFloating(v.typeId())) {
        // The shortest form that reads back as the same double, so 0.1 does not turn into a long
        // row of digits.
        v = userLocale().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    }
    if (target == QMetaType::QString && conv == TBindConversion::Auto && isIntegral(v.typeId())) {
        v = QString::number(v.toLongLong());
        return true;
    }
    if (isText(v) && !enumTarget && (isIntegral(target) || isFloating(target))) {
        // A number typed in the user's locale; else as the stored files
        // write it. A text that is no number is not written at all (an
        // editor must not turn letters typed into a size box into 0).
        const QString text = v.toString().trimmed();
        bool ok = false;
        double d = 0;
        // The locale is tried only in Auto mode. With a decimal comma, "1,5" gives 1.5 here; a
        // text it rejects goes to the locale-free parser below.
        if (conv == TBindConversion::Auto)
            d = userLocale().toDouble(text, &ok);
        if (!ok) {
            const auto parsed = ui::convert::toDouble(text);
            if (!parsed)
                return false;
            d = *parsed;
        }
        // Stays a double even for an integer target; convertFor in assign makes the final type.
        v = d;
        return true;
    }
    return true;
}

// Values of different types count as different, which leads to a write rather than to a missed
// change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() == b.metaType())
        return a == b;
    return false;
}

bool pathCovers(const QString &path, const QString &member)
{
    // "Position" covers "Position.X"; "Position.X" covers "Position" too
    // (the whole position is refreshed when one part of it changed).
    const QString p = path.trimmed();
    const QString m = member.trimmed();
    if (m.isEmpty())
        return true;
    if (p.compare(m, Qt::CaseInsensitive) == 0)
        return true;
    // The dot must follow the shorter path directly, so "Pos" does not cover "Position", while
    // "Position" covers "Position.X".
    auto prefix = [](const QString &longer, const QString &shorter) {
        return longer.size() > shorter.size() && longer.at(shorter.size()) == QLatin1Char('.') &&
               longer.startsWith(shorter, Qt::CaseInsensitive);
    };
    return prefix(p, m) || prefix(m, p);
}

// An empty member stands for a change of the whole component and matches each expression. On
// widgets two names match when they lead to the same property: a change of "IsPressed" also
// reaches a binding on "IsChecked", as both mean checked.
bool memberCovers(const QObject *component, const QString &expr, const QString &member)
{
    if (member.trimmed().isEmpty())
        return true;
    if (expr.trimmed().compare(member.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    if (!component->isWidgetType())
        return pathCovers(expr, member);
    const char *a = memberPropertyName(component, expr);
    const char *b = memberPropertyName(component, member);
    return a && b && qstrcmp(a, b) == 0;
}

} // namespace

// ---- TBindExpression --------------------------------------------------------

TBindExpression::TBindExpression(QObject *control, const QString &controlExpr, QObject *source,
                                 const QString &sourceExpr, TExpressionDirection direction, TBindingsList *owner)
    : QObject(owner), m_control(control), m_controlExpr(controlExpr.trimmed()), m_source(source),
      m_sourceExpr(sourceExpr.trimmed()), m_direction(direction)
{
}

bool TBindExpression::IsValid() const
{
    return resolve(m_control, m_controlExpr).isValid() && resolve(m_source, m_sourceExpr).isValid();
}

// The result says whether the binding became active, not whether a value was copied: an equal or
// unconvertible value still gives true.
bool TBindExpression::Activate()
{
    if (!IsValid())
        return false;
    m_active = true;
    if (m_direction != TExpressionDirection::ControlToSource)
        assign(true);
    return true;
}

// False also when nothing had to change. Notify relies on this to decide whether the change
// travels on.
bool TBindExpression::AssignToControl()
{
    return m_active && m_direction != TExpressionDirection::ControlToSource && assign(true);
}

bool TBindExpression::AssignToSource()
{
    return m_active && m_direction != TExpressionDirection::SourceToControl && assign(false);
}

// Returns true only after a real write. Unresolved ends, an unreadable source, a read-only target,
// a veto, a failed conversion and an equal value all give false and leave the target as it was.
bool TBindExpression::assign(bool toControl)
{
    const Side from = toControl ? resolve(m_source, m_sourceExpr) : resolve(m_control, m_controlExpr);
    const Side to = toControl ? resolve(m_control, m_controlExpr) : resolve(m_source, m_sourceExpr);
    if (!from.isValid() || !to.isValid() || !from.property.isReadable() || !to.property.isWritable())
        return false;
    QVariant value = from.property.read(from.owner);

    RAssignValue rec;
    rec.component = to.component;
    rec.expression = to.expression;
    rec.owner = to.owner;
    rec.property = QString::fromLatin1(to.property.name());
    rec.toControl = toControl;
    // The hook runs before conversion and comparison, so it is called even for values that turn
    // out to be equal.
    if (OnAssigningValue) {
        bool handled = false;
        OnAssigningValue(this, rec, value, handled);
        if (handled)
            return false; // vetoed
    }
    if (!prepare(to, value, m_conversion))
        return false;
    QVariant converted;
    if (!PropertyResolver::convertFor(to.property, value, &converted))
        return false;
    // Compared after conversion, in the target's own type. This keeps two-way bindings from
    // echoing: the value coming back is equal, and the chain ends.
    if (sameValue(converted, to.property.read(to.owner)))
        return false;
    bool written = false;
    if (to.widget) {
        // The widget's own change signals stay silent during the write, so handlers do not take it
        // for user input and send it back. Code that needs to know of the write uses
        // OnAssignedValue.
        const QSignalBlocker block(to.owner);
        auto *list = qobject_cast<QComboBox *>(to.owner);
        if (list && !list->isEditable() && qstrcmp(to.property.name(), "currentText") == 0) {
            // Names are compared without case: a page bound to "clock"
            // shows the source "Clock" chosen.
            list->setCurrentIndex(list->findText(converted.toString().trimmed(), Qt::MatchFixedString));
            written = true;
        } else {
            written = to.property.write(to.owner, converted);
        }
    } else {
        // Written through the full path from the component, not directly on the owner found by
        // resolve.
        written = ui::SetPropertyByPath(to.component, to.expression, converted);
    }
    if (written && OnAssignedValue)
        OnAssignedValue(this, rec, converted);
    return written;
}

// ---- TBindingsList ----------------------------------------------------------

TBindingsList::TBindingsList(QObject *parent) : QObject(parent) {}

TBindingsList::~TBindingsList()
{
    Clear();
}

TBindExpression *TBindingsList::Add(QObject *control, const QString &controlExpr, QObject *source,
                                    const QString &sourceExpr, TExpressionDirection direction)
{
    // Only presence is checked here; whether the names lead to real properties shows in IsValid
    // and Activate.
    if (!control || !source || controlExpr.trimmed().isEmpty() || sourceExpr.trimmed().isEmpty())
        return nullptr;
    // The list becomes the parent and owner, and the new binding stays inactive until Activate is
    // called.
    auto *b = new TBindExpression(control, controlExpr, source, sourceExpr, direction, this);
    m_items.append(b);
    return b;
}

void TBindingsList::Clear()
{
    // The member list is emptied before the deletions, so code that runs during them sees no dying
    // entries. Bindings deleted elsewhere are null here, and deleting null does nothing.
    const QList<QPointer<TBindExpression>> items = std::exchange(m_items, {});
    for (const QPointer<TBindExpression> &b : items)
        delete b.data();
}

// Entries whose binding was deleted from outside remain as null pointers, so they are skipped
// rather than counted.
int TBindingsList::Count() const
{
    int n = 0;
    for (const QPointer<TBindExpression> &b : m_items)
        n += b ? 1 : 0;
    return n;
}

QList<TBindExpression *> TBindingsList::Bindings() const
{
    QList<TBindExpression *> out;
    for (const QPointer<TBindExpression> &b : m_items)
        if (b)
            out.append(b.data());
    return out;
}

// Spreads a change breadth first: an edit bound to a source property updates it, and a label bound
// to the same property follows in the next round. An empty member refreshes the bindings on the
// component whatever their expression.
void TBindingsList::Notify(QObject *component, const QString &member)
{
    // Counts calls nested inside hooks or setters; the steps of one chain are handled by the queue
    // and do not add to the depth.
    if (!component || m_notifyDepth >= MaxNotifyDepth)
        return;
    ++m_notifyDepth;
    struct Changed
    {
        QPointer<QObject> component;
        QString member;
    };
    QList<Changed> work{{component, member}};
    // A binding is used at most once per call, so a ring of bindings comes to an end even if its
    // values never settle.
    QSet<TBindExpression *> visited;
    while (!work.isEmpty()) {
        const Changed c = work.takeFirst();
        if (!c.component)
            continue;
        // A snapshot: a hook may add or clear bindings meanwhile.
        const QList<QPointer<TBindExpression>> items = m_items;
        for (const QPointer<TBindExpression> &b : items) {
            // Checked again for each entry, because a hook run for an earlier one may have deleted
            // this binding or one of its ends.
            if (!b || !b->m_active || visited.contains(b.data()) || !b->m_control || !b->m_source)
                continue;
            if (b->m_control == c.component && memberCovers(c.component, b->m_controlExpr, c.member)) {
                visited.insert(b.data());
                // Copied before the assignment, whose hooks might delete the binding; b is not
                // touched afterwards.
                const Changed next{b->m_source, b->m_sourceExpr};
                if (b->AssignToSource())
                    work.append(next);
            } else if (b->m_source == c.component && memberCovers(c.component, b->m_sourceExpr, c.member)) {
                visited.insert(b.data());
                const Changed next{b->m_control, b->m_controlExpr};
                if (b->AssignToControl())
                    work.append(next);
            }
        }
    }
    --m_notifyDepth;
}

// Gives an invalid property for a null widget or an unknown member name, which resolve passes on
// as an invalid side.
QMetaProperty TBindingsList::ControlMember(const QObject *widget, const QString &member)
{
    if (!widget)
        return {};
    const char *name = memberPropertyName(widget, member);
    if (!name)
        return {};
    return PropertyResolver::findProperty(widget->metaObject(), QString::fromLatin1(name));
}

} // namespace vt::frames
