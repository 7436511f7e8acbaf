/*
 * Draws a list of commands as horizontal bars below a time ruler and lets the mouse slide a bar,
 * stretch its right end or flip its check box. Painting and hit testing share one geometry: rowTop
 * places a row, barRect builds on it, and the handle and check box are cut out of the bar. A left
 * press stores a row index in m_dragHandle or m_dragBar, moves rewrite that row's width or left,
 * and the release clears the index. The mouse code never writes to a command; signals tell the
 * owner which row changed.
 */
#include "designer/actions/CmdTimeline.h"

#include "foundation/Lang.h"
#include "scene/Actions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace designer::actions {

TCmdTimeline::TCmdTimeline(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lboxCmd"));
    setMinimumWidth(int(TimelineWidth));
    // The ruler and a few rows always show.
    setMinimumHeight(RowsTop + 1 + 4 * int(RowHeight));
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hover.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCmdTimeline::clear()
{
    m_rows.clear();
    m_current = -1;
    // Ends a drag under way, whose index would point at a row that is gone.
    m_dragBar = m_dragHandle = -1;
    m_scrollY = 0;
    update();
}

// A null command is allowed: the row then keeps the default bar and enabled state of Row. Returns
// the new row's index and leaves the current row alone.
int TCmdTimeline::addRow(vt::scene::TYCommand *cm, bool animates, const QString &text)
{
    Row r;
    r.cm = cm;
    r.animates = animates;
    r.text = text;
    if (cm) {
        r.bar = BarOf(*cm, animates);
        r.enabled = cm->enabled;
    }
    m_rows.push_back(r);
    update();
    return int(m_rows.size()) - 1;
}

void TCmdTimeline::removeRow(int row)
{
    if (row < 0 || row >= count())
        return;
    m_rows.erase(m_rows.begin() + row);
    // The current index follows its row: with row 3 current, removing row 1 makes it 2, and
    // removing row 3 itself leaves none (-1).
    if (m_current == row)
        m_current = -1;
    else if (m_current > row)
        --m_current;
    m_dragBar = m_dragHandle = -1;
    update();
}

void TCmdTimeline::moveRow(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    Row r = m_rows[size_t(from)];
    m_rows.erase(m_rows.begin() + from);
    // The target is the row's final index, counted after the erase: moving 0 to 2 in A B C D gives
    // B C A D.
    m_rows.insert(m_rows.begin() + to, r);
    if (m_current == from)
        m_current = to;
    update();
}

// The caller supplies bar and text, but the enabled state is read again from the command; a row
// without a command keeps the state it had.
void TCmdTimeline::updateRow(int row, const RBar &bar, const QString &text)
{
    if (row < 0 || row >= count())
        return;
    Row &r = m_rows[size_t(row)];
    r.bar = bar;
    r.text = text;
    if (r.cm)
        r.enabled = r.cm->enabled;
    update();
}

int TCmdTimeline::rowOf(const vt::scene::TYCommand *cm) const
{
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].cm == cm)
            return i;
    return -1;
}

void TCmdTimeline::setCurrentRow(int row)
{
    m_current = row >= 0 && row < count() ? row : -1;
    update();
}

void TCmdTimeline::setScrollY(int y)
{
    m_scrollY = std::max(0, y);
    update();
}

int TCmdTimeline::contentHeight() const
{
    // One pixel above the first row, the same one rowTop adds, and one below the last; an empty
    // list has no height at all.
    return count() > 0 ? 1 + count() * int(RowHeight) + 1 : 0;
}

int TCmdTimeline::rowsViewportHeight() const
{
    return std::max(0, height() - RowsTop);
}

int TCmdTimeline::rowTop(int row) const
{
    // In widget coordinates, so a scrolled row can lie above RowsTop, behind the ruler.
    return RowsTop + 1 + row * int(RowHeight) - m_scrollY;
}

QRectF TCmdTimeline::barRect(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const Row &r = m_rows[size_t(row)];
    return QRectF(r.bar.left, rowTop(row), r.bar.width, BarHeight);
}

