/*
 * Implements the basic item of the scene. Position, size, scale and rotation end up in Qt's item
 * position and transform through updateMatrix, while realign places the aligned children inside
 * the padded area. Changes that affect an aligned control's place go up through
 * parentShouldRealign, and m_realigning keeps a running layout from being entered again by the
 * changes it causes. Painting wraps the content in hooks and signals, and the input methods turn
 * calls into signals.
 */
#include "platform/ui/Control.h"

#include "platform/ui/CheckedNumber.h"

#include "platform/ui/Scene.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vt::ui {

namespace {
Control::ScriptRegistrar &scriptRegistrar()
{
    static Control::ScriptRegistrar registrar;
    return registrar;
}

// What the const reads of a control's rarely changed sub-objects answer
// while the control has not made them.
struct Unmade
{
    // These defaults must match the values the non-const accessors give to new objects; otherwise
    // a control would change its look the moment one is made.
    Position scale{nullptr, {1, 1}};
    Position rotationCenter{nullptr, {0.5, 0.5}};
    Bounds distances;
};

const Unmade &unmade()
{
    // Never freed: controls may outlive any owner it could be given.
    static const auto *defaults = new Unmade;
    return *defaults;
}
} // namespace

Control::Control(QObject *owner) : m_owner(owner), m_position(new vt::ui::Position(this))
{
    // paint ignores its style option, so Qt need not work out the exposed area for it.
    setFlag(ItemUsesExtendedStyleOption, false);
    // Input is dispatched by the Scene, never by Qt's item event delivery.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    // Moves reach the Qt item here, so setBounds need only set the point. An aligned control also
    // asks its parent for a new layout; while that parent is already laying out, the request is
    // dropped.
    connect(m_position, &SubObject::changed, this, [this] {
        updateMatrix();
        if (m_align != AlignLayout::None)
            parentShouldRealign();
    });
    updateMatrix();
}

Control::~Control() = default;

Position *Control::scaleObject()
{
    // The non-const accessors make the object on demand. Code that just reads should go through a
    // const control, as updateMatrix and realign do, so that untouched controls stay without one.
    return made(m_scale, [this] { return new Position(this, {1, 1}); }, &Control::updateMatrix);
}

const Position *Control::scaleObject() const
{
    return m_scale ? m_scale : &unmade().scale;
}

Position *Control::rotationCenter()
{
    return made(m_rotationCenter, [this] { return new Position(this, {0.5, 0.5}); }, &Control::updateMatrix);
}

const Position *Control::rotationCenter() const
{
    return m_rotationCenter ? m_rotationCenter : &unmade().rotationCenter;
}

Bounds *Control::margins()
{
    return made(m_margins, [this] { return new Bounds(this); }, &Control::parentShouldRealign);
}

const Bounds *Control::margins() const
{
    return m_margins ? m_margins : &unmade().distances;
}

Bounds *Control::padding()
{
    // Padding changes the room for this control's own children, so it lays out itself; margins
    // concern the parent's layout and go there instead.
    return made(m_padding, [this] { return new Bounds(this); }, &Control::realign);
}

const Bounds *Control::padding() const
{
    return m_padding ? m_padding : &unmade().distances;
}

// ---- tree -------------------------------------------------------------------

bool Control::isValidName(const QString &name)
{
    // An empty name is allowed and means unnamed: findControl refuses to search for it.
    return name.isEmpty() || isIdentifier(name);
}

bool Control::isIdentifier(QStringView name)
{
    // An identifier in the wide sense: a letter of any script or "_", then
    // letters, combining marks, digits or "_" (日期, Ämter, नमस्ते are names),
    // read by code points so that letters beyond the first plane count.
    if (name.isEmpty())
        return false;
    bool first = true;
    for (const char32_t u : name.toUcs4()) {
        const QChar::Category cat = QChar::category(u);
        const bool letter = QChar::isLetter(u) || u == U'_';
        const bool mark = cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining;
        const bool digit = cat == QChar::Number_DecimalDigit;
        // Marks and digits may follow but not lead: "_1" passes, "1_" fails.
        if (first ? !letter : !(letter || mark || digit))
            return false;
        first = false;
    }
    return true;
}

bool Control::setName(const QString &name)
{
    if (!isValidName(name))
        return false;
    setObjectName(name);
    return true;
}

