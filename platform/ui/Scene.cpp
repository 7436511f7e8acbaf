#include "platform/ui/Scene.h"

#include "platform/ui/Control.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>

namespace vt::ui {

namespace {

Control *controlOf(QGraphicsItem *item)
{
    return item ? qobject_cast<Control *>(item->toGraphicsObject()) : nullptr;
}

// Front-most hit below (and including) `item`: children are drawn over
// their parent and so are tried first; a control that clips its children
// only passes on points inside itself.
//
// Every object of a page is tried, so each try is kept cheap: an item's
// shape is asked for only where it clips its children, and a childless
// item costs a few flags and one mapped point.
Control *hitBelow(QGraphicsItem *item, QPointF scenePos)
{
    if (!item->isVisible())
        return nullptr;
    const QList<QGraphicsItem *> children = item->childItems(); // ascending stacking order
    if (!children.isEmpty()
        && (!(item->flags() & QGraphicsItem::ItemClipsChildrenToShape)
            || item->contains(item->mapFromScene(scenePos)))) {
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if ((*it)->flags() & QGraphicsItem::ItemStacksBehindParent)
                continue;
            if (Control *hit = hitBelow(*it, scenePos))
                return hit;
        }
    }
    if (Control *c = controlOf(item); c && c->hitTest() && c->isEnabled() && c->pointInObject(scenePos))
        return c;
    for (QGraphicsItem *child : children)
        if (child->flags() & QGraphicsItem::ItemStacksBehindParent)
            if (Control *hit = hitBelow(child, scenePos))
                return hit;
    return nullptr;
}

} // namespace

Scene::Scene(QObject *parent) : QGraphicsScene(parent)
{
    // Controls move and resize all the time; a BSP index only costs here.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

Scene::~Scene() = default;

QList<QGraphicsItem *> Scene::topLevelItemsFrontFirst() const
{
    QList<QGraphicsItem *> top;
    for (QGraphicsItem *item : items())
        if (!item->parentItem())
            top.append(item);
    auto key = [](const QGraphicsItem *i) {
        const Control *c = controlOf(const_cast<QGraphicsItem *>(i));
        return c ? c->m_stackKey : 0;
    };
    std::stable_sort(top.begin(), top.end(), [&](const QGraphicsItem *a, const QGraphicsItem *b) {
        if (a->zValue() != b->zValue())
            return a->zValue() > b->zValue();
        return key(a) > key(b);
    });
    return top;
}

Control *Scene::objectAtPoint(QPointF pos) const
{
    for (QGraphicsItem *item : topLevelItemsFrontFirst())
        if (Control *hit = hitBelow(item, pos))
            return hit;
    return nullptr;
}

void Scene::setCaptured(Control *control)
{
    m_captured = control;
}

void Scene::setHovered(Control *control)
{
    if (m_hovered == control)
        return;
    QPointer<Control> old = m_hovered;
    m_hovered = control;
    if (old) {
        old->setMouseOver(false);
        old->mouseLeave();
    }
    if (control && m_hovered == control) {
        control->setMouseOver(true);
        control->mouseEnter();
    }
    refreshCursor();
}

void Scene::updateHover(QPointF pos)
{
    setHovered(objectAtPoint(pos));
}

void Scene::refreshCursor()
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    for (Control *c = m_hovered; c; c = c->parentControl())
        if (c->cursorShape() != Qt::ArrowCursor) {
            shape = c->cursorShape();
            break;
        }
    for (QGraphicsView *v : views())
        if (v->viewport()->cursor().shape() != shape)
            v->viewport()->setCursor(shape);
}

void Scene::handleMouseDown(QPointF pos, MouseButton button, ShiftState shift)
{
    switch (button) {
    case MouseButton::Left: m_buttons |= Qt::LeftButton; break;
    case MouseButton::Right: m_buttons |= Qt::RightButton; break;
    case MouseButton::Middle: m_buttons |= Qt::MiddleButton; break;
    }
    if (!m_captured)
        updateHover(pos);
    QPointer<Control> target = m_captured ? m_captured.data() : objectAtPoint(pos);
    m_pressed = target;
    if (!target)
        return;
    target->mouseDown(button, shift, target->absoluteToLocal(pos));
    if (shift.testFlag(ShiftFlag::Double) && target)
        target->dblClick();
}

