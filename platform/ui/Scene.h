// A theme scene: the controls of one window, their input dispatch and
// offscreen rendering.
//
// Input follows the framework's rules rather than Qt's item events: the
// target of a press is the front-most visible, enabled, hit-testable control
// under the point (children of a control that does not hit-test are still
// hit); a control with AutoCapture (or one that called capture()) gets every
// event until the buttons are released; only that one control is "hovered"
// (entering a child leaves the parent); a double click arrives as a second
// mouse down flagged ShiftFlag::Double followed by dblClick(); the wheel
// goes to the control under the point and climbs to its parents until one
// marks it handled.
//
// The handle* entry points take scene coordinates so that other input
// sources (the desktop's global mouse hook, tests) feed the same dispatcher
// as the view does.
#pragma once

#include "platform/ui/UiTypes.h"

#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>

class QMenu;

namespace vt::ui {

class Control;

class Scene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit Scene(QObject *parent = nullptr);
    ~Scene() override;

    void handleMouseDown(QPointF pos, MouseButton button, ShiftState shift);
    void handleMouseMove(QPointF pos, ShiftState shift);
    void handleMouseUp(QPointF pos, MouseButton button, ShiftState shift);
    // True when a control marked the wheel handled.
    bool handleWheel(QPointF pos, int delta, ShiftState shift);
    // The pointer left the scene: the hovered control gets mouseLeave().
    void handleLeave();

    // The control a press at this point would reach, or nullptr.
    Control *objectAtPoint(QPointF pos) const;
    Control *captured() const { return m_captured; }
    void setCaptured(Control *control);
    Control *hovered() const { return m_hovered; }

    // Renders `source` (the scene rectangle when empty) into a new image of
    // `size` (the source size when empty), over `background`.
    QImage renderToImage(QSize size = {}, const QColor &background = Qt::transparent, QRectF source = {});

    // Shows the hovered control's cursor (or its nearest ancestor's) in
    // every view of the scene.
    void refreshCursor();

    // A stacking key for a top-level control: above (or below) every key
    // given so far.
    qint64 nextStackKey(bool front) { return front ? ++m_frontKey : --m_backKey; }
    // Top-level items, front-most first.
    QList<QGraphicsItem *> topLevelItemsFrontFirst() const;

    // Shows a popup menu at the mouse cursor without blocking.
    static void popupMenu(QMenu *menu);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateHover(QPointF pos);
    void setHovered(Control *control);

    QPointer<Control> m_captured;
    QPointer<Control> m_hovered;
    QPointer<Control> m_pressed;
    Qt::MouseButtons m_buttons;
    qint64 m_frontKey = 0;
    qint64 m_backKey = 0;
};

// The view that shows a scene: no scroll bars or frame, scene origin at
// the top left, antialiased, repainting only what changed.
// Repaints only the changed parts of the scene while few things change (a
// clock, a text); while many objects move at once it repaints the rectangle
// around all of them instead, since painting through a clip of dozens of
// rectangles costs several times the pixels it saves. It goes back once
// the paints stop coming frame after frame.
class SceneView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit SceneView(Scene *scene, QWidget *parent = nullptr);
    Scene *uiScene() const;

    // The item under all the others, as a wallpaper is. Where it is opaque
    // (its opaqueArea(), shown whole: visible, not faded, cut or given an
    // effect) the view's background would never show, and is not filled.
    void setBackdrop(QGraphicsObject *item);
    // Whether the backdrop covers every pixel of this rectangle of the
    // viewport with its own opaque ones.
    bool backdropHides(const QRect &viewportRect) const;

    // More rectangles than this in one repaint switch to the rectangle
    // around them.
    static constexpr int kManyRects = 24;
    // A pause between paints this long ends the switch (milliseconds).
    static constexpr int kQuietMs = 500;
    // A repaint taller than this is painted in bands of at most this many
    // rows: the raster engine hands any fill of 96 spans or more (one a
    // row where edges are not antialiased, as for turned pictures) to
    // helper threads in parts and waits for them, and the hand-offs cost
    // more than the parts when the frame is many pictures of a hundred or
    // two rows each.
    static constexpr int kBandRows = 95;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void switchUpdateMode(ViewportUpdateMode mode);

    QElapsedTimer m_lastPaint;
    // The band being painted, in viewport coordinates; empty outside one.
    QRect m_band;
    QPointer<QGraphicsObject> m_backdrop;
};

// Helpers for building shift states from Qt's event data.
ShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
bool mouseButtonOf(Qt::MouseButton qt, MouseButton *out);

} // namespace vt::ui