Control *Control::parentControl() const
{
    QGraphicsItem *p = parentItem();
    // A parent item that is no Control gives nullptr, the same answer as no parent.
    return p ? qobject_cast<Control *>(p->toGraphicsObject()) : nullptr;
}

void Control::setParentControl(Control *parent)
{
    if (parent == this)
        return;
    for (Control *p = parent; p; p = p->parentControl())
        if (p == this)
            return; // would make a cycle
    // With a null parent the loop above does not run, and the control becomes a top-level item.
    setParentItem(parent);
}

QList<Control *> Control::controls() const
{
    QList<Control *> out;
    for (QGraphicsItem *child : childItems())
        if (auto *c = qobject_cast<Control *>(child->toGraphicsObject()))
            out.append(c);
    return out;
}

Control *Control::findControl(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    // Looks at direct children, not deeper. Names need not be unique; among equals the first in
    // child order is returned.
    for (Control *c : controls())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// Siblings in stacking order, back-most first.
static QList<QGraphicsItem *> siblingsOf(const Control *item)
{
    // childItems is already back-most first, whereas the scene's list is front first and has to be
    // reversed. Without a parent or a Scene the list stays empty.
    if (item->parentItem())
        return item->parentItem()->childItems();
    QList<QGraphicsItem *> out;
    if (Scene *s = item->uiScene()) {
        out = s->topLevelItemsFrontFirst();
        std::reverse(out.begin(), out.end());
    }
    return out;
}

void Control::bringToFront()
{
    const QList<QGraphicsItem *> siblings = siblingsOf(this);
    // Joins the highest z among the siblings instead of exceeding it: a control at 0 beside
    // siblings at 0 and 3 moves to 3. Repeated calls therefore do not drive z upwards, and
    // insertion order settles the rest.
    qreal z = zValue();
    for (QGraphicsItem *s : siblings)
        if (s != this)
            z = std::max(z, s->zValue());
    if (z != zValue()) {
        setZValue(z);
    }
    // Equal z keeps insertion order: move every later sibling before this one.
    for (QGraphicsItem *s : siblingsOf(this))
        if (s != this && s->zValue() == zValue())
            s->stackBefore(this);
    takeTopLevelKey(true);
    // realign serves children in stacking order, so the new order can change which of two controls
    // with the same align mode gets the outer edge.
    parentShouldRealign();
}

void Control::sendToBack()
{
    const QList<QGraphicsItem *> siblings = siblingsOf(this);
    qreal z = zValue();
    for (QGraphicsItem *s : siblings)
        if (s != this)
            z = std::min(z, s->zValue());
    if (z != zValue())
        setZValue(z);
    // Fetched again because a new z value changes the order. The list runs from the back, so going
    // before the first sibling of equal z goes before all of them.
    for (QGraphicsItem *s : siblingsOf(this))
        if (s != this && s->zValue() == zValue()) {
            stackBefore(s);
            break;
        }
    takeTopLevelKey(false);
    parentShouldRealign();
}

void Control::takeTopLevelKey(bool front)
{
    // Needs both a Scene and the lack of a parent item, which is why itemChange calls this when
    // either changes. In other cases the old key stays.
    if (Scene *s = uiScene(); s && !parentItem())
        m_stackKey = s->nextStackKey(front);
}

Scene *Control::uiScene() const
{
    return qobject_cast<Scene *>(scene());
}

// ---- geometry ---------------------------------------------------------------

void Control::setSize(QSizeF size)
{
    // Must come before the clamp, which would let NaN through and turn infinity into the largest
    // size.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
        return;
    // No negative sizes, none off into infinity.
    size = QSizeF(std::clamp<qreal>(size.width(), 0, kMaxCoordinate), std::clamp<qreal>(size.height(), 0, kMaxCoordinate));
    // An unchanged size ends here, so a layout that assigns the same bounds again sends no
    // onResize and starts no further layout.
    if (std::fabs(size.width() - m_size.width()) < 1e-9 && std::fabs(size.height() - m_size.height()) < 1e-9)
        return;
    // Qt must hear of this before m_size changes, because boundingRect depends on it and the
    // scene's index would otherwise hold a stale area.
    prepareGeometryChange();
    m_size = size;
    // The rotation centre is a fraction of the size, so the transform has to follow. Children are
    // laid out next, so resized and the onResize handlers find them in place.
    updateMatrix();
    realign();
    resized();
    Q_EMIT onResize();
    if (m_align != AlignLayout::None)
        parentShouldRealign();
}

void Control::setBounds(qreal x, qreal y, qreal w, qreal h)
{
    m_position->setPoint({x, y});
    setSize({w, h});
}

void Control::setRotationAngle(qreal degrees)
{
    // The angle is not wrapped: 370 stays 370 and counts as a change from 10.
    if (!std::isfinite(degrees) || std::fabs(degrees - m_rotationAngle) < 1e-9)
        return;
    m_rotationAngle = degrees;
    updateMatrix();
}

void Control::updateMatrix()
{
    // Reading through a const pointer picks the const accessors, which answer with shared defaults
    // instead of making objects.
    const Control *self = this;
    const QPointF s = self->scaleObject()->point();
    const QPointF centre = self->rotationCenter()->point();
    // The centre is taken in scaled coordinates: a width of 100 at scale 2 with centre 0.5 gives
    // 100, the middle of the 200 drawn.
    const qreal cx = centre.x() * m_size.width() * s.x();
    const qreal cy = centre.y() * m_size.height() * s.y();
    // Scale first, then turn about the (scaled) rotation centre.
    QTransform t;
    // QTransform applies the latest call to a point first, so scale, written last, acts before the
    // rotation. Moving it above this block would turn first and skew controls with unequal scales.
    if (m_rotationAngle != 0) {
        t.translate(cx, cy);
        t.rotate(m_rotationAngle);
        t.translate(-cx, -cy);
    }
    t.scale(s.x(), s.y());
    setPos(m_position->point());
    setTransform(t);
}

bool Control::pointInObject(QPointF absolute) const
{
    // Tests the plain rectangle in local coordinates, so rotation and scale count but the paint
    // overhang does not.
    return localRect().contains(absoluteToLocal(absolute));
}

int Control::left() const
{
    // Cuts towards zero, unlike floor: 10.7 gives 10 and -0.5 gives 0.
    return int(std::trunc(m_position->x()));
}

int Control::top() const
{
    return int(std::trunc(m_position->y()));
}

void Control::setControlOpacity(qreal o)
{
    if (!std::isfinite(o))
        return;
    setOpacity(std::clamp<qreal>(o, 0, 1));
}

void Control::setClipChildren(bool on)
{
    if (on == m_clipChildren)
        return;
    m_clipChildren = on;
    // Qt clips to shape, which is the plain rectangle, so children are cut at the control's edge
    // even where its own painting overhangs.
    setFlag(ItemClipsChildrenToShape, on);
    repaint();
}

void Control::setClipParent(bool on)
{
    if (on == m_clipParent)
        return;
    m_clipParent = on;
    // The flag alters what the parent paints, through clipHoles, so the parent is repainted and
    // not this control.
    if (Control *p = parentControl())
        p->repaint();
}

void Control::setCursorShape(Qt::CursorShape c)
{
    m_cursor = c;
    if (Scene *s = uiScene(); s && s->hovered() == this)
        s->refreshCursor();
}

// ---- layout -----------------------------------------------------------------

void Control::setAlign(AlignLayout a)
{
    if (a == m_align)
        return;
    m_align = a;
    parentShouldRealign();
}

void Control::enableAlign()
{
    // Surplus calls are ignored. Reaching zero does not start a layout, and requests made
    // meanwhile were dropped, so the caller has to ask for one.
    if (m_disableAlign > 0)
        --m_disableAlign;
}

void Control::parentShouldRealign()
{
    if (Control *p = parentControl())
        p->realign();
}

void Control::realign()
{
    // Placing a child fires its change handlers, which call back here through parentShouldRealign.
    // Without this guard each placement would start another full layout.
    if (m_realigning || m_disableAlign > 0)
        return;
    const QList<Control *> children = controls();
    bool any = false;
    for (Control *c : children)
        if (c->m_align != AlignLayout::None && c->isControlVisible())
            any = true;
    // Recorded even when nothing is aligned, so that a Scale child added later is measured against
    // the latest size and not against an old one.
    const QSizeF oldSize = m_lastAlignSize;
    m_lastAlignSize = m_size;
    if (!any)
        return;
    m_realigning = true;
    // client is the room still free; the edge passes below cut it down step by step.
    QRectF client = std::as_const(*this).padding()->applyTo(localRect());

    // Takes the slot including margins and gives the control what lies inside: a slot 100 wide
    // with margins of 10 on both sides leaves 80. Margins larger than the slot give size 0, not a
    // negative one.
    auto place = [](Control *c, qreal x, qreal y, qreal w, qreal h) {
        const Bounds *m = std::as_const(*c).margins();
        c->setBounds(x + m->left(), y + m->top(), std::max<qreal>(0, w - m->left() - m->right()),
                     std::max<qreal>(0, h - m->top() - m->bottom()));
    };
    // Serves the visible children whose mode is listed, in child order. Order counts for the edge
    // modes: of two Top controls, the back-most gets the upper place.
    auto pass = [&](std::initializer_list<AlignLayout> modes, auto &&fn) {
        for (Control *c : children) {
            if (!c->isControlVisible())
                continue;
            for (AlignLayout m : modes)
                if (c->m_align == m) {
                    fn(c);
                    break;
                }
        }
    };
    // The slot is the control's height plus its margins, so the height survives repeated layouts.
    // A control 30 high with margins of 5 above and below takes 40: it sits 5 down, keeps its 30,
    // and the free area starts 40 lower.
    auto top = [&](Control *c) {
        const Bounds *m = std::as_const(*c).margins();
        const qreal h = c->height() + m->top() + m->bottom();
        place(c, client.left(), client.top(), client.width(), h);
        client.setTop(client.top() + h);
    };
    auto bottom = [&](Control *c) {
        const Bounds *m = std::as_const(*c).margins();
        const qreal h = c->height() + m->top() + m->bottom();
        place(c, client.left(), client.bottom() - h, client.width(), h);
        client.setBottom(client.bottom() - h);
    };
    auto leftSide = [&](Control *c) {
        const Bounds *m = std::as_const(*c).margins();
        const qreal w = c->width() + m->left() + m->right();
        place(c, client.left(), client.top(), w, client.height());
        client.setLeft(client.left() + w);
    };
    auto rightSide = [&](Control *c) {
        const Bounds *m = std::as_const(*c).margins();
        const qreal w = c->width() + m->left() + m->right();
        place(c, client.right() - w, client.top(), w, client.height());
        client.setRight(client.right() - w);
    };
    // The sequence decides who gets the corners: top and bottom strips span the full free width,
    // and the sides fit between them. The Most modes go first and so lie outside the ordinary
    // ones. Client has to wait until all edges are taken.
    pass({AlignLayout::MostTop}, top);
    pass({AlignLayout::MostBottom}, bottom);
    pass({AlignLayout::MostLeft}, leftSide);
    pass({AlignLayout::MostRight}, rightSide);
    pass({AlignLayout::Top}, top);
    pass({AlignLayout::Bottom}, bottom);
    pass({AlignLayout::Left}, leftSide);
    pass({AlignLayout::Right}, rightSide);

    // The padded area before any edge was cut off; the Fit modes below measure against this and
    // may overlap docked controls.
    const QRectF full = std::as_const(*this).padding()->applyTo(localRect());
    // client is not reduced here, so several Client children receive the same area and lie on top
    // of one another.
    pass({AlignLayout::Client}, [&](Control *c) {
        place(c, client.left(), client.top(), client.width(), client.height());
    });
    // Ignores padding and docked edges and covers the whole control, though place still takes off
    // the child's margins.
    pass({AlignLayout::Contents}, [&](Control *c) {
        place(c, 0, 0, width(), height());
    });
    pass({AlignLayout::Center, AlignLayout::VertCenter, AlignLayout::HorzCenter, AlignLayout::Horizontal,
          AlignLayout::Vertical},
         [&](Control *c) {
             const Bounds *m = std::as_const(*c).margins();
             const qreal w = c->width(), h = c->height();
             // Centres between the margins: in a free width of 200 from 0, with a left margin of
             // 20 and a control 100 wide, x is 20 + 80 / 2 = 60. A control that is too wide sticks
             // out equally on both sides.
             const qreal cx = client.left() + m->left() + (client.width() - m->left() - m->right() - w) / 2;
             const qreal cy = client.top() + m->top() + (client.height() - m->top() - m->bottom() - h) / 2;
             const qreal fullW = std::max<qreal>(0, client.width() - m->left() - m->right());
             const qreal fullH = std::max<qreal>(0, client.height() - m->top() - m->bottom());
             switch (c->m_align) {
             case AlignLayout::Center: c->setBounds(cx, cy, w, h); break;
             case AlignLayout::VertCenter: c->setBounds(client.left() + m->left(), cy, fullW, h); break;
             case AlignLayout::HorzCenter: c->setBounds(cx, client.top() + m->top(), w, fullH); break;
             // Stretches across the free width but keeps its own y; Vertical does the same with x
             // and the free height.
             case AlignLayout::Horizontal: c->setBounds(client.left() + m->left(), c->position()->y(), fullW, h); break;
             case AlignLayout::Vertical: c->setBounds(c->position()->x(), client.top() + m->top(), w, fullH); break;
             default: break;
             }
         });
    pass({AlignLayout::Scale}, [&](Control *c) {
        // Without a former size there is no ratio to scale by, and dividing by zero would give
        // unusable bounds.
        if (oldSize.width() <= 0 || oldSize.height() <= 0)
            return;
        // A parent growing from 100 to 150 wide gives 1.5, so a child at x 10 and 20 wide moves to
        // 15 and becomes 30 wide. A layout without a size change gives 1 and leaves the child
        // alone.
        const qreal fx = m_size.width() / oldSize.width(), fy = m_size.height() / oldSize.height();
        const QRectF b = c->boundsRect();
        c->setBounds(b.x() * fx, b.y() * fy, b.width() * fx, b.height() * fy);
    });
    pass({AlignLayout::Fit, AlignLayout::FitLeft, AlignLayout::FitRight}, [&](Control *c) {
        const Bounds *m = std::as_const(*c).margins();
        const QRectF area = m->applyTo(full);
        if (c->width() <= 0 || c->height() <= 0 || area.width() <= 0 || area.height() <= 0)
            return;
        // The smaller ratio keeps the proportions and the whole control inside: 100 by 50 in an
        // area of 200 by 200 gives min(2, 4) = 2, so 200 by 100, placed 50 down. The next layout
        // then finds a ratio of 1.
        const qreal k = std::min(area.width() / c->width(), area.height() / c->height());
        const qreal w = c->width() * k, h = c->height() * k;
        qreal x = area.left() + (area.width() - w) / 2;
        if (c->m_align == AlignLayout::FitLeft)
            x = area.left();
        else if (c->m_align == AlignLayout::FitRight)
            x = area.right() - w;
        c->setBounds(x, area.top() + (area.height() - h) / 2, w, h);
    });
    m_realigning = false;
}

// ---- painting ---------------------------------------------------------------

void Control::endUpdate()
{
    // Surplus calls are ignored, so the count cannot drop below zero and leave later updates
    // blocked.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0)
        repaint();
}

bool Control::isUpdating() const
{
    // An open update on any ancestor control holds back this one's repaints too.
    for (const Control *c = this; c; c = c->parentControl())
        if (c->m_updateCount > 0)
            return true;
    return false;
}

void Control::repaint()
{
    if (!isUpdating())
        update();
}

QRectF Control::boundingRect() const
{
    // Widens the rectangle on all sides: 100 by 40 with an overhang of 3 becomes 106 by 46,
    // starting at -3, -3. Painting must stay inside it, or Qt may leave traces behind when the
    // item moves.
    const qreal o = paintOverhang();
    return localRect().adjusted(-o, -o, o, o);
}

QPainterPath Control::shape() const
{
    QPainterPath p;
    // Leaves out the overhang, so shadows or thick outlines painted there do not widen the area
    // used for clipping and holes.
    p.addRect(localRect());
    return p;
}

void Control::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Hooks and signal handlers may change the painter; save and restore keep that, and the clip
    // below, from reaching the next item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // Children with ClipParent cut their area out of this control's own
    // painting (they are drawn themselves afterwards).
    const QPainterPath holes = clipHoles();
    if (!holes.isEmpty()) {
        QPainterPath keep;
        // Starts from the bounding rectangle, not the local one, so the overhang can still be
        // painted.
        keep.addRect(boundingRect());
        painter->setClipPath(keep.subtracted(holes), Qt::IntersectClip);
    }
    const QRectF r = localRect();
    // The order is fixed: painting and onPainting come under the content, afterPaint and onPaint
    // over it. The clip stays in force for all of them, so the holes remain free.
    painting(painter, r);
    Q_EMIT onPainting(painter, r);
    paintContent(painter);
    afterPaint(painter, r);
    Q_EMIT onPaint(painter, r);
    painter->restore();
}

