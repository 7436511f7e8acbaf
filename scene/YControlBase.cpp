/*
 * Ties a visual control to its theme object: it turns the control's mouse and paint signals into
 * theme actions, and reads and writes its layout properties, effects and menu. A press records
 * time and place, a move may drag, and the release decides whether it was a click. Nearly all of
 * this works through m_con, which is null when the wrapped object is no control, so the methods
 * test it first. Commands go to the base class and then to a table shared by all objects. Actions
 * and commands may destroy the object, so code that continues after one checks a QPointer first.
 */
#include "scene/YControlBase.h"

#include "foundation/ControlExt.h"
#include "foundation/DebugLog.h"
#include "foundation/JsonRoutines.h"
#include "foundation/UserInput.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/effects/Effect.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/timers/TickClock.h"

#include <QLineF>
#include <QPainter>

#include <memory>
#include <utility>

namespace vt::scene {

namespace {

// Borrowed, not owned: a clock set here has to outlive its use. Null means the system clock.
const TickClock *g_clickClock = nullptr;

// A function-local static is built on first use, so commands can be registered from another unit's
// static initialisation without depending on the order of the units.
QList<YControlBase::ControlCommand> &commandTable()
{
    static QList<YControlBase::ControlCommand> table;
    return table;
}

qint64 clickNowMs()
{
    return (g_clickClock ? *g_clickClock : TickClock::System()).NowMs();
}

// The value read as a truth value; false when it is none ("yes", "abc").
bool readTruth(const QVariant &v, bool &out)
{
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    const QString text = v.toString();
    // Text that can't be read yields whatever default is passed in. Parsing once with false and
    // once with true therefore gives two different answers for "abc", but the same answer for text
    // that is a truth value.
    const bool a = StrToBoolDefEx(text, false);
    if (a != StrToBoolDefEx(text, true))
        return false;
    out = a;
    return true;
}

bool readReal(const QVariant &v, double &out)
{
    // Numeric variants convert directly. Everything else, a bool included, has to parse as a
    // number in text form, and false tells the caller that it did not.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out = v.toDouble();
        return true;
    default:
        return TryTextToFloat(v.toString().trimmed(), out);
    }
}

// Whether the object's class, or one it derives from, has that bare name.
bool classIs(const QObject *o, const char *bareName)
{
    // Walks up the class chain, so a class derived from the named one matches too. A null object
    // matches nothing.
    for (const QMetaObject *m = o ? o->metaObject() : nullptr; m; m = m->superClass())
        if (ui::bareClassName(m) == QLatin1String(bareName))
            return true;
    return false;
}

// ---- effect members ---------------------------------------------------------

enum class MemberKind { Float, Int, Colour };

// Links a layout member to a property of the effect. The kind selects how LoadEffectItem parses
// the text and how SaveEffectItem writes the value.
struct EffectMember
{
    const char *json;
    const char *property;
    MemberKind kind;
};

struct EffectMembers
{
    const char *className; // as registered
    QList<EffectMember> members;
};

// The parameters each effect class writes to the layout, after "enabled"
// and "trigger". Colours are always written; every other member is left
// out when it equals the value a new effect of the class starts with.
const QList<EffectMembers> &effectMemberTable()
{
    using K = MemberKind;
    // The order within an entry is the order in which SaveEffectItem writes the members. A
    // parameter missing here can still be loaded as plain text, but is not saved.
    static const QList<EffectMembers> table = {
        {"TGlowEffect", {{"softness", "Softness", K::Float}, {"opacity", "Opacity", K::Float},
                         {"glowColor", "GlowColor", K::Colour}}},
        {"TShadowEffect", {{"softness", "Softness", K::Float}, {"opacity", "Opacity", K::Float},
                           {"shadowColor", "ShadowColor", K::Colour}, {"distance", "Distance", K::Float},
                           {"direction", "Direction", K::Float}}},
        {"TBlurEffect", {{"softness", "Softness", K::Float}}},
        {"TRadialBlurEffect", {{"blurAmount", "BlurAmount", K::Float}}},
        {"TBoxBlurEffect", {{"blurAmount", "BlurAmount", K::Float}}},
        {"TDirectionalBlurEffect", {{"blurAmount", "BlurAmount", K::Float}, {"angle", "Angle", K::Float}}},
        {"TReflectionEffect", {{"offset", "Offset", K::Int}, {"opacity", "Opacity", K::Float},
                               {"length", "Length", K::Float}}},
        {"TPencilStrokeEffect", {{"brushSize", "BrushSize", K::Float}}},
        {"TPaperSketchEffect", {{"brushSize", "BrushSize", K::Float}}},
        {"TPixelateEffect", {{"blockCount", "BlockCount", K::Float}}},
        {"THueAdjustEffect", {{"hue", "Hue", K::Float}}},
        {"TContrastEffect", {{"brightness", "Brightness", K::Float}, {"contrast", "Contrast", K::Float}}},
        {"TScaleEffect", {{"size", "Size", K::Float}, {"direction", "Direction", K::Int}}},
        {"TWaveEffect", {{"time", "Time", K::Float}, {"waveSize", "WaveSize", K::Float}}},
    };
    return table;
}

// The table entry of an effect's class or of the nearest class it derives
// from that has one (an inner glow writes what a glow writes).
const EffectMembers *membersOf(const QObject *effect)
{
    const ui::ClassRegistry &registry = ui::ClassRegistry::instance();
    // Starts at the object's own class, so an entry for a derived class wins over its base's. The
    // pointer returned leads into the static table and stays valid.
    for (const QMetaObject *m = effect ? effect->metaObject() : nullptr; m; m = m->superClass()) {
        const QString name = registry.nameOf(m);
        for (const EffectMembers &e : effectMemberTable())
            if (name.compare(QLatin1String(e.className), Qt::CaseInsensitive) == 0)
                return &e;
    }
    return nullptr;
}

const EffectMember *memberNamed(const EffectMembers *table, const QString &json)
{
    // Accepts a null table, which is what membersOf returns for an effect class without an entry.
    if (table)
        for (const EffectMember &m : table->members)
            if (SameTextTrim(QLatin1String(m.json), json))
                return &m;
    return nullptr;
}

QColor colourOf(QObject *o, const char *property)
{
    return ui::PropertyByPath(o, QString::fromLatin1(property)).value<QColor>();
}

} // namespace