QRectF TCmdTimeline::handleRect(int row) const
{
    if (row < 0 || row >= count() || !m_rows[size_t(row)].animates)
        return {};
    const QRectF b = barRect(row);
    // The last 5 pixels inside the bar, 3 in from top and bottom: a bar at 40 with width 100 has
    // its handle from 135 to 140.
    return QRectF(b.right() - 5, b.top() + 3, 5, b.height() - 6);
}

QRectF TCmdTimeline::checkRect(int row) const
{
    const QRectF b = barRect(row);
    if (b.isNull())
        return {};
    return QRectF(b.left() + 2, b.top() + 1, 16, 16);
}

int TCmdTimeline::rowAt(QPointF pos) const
{
    if (pos.y() < RowsTop)
        return -1;
    const double y = pos.y() - RowsTop - 1 + m_scrollY;
    // Needed before the cast: int() cuts toward zero, so a point just above the first row would
    // otherwise count as row 0.
    if (y < 0)
        return -1;
    const int row = int(y / RowHeight);
    return row < count() ? row : -1;
}

// ---- painting ------------------------------------------------------------------

void TCmdTimeline::paintRuler(QPainter &p)
{
    const QRectF ruler(0, 0, width(), RulerHeight);
    p.fillRect(ruler, QColor::fromRgba(RulerFill));
    p.setPen(QPen(QColor::fromRgba(BarStroke), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.drawLine(QPointF(0, RulerHeight - 0.5), QPointF(width(), RulerHeight - 0.5));
    p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, RulerHeight));
    const int n = int(std::lround(TimelineWidth / 20.0));
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    const QColor tick = QColor::fromRgba(TickColor);
    for (int b = 0; b < n; ++b) {
        // Each tick stands at the right edge of its 20 pixel cell; the half pixel keeps a one
        // pixel line sharp. Tick 0 is at 19.5 and tick 20, labelled 1, at 419.5, so a labelled
        // unit spans 400 pixels.
        const double x = b * 20 + 20 - 0.5;
        // Ticks 0, 20 and 40 are 11 long, 5, 10 and 15 are 9, the others 4.
        const double len = b % 20 == 0 ? 11 : (b % 5 == 0 ? 9 : 4);
        p.setPen(QPen(tick, 1));
        p.drawLine(QPointF(x, 1.5), QPointF(x, len - 0.5));
        QColor faint = tick;
        faint.setAlphaF(0.1f);
        p.setPen(QPen(faint, 1));
        p.drawLine(QPointF(x, len - 0.5), QPointF(x, RulerHeight - 1));
        if (b % 20 == 0) {
            p.setPen(tick);
            p.drawText(QRectF(x - 20, len - 2, 40, RulerHeight - (len - 2)), Qt::AlignHCenter | Qt::AlignTop,
                       QString::number(b / 20) + Lang(QStringLiteral("s")));
        }
    }
}

void TCmdTimeline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    p.save();
    // Keeps half-scrolled rows off the ruler, which is painted last, after this clip is restored.
    p.setClipRect(QRect(0, RowsTop, width(), height() - RowsTop));
    for (int i = 0; i < count(); ++i) {
        const double top = rowTop(i);
        if (top > height() || top + RowHeight < RowsTop)
            continue;
        if (i % 2 == 1)
            p.fillRect(QRectF(0, top, width(), RowHeight), QColor(0x36, 0x36, 0x36));
        const Row &r = m_rows[size_t(i)];
        const QRectF bar = barRect(i);
        p.setPen(QPen(QColor::fromRgba(BarStroke), 1));
        p.setBrush(QColor::fromRgba(i == m_current ? CurrentBarColor : BarColor));
        p.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
        p.save();
        // Cuts the check box, text and handle off at the end of a short bar; intersecting keeps
        // the clip below the ruler in force.
        p.setClipRect(bar, Qt::IntersectClip);
        // the check box
        const QRectF check = checkRect(i);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(check.adjusted(2.5, 2.5, -2.5, -2.5));
        if (r.enabled) {
            QPen tickPen(Qt::white, 2);
            p.setPen(tickPen);
            p.drawPolyline(QPolygonF({check.topLeft() + QPointF(4, 8), check.topLeft() + QPointF(7, 11),
                                      check.topLeft() + QPointF(12, 5)}));
        }
        // the text
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(Qt::white);
        // The check box area ends 18 pixels into the bar, so the text starts 3 pixels after it.
        p.drawText(bar.adjusted(21, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, r.text);
        // the duration handle
        if (r.animates) {
            QPen dotted(Qt::white, 1, Qt::DotLine);
            p.setPen(dotted);
            const QRectF h = handleRect(i);
            p.drawLine(QPointF(h.center().x(), h.top()), QPointF(h.center().x(), h.bottom()));
        }
        p.restore();
    }
    p.restore();
    paintRuler(p);
}