void Scene::handleMouseMove(QPointF pos, ShiftState shift)
{
    if (m_captured) {
        m_captured->mouseMove(shift, m_captured->absoluteToLocal(pos));
        return;
    }
    updateHover(pos);
    if (QPointer<Control> target = objectAtPoint(pos))
        target->mouseMove(shift, target->absoluteToLocal(pos));
}

void Scene::handleMouseUp(QPointF pos, MouseButton button, ShiftState shift)
{
    switch (button) {
    case MouseButton::Left: m_buttons &= ~Qt::LeftButton; break;
    case MouseButton::Right: m_buttons &= ~Qt::RightButton; break;
    case MouseButton::Middle: m_buttons &= ~Qt::MiddleButton; break;
    }
    QPointer<Control> target = m_captured ? m_captured.data() : objectAtPoint(pos);
    if (target) {
        target->mouseUp(button, shift, target->absoluteToLocal(pos));
        if (target && target == m_pressed && target->pointInObject(pos))
            target->click();
    }
    if (m_buttons == Qt::NoButton) {
        m_captured = nullptr;
        m_pressed = nullptr;
        updateHover(pos);
    }
}

bool Scene::handleWheel(QPointF pos, int delta, ShiftState shift)
{
    QPointer<Control> c = m_captured ? m_captured.data() : objectAtPoint(pos);
    bool handled = false;
    while (c && !handled) {
        c->mouseWheel(shift, delta, handled);
        if (!c)
            break;
        c = c->parentControl();
    }
    return handled;
}

void Scene::handleLeave()
{
    if (!m_captured)
        setHovered(nullptr);
}

QImage Scene::renderToImage(QSize size, const QColor &background, QRectF source)
{
    const QRectF src = source.isEmpty() ? sceneRect() : source;
    const QSize sz = size.isEmpty() ? src.size().toSize() : size;
    QImage img(sz.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter p(&img);
    render(&p, QRectF(QPointF(0, 0), QSizeF(img.size())), src, Qt::IgnoreAspectRatio);
    p.end();
    return img;
}

void Scene::popupMenu(QMenu *menu)
{
    if (menu && !menu->isEmpty())
        menu->popup(QCursor::pos());
}

void Scene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    MouseButton b;
    if (!mouseButtonOf(event->button(), &b))
        return;
    handleMouseDown(event->scenePos(), b, shiftStateOf(event->modifiers(), event->buttons()));
    event->accept();
}

void Scene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    MouseButton b;
    if (!mouseButtonOf(event->button(), &b))
        return;
    handleMouseDown(event->scenePos(), b,
                    shiftStateOf(event->modifiers(), event->buttons()) | ShiftFlag::Double);
    event->accept();
}

void Scene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    handleMouseMove(event->scenePos(), shiftStateOf(event->modifiers(), event->buttons()));
    event->accept();
}

void Scene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    MouseButton b;
    if (!mouseButtonOf(event->button(), &b))
        return;
    handleMouseUp(event->scenePos(), b, shiftStateOf(event->modifiers(), event->buttons()));
    event->accept();
}

void Scene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (event->orientation() != Qt::Vertical)
        return;
    event->setAccepted(handleWheel(event->scenePos(), event->delta(),
                                   shiftStateOf(event->modifiers(), event->buttons())));
}

bool Scene::event(QEvent *event)
{
    if (event->type() == QEvent::GraphicsSceneLeave)
        handleLeave();
    return QGraphicsScene::event(event);
}

// ---- view -------------------------------------------------------------------