// ---- command table ----------------------------------------------------------

void YControlBase::RegisterControlCommand(const ControlCommand &command)
{
    for (ControlCommand &c : commandTable())
        if (SameTextTrim(c.name, command.name)) {
            // Registering a name again replaces the entry in place. Names thus stay unique, which
            // lets DoControlCmd stop at its first match, and the order seen in GetCmdList does not
            // change.
            c = command;
            return;
        }
    commandTable().append(command);
}

void YControlBase::UnregisterControlCommands()
{
    commandTable().clear();
}

const QList<YControlBase::ControlCommand> &YControlBase::ControlCommands()
{
    // This is the live table, not a copy: registering or clearing commands while iterating over it
    // invalidates the iteration.
    return commandTable();
}

void YControlBase::SetClickClock(const TickClock *clock)
{
    g_clickClock = clock;
}

// ---- life -------------------------------------------------------------------

YControlBase::YControlBase(QObject *aOwner, QObject *aObj)
    : YObjectBase(aOwner, aObj), m_con(qobject_cast<ui::Control *>(aObj))
{
    ui::Control *c = m_con;
    if (!c)
        return;
    // Has to be set before ConnectPaintHooks, which reads it to choose between a signal connection
    // and the forwarded calls.
    m_eventsForwarded = dynamic_cast<IYForwardsControlEvents *>(aObj) != nullptr;
    ConnectPaintHooks(c, c);
    // A control that forwards its events gets no signal connections here. Its painting arrives
    // through ForwardedPainting and ForwardedPaint.
    if (m_eventsForwarded)
        return;
    connect(c, &ui::Control::onMouseDown, this, &YControlBase::DoMouseDown);
    connect(c, &ui::Control::onMouseMove, this, &YControlBase::DoMouseMove);
    connect(c, &ui::Control::onMouseUp, this, &YControlBase::DoMouseUp);
    connect(c, &ui::Control::onDblClick, this, &YControlBase::DoDblClick);
    connect(c, &ui::Control::onMouseEnter, this, &YControlBase::DoMouseEnter);
    connect(c, &ui::Control::onMouseLeave, this, &YControlBase::DoMouseLeave);
    connect(c, &ui::Control::onMouseWheel, this, &YControlBase::DoMouseWheel);
}

YControlBase::~YControlBase()
{
    FreeMenuItems();
    m_efList.clear(); // the effects stay with the control
    // Cut by hand because QObject's own destructor would drop these connections only after this
    // class's part of the object is gone, and the hooks call into that part.
    disconnect(m_paintingHook);
    disconnect(m_paintHook);
    m_con = nullptr;
}

