// The base of every visual control of a theme scene.
//
// A control is a QGraphicsObject with the framework's geometry: a float
// Position (top left, in the parent's coordinates), Width and Height, a
// Scale, and a RotationAngle about RotationCenter (fractions of the size).
// Children are child items, kept in z-order (front-most last). The owner
// given at construction is only a hint for finding host interfaces; the
// parent item and whoever deletes the control decide its lifetime. QObject
// children of a control are its sub-objects, effects and animations; child
// controls are child items, enumerated by controls().
//
// Published names are the ones theme files and scripts use: every path the
// property resolver (PropertyResolver.h) takes reaches these properties.
#pragma once

#include "platform/ui/SubObjects.h"
#include "platform/ui/UiTypes.h"

#include <QGraphicsObject>
#include <QPointer>

#include <functional>

struct lua_State;

namespace vt::ui {

class Scene;

class Control : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName)
    Q_PROPERTY(vt::ui::Position *Position READ position CONSTANT)
    Q_PROPERTY(qreal Width READ width WRITE setWidth)
    Q_PROPERTY(qreal Height READ height WRITE setHeight)
    Q_PROPERTY(vt::ui::Position *Scale READ scaleObject CONSTANT)
    Q_PROPERTY(qreal RotationAngle READ rotationAngle WRITE setRotationAngle)
    Q_PROPERTY(vt::ui::Position *RotationCenter READ rotationCenter CONSTANT)
    Q_PROPERTY(qreal Opacity READ opacity WRITE setControlOpacity)
    Q_PROPERTY(qreal AbsoluteOpacity READ absoluteOpacity)
    Q_PROPERTY(bool Visible READ isControlVisible WRITE setVisible)
    Q_PROPERTY(bool Enabled READ isControlEnabled WRITE setControlEnabled)
    Q_PROPERTY(bool HitTest READ hitTest WRITE setHitTest)
    Q_PROPERTY(bool ClipChildren READ clipChildren WRITE setClipChildren)
    Q_PROPERTY(bool ClipParent READ clipParent WRITE setClipParent)
    Q_PROPERTY(bool Locked READ isLocked WRITE setLocked)
    Q_PROPERTY(bool AutoCapture READ autoCapture WRITE setAutoCapture)
    Q_PROPERTY(Qt::CursorShape Cursor READ cursorShape WRITE setCursorShape)
    Q_PROPERTY(vt::ui::AlignLayout Align READ align WRITE setAlign)
    Q_PROPERTY(vt::ui::Bounds *Margins READ margins CONSTANT)
    Q_PROPERTY(vt::ui::Bounds *Padding READ padding CONSTANT)
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(bool IsMouseOver READ isMouseOver)
    // The control extension theme objects publish.
    Q_PROPERTY(vt::ui::Position *YScale READ scaleObject CONSTANT)
    Q_PROPERTY(qreal RotateAngle READ GetRotateAngle WRITE SetRotateAngle)
    Q_PROPERTY(vt::ui::Position *RotateCenter READ GetRotateCenter CONSTANT)
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(bool MouseThrough READ mouseThrough WRITE setMouseThrough)
    Q_PROPERTY(bool LockPosition READ isLocked WRITE setLocked)
    Q_PROPERTY(QRectF ControlRect READ controlRect WRITE setControlRect)