namespace {

// The raster engine hands every fill of more than about a hundred spans to
// the global thread pool in parts of 64 and waits for them. A scene frame is
// dozens of small pictures, turned and antialiased, each a few such fills;
// waking a sleeping thread per part then costs more than the part's pixels,
// and the more threads sleep the more are woken. Two threads keep the split
// (and so every pixel as it was) while the parts mostly find a thread still
// awake. The program's own background work runs on pools of its own.
void limitPaintThreads()
{
    static const bool done = [] {
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(std::min(pool->maxThreadCount(), 2));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

SceneView::SceneView(Scene *scene, QWidget *parent) : QGraphicsView(scene, parent)
{
    limitPaintThreads();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    // Every control's paint keeps the painter as it found it (save and
    // restore around its drawing): the view need not keep it again.
    setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
    setMouseTracking(true);
}

void SceneView::paintEvent(QPaintEvent *event)
{
    const bool quiet = !m_lastPaint.isValid() || m_lastPaint.elapsed() > kQuietMs;
    m_lastPaint.start();
    if (viewportUpdateMode() == MinimalViewportUpdate && event->region().rectCount() > kManyRects)
        switchUpdateMode(BoundingRectViewportUpdate);
    else if (viewportUpdateMode() == BoundingRectViewportUpdate && quiet)
        switchUpdateMode(MinimalViewportUpdate);
    const QRegion region = event->region();
    const QRect around = region.boundingRect();
    if (around.height() <= kBandRows) {
        QGraphicsView::paintEvent(event);
        return;
    }
    // Each band is a paint of its own: the view finds the objects it meets
    // and draws them clipped to it, so no fill is tall enough to be split.
    for (int top = around.top(); top <= around.bottom(); top += kBandRows) {
        m_band = QRect(around.left(), top, around.width(), std::min(kBandRows, around.bottom() + 1 - top));
        const QRegion part = region & m_band;
        if (part.isEmpty())
            continue;
        QPaintEvent bandEvent(part);
        QGraphicsView::paintEvent(&bandEvent);
    }
    m_band = QRect();
}

void SceneView::drawBackground(QPainter *painter, const QRectF &rect)
{
    // The view keeps no painter state around its background
    // (DontSavePainterState), so the band's clip holds for every object
    // drawn after it in this paint.
    if (!m_band.isEmpty()) {
        // The band is in the viewport's pixels, whatever the view shows.
        const QTransform world = painter->worldTransform();
        painter->resetTransform();
        painter->setClipRect(m_band, Qt::IntersectClip);
        painter->setWorldTransform(world);
    }
    QRect exposed = viewportTransform().mapRect(rect).toAlignedRect() & viewport()->rect();
    if (!m_band.isEmpty())
        exposed &= m_band;
    if (backdropHides(exposed))
        return;
    QGraphicsView::drawBackground(painter, rect);
}

void SceneView::setBackdrop(QGraphicsObject *item)
{
    m_backdrop = item;
}

bool SceneView::backdropHides(const QRect &viewportRect) const
{
    const QGraphicsObject *item = m_backdrop.data();
    if (!item || item->scene() != scene() || !item->isVisible() || item->effectiveOpacity() < 1 || item->graphicsEffect())
        return false;
    QPainterPath area = item->opaqueArea();
    if (!area.isEmpty() && item->isClipped())
        area = area.intersected(item->clipPath());
    if (area.isEmpty())
        return false;
    // The rectangle's whole pixels, in the item's coordinates, must lie in
    // the opaque area, so that no pixel is left partly covered. They are
    // taken a thousandth of a pixel in from each edge: an edge on the
    // area's own then counts as inside, and so thin a sliver shows in no
    // pixel.
    bool invertible = false;
    const QTransform back = (item->sceneTransform() * viewportTransform()).inverted(&invertible);
    constexpr qreal kInside = 1.0 / 1024;
    return invertible &&
           area.contains(back.mapRect(QRectF(viewportRect).adjusted(kInside, kInside, -kInside, -kInside)));
}

void SceneView::switchUpdateMode(ViewportUpdateMode mode)
{
    // The view keeps what changed since this paint in the form of the mode
    // it was in, and the other mode does not read it: one whole repaint
    // covers it.
    setViewportUpdateMode(mode);
    viewport()->update();
}

Scene *SceneView::uiScene() const
{
    return qobject_cast<Scene *>(scene());
}

// ---- helpers ----------------------------------------------------------------

ShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    ShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s |= ShiftFlag::Shift;
    if (modifiers & Qt::AltModifier)
        s |= ShiftFlag::Alt;
    if (modifiers & Qt::ControlModifier)
        s |= ShiftFlag::Ctrl;
    if (buttons & Qt::LeftButton)
        s |= ShiftFlag::Left;
    if (buttons & Qt::RightButton)
        s |= ShiftFlag::Right;
    if (buttons & Qt::MiddleButton)
        s |= ShiftFlag::Middle;
    return s;
}

bool mouseButtonOf(Qt::MouseButton qt, MouseButton *out)
{
    switch (qt) {
    case Qt::LeftButton: *out = MouseButton::Left; return true;
    case Qt::RightButton: *out = MouseButton::Right; return true;
    case Qt::MiddleButton: *out = MouseButton::Middle; return true;
    default: return false;
    }
}

} // namespace vt::ui