void YControlBase::ConnectPaintHooks(ui::Control *paintingSource, ui::Control *paintSource)
{
    // May be called again to move the hooks to other controls. The old connections go first, or
    // the object would paint once for each of them. A null source leaves that hook off.
    disconnect(m_paintingHook);
    disconnect(m_paintHook);
    m_paintingHook = {};
    m_paintHook = {};
    // Forwarding applies just to the object's own control. If a hook is moved to another control,
    // its signal is connected even when m_con forwards its events.
    const auto forwarded = [this](const ui::Control *source) { return m_eventsForwarded && source == m_con; };
    m_forwardPainting = paintingSource && forwarded(paintingSource);
    m_forwardPaint = paintSource && forwarded(paintSource);
    if (paintingSource && !m_forwardPainting)
        m_paintingHook = connect(paintingSource, &ui::Control::onPainting, this,
                                 [this, paintingSource](QPainter *p, const QRectF &r) {
                                     OnConPainting(paintingSource, p, r);
                                 });
    if (paintSource && !m_forwardPaint)
        m_paintHook = connect(paintSource, &ui::Control::onPaint, this, [this, paintSource](QPainter *p, const QRectF &r) {
            OnConPaint(paintSource, p, r);
        });
}

void YControlBase::ForwardedPainting(ui::Control *Sender, QPainter *Canvas, const QRectF &ARect)
{
    // The flag is false once the painting hook has been moved elsewhere, so a forwarded call then
    // does nothing instead of painting a second time.
    if (m_forwardPainting && Sender == m_con)
        OnConPainting(Sender, Canvas, ARect);
}

void YControlBase::ForwardedPaint(ui::Control *Sender, QPainter *Canvas, const QRectF &ARect)
{
    if (m_forwardPaint && Sender == m_con)
        OnConPaint(Sender, Canvas, ARect);
}

void YControlBase::InitAllEvents(QStringList &events)
{
    events << QStringLiteral("onClick") << QStringLiteral("onDblClick") << QStringLiteral("onMouseDown")
           << QStringLiteral("onMouseUp") << QStringLiteral("onMouseMove") << QStringLiteral("onMouseEnter")
           << QStringLiteral("onMouseLeave") << QStringLiteral("onMouseWheelUp") << QStringLiteral("onMouseWheelDown");
    YObjectBase::InitAllEvents(events);
}

// ---- published --------------------------------------------------------------

void YControlBase::SetMouseThrough(bool v)
{
    // In edit mode the wish is stored but the hit test is left alone, so the control can still be
    // picked with the mouse. SavePropertys writes this field, not the control's hit test, so the
    // setting survives editing.
    m_mouseThrough = v;
    if (!IsEditMode && m_con)
        m_con->setHitTest(!v);
}

bool YControlBase::GetCursorHandPoint() const
{
    // The control's cursor is itself the state; no field mirrors it. Any shape other than the hand
    // reads as false, and setting false puts the arrow there whatever shape was before.
    return m_con && m_con->cursorShape() == Qt::PointingHandCursor;
}

