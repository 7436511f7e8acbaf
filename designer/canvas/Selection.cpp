/*
 * Keeps the selection frame and the selected control in step, in both directions. SelectObj stores
 * the control and UpdateSelectObj lays the frame over it; dragging the frame or nudging it by key
 * goes the other way, through UpdateObjBySelection, which writes the frame's bounds into the
 * control. Positions are converted by way of scene coordinates, while sizes are multiplied or
 * divided by the canvas zoom. Presses, releases and the pull of the target dot are passed on
 * through callbacks, each tested before it is called.
 */
#include "designer/canvas/Selection.h"

#include "designer/canvas/DesignCanvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Shapes.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"

#include <QCursor>
#include <QPainter>
#include <QScopedValueRollback>

#include <cmath>

namespace designer {

using vt::ui::Control;

// Gives the object's top left in the coordinates of the frame's parent, which is what the frame's
// own position is measured in. Without a parent the scene position is used as it is; a null
// argument gives (0, 0).
QPointF ObjectPosToSelection(const Control *object, const Control *frame)
{
    if (!object || !frame)
        return {};
    // Scene coordinates already pass through every 3D layer's projection.
    const QPointF absolute = object->localToAbsolute(QPointF(0, 0));
    const Control *host = frame->parentControl();
    return host ? host->absoluteToLocal(absolute) : absolute;
}

// The inverse of ObjectPosToSelection: the frame's top left in the coordinates of the object's
// parent, ready to be written as the object's position.
QPointF SelectionPosToObject(const Control *frame, const Control *object)
{
    if (!object || !frame)
        return {};
    const QPointF absolute = frame->localToAbsolute(QPointF(0, 0));
    const Control *parent = object->parentControl();
    return parent ? parent->absoluteToLocal(absolute) : absolute;
}

vt::scene::TvtPage *GetYObjParentPage(const Control *control)
{
    return control ? control->findAncestor<vt::scene::TvtPage>() : nullptr;
}

// Ctrl moves by 10, Shift resizes by 1 and wins only without Ctrl, and a bare arrow moves by 1. A
// frame at (20, 30) goes to (30, 30) with Ctrl+Right, while Shift+Left makes it 1 narrower. For
// any other key the result is false and *out is left untouched.
bool NudgeRect(QRectF frame, int key, Qt::KeyboardModifiers modifiers, QRectF *out)
{
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    if (modifiers & Qt::ControlModifier)
        frame.translate(10 * dx, 10 * dy);
    else if (modifiers & Qt::ShiftModifier)
        frame.setSize(QSizeF(frame.width() + dx, frame.height() + dy));
    else
        frame.translate(dx, dy);
    *out = frame;
    return true;
}

namespace {

// Pictures and texts that size themselves: the frame shows only its outline.
bool sizesItself(const Control *c)
{
    const vt::scene::KindDescriptor *d = vt::scene::KindRegistry::DescriptorOf(c);
    if (!d || !d->sizesItself)
        return false;
    // The kind must allow it and the control's AutoSize must be on; a missing property counts as
    // off. The cast only satisfies the property reader, as nothing is written here.
    return vt::ui::PropertyByPath(const_cast<Control *>(c), u"AutoSize", false).toBool();
}

} // namespace

TTargetDot::TTargetDot(QObject *owner) : Control(owner)
{
    setName(QStringLiteral("rcTargetDot"));
    // Held while the line is pulled, wherever the pointer goes.
    setAutoCapture(true);
    setCursorShape(Qt::CrossCursor);
}

void TTargetDot::paintContent(QPainter *painter)
{
    const QPointF c(width() / 2, height() / 2);
    const QColor blue = QColor::fromRgba(0xFF1E90FF);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(c, 5, 5);
    // Multiplied into the current opacity, so that a fade already set on the painter is kept. The
    // restore below ends it before the outline is drawn.
    painter->setOpacity(painter->opacity() * 0.8);
    painter->setBrush(blue);
    painter->drawEllipse(c, 3, 3);
    painter->restore();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(blue, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(c, 5, 5);
    painter->restore();
}

// The dot is a child of the frame, so it moves and hides with it; only a change of the frame's
// size calls for placing it again.
TSelectionController::TSelectionController(TDesignCanvas *canvas, QObject *parent)
    : QObject(parent), m_canvas(canvas)
{
    vt::scene::TvtSelection *f = frame();
    m_dot = new TTargetDot;
    m_dot->setParentControl(f);
    m_dot->setSize(QSizeF(TTargetDot::Size, TTargetDot::Size));
    placeDot();
    connect(f, &Control::onResize, this, &TSelectionController::placeDot);
    connect(m_dot, &Control::onMouseDown, this, [this](vt::ui::MouseButton b, vt::ui::ShiftState, QPointF) {
        if (b != vt::ui::MouseButton::Left || !m_object)
            return;
        // Set only for a left press with an object selected, so moves and releases without such a
        // press are ignored.
        m_dotDown = true;
        if (onDotPressed)
            onDotPressed(m_object);
    });
    connect(m_dot, &Control::onMouseMove, this, [this](vt::ui::ShiftState, QPointF) {
        if (m_dotDown && onDotMoved)
            onDotMoved(QCursor::pos());
    });
    connect(m_dot, &Control::onMouseUp, this, [this](vt::ui::MouseButton b, vt::ui::ShiftState, QPointF) {
        if (b != vt::ui::MouseButton::Left || !m_dotDown)
            return;
        m_dotDown = false;
        if (onDotReleased)
            onDotReleased();
    });
    connect(f, &Control::onMouseDown, this, [this](vt::ui::MouseButton b, vt::ui::ShiftState, QPointF) {
        if (b == vt::ui::MouseButton::Left)
            framePressed();
        else if (b == vt::ui::MouseButton::Right && m_object && onRightPress)
            onRightPress(m_object);
    });
    connect(f, &vt::scene::TvtSelection::onTrack, this, &TSelectionController::frameTracked);
    connect(f, &Control::onMouseUp, this, [this](vt::ui::MouseButton b, vt::ui::ShiftState, QPointF) {
        if (b == vt::ui::MouseButton::Left)
            frameReleased();
    });
    connect(f, &Control::onDblClick, this, [this] {
        if (!m_object || !onDoubleClick)
            return;
        // What the double click opens takes the release: the frame's press
        // ends here, or the object would follow the pointer afterwards.
        frame()->CancelPress();
        // With this cleared, a release that still arrives is ignored by frameReleased.
        m_mouseDown = false;
        onDoubleClick(m_object);
    });
}

void TSelectionController::placeDot()
{
    // Beside the frame's right edge, level with its top.
    m_dot->setPosition(QPointF(frame()->width() + 10, -TTargetDot::Size / 2));
}

vt::scene::TvtSelection *TSelectionController::frame() const
{
    return m_canvas->selectionObj();
}

Control *TSelectionController::object() const
{
    return m_object.data();
}

// Anything that is not a Control, null included, leaves the present selection as it was;
// HideSelectObj is the way to clear it.
void TSelectionController::SelectObj(QObject *object)
{
    auto *c = qobject_cast<Control *>(object);
    if (!c)
        return;
    m_object = c;
    frame()->SetTagObject(c);
    UpdateSelectObj();
}

// Call this again whenever the object or the zoom has changed, as the frame does not follow by
// itself. If the object is gone, the frame is hidden.
void TSelectionController::UpdateSelectObj()
{
    Control *c = m_object.data();
    if (!c) {
        HideSelectObj();
        return;
    }
    // The page is made active before the object's position is read below.
    if (vt::scene::TvtPage *page = GetYObjParentPage(c); page && onActivePage)
        onActivePage(page);
    vt::scene::TvtSelection *f = frame();
    f->SetHideSelection(false);
    // A disabled or locked object can still be selected, but its frame is disabled too, so it
    // cannot be dragged.
    if (!c->isControlEnabled() || c->isLocked()) {
        f->setControlEnabled(false);
        f->SetHideSelection(true);
    } else {
        f->setControlEnabled(true);
        f->SetHideSelection(sizesItself(c));
    }
    // The frame lies on the scaled canvas: at 150% an object of 200 by 50 gets a frame of 300 by
    // 75.
    const double s = m_canvas->zoomFactor();
    const QPointF at = ObjectPosToSelection(c, f);
    f->setBounds(at.x(), at.y(), c->width() * s, c->height() * s);
    f->bringToFront();
    f->setVisible(true);
}

// The object and the press are dropped before onHidden runs, so the callback already finds nothing
// selected.
void TSelectionController::HideSelectObj()
{
    m_object.clear();
    m_mouseDown = false;
    frame()->SetTagObject(nullptr);
    frame()->setVisible(false);
    if (onHidden)
        onHidden();
}

// With notify false only the object changes, as during a drag; with true the bindings are told as
// well, once the final values are written.
void TSelectionController::UpdateObjBySelection(bool notify)
{
    Control *c = m_object.data();
    if (!c)
        return;
    vt::scene::TvtSelection *f = frame();
    const double s = m_canvas->zoomFactor();
    const QPointF at = SelectionPosToObject(f, c);
    // The frame is the source here: it is not put back over the object
    // between the four writes.
    const QScopedValueRollback<bool> applying(m_applying, true);
    // Through the same paths the panel and the layout use, in whole theme
    // pixels: the layout keeps whole pixels, and a frame on a scaled canvas
    // would leave the object between two, shown by the panel as one and
    // saved as the other.
    vt::ui::SetPropertyByPath(c, u"Position.X", std::round(at.x()));
    vt::ui::SetPropertyByPath(c, u"Position.Y", std::round(at.y()));
    // At 150% a frame 100 wide gives 66.67, which is stored as 67.
    vt::ui::SetPropertyByPath(c, u"Width", std::round(f->width() / s));
    vt::ui::SetPropertyByPath(c, u"Height", std::round(f->height() / s));
    if (notify && notifyBindings) {
        notifyBindings(c, QStringLiteral("Position"));
        notifyBindings(c, QStringLiteral("Width"));
        notifyBindings(c, QStringLiteral("Height"));
    }
}

// True means that the key was used. The step is in canvas units, so at 50% zoom one arrow press
// moves the object by 2 theme pixels.
bool TSelectionController::Nudge(int key, Qt::KeyboardModifiers modifiers)
{
    vt::scene::TvtSelection *f = frame();
    if (!m_object || !f->isVisible())
        return false;
    QRectF r;
    if (!NudgeRect(f->boundsRect(), key, modifiers, &r))
        return false;
    f->setBounds(r);
    UpdateObjBySelection(true);
    return true;
}

void TSelectionController::framePressed()
{
    m_mouseDown = true;
    if (m_object && onPressed)
        onPressed(m_object);
}

// Tracking outside a press is ignored, so the object changes only while the user is dragging.
void TSelectionController::frameTracked()
{
    if (m_mouseDown)
        UpdateObjBySelection(false);
}

void TSelectionController::frameReleased()
{
    if (!m_mouseDown)
        return;
    UpdateObjBySelection(true);
    m_canvas->layDesignRoot()->repaint();
    // Lays the frame over the rounded object: a frame dragged to 100 at 150% stored 67, so it now
    // becomes 100.5 wide.
    UpdateSelectObj();
    m_mouseDown = false;
}

} // namespace designer