QPainterPath Control::clipHoles() const
{
    // Paths are mapped into this control's coordinates, so a rotated child cuts a rotated hole.
    // Hidden children cut none, since nothing would fill it.
    QPainterPath holes;
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children)
        if (auto *c = qobject_cast<Control *>(child->toGraphicsObject()); c && c->m_clipParent && c->isControlVisible())
            holes.addPath(c->mapToParent(c->shape()));
    return holes;
}

void Control::paintContent(QPainter *) {}
void Control::painting(QPainter *, const QRectF &) {}
void Control::afterPaint(QPainter *, const QRectF &) {}
void Control::resized() {}

QVariant Control::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemParentHasChanged:
        // parentControl already answers with the new parent here; the former one learns of the
        // loss through its own ItemChildRemovedChange.
        if (m_align != AlignLayout::None)
            parentShouldRealign();
        takeTopLevelKey(true);
        break;
    case ItemSceneHasChanged:
        takeTopLevelKey(true);
        break;
    case ItemVisibleHasChanged:
        if (m_align != AlignLayout::None)
            parentShouldRealign();
        // Showing or hiding such a child opens or closes a hole in the parent, which has to be
        // redrawn to match.
        if (Control *p = parentControl(); p && m_clipParent)
            p->repaint();
        break;
    case ItemChildAddedChange:
    case ItemChildRemovedChange: {
        auto *item = value.value<QGraphicsItem *>();
        auto *c = item ? qobject_cast<Control *>(item->toGraphicsObject()) : nullptr;
        // Controls without an align mode take no room from the others, so adding or removing one
        // needs no layout.
        if (c && c->m_align != AlignLayout::None)
            realign();
        break;
    }
    default:
        break;
    }
    return QGraphicsObject::itemChange(change, value);
}