public:
    explicit Control(QObject *owner = nullptr);
    ~Control() override;

    // ---- tree -----------------------------------------------------------
    QObject *owner() const { return m_owner; }
    void setOwner(QObject *owner) { m_owner = owner; }
    QString name() const { return objectName(); }
    // Names are identifiers (isIdentifier) or empty; anything else is
    // refused and false is answered.
    bool setName(const QString &name);
    static bool isValidName(const QString &name);
    // A letter of any script or "_", then letters, combining marks, decimal
    // digits of any script or "_". Never empty.
    static bool isIdentifier(QStringView name);

    Control *parentControl() const;
    void setParentControl(Control *parent);
    // Direct child controls in z-order, front-most last.
    QList<Control *> controls() const;
    // A direct child control by name, without case.
    Control *findControl(const QString &name) const;
    template <class T> T *findAncestor() const
    {
        for (Control *p = parentControl(); p; p = p->parentControl())
            if (auto *t = qobject_cast<T *>(p))
                return t;
        return nullptr;
    }
    void bringToFront();
    void sendToBack();
    Scene *uiScene() const;

    // ---- geometry -------------------------------------------------------
    vt::ui::Position *position() const { return m_position; }
    void setPosition(QPointF p) { m_position->setPoint(p); }
    qreal width() const { return m_size.width(); }
    qreal height() const { return m_size.height(); }
    QSizeF size() const { return m_size; }
    void setWidth(qreal w) { setSize({w, m_size.height()}); }
    void setHeight(qreal h) { setSize({m_size.width(), h}); }
    void setSize(QSizeF size);
    void setBounds(qreal x, qreal y, qreal w, qreal h);
    void setBounds(const QRectF &r) { setBounds(r.x(), r.y(), r.width(), r.height()); }
    // (x, y, width, height) in the parent's coordinates, before scale and rotation
    QRectF boundsRect() const { return QRectF(m_position->point(), m_size); }
    QRectF localRect() const { return QRectF(QPointF(0, 0), m_size); }

    // Scale, RotationCenter, Margins and Padding are made on the first
    // non-const access: most controls keep the defaults, and each is an
    // object with its connection. Until then the const reads answer objects
    // that hold the defaults (scale 1, centre 0.5, no distances).
    vt::ui::Position *scaleObject();
    const vt::ui::Position *scaleObject() const;
    qreal rotationAngle() const { return m_rotationAngle; }
    void setRotationAngle(qreal degrees);
    vt::ui::Position *rotationCenter();
    const vt::ui::Position *rotationCenter() const;

    // Local to scene ("absolute") coordinates and back.
    QTransform absoluteMatrix() const { return sceneTransform(); }
    QPointF localToAbsolute(QPointF p) const { return mapToScene(p); }
    QPointF absoluteToLocal(QPointF p) const { return mapFromScene(p); }
    // Whether an absolute point falls inside the control's local rectangle.
    virtual bool pointInObject(QPointF absolute) const;

    qreal absoluteOpacity() const { return effectiveOpacity(); }
    void setControlOpacity(qreal o);
    bool isControlVisible() const { return isVisibleTo(parentItem()); }
    bool isControlEnabled() const { return isEnabled(); }
    void setControlEnabled(bool e) { setEnabled(e); }

    bool hitTest() const { return m_hitTest; }
    void setHitTest(bool on) { m_hitTest = on; }
    bool clipChildren() const { return m_clipChildren; }
    void setClipChildren(bool on);
    bool clipParent() const { return m_clipParent; }
    void setClipParent(bool on);
    bool isLocked() const { return m_locked; }
    void setLocked(bool on) { m_locked = on; }
    bool autoCapture() const { return m_autoCapture; }
    void setAutoCapture(bool on) { m_autoCapture = on; }
    // Qt::ArrowCursor means "as the parent".
    Qt::CursorShape cursorShape() const { return m_cursor; }
    void setCursorShape(Qt::CursorShape c);
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

    // ---- layout ---------------------------------------------------------
    AlignLayout align() const { return m_align; }
    void setAlign(AlignLayout a);
    Bounds *margins();
    const Bounds *margins() const;
    Bounds *padding();
    const Bounds *padding() const;
    // Lays out the aligned children inside the client area (local rect less
    // Padding). Nothing happens while alignment is disabled.
    void realign();
    void disableAlign() { ++m_disableAlign; }
    void enableAlign();
    bool isAlignDisabled() const { return m_disableAlign > 0; }

    // ---- painting -------------------------------------------------------
    // Repaint requests inside the bracket are dropped for this control and
    // its children; the end of the outermost bracket repaints once.
    void beginUpdate() { ++m_updateCount; }
    void endUpdate();
    bool isUpdating() const;
    // Schedules a repaint of the control's area unless an update bracket of
    // it or an ancestor is open.
    void repaint();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) final;
    // The areas of visible children with ClipParent, in this control's
    // coordinates: its own painting leaves them out.
    QPainterPath clipHoles() const;

    // ---- input (called by the Scene's dispatcher) -----------------------
    virtual void mouseDown(MouseButton button, ShiftState shift, QPointF local);
    virtual void mouseMove(ShiftState shift, QPointF local);
    virtual void mouseUp(MouseButton button, ShiftState shift, QPointF local);
    virtual void dblClick();
    virtual void click();
    virtual void mouseEnter();
    virtual void mouseLeave();
    virtual void mouseWheel(ShiftState shift, int delta, bool &handled);
    bool isMouseOver() const { return m_mouseOver; }
    // Routes every mouse event to this control until released or until all
    // buttons are up.
    void capture();
    void releaseCapture();
    bool isCaptured() const;

    // ---- control extension ----------------------------------------------
    qreal GetRotateAngle() const { return m_rotationAngle; }
    void SetRotateAngle(qreal degrees) { setRotationAngle(degrees); }
    vt::ui::Position *GetRotateCenter() { return rotationCenter(); }
    const vt::ui::Position *GetRotateCenter() const { return rotationCenter(); }
    void SetRotateCenter(QPointF fractions) { rotationCenter()->setPoint(fractions); }
    void SetScaleXY(qreal x, qreal y) { scaleObject()->setPoint({x, y}); }
    int left() const;
    int top() const;
    void setLeft(int x) { m_position->setX(x); }
    void setTop(int y) { m_position->setY(y); }
    bool mouseThrough() const { return !m_hitTest; }
    void setMouseThrough(bool on) { m_hitTest = !on; }
    // (x, y, x + width, y + height)
    QRectF controlRect() const { return boundsRect(); }
    void setControlRect(const QRectF &r) { setBounds(r); }

    // Registers the control with a theme script. The default hands it to the
    // registrar the script engine installed; object kinds override it.
    virtual void LuaRegObj(lua_State *L, QObject *aObj, const QString &aClassName, const QString &InstanceName);
    // Registers inner objects; does nothing here.
    virtual void LuaRegSubObj(lua_State *L, const QString &InstanceName);
    using ScriptRegistrar =
        std::function<void(lua_State *L, QObject *obj, const QString &className, const QString &instanceName)>;
    static void setScriptRegistrar(ScriptRegistrar registrar);