// ---- the mouse -----------------------------------------------------------------------

void TCmdTimeline::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const QPoint global = event->globalPosition().toPoint();
    const int row = rowAt(pos);
    // The handle wins over the check box on a bar as short as both.
    if (row >= 0 && handleRect(row).adjusted(-1, -3, 1, 3).contains(pos) && event->button() == Qt::LeftButton) {
        m_dragHandle = row;
        // Moves are measured from this point and the starting width, not from the previous move,
        // so clamping adds up no error: width 100 pressed at 138 and dragged to 158 asks for 120.
        m_lineDownX = pos.x();
        m_lineStartWidth = m_rows[size_t(row)].bar.width;
        Q_EMIT handlePressed(row);
        return;
    }
    if (row >= 0 && checkRect(row).contains(pos) && event->button() == Qt::LeftButton) {
        Row &r = m_rows[size_t(row)];
        // Flips only the row's copy. Unless the receiver of the signal stores the state in the
        // command, the next updateRow brings the old one back.
        r.enabled = !r.enabled;
        update();
        Q_EMIT enabledToggled(row, r.enabled);
        return;
    }
    if (row >= 0 && barRect(row).contains(pos)) {
        if (event->button() == Qt::LeftButton) {
            m_dragBar = row;
            // Where in the bar it was grabbed, so it does not jump to the pointer: a bar at 60
            // pressed at 75 keeps 15, and a move to 95 asks for left 80.
            m_cmdDownX = pos.x() - m_rows[size_t(row)].bar.left;
        }
        // Any button selects the row, though only the left one starts a drag. The signal comes
        // last, so its receivers already see the new current row.
        m_current = row;
        update();
        Q_EMIT barPressed(row, event->button(), global);
        return;
    }
    // The row is -1 below the last row, but valid beside a bar. Presses on the ruler emit nothing.
    if (pos.y() >= RowsTop)
        Q_EMIT emptyPressed(row, event->button(), global);
}

void TCmdTimeline::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (m_dragHandle >= 0 && m_dragHandle < count()) {
        Row &r = m_rows[size_t(m_dragHandle)];
        r.bar.width = ClampWidth(m_lineStartWidth + pos.x() - m_lineDownX);
        update();
        Q_EMIT handleMoved(m_dragHandle);
        return;
    }
    if (m_dragBar >= 0 && m_dragBar < count()) {
        Row &r = m_rows[size_t(m_dragBar)];
        r.bar.left = ClampLeft(pos.x() - m_cmdDownX);
        update();
        Q_EMIT barMoved(m_dragBar);
        return;
    }
    // No drag is on: the cursor shows what a press would start, tested in the same order as in
    // mousePressEvent.
    const int row = rowAt(pos);
    if (row >= 0 && handleRect(row).adjusted(-1, 0, 1, 0).contains(pos))
        setCursor(Qt::SizeHorCursor);
    else if (row >= 0 && checkRect(row).contains(pos))
        setCursor(Qt::PointingHandCursor);
    else if (row >= 0 && barRect(row).contains(pos))
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void TCmdTimeline::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragHandle >= 0) {
        // The index is cleared before the signal, so a receiver that changes the rows finds no
        // drag under way. The signal also follows a press without any move.
        const int row = std::exchange(m_dragHandle, -1);
        Q_EMIT handleReleased(row);
        return;
    }
    if (m_dragBar >= 0) {
        const int row = std::exchange(m_dragBar, -1);
        Q_EMIT barReleased(row);
    }
}

void TCmdTimeline::wheelEvent(QWheelEvent *event)
{
    // Sends only a direction, not a distance, and does not scroll: the owner answers through
    // setScrollY. Accepting the event keeps it from the parent widget.
    Q_EMIT wheelNotch(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

} // namespace designer::actions