// ---- input ------------------------------------------------------------------

void Control::mouseDown(MouseButton button, ShiftState shift, QPointF local)
{
    // Captures before the signal, so a handler finds the control captured and may release it
    // again.
    if (m_autoCapture)
        capture();
    Q_EMIT onMouseDown(button, shift, local);
}

void Control::mouseMove(ShiftState shift, QPointF local)
{
    Q_EMIT onMouseMove(shift, local);
}

void Control::mouseUp(MouseButton button, ShiftState shift, QPointF local)
{
    Q_EMIT onMouseUp(button, shift, local);
}

void Control::dblClick()
{
    Q_EMIT onDblClick();
}

void Control::click()
{
    Q_EMIT onClick();
}

void Control::mouseEnter()
{
    Q_EMIT onMouseEnter();
}

void Control::mouseLeave()
{
    Q_EMIT onMouseLeave();
}

void Control::mouseWheel(ShiftState shift, int delta, bool &handled)
{
    // The flag goes out as a pointer, so what a directly connected handler writes reaches the
    // caller's variable.
    Q_EMIT onMouseWheel(shift, delta, &handled);
}

void Control::capture()
{
    if (Scene *s = uiScene())
        s->setCaptured(this);
}

void Control::releaseCapture()
{
    // Gives up the capture just when this control holds it, so a late call cannot take it from
    // another.
    if (Scene *s = uiScene(); s && s->captured() == this)
        s->setCaptured(nullptr);
}

bool Control::isCaptured() const
{
    Scene *s = uiScene();
    return s && s->captured() == this;
}

// ---- script registration ----------------------------------------------------

void Control::setScriptRegistrar(ScriptRegistrar registrar)
{
    // One registrar serves all controls; a later call replaces it, and an empty one turns
    // registration off.
    scriptRegistrar() = std::move(registrar);
}

void Control::LuaRegObj(lua_State *L, QObject *aObj, const QString &aClassName, const QString &InstanceName)
{
    if (!L || !aObj)
        return;
    const ScriptRegistrar &r = scriptRegistrar();
    if (!r)
        return;
    // A failed registration leaves the object without a script name; the
    // theme goes on loading.
    try {
        r(L, aObj, aClassName, InstanceName);
    } catch (...) {
    }
}

void Control::LuaRegSubObj(lua_State *, const QString &) {}

} // namespace vt::ui
