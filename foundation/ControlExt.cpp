/*
 * Paints dashed outlines and centred grids, cuts picture strips into frames, maps scene points to
 * the screen and inspects or restyles child buttons of a widget. The painting routines set up
 * their own stroke, recolour it between lines and bracket the work with save and restore, so the
 * caller's painter state comes back unchanged. Missing objects lead to an early return or a
 * fallback value.
 */
#include "foundation/ControlExt.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/SubObjects.h"

#include <QAbstractButton>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include <cmath>

using namespace vt::ui;

void DrawBevelRect(QPainter *canvas, const QRectF &rect, const QColor &firstColour, const QColor &secondColour)
{
    if (!canvas)
        return;
    // Half a unit inwards keeps a stroke one unit wide, centred on its path, within rect.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    canvas->save();
    StrokeBrush stroke(BrushKind::Solid, firstColour);
    stroke.setDash(StrokeDash::Dash);
    stroke.setThickness(1);
    if (firstColour == secondColour) {
        canvas::drawRect(canvas, r, 0, 0, canvas::kAllCorners, 1, stroke, CornerType::Round);
    } else {
        canvas::drawLine(canvas, r.topLeft(), r.bottomLeft(), 1, stroke);
        canvas::drawLine(canvas, r.topRight(), r.bottomRight(), 1, stroke);
        stroke.setColor(secondColour);
        canvas::drawLine(canvas, r.topLeft(), r.topRight(), 1, stroke);
        canvas::drawLine(canvas, r.bottomLeft(), r.bottomRight(), 1, stroke);
    }
    canvas->restore();
}

void DrawGridLines(QPainter *canvas, const StrokeBrush &stroke, qreal width, qreal height, qreal step,
                   qreal majorEvery, qreal opacity)
{
    if (!canvas || stroke.kind() == BrushKind::None || !(step > 0) || !std::isfinite(width) ||
        !std::isfinite(height))
        return;
    // A step far below a pixel would only burn time.
    constexpr int kMaxLinesPerHalf = 20000;
    StrokeBrush pen(BrushKind::Solid, stroke.color());
    // A private copy takes over the caller's stroke settings, because styleFor changes thickness
    // and colour for the lines while the argument is const.
    pen.assign(&stroke);
    const QColor full = stroke.color();
    QColor faint = full;
    faint.setAlphaF(full.alphaF() * 0.4);

    auto isWhole = [](qreal v) { return std::isfinite(v) && std::fabs(v - std::round(v)) < 1e-9; };
    auto styleFor = [&](int i, qreal p) {
        if (i == 0) {
            pen.setThickness(2);
            // The zero test must precede the division by majorEvery. With step 10 and majorEvery
            // 5, i = 5 gives p = 50 and 50 / 10 / 5 = 1, a full-colour line; i = 4 gives 0.8, a
            // faint one. The offset p itself must be whole too.
            pen.setColor(full);
        } else if (isWhole(p) && majorEvery != 0 && isWhole(p / step / majorEvery)) {
            pen.setThickness(1);
            pen.setColor(full);
        } else {
            pen.setThickness(1);
            pen.setColor(faint);
        }
    };
    // The lines of one direction, out from the centre of `extent` both
    // ways; `line` draws one at the given offset.
    auto family = [&](qreal extent, auto &&line) {
        const qreal centre = std::round(extent / 2);
        for (int i = 0; i < kMaxLinesPerHalf; ++i) {
            const qreal p = i * step;
            if (!(p < extent / 2))
                break;
            styleFor(i, p);
            const qreal half = pen.thickness() / 2;
            // Must follow styleFor, which sets the thickness that half is taken from. For an
            // extent of 100 and step 10 the centre line is drawn at 51 and covers 50 to 52; the
            // next pair lies at 60.5 and 40.5. The p > 0 test keeps the centre line from being
            // drawn twice.
            line(centre + p + half);
            if (p > 0)
                line(centre - p + half);
        }
    };
    canvas->save();
    family(width, [&](qreal x) { canvas::drawLine(canvas, {x, 0}, {x, height}, opacity, pen); });
    family(height, [&](qreal y) { canvas::drawLine(canvas, {0, y}, {width, y}, opacity, pen); });
    canvas->restore();
}

void SliceBitmapFrames(const QImage &strip, QList<QImage> &list, int count, bool vertical)
{
    list.clear();
    if (strip.isNull() || count < 1)
        return;
    // Integer division drops the remainder: a strip 100 wide cut into 3 gives frames of 33, and
    // the last column belongs to none.
    const int w = vertical ? strip.width() : strip.width() / count;
    const int h = vertical ? strip.height() / count : strip.height();
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (w <= 0 || h <= 0) {
            // Null images keep the list at count entries, so frame indexes stay valid.
            list.append(QImage());
            continue;
        }
        const QRect r = vertical ? QRect(0, i * h, w, h) : QRect(i * w, 0, w, h);
        list.append(strip.copy(r));
    }
}

QPointF FormPointToScreen(const Control *control, QPointF point)
{
    if (!control || !control->scene())
        return point;
    const QList<QGraphicsView *> views = control->scene()->views();
    if (views.isEmpty())
        return point;
    const QGraphicsView *v = views.first();
    // mapFromScene answers in viewport coordinates, so the viewport does the global mapping, not
    // the view. It also rounds to whole pixels.
    return v->viewport()->mapToGlobal(v->mapFromScene(point));
}

qreal GetExpanderHeaderHeight(const QWidget *expander)
{
    if (!expander)
        return 25;
    const auto *header = expander->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    return header ? header->height() : 25;
}

void UpdateToggleButtonsLook(QWidget *frame)
{
    if (!frame)
        return;
    for (QAbstractButton *b : frame->findChildren<QAbstractButton *>()) {
        // A button without the property reads as 0 and is therefore restyled.
        if (!b->isCheckable() || b->property("tag").toInt() >= 100)
            continue;
        b->setStyleSheet(b->isChecked() ? QStringLiteral("background-color: rgba(255, 255, 255, 120);")
                                        : QStringLiteral("background: transparent;"));
    }
}