void YControlBase::SetCursorHandPoint(bool v)
{
    if (m_con)
        m_con->setCursorShape(v ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- properties -------------------------------------------------------------

void YControlBase::SetProperty(const QString &n, const QVariant &v)
{
    // Tries the event names, then truth values, then numbers, and leaves the rest to the base
    // class. Without a control nothing is set, not even by the base.
    ui::Control *c = m_con;
    if (!c)
        return;
    using TextSetter = void (YControlBase::*)(const QString &);
    // Can be static because member function pointers carry no object. The two lists below capture
    // this control or object and so are built anew for each call.
    static const QList<QPair<const char *, TextSetter>> events = {
        {"onClick", &YControlBase::SetOnClick},
        {"onDblClick", &YControlBase::SetOnDblClick},
        {"onMouseDown", &YControlBase::SetOnMouseDown},
        {"onMouseUp", &YControlBase::SetOnMouseUp},
        {"onMouseMove", &YControlBase::SetOnMouseMove},
        {"onMouseEnter", &YControlBase::SetOnMouseEnter},
        {"onMouseLeave", &YControlBase::SetOnMouseLeave},
        {"onMouseWheelUp", &YControlBase::SetOnMouseWheelUp},
        {"onMouseWheelDown", &YControlBase::SetOnMouseWheelDown},
        {"onLoad", &YControlBase::SetOnLoad},
    };
    for (const auto &e : events)
        if (SameTextTrim(n, QLatin1String(e.first))) {
            (this->*e.second)(v.toString());
            return;
        }

    using TruthSetter = std::function<void(bool)>;
    const QList<QPair<const char *, TruthSetter>> truths = {
        {"clipChildren", [c](bool b) { c->setClipChildren(b); }},
        {"clipParent", [c](bool b) { c->setClipParent(b); }},
        {"mouseThrough", [this](bool b) { SetMouseThrough(b); }},
        {"allowDrag", [this](bool b) { SetAllowDrag(b); }},
        {"allowDragParent", [this](bool b) { SetAllowDragParent(b); }},
        {"cursorHandPoint", [this](bool b) { SetCursorHandPoint(b); }},
    };
    for (const auto &t : truths)
        if (SameTextTrim(n, QLatin1String(t.first))) {
            bool b = false;
            // A value that is no truth value leaves the loop without returning, so "clipChildren"
            // set to "abc" still reaches YObjectBase::SetProperty at the end.
            if (!readTruth(v, b))
                break;
            t.second(b);
            return;
        }

    using RealSetter = std::function<void(double)>;
    const QList<QPair<const char *, RealSetter>> reals = {
        {"left", [c](double d) { c->position()->setX(d); }},
        {"top", [c](double d) { c->position()->setY(d); }},
        {"width", [c](double d) { c->setWidth(d); }},
        {"height", [c](double d) { c->setHeight(d); }},
        {"rotateAngle", [c](double d) { c->SetRotateAngle(d); }},
        {"rotateCenter.x", [c](double d) { c->rotationCenter()->setX(d); }},
        {"rotateCenter.y", [c](double d) { c->rotationCenter()->setY(d); }},
        {"opacity", [c](double d) { c->setControlOpacity(d); }},
    };
    for (const auto &r : reals)
        if (SameTextTrim(n, QLatin1String(r.first))) {
            double d = 0;
            // As with the truth values, text that is no number falls through to the base class
            // instead of setting 0.
            if (!readReal(v, d))
                break;
            r.second(d);
            return;
        }

    // "visible", "align", "lockPosition", "margins" and "padding" ("l,t,r,b"
    // assigns the whole sub-object) and any other path of the control.
    YObjectBase::SetProperty(n, v);
}

void YControlBase::SavePropertys(JsonNode *js)
{
    // The base class writes its members first; those of the control follow in the same node.
    YObjectBase::SavePropertys(js);
    ui::Control *c = m_con;
    if (!js || !c)
        return;
    // The last argument of these calls is the default, the value at which a member need not be
    // written. It has to match what a control has when the layout says nothing.
    SetJsonInt(js, QStringLiteral("left"), c->left(), 0);
    SetJsonInt(js, QStringLiteral("top"), c->top(), 0);
    // Width and height are written as whole numbers, so a fraction does not survive saving: 120.4
    // is stored as 120.
    SetJsonInt(js, QStringLiteral("width"), int(RoundHalfEven(c->width())), 50);
    SetJsonInt(js, QStringLiteral("height"), int(RoundHalfEven(c->height())), 50);
    SetJsonBool(js, QStringLiteral("visible"), c->isControlVisible(), true);
    SetJsonFloat(js, QStringLiteral("opacity"), float(c->opacity()), 1.0f);
    SetJsonFloat(js, QStringLiteral("rotateAngle"), float(c->rotationAngle()), 0.0f);
    // The const view selects the const overload of rotationCenter, so that saving merely reads.
    SetJsonFloat(js, QStringLiteral("rotateCenter.x"), float(std::as_const(*c).rotationCenter()->x()), 0.5f);
    SetJsonFloat(js, QStringLiteral("rotateCenter.y"), float(std::as_const(*c).rotationCenter()->y()), 0.5f);
    SetJsonBool(js, QStringLiteral("mouseThrough"), m_mouseThrough, false);
    SetJsonBool(js, QStringLiteral("cursorHandPoint"), GetCursorHandPoint(), false);
    SetJsonBool(js, QStringLiteral("clipChildren"), c->clipChildren(), false);
    SetJsonBool(js, QStringLiteral("clipParent"), c->clipParent(), false);
    SetJsonBool(js, QStringLiteral("lockPosition"), c->isLocked(), false);
    SetJsonInt(js, QStringLiteral("align"), int(c->align()), 0);
    const auto boundsText = [](const ui::Bounds *b) {
        // The rectangle just carries four numbers to the text routine. Margins 1, 2, 3, 4 become
        // the corners (1, 2) and (3, 4), not a rectangle of width 3 and height 4.
        return RectFToText(QRectF(QPointF(b->left(), b->top()), QPointF(b->right(), b->bottom())));
    };
    const QString noBounds = QStringLiteral("0,0,0,0");
    SetJsonStr(js, QStringLiteral("margins"), boundsText(std::as_const(*c).margins()), noBounds);
    SetJsonStr(js, QStringLiteral("padding"), boundsText(std::as_const(*c).padding()), noBounds);
    SetJsonBool(js, QStringLiteral("allowDrag"), m_allowDrag, false);
    SetJsonBool(js, QStringLiteral("allowDragParent"), m_allowDragParent, false);
    const QList<QPair<const char *, QString>> events = {
        {"onLoad", GetOnLoad()},           {"onClick", m_onClick},
        {"onDblClick", m_onDblClick},      {"onMouseDown", m_onMouseDown},
        {"onMouseUp", m_onMouseUp},        {"onMouseMove", m_onMouseMove},
        {"onMouseEnter", m_onMouseEnter},  {"onMouseLeave", m_onMouseLeave},
        {"onMouseWheelUp", m_onMouseWheelUp}, {"onMouseWheelDown", m_onMouseWheelDown},
    };
    for (const auto &e : events)
        SetJsonStr(js, QLatin1String(e.first), e.second, QString());
    // Effects and menu go into child objects named "effects" and "menu", the two names
    // DoLoadAttrItem looks for when reading.
    SaveEffects(js);
    SaveMenuItems(js);
}

bool YControlBase::DoLoadAttrItem(JsonNode *nd)
{
    if (!nd)
        return false;
    // True tells the caller that the node was taken here; false means that it is neither of the
    // two and still needs handling.
    if (SameTextTrim(nd->name(), QStringLiteral("effects"))) {
        LoadEffects(nd);
        return true;
    }
    if (SameTextTrim(nd->name(), QStringLiteral("menu"))) {
        LoadMenuItems(nd);
        return true;
    }
    return false;
}

void YControlBase::SaveScaleValue()
{
    YObjectBase::SaveScaleValue();
    // Records the geometry as it is at the time of the call, under the names the layout uses. A
    // later resize is not reflected until this runs again.
    if (ui::Control *c = m_con) {
        scaleValues().insert(QStringLiteral("left"), c->left());
        scaleValues().insert(QStringLiteral("top"), c->top());
        scaleValues().insert(QStringLiteral("width"), c->width());
        scaleValues().insert(QStringLiteral("height"), c->height());
    }
}

void YControlBase::PaintChanged(QObject *Sender)
{
    YObjectBase::PaintChanged(Sender);
    if (m_con)
        m_con->repaint();
}

void YControlBase::SetBindingValue(const QString &s)
{
    // The base class gets each value, a repeated one too; the test below just decides about the
    // repaint.
    YObjectBase::SetBindingValue(s);
    // A source tells its objects at every refresh, a clock every second; a
    // value that did not change leaves the picture, and so its effects, as
    // they are, and the object is not repainted.
    const bool changed = !m_hasBoundValue || s != m_boundValue;
    m_boundValue = s;
    // Tells "no value yet" from "an empty value": a first value of "" equals the initial
    // m_boundValue but still has to count as a change.
    m_hasBoundValue = true;
    if (changed && !m_efList.isEmpty())
        RefreshEffects();
}

// ---- painting ---------------------------------------------------------------

void YControlBase::OnConPainting(QObject *, QPainter *, const QRectF &)
{
}

void YControlBase::OnConPaint(QObject *, QPainter *Canvas, const QRectF &ARect)
{
    // Outside edit mode nothing is drawn. Passing one colour for both sides of the bevel gives a
    // flat outline, a partly transparent grey.
    if (IsEditMode && Canvas) {
        const QColor outline = QColor::fromRgba(0xA0909090u);
        DrawBevelRect(Canvas, ARect, outline, outline);
    }
}

// ---- mouse ------------------------------------------------------------------

void YControlBase::DoEventAction(const QString &aAction)
{
    if (!aAction.trimmed().isEmpty())
        DoAction(aAction);
}

void YControlBase::LogEvent(const char *what) const
{
    // Tests first so that the text is not put together while tracing is off; mouse events come
    // often.
    if (DebugTraceWanted())
        DebugTrace(name() + QLatin1String(what));
}

void YControlBase::DoMouseDown(ui::MouseButton Button, ui::ShiftState Shift, QPointF Pos)
{
    ui::Control *c = m_con;
    if (!c)
        return;
    // In edit mode the press goes to the editor's handler and no action runs. m_pressed stays as
    // it was, so such a press does not start a click.
    if (IsEditMode) {
        if (OnEditModeMouseDown)
            OnEditModeMouseDown(c, Button, int(Shift), Pos);
        return;
    }
    LogEvent(" OnMouseDown");
    // The press is recorded before its action runs, so the state is complete if the action leads
    // to a release being handled before it returns.
    m_pressed = true;
    m_lastMouseDownMs = clickNowMs();
    // Kept in absolute coordinates because a drag moves the control: a local point would shift
    // along with it and hide how far the pointer went.
    m_lastMouseDownPt = c->localToAbsolute(Pos);
    // An action may close the theme and with it this object.
    QPointer<YControlBase> alive(this);
    DoEventAction(m_onMouseDown);
    if (!alive || !m_con)
        return;
    if ((m_allowDragParent || m_allowDrag) && Button == ui::MouseButton::Left) {
        // Capturing keeps the moves and the release coming to this control when the pointer leaves
        // it during a drag.
        m_con->setAutoCapture(true);
        m_con->capture();
        m_dragging = true;
        // Local coordinates this time: DragTo holds this point of the control under the pointer.
        m_dragDownPt = Pos;
    }
}

void YControlBase::DoMouseMove(ui::ShiftState, QPointF Pos)
{
    if (IsEditMode || !m_con)
        return;
    // The move action runs before the drag step and may destroy the object or end the drag, so all
    // three conditions are tested after it.
    QPointer<YControlBase> alive(this);
    DoEventAction(m_onMouseMove);
    if (alive && m_con && m_dragging)
        DragTo(Pos);
}

void YControlBase::DragTo(QPointF Pos)
{
    ui::Control *c = m_con;
    // The offset is a step, not the whole way, because the control moves along. Pressed at x = 5
    // with the pointer now at local x = 8, it moves by 3; the pointer then reads 5 again and the
    // next offset starts from 0. So m_dragDownPt must not be updated here.
    const QPointF delta = Pos - m_dragDownPt;
    const auto moveBy = [delta](ui::Control *target) {
        const QRectF b = target->boundsRect();
        target->setBounds(b.x() + delta.x(), b.y() + delta.y(), b.width(), b.height());
    };
    // Dragging the parent takes precedence when both flags are set. A control without a parent
    // then stays where it is.
    if (m_allowDragParent) {
        ui::Control *parent = c->parentControl();
        if (!parent)
            return;
        // The content layer of a 3D layer is no theme object of its own: the
        // 3D layer is what the user sees and moves.
        ui::Control *holder = parent->parentControl();
        // The grandparent moves when it is a Layer3D and the parent has no theme object. Otherwise
        // the parent itself moves, unless it is a TvtPage, which stays in place.
        if (holder && !GetYObjectBase(parent) && KindRegistry::TypeNameOf(holder) == QLatin1String("Layer3D"))
            moveBy(holder);
        else if (!classIs(parent, "TvtPage"))
            moveBy(parent);
    } else if (m_allowDrag) {
        moveBy(c);
    }
}

void YControlBase::DoMouseUp(ui::MouseButton Button, ui::ShiftState Shift, QPointF Pos)
{
    // Cleared ahead of the early returns, so a release ends the drag in edit mode too.
    m_dragging = false;
    ui::Control *c = m_con;
    if (!c)
        return;
    if (IsEditMode) {
        if (OnEditModeMouseUp)
            OnEditModeMouseUp(c, Button, int(Shift), Pos);
        return;
    }
    LogEvent(" OnMouseUp");
    // Converted before any action runs, since an action may move the control and change what Pos
    // refers to.
    const QPointF absolute = c->localToAbsolute(Pos);
    QPointer<YControlBase> alive(this);
    // One press makes at most one click: a release that no press of this
    // object preceded (the pointer came in with the button down) is none.
    const bool pressed = std::exchange(m_pressed, false);
    // A dragged control follows the pointer, so the release still lies inside it; the distance in
    // absolute coordinates is what tells a drag from a click. Both limits are exclusive: a press
    // lasting exactly ClickMaxMs makes no click.
    if (pressed && c->pointInObject(absolute) && clickNowMs() - m_lastMouseDownMs < ClickMaxMs
        && QLineF(absolute, m_lastMouseDownPt).length() < ClickMaxDistance) {
        LogEvent(" OnClick");
        {
            // The inner block ends this scope right after the click action, so the mouse-up action
            // below runs outside it.
            const UserInputScope byTheUser;
            DoEventAction(m_onClick);
        }
        if (!alive)
            return;
    }
    // Runs after the click action, and also for a release that made no click.
    DoEventAction(m_onMouseUp);
}

void YControlBase::DoDblClick()
{
    if (!m_con)
        return;
    LogEvent(" OnDblclick");
    // Lasts until the function returns and so covers the whole action.
    const UserInputScope byTheUser;
    DoEventAction(m_onDblClick);
}

void YControlBase::DoMouseEnter()
{
    if (!IsEditMode && m_con)
        DoEventAction(m_onMouseEnter);
}

void YControlBase::DoMouseLeave()
{
    if (!IsEditMode && m_con)
        DoEventAction(m_onMouseLeave);
}

void YControlBase::DoMouseWheel(ui::ShiftState, int WheelDelta, bool *)
{
    if (IsEditMode || !m_con)
        return;
    // A delta above 0 is the wheel turned up; any other value runs the down action.
    if (WheelDelta > 0) {
        LogEvent(" OnMouseWheelUp");
        DoEventAction(m_onMouseWheelUp);
    } else {
        DoEventAction(m_onMouseWheelDown);
    }
}

// ---- effects ----------------------------------------------------------------

QList<ui::Effect *> YControlBase::efList() const
{
    QList<ui::Effect *> out;
    // An effect deleted elsewhere leaves a null QPointer in the list. It is skipped here, so
    // callers get living effects in list order.
    for (const QPointer<ui::Effect> &e : m_efList)
        if (e)
            out.append(e.data());
    return out;
}

void YControlBase::FreeEffects()
{
    // Reloading replaces the effects: the old ones would go on drawing
    // without anything that knows them.
    const QList<QPointer<ui::Effect>> old = std::exchange(m_efList, {});
    // The list was emptied before this loop, so code that runs during a deletion finds no
    // half-destroyed effect in it. Deleting a null entry does nothing.
    for (const QPointer<ui::Effect> &e : old)
        delete e.data();
}

void YControlBase::LoadEffects(JsonNode *nd)
{
    // The old effects go even when the node is null, so loading null is a way to clear them.
    FreeEffects();
    if (!nd)
        return;
    for (const auto &item : nd->items())
        if (!item->name().trimmed().isEmpty())
            LoadEffectItem(item.get());
}

ui::Effect *YControlBase::LoadEffectItem(JsonNode *nd)
{
    ui::Control *c = m_con;
    if (!nd || !c)
        return nullptr;
    // The layout leaves out the leading T: "GlowEffect" builds a TGlowEffect. SaveEffectItem
    // strips the letter again.
    const QString className = QLatin1Char('T') + nd->name().trimmed();
    // Only effect classes: a member named after an object kind or a control
    // class must never build one.
    QObject *made = ui::ClassRegistry::instance().create(ui::ClassCategory::Effect, className, c);
    auto *ef = qobject_cast<ui::Effect *>(made);
    if (!ef) {
        delete made;
        return nullptr;
    }
    // The control has to be the parent: it then owns the effect, and AddEffect accepts no effect
    // with another parent.
    if (ef->parent() != c)
        ef->setParent(c);
    const EffectMembers *table = membersOf(ef);
    for (const auto &m : nd->items()) {
        const QString text = m->toText();
        const EffectMember *member = memberNamed(table, m->name());
        if (member && member->kind == MemberKind::Colour) {
            // The colour a new effect starts with is the fallback, so unreadable text keeps it.
            const AlphaColor fallback = colourOf(ef, member->property).rgba();
            ui::SetPropertyByPath(ef, QString::fromLatin1(member->property), QColor::fromRgba(TextToColorTrim(text, fallback)));
        } else if (member && member->kind == MemberKind::Int) {
            // An integer that can't be read becomes 0, not the effect's own default.
            ui::SetPropertyByPath(ef, QString::fromLatin1(member->property), StrToIntDefEx(text, 0));
        } else {
            // Float members and names missing from the table, such as "enabled" and "trigger", are
            // passed on as text and converted by the property resolver.
            ui::SetPropertyByPath(ef, m->name().trimmed(), text);
        }
    }
    m_efList.append(ef);
    return ef;
}

void YControlBase::AddEffect(ui::Effect *ef, bool first)
{
    // Takes just an effect that already belongs to this control, and takes it once. From then on
    // it is saved with the object and deleted by FreeEffects.
    if (!ef || !m_con || ef->parent() != m_con.data() || m_efList.contains(ef))
        return;
    if (first)
        m_efList.prepend(ef);
    else
        m_efList.append(ef);
}

void YControlBase::RemoveEffect(ui::Effect *ef)
{
    // Forgets the effect without deleting it: its parent keeps it, but it is no longer saved or
    // replaced on reload.
    m_efList.removeAll(QPointer<ui::Effect>(ef));
}

void YControlBase::SaveEffects(JsonNode *nd)
{
    const QList<ui::Effect *> effects = efList();
    // Returns before adding the node, so an object without effects writes no empty "effects"
    // member.
    if (!nd || effects.isEmpty())
        return;
    JsonNode *list = nd->addObject(QStringLiteral("effects"));
    for (ui::Effect *ef : effects)
        SaveEffectItem(list, ef);
}

void YControlBase::SaveEffectItem(JsonNode *nd, ui::Effect *ef)
{
    if (!nd || !ef)
        return;
    ui::ClassRegistry &registry = ui::ClassRegistry::instance();
    const QString className = registry.nameOf(ef);
    JsonNode *item = nd->addObject(className.mid(1));
    SetJsonBool(item, QStringLiteral("enabled"), ef->isEnabled(), true);
    SetJsonStr(item, QStringLiteral("trigger"), ef->trigger(), QString());
    const EffectMembers *table = membersOf(ef);
    // An effect class without a table entry is saved with its name, "enabled" and "trigger" alone.
    if (!table)
        return;
    // Defaults are what a new effect of the class starts with, so that a
    // value left out reads back as itself.
    std::unique_ptr<QObject> pristine(registry.create(ui::ClassCategory::Effect, className, nullptr));
    for (const EffectMember &m : table->members) {
        const QString json = QLatin1String(m.json);
        const QString property = QString::fromLatin1(m.property);
        const QVariant value = ui::PropertyByPath(ef, property);
        // If no fresh effect can be built, the value serves as its own default, and numbers are
        // then left out. Otherwise a scale effect at Size 90 is compared with the 100 of a new one
        // and written.
        const QVariant initial = pristine ? ui::PropertyByPath(pristine.get(), property, value) : value;
        switch (m.kind) {
        case MemberKind::Colour:
            // The default is empty text, which no written colour equals, so the colour is stored
            // even when it is unchanged.
            SetJsonStr(item, json, AlphaColorToText(value.value<QColor>().rgba()), QString());
            break;
        case MemberKind::Int:
            SetJsonInt(item, json, value.toInt(), initial.toInt());
            break;
        case MemberKind::Float:
            SetJsonFloat(item, json, value.toFloat(), initial.toFloat());
            break;
        }
    }
}

void YControlBase::RefreshEffects()
{
    if (m_con)
        m_con->repaint();
}

// ---- menu -------------------------------------------------------------------

void YControlBase::FreeMenuItems()
{
    // The list is emptied before the items are deleted, so it holds no dangling pointers while
    // their destructors run.
    qDeleteAll(std::exchange(m_miList, {}));
}

void YControlBase::LoadMenuItems(JsonNode *nd)
{
    // Loading replaces the menu; a null node just clears it.
    FreeMenuItems();
    if (!nd)
        return;
    for (const auto &member : nd->items()) {
        if (member->name().trimmed().isEmpty())
            continue;
        // Built with yOwner() and not with this object, so the items are freed through m_miList,
        // on reload and in the destructor.
        auto *item = new TYMenuItem(yOwner());
        item->LoadAttr(member.get());
        m_miList.append(item);
    }
}

void YControlBase::SaveMenuItems(JsonNode *nd) const
{
    if (!nd || m_miList.isEmpty())
        return;
    JsonNode *menu = nd->addObject(QStringLiteral("menu"));
    // The item's text is the name of its member, and the list order becomes the menu order in the
    // file.
    for (const TYMenuItem *item : m_miList)
        item->SaveAttr(menu->addObject(item->Text));
}

// ---- commands ---------------------------------------------------------------

bool YControlBase::DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    QPointer<YControlBase> alive(this);
    // The base class runs the command first and may destroy this object or its control. Its result
    // is not used: the return value says whether the shared table knows the command.
    YObjectBase::DoCmd(Sender, aCmd, pms);
    if (!alive || !m_con)
        return false;
    return DoControlCmd(Sender, aCmd, pms);
}

bool YControlBase::DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    for (const ControlCommand &c : commandTable())
        if (SameTextTrim(c.name, aCmd)) {
            // A copy: the command may register or unregister commands.
            const auto run = c.run;
            // A registered command without a function does nothing but still counts as known.
            if (run)
                run(*this, Sender, pms);
            // Returns without another look at c or the loop: the command may have changed the
            // table or destroyed this object.
            return true;
        }
    return false;
}

QString YControlBase::GetCmdList()
{
    QString list = YObjectBase::GetCmdList();
    // The registered names follow those of the base class, in table order.
    for (const ControlCommand &c : commandTable())
        AppendLine(list, c.name);
    return list;
}

QString YControlBase::GetPropList()
{
    // These are property paths of the control, not layout names: "Position.X" here is "left" in
    // the layout. The base class's list is not included.
    return QStringLiteral("Position.X\r\nPosition.Y\r\nWidth\r\nHeight\r\nOpacity\r\nRotationAngle");
}

bool YControlBase::IsAnimationCmd(const QString &s)
{
    // Works by exclusion: any name but a blank one, "changeProperty" and "script" counts as an
    // animation command, whether it is registered or not.
    return !(s.trimmed().isEmpty() || SameTextTrim(s, QStringLiteral("changeProperty"))
             || SameTextTrim(s, QStringLiteral("script")));
}

} // namespace vt::scene
