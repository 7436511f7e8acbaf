// The behaviour of every visual theme object: mouse events turned into
// actions (with its own click rule), dragging the object or its parent, the
// control's common properties in the layout, its effects and context-menu
// items, the designer's outline, and the entry for the control commands.
//
// Clicks are never the control layer's: a press and release are a click
// when the release lies inside the object, less than ClickMaxMs after the
// press and less than ClickMaxDistance units (scene coordinates) from it.
// So dragging an object does not click it.
//
// Dragging with AllowDragParent moves the parent control, except a page of
// the view pager (a class named TvtPage); an object inside the content layer
// of a 3D layer moves the 3D layer instead.
//
// Commands (move, rotation, changeVisible ...) are not built here: the
// command unit registers them in one table (RegisterControlCommand) at
// start-up, in the order GetCmdList lists them. A kind with commands of its
// own overrides DoControlCmd and hands the others down. State a command
// keeps between runs (its animations) may live as QObject children of the
// behaviour: they are freed with it while the control still exists.
#pragma once

#include "scene/YObjectBase.h"

#include "platform/ui/Control.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/effects/Effect.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

namespace vt::scene {

class TickClock;
class TYMenuItem;

// A control that hands its mouse and paint events to its behaviour itself
// (the control of every object kind, see YKind) rather than through its
// signals: a behaviour over such a control makes no connections to it,
// which saved a few kilobytes per object.
class IYForwardsControlEvents
{
public:
    virtual ~IYForwardsControlEvents() = default;
};

class YControlBase : public YObjectBase
{
    Q_OBJECT
    Q_PROPERTY(QString OnClick READ GetOnClick WRITE SetOnClick)
    Q_PROPERTY(QString OnDblClick READ GetOnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(QString OnMouseDown READ GetOnMouseDown WRITE SetOnMouseDown)
    Q_PROPERTY(QString OnMouseUp READ GetOnMouseUp WRITE SetOnMouseUp)
    Q_PROPERTY(QString OnMouseMove READ GetOnMouseMove WRITE SetOnMouseMove)
    Q_PROPERTY(QString OnMouseEnter READ GetOnMouseEnter WRITE SetOnMouseEnter)
    Q_PROPERTY(QString OnMouseLeave READ GetOnMouseLeave WRITE SetOnMouseLeave)
    Q_PROPERTY(QString OnMouseWheelUp READ GetOnMouseWheelUp WRITE SetOnMouseWheelUp)
    Q_PROPERTY(QString OnMouseWheelDown READ GetOnMouseWheelDown WRITE SetOnMouseWheelDown)
    Q_PROPERTY(bool MouseThrough READ GetMouseThrough WRITE SetMouseThrough)
    Q_PROPERTY(bool CursorHandPoint READ GetCursorHandPoint WRITE SetCursorHandPoint)
    Q_PROPERTY(bool AllowDrag READ GetAllowDrag WRITE SetAllowDrag)
    Q_PROPERTY(bool AllowDragParent READ GetAllowDragParent WRITE SetAllowDragParent)

public:
    static constexpr qint64 ClickMaxMs = 800;
    static constexpr qreal ClickMaxDistance = 20;

    // A control command: what an action's command item runs on a visual
    // object. `run` reads its parameters itself.
    struct ControlCommand
    {
        QString name;
        std::function<void(YControlBase &target, QObject *Sender, const TCmdParams &pms)> run;
    };
    // Adds a command (a command of the same name, without case, is
    // replaced in place). UI thread, at start-up.
    static void RegisterControlCommand(const ControlCommand &command);
    static void UnregisterControlCommands();
    static const QList<ControlCommand> &ControlCommands();

    // The clock of the click rule; null: the system's monotonic clock.
    static void SetClickClock(const TickClock *clock);

    YControlBase(QObject *aOwner, QObject *aObj);
    ~YControlBase() override;

    // The wrapped control (null when obj is none or gone).
    ui::Control *con() const { return m_con; }

    // ---- published ------------------------------------------------------
    QString GetOnClick() const { return m_onClick; }
    void SetOnClick(const QString &v) { m_onClick = v; }
    QString GetOnDblClick() const { return m_onDblClick; }
    void SetOnDblClick(const QString &v) { m_onDblClick = v; }
    QString GetOnMouseDown() const { return m_onMouseDown; }
    void SetOnMouseDown(const QString &v) { m_onMouseDown = v; }
    QString GetOnMouseUp() const { return m_onMouseUp; }
    void SetOnMouseUp(const QString &v) { m_onMouseUp = v; }
    QString GetOnMouseMove() const { return m_onMouseMove; }
    void SetOnMouseMove(const QString &v) { m_onMouseMove = v; }
    QString GetOnMouseEnter() const { return m_onMouseEnter; }
    void SetOnMouseEnter(const QString &v) { m_onMouseEnter = v; }
    QString GetOnMouseLeave() const { return m_onMouseLeave; }
    void SetOnMouseLeave(const QString &v) { m_onMouseLeave = v; }
    QString GetOnMouseWheelUp() const { return m_onMouseWheelUp; }
    void SetOnMouseWheelUp(const QString &v) { m_onMouseWheelUp = v; }
    QString GetOnMouseWheelDown() const { return m_onMouseWheelDown; }
    void SetOnMouseWheelDown(const QString &v) { m_onMouseWheelDown = v; }
    bool GetMouseThrough() const { return m_mouseThrough; }
    // Outside edit mode the control stops hit testing while it is on; in the
    // designer objects stay selectable.
    void SetMouseThrough(bool v);
    bool GetCursorHandPoint() const;
    void SetCursorHandPoint(bool v);
    bool GetAllowDrag() const { return m_allowDrag; }
    void SetAllowDrag(bool v) { m_allowDrag = v; }
    bool GetAllowDragParent() const { return m_allowDragParent; }
    void SetAllowDragParent(bool v) { m_allowDragParent = v; }

    // ---- properties and layout members ----------------------------------
    void SetProperty(const QString &n, const QVariant &v) override;
    void SavePropertys(JsonNode *js) override;
    void SaveScaleValue() override;
    void PaintChanged(QObject *Sender) override;

    // ---- effects --------------------------------------------------------
    // The effects loaded from the layout, in load order (children of the
    // control).
    QList<ui::Effect *> efList() const;
    // Frees the effects loaded before, then loads one effect per member.
    void LoadEffects(JsonNode *nd);
    // One member: an effect class by the member's name with "T" before it
    // (effect classes only); null for an unknown name.
    ui::Effect *LoadEffectItem(JsonNode *nd);
    // Designer: puts an effect that is a child of the control into the list,
    // first or last (once only); takes one out again (it is not freed).
    void AddEffect(ui::Effect *ef, bool first);
    void RemoveEffect(ui::Effect *ef);
    void SaveEffects(JsonNode *nd);
    void SaveEffectItem(JsonNode *nd, ui::Effect *ef);
    // Makes the effects render the control again.
    void RefreshEffects();

    // ---- context menu ---------------------------------------------------
    // The object's menu items, in layout order (owned).
    const QList<TYMenuItem *> &miList() const { return m_miList; }
    // Replaces the items by one per member with a caption.
    void LoadMenuItems(JsonNode *nd);
    void SaveMenuItems(JsonNode *nd) const;

    // ---- painting -------------------------------------------------------
    // Before and after the control paints its content.
    virtual void OnConPainting(QObject *Sender, QPainter *Canvas, const QRectF &ARect);
    virtual void OnConPaint(QObject *Sender, QPainter *Canvas, const QRectF &ARect);

    // What a forwarding control (IYForwardsControlEvents) hands over where
    // a plain control emits onPainting and onPaint; each reaches
    // OnConPainting or OnConPaint when that control is the hook's source
    // (ConnectPaintHooks).
    void ForwardedPainting(ui::Control *Sender, QPainter *Canvas, const QRectF &ARect);
    void ForwardedPaint(ui::Control *Sender, QPainter *Canvas, const QRectF &ARect);

    // ---- mouse (the control's events, connected or forwarded) -----------
    void DoMouseDown(ui::MouseButton Button, ui::ShiftState Shift, QPointF Pos);
    void DoMouseMove(ui::ShiftState Shift, QPointF Pos);
    void DoMouseUp(ui::MouseButton Button, ui::ShiftState Shift, QPointF Pos);
    void DoDblClick();
    void DoMouseEnter();
    void DoMouseLeave();
    void DoMouseWheel(ui::ShiftState Shift, int WheelDelta, bool *Handled);
    bool IsPressed() const { return m_pressed; }
    bool IsDragging() const { return m_dragging; }

    // ---- commands -------------------------------------------------------
    // The "script" command, then the control commands.
    bool DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;
    QString GetCmdList() override;
    QString GetPropList() override;
    bool IsAnimationCmd(const QString &s) override;

protected:
    void InitAllEvents(QStringList &events) override;
    bool DoLoadAttrItem(JsonNode *nd) override;
    void SetBindingValue(const QString &s) override;
    // Runs the control command of that name; false when there is none.
    virtual bool DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms);
    // Which controls' painting (before content) and paint (after content)
    // events reach OnConPainting and OnConPaint; null for none. A 3D layer
    // hooks only its content layer's paint event. The wrapped control, when
    // it forwards its events, needs no connection.
    void ConnectPaintHooks(ui::Control *paintingSource, ui::Control *paintSource);

private:
    // Runs the event's action when its name is not blank.
    void DoEventAction(const QString &aAction);
    void LogEvent(const char *what) const;
    void DragTo(QPointF Pos);
    void FreeEffects();
    void FreeMenuItems();

    QPointer<ui::Control> m_con;
    QString m_onClick, m_onDblClick, m_onMouseDown, m_onMouseUp, m_onMouseMove, m_onMouseEnter, m_onMouseLeave,
        m_onMouseWheelUp, m_onMouseWheelDown;
    bool m_mouseThrough = false;
    bool m_allowDrag = false;
    bool m_allowDragParent = false;

    QList<QPointer<ui::Effect>> m_efList;
    QList<TYMenuItem *> m_miList;
    // The value the last binding update brought, once one came.
    QString m_boundValue;
    bool m_hasBoundValue = false;

    bool m_pressed = false;
    qint64 m_lastMouseDownMs = 0;
    QPointF m_lastMouseDownPt;
    bool m_dragging = false;
    QPointF m_dragDownPt;

    QMetaObject::Connection m_paintingHook;
    QMetaObject::Connection m_paintHook;
    // The wrapped control forwards its events, and which of its paint
    // events are hooked.
    bool m_eventsForwarded = false;
    bool m_forwardPainting = false;
    bool m_forwardPaint = false;
};

} // namespace vt::scene