Q_SIGNALS:
    // Before and after the control's own content; children paint later.
    void onPainting(QPainter *painter, const QRectF &rect);
    void onPaint(QPainter *painter, const QRectF &rect);
    void onResize();
    void onMouseDown(vt::ui::MouseButton button, vt::ui::ShiftState shift, QPointF local);
    void onMouseMove(vt::ui::ShiftState shift, QPointF local);
    void onMouseUp(vt::ui::MouseButton button, vt::ui::ShiftState shift, QPointF local);
    void onDblClick();
    void onClick();
    void onMouseEnter();
    void onMouseLeave();
    // Set *handled to stop the wheel from reaching the parents.
    void onMouseWheel(vt::ui::ShiftState shift, int delta, bool *handled);

protected:
    // The framework's Paint: the control's own content in local coordinates.
    virtual void paintContent(QPainter *painter);
    // Subclass hooks around the content, before the signals fire.
    virtual void painting(QPainter *painter, const QRectF &rect);
    virtual void afterPaint(QPainter *painter, const QRectF &rect);
    virtual void resized();
    // How far painting may reach outside the local rectangle (antialiased
    // edges, strokes); part of the repainted area.
    virtual qreal paintOverhang() const { return 1; }

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

    // Makes a rarely changed sub-object the first time it is asked for and
    // has its changes call `changed`.
    template <class T, class Make> T *made(T *&slot, Make make, void (Control::*changed)())
    {
        if (!slot) {
            slot = make();
            connect(slot, &SubObject::changed, this, changed);
        }
        return slot;
    }

private:
    friend class Scene;
    void updateMatrix();
    void parentShouldRealign();
    void setMouseOver(bool over) { m_mouseOver = over; }
    void takeTopLevelKey(bool front);

    QPointer<QObject> m_owner;
    vt::ui::Position *m_position;
    vt::ui::Position *m_scale = nullptr;
    vt::ui::Position *m_rotationCenter = nullptr;
    Bounds *m_margins = nullptr;
    Bounds *m_padding = nullptr;
    QSizeF m_size{50, 50};
    QSizeF m_lastAlignSize{50, 50};
    qreal m_rotationAngle = 0;
    AlignLayout m_align = AlignLayout::None;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    int m_tag = 0;
    int m_updateCount = 0;
    int m_disableAlign = 0;
    bool m_hitTest = true;
    bool m_clipChildren = false;
    bool m_clipParent = false;
    bool m_locked = false;
    bool m_autoCapture = false;
    bool m_mouseOver = false;
    bool m_realigning = false;
    // Order among the scene's top-level items (larger is nearer the front);
    // Qt keeps that order privately.
    qint64 m_stackKey = 0;
};

} // namespace vt::ui
