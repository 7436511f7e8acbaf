// The selection frame over the selected object of the design canvas.
//
// The frame lives on the scaled canvas (a child of the background
// rectangle); the object lives in the theme below the design root, perhaps
// on the turned content of a 3D layer. The frame's top left is the object's
// origin as the screen shows it, its size the object's size times the zoom.
// Dragging the frame or its handles moves and sizes the object live; on
// release the geometry is written through the property resolver and the
// property panel is told of "Position", "Width" and "Height".
#pragma once

#include "platform/ui/Control.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>

namespace vt::ui {
class Control;
}
namespace vt::scene {
class TvtPage;
class TvtSelection;
} // namespace vt::scene

namespace designer {

class TDesignCanvas;

// The object's origin in the coordinates of the frame's parent.
QPointF ObjectPosToSelection(const vt::ui::Control *object, const vt::ui::Control *frame);
// The frame's top left in the coordinates of the object's parent (on a 3D
// layer's content: in the content's plane).
QPointF SelectionPosToObject(const vt::ui::Control *frame, const vt::ui::Control *object);
// The nearest page the control lies on, or null.
vt::scene::TvtPage *GetYObjParentPage(const vt::ui::Control *control);

// The frame after an arrow key: Ctrl moves 10, no modifier moves 1, Shift
// (without Ctrl) sizes by 1 keeping the top left. False for other keys.
bool NudgeRect(QRectF frame, int key, Qt::KeyboardModifiers modifiers, QRectF *out);

// The selection frame's target dot, beside its top right corner: pressed,
// it pulls the drag line that picks a command target for the object.
class TTargetDot : public vt::ui::Control
{
    Q_OBJECT
public:
    static constexpr qreal Size = 12;
    explicit TTargetDot(QObject *owner = nullptr);

protected:
    void paintContent(QPainter *painter) override;
};

class TSelectionController : public QObject
{
    Q_OBJECT
public:
    explicit TSelectionController(TDesignCanvas *canvas, QObject *parent = nullptr);

    vt::scene::TvtSelection *frame() const;
    TTargetDot *targetDot() const { return m_dot; }
    // The frame's object, or null.
    vt::ui::Control *object() const;
    bool isMouseDown() const { return m_mouseDown; }
    // The frame moves or sizes its object (a drag, a nudge): the object
    // follows the frame, never the other way round.
    bool isLeading() const { return m_mouseDown || m_applying; }

    // The frame goes over a control (other objects hide it).
    void SelectObj(QObject *object);
    // The frame follows its object (after a zoom, an edit in the panel...).
    void UpdateSelectObj();
    void HideSelectObj();
    // The object takes the frame's place and size; with notify the panel's
    // bindings of "Position", "Width" and "Height" are refreshed.
    void UpdateObjBySelection(bool notify);
    // An arrow key for the selected object; false when nothing was done.
    bool Nudge(int key, Qt::KeyboardModifiers modifiers);

    // The form's parts: the page that becomes active, the bindings to
    // refresh (object, member), the object shown in the panel when the
    // frame is pressed, the frame hidden, a double click on the frame.
    std::function<void(vt::scene::TvtPage *)> onActivePage;
    std::function<void(QObject *, const QString &)> notifyBindings;
    std::function<void(QObject *)> onPressed;
    std::function<void()> onHidden;
    std::function<void(QObject *)> onDoubleClick;
    // A right-button press on the frame (its object's menu).
    std::function<void(QObject *)> onRightPress;
    // The target dot pressed, the pointer moved while it is held (screen
    // position), the dot released.
    std::function<void(QObject *)> onDotPressed;
    std::function<void(QPoint)> onDotMoved;
    std::function<void()> onDotReleased;

private:
    void framePressed();
    void frameTracked();
    void frameReleased();

    void placeDot();

    TDesignCanvas *m_canvas;
    TTargetDot *m_dot = nullptr;
    bool m_dotDown = false;
    QPointer<vt::ui::Control> m_object;
    bool m_mouseDown = false;
    bool m_applying = false;
};

} // namespace designer
