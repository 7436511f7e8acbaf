/*
 * Turns property writes and mouse events into control state for text, a 3D layer and a selection
 * frame. For the 3D layer, a change of angle, depth or size ends in updateProjection(), which gets
 * a 2D transform from Projection3D; ContentProjection hands it to Qt for the content layer and its
 * children. The viewport moves child controls added to it onto that layer. The selection frame
 * records its bounds and the pointer at a left press and works out new bounds from them at each
 * move.
 */
#include "scene/controls/VtControls.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/ValueConvert.h"
#include "scene/controls/Projection3D.h"

#include <QMatrix4x4>
#include <QPainter>

#include <cmath>

namespace vt::scene {

using vt::ui::Control;
using vt::ui::FontStyle;
using vt::ui::MouseButton;
using vt::ui::ShiftState;

// ---- TvtText -----------------------------------------------------------------

TvtText::TvtText(QObject *aOwner) : vt::ui::Text(aOwner) {}

bool TvtText::hasStyle(FontStyle s) const
{
    return font()->style().testFlag(s);
}

void TvtText::setStyle(FontStyle s, bool on)
{
    vt::ui::FontStyles styles = font()->style();
    styles.setFlag(s, on);
    font()->setStyle(styles);
}

// Numbers outside 0..2 are ignored and the present alignment stays, so the cast gets a number that
// hAlign() can hand back unchanged.
void TvtText::SethAlign(int a)
{
    if (a < 0 || a > 2)
        return;
    setHorzTextAlign(vt::ui::TextAlign(a));
}

void TvtText::SetvAlign(int a)
{
    if (a < 0 || a > 2)
        return;
    setVertTextAlign(vt::ui::TextAlign(a));
}

// ---- TvtLayer ----------------------------------------------------------------

TvtLayer::TvtLayer(QObject *aOwner) : vt::ui::Layout(aOwner)
{
    // A layer is a plain control, not a pass-through layout: it takes the
    // mouse where none of its objects does, so a layer with a click action
    // of its own works; themes let it through with "mouseThrough".
    setHitTest(true);
}

// ---- Position3D --------------------------------------------------------------

Position3D::Position3D(QObject *parent) : vt::ui::SubObject(parent) {}

// Takes the three values together or not at all: an infinite or NaN one leaves all of them alone.
// Changing X, Y and Z in one call gives a single notification, and equal values give none.
void Position3D::set(qreal x, qreal y, qreal z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    if (x == m_x && y == m_y && z == m_z)
        return;
    m_x = x;
    m_y = y;
    m_z = z;
    notifyChanged();
}

bool Position3D::assignText(const QString &text)
{
    const auto v = vt::ui::convert::toNumbers(text, 3);
    if (!v)
        return false;
    set((*v)[0], (*v)[1], (*v)[2]);
    return true;
}

// arg() without the L flag writes in the C locale, so 1.5, 0 and -90 give "1.5,0,-90" anywhere and
// the comma stays a mere separator.
QString Position3D::toText() const
{
    return QStringLiteral("%1,%2,%3").arg(m_x).arg(m_y).arg(m_z);
}

bool Position3D::assign(const SubObject *other)
{
    auto *o = qobject_cast<const Position3D *>(other);
    if (!o)
        return false;
    set(o->m_x, o->m_y, o->m_z);
    return true;
}

// ---- TLayer3DContent ---------------------------------------------------------

ContentProjection::ContentProjection(TLayer3DContent *content) : QGraphicsTransform(content) {}

// In a QMatrix4x4 product the right factor acts first, so points go through what the matrix
// already holds and then through the projection.
void ContentProjection::applyTo(QMatrix4x4 *matrix) const
{
    *matrix = QMatrix4x4(m_t) * *matrix;
}

void ContentProjection::setTransform(const QTransform &t)
{
    if (t == m_t)
        return;
    m_t = t;
    update();
}

TLayer3DContent::TLayer3DContent(QObject *aOwner)
    : Control(aOwner), m_fill(new vt::ui::Brush(vt::ui::BrushKind::None, QColor::fromRgba(0xFFFFFFFF), this)),
      m_rotation(new Position3D(this)), m_projection(new ContentProjection(this))
{
    setHitTest(false);
    setLocked(true);
    setTransformations({m_projection});
    // The fill and the angles can be written directly through fill() and rotation3D(), so these
    // signals are what brings the repaint or the new projection.
    connect(m_fill, &vt::ui::SubObject::changed, this, &Control::repaint);
    connect(m_rotation, &vt::ui::SubObject::changed, this, &TLayer3DContent::updateProjection);
}

void TLayer3DContent::setDepth(qreal z)
{
    if (!std::isfinite(z) || z == m_depth)
        return;
    m_depth = z;
    updateProjection();
}

void TLayer3DContent::updateProjection()
{
    QTransform t;
    const bool shown = Projection3D::compute(size(), m_rotation->x(), m_rotation->y(), m_rotation->z(), m_depth, &t);
    if (shown)
        m_projection->setTransform(t);
    // A plane seen edge-on or behind the camera shows nothing and takes no
    // mouse; its last projection stays in place meanwhile.
    if (shown != m_shown) {
        m_shown = shown;
        setVisible(shown);
    }
}

void TLayer3DContent::resized()
{
    Control::resized();
    updateProjection();
}

void TLayer3DContent::paintContent(QPainter *painter)
{
    vt::ui::canvas::fillRect(painter, localRect(), 0, 0, vt::ui::canvas::kAllCorners, 1, *m_fill);
}

// ---- TVtLayer3D --------------------------------------------------------------

TVtLayer3D::TVtLayer3D(QObject *aOwner) : Control(aOwner)
{
    // Keeps itemChange() from acting on the content layer while it is being attached.
    m_routing = true;
    m_content = new TLayer3DContent(this);
    m_content->setParentControl(this);
    m_routing = false;
    setClipChildren(true);
    FitContent();
}

TVtLayer3D::~TVtLayer3D()
{
    // The content is a child item and a QObject child: the item tree frees
    // it with the viewport.
    m_content = nullptr;
}

Position3D *TVtLayer3D::RotationAngle() const
{
    return m_content ? m_content->rotation3D() : nullptr;
}

void TVtLayer3D::SetRotationAngle(qreal x, qreal y, qreal z)
{
    if (m_content)
        m_content->rotation3D()->set(x, y, z);
}

void TVtLayer3D::SetZ_axis(qreal z)
{
    if (m_content)
        m_content->setDepth(z);
}

void TVtLayer3D::FitContent()
{
    if (!m_content)
        return;
    m_content->setBounds(0, 0, width(), height());
    m_content->updateProjection();
    m_content->repaint();
}

void TVtLayer3D::resized()
{
    Control::resized();
    FitContent();
}

// The base class handles the change first; a control added to the viewport is then handed to the
// content layer. Items that are not Controls stay where they are.
QVariant TVtLayer3D::itemChange(GraphicsItemChange change, const QVariant &value)
{
    const QVariant result = Control::itemChange(change, value);
    if (change == ItemChildAddedChange && !m_routing && m_content) {
        auto *item = value.value<QGraphicsItem *>();
        auto *child = item ? qobject_cast<Control *>(item->toGraphicsObject()) : nullptr;
        if (child && child != m_content && !qobject_cast<TLayer3DContent *>(child)) {
            m_routing = true;
            child->setParentControl(m_content);
            m_routing = false;
        }
    }
    return result;
}

// ---- TvtSelection ------------------------------------------------------------

TvtSelection::TvtSelection(QObject *aOwner) : Control(aOwner)
{
    setAutoCapture(true);
}

void TvtSelection::SetHideSelection(bool on)
{
    if (on == m_hideSelection)
        return;
    m_hideSelection = on;
    repaint();
}

void TvtSelection::SetGripSize(qreal v)
{
    if (!std::isfinite(v) || v < 1 || v == m_gripSize)
        return;
    // paintOverhang() depends on m_gripSize, and Qt must hear of a geometry change before it
    // happens, or parts of the old grips could stay on screen.
    prepareGeometryChange();
    m_gripSize = v;
    repaint();
}

// The order is a contract: handleAt() returns the index plus one, and the edge tables in
// mouseMove() are indexed by it.
QList<QPointF> TvtSelection::handleCentres() const
{
    const qreal w = width(), h = height();
    return {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
}

// A point counts when it lies within m_gripSize of a centre on both axes, so at size 5 a grip
// drawn 5 wide catches the mouse over 10. Where grips overlap on a small frame, the first in order
// wins.
int TvtSelection::handleAt(QPointF local) const
{
    if (m_hideSelection)
        return 0;
    const QList<QPointF> c = handleCentres();
    for (int i = 0; i < c.size(); ++i)
        if (std::fabs(local.x() - c[i].x()) <= m_gripSize && std::fabs(local.y() - c[i].y()) <= m_gripSize)
            return i + 1;
    return 0;
}

void TvtSelection::mouseDown(MouseButton button, ShiftState shift, QPointF local)
{
    if (button == MouseButton::Left) {
        m_dragHandle = handleAt(local);
        // Kept in the parent's coordinates, since local ones shift with the frame during a drag.
        m_downParent = mapToParent(local);
        m_downBounds = boundsRect();
    }
    Control::mouseDown(button, shift, local);
}

void TvtSelection::mouseMove(ShiftState shift, QPointF local)
{
    if (m_dragHandle >= 0) {
        // Measured from the press and applied to the bounds of the press, so a frame held at its
        // minimum follows again when the pointer comes back.
        const QPointF d = mapToParent(local) - m_downParent;
        QRectF r = m_downBounds;
        if (m_dragHandle == 0) {
            r.translate(d);
        } else {
            // Which edges each handle moves, clockwise from the top left.
            static constexpr int kLeft[] = {1, 0, 0, 0, 0, 0, 1, 1};
            static constexpr int kTop[] = {1, 1, 1, 0, 0, 0, 0, 0};
            static constexpr int kRight[] = {0, 0, 1, 1, 1, 0, 0, 0};
            static constexpr int kBottom[] = {0, 0, 0, 0, 1, 1, 1, 0};
            // Handle 3, the top right corner, gives i = 2: kTop and kRight hold 1 there.
            const int i = m_dragHandle - 1;
            // Each moved edge stops m_minSize short of the opposite one: with left 100, right 150,
            // minimum 10 and d.x() 60, min(160, 140) puts left at 140.
            if (kLeft[i])
                r.setLeft(std::min(r.left() + d.x(), r.right() - m_minSize));
            if (kRight[i])
                r.setRight(std::max(r.right() + d.x(), r.left() + m_minSize));
            if (kTop[i])
                r.setTop(std::min(r.top() + d.y(), r.bottom() - m_minSize));
            if (kBottom[i])
                r.setBottom(std::max(r.bottom() + d.y(), r.top() + m_minSize));
            // Handles that move a side edge, corners included, let the width lead; the other two
            // let the height lead. A 200 by 100 frame has ratio 2, so 40 more at the right make it
            // 240 by 120.
            if (m_proportional && m_downBounds.height() > 0 && m_downBounds.width() > 0) {
                const qreal ratio = m_downBounds.width() / m_downBounds.height();
                if (kLeft[i] || kRight[i])
                    r.setHeight(r.width() / ratio);
                else
                    r.setWidth(r.height() * ratio);
            }
        }
        // The bounds are set before the signal, so a slot of onTrack reads the new ones.
        if (r != boundsRect()) {
            setBounds(r);
            Q_EMIT onTrack();
        }
    }
    Control::mouseMove(shift, local);
}

void TvtSelection::CancelPress()
{
    m_dragHandle = -1;
    releaseCapture();
}

void TvtSelection::mouseUp(MouseButton button, ShiftState shift, QPointF local)
{
    if (button == MouseButton::Left)
        m_dragHandle = -1;
    Control::mouseUp(button, shift, local);
}

void TvtSelection::paintContent(QPainter *painter)
{
    const QRectF r = localRect().adjusted(0.5, 0.5, -0.5, -0.5);
    vt::ui::StrokeBrush outline(vt::ui::BrushKind::Solid, QColor::fromRgba(0xFF1072C5));
    outline.setDash(vt::ui::StrokeDash::Dash);
    vt::ui::canvas::drawRect(painter, r, 0, 0, vt::ui::canvas::kAllCorners, 1, outline);
    if (m_hideSelection)
        return;
    vt::ui::Brush grip(vt::ui::BrushKind::Solid, QColor::fromRgba(0xFFFFFFFF));
    vt::ui::StrokeBrush gripEdge(vt::ui::BrushKind::Solid, QColor::fromRgba(0xFF1072C5));
    for (const QPointF &c : handleCentres()) {
        const QRectF g(c.x() - m_gripSize / 2, c.y() - m_gripSize / 2, m_gripSize, m_gripSize);
        vt::ui::canvas::fillRect(painter, g, 0, 0, vt::ui::canvas::kAllCorners, 1, grip);
        vt::ui::canvas::drawRect(painter, g, 0, 0, vt::ui::canvas::kAllCorners, 1, gripEdge);
    }
}

} // namespace vt::scene
