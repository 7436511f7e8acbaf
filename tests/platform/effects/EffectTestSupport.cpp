/*
 * Paints known subjects, turns a scene into an image and reduces images to numbers a test can
 * compare. SampleControl and PlainItem are placed in a scene, and renderScene draws that scene
 * into premultiplied ARGB pixels. The three measures then read those pixels without changing them.
 * A colour has to be set before the render that should show it.
 */
#include "EffectTestSupport.h"

#include <QCoreApplication>
#include <QFont>

#include <cstdlib>

namespace vt::ui::test {

SampleControl::SampleControl(QColor colour, Look look)
    : m_colour(colour)
    , m_look(look)
{
}

void SampleControl::setColour(QColor c)
{
    m_colour = c;
    repaint();
}

void SampleControl::paintContent(QPainter *painter)
{
    const QRectF r = localRect();
    if (m_look == Look::Solid) {
        painter->fillRect(r, m_colour);
        return;
    }
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(30, 90, 200));
    g.setColorAt(0.5, QColor(240, 180, 40));
    g.setColorAt(1, QColor(200, 40, 90));
    QPainterPath rounded;
    // Sizes follow the height and width, so the picture keeps its layout at other bounds. The 2 px
    // inset and round corners leave the rim transparent.
    rounded.addRoundedRect(r.adjusted(2, 2, -2, -2), r.height() * 0.15, r.height() * 0.15);
    painter->fillPath(rounded, g);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 230));
    painter->drawEllipse(QPointF(r.width() * 0.3, r.height() * 0.45), r.height() * 0.22, r.height() * 0.22);
    painter->setBrush(QColor(20, 120, 60));
    painter->drawRect(QRectF(r.width() * 0.55, r.height() * 0.2, r.width() * 0.3, r.height() * 0.25));
    QFont f;
    // int() cuts the fraction: a height of 110 gives 30.8, so 30 px.
    f.setPixelSize(int(r.height() * 0.28));
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(QColor(15, 15, 40));
    painter->drawText(QRectF(r.width() * 0.45, r.height() * 0.5, r.width() * 0.5, r.height() * 0.4),
                      Qt::AlignCenter, QStringLiteral("Aa"));
}

PlainItem::PlainItem(QSizeF size, QColor colour, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_size(size)
    , m_colour(colour)
{
}

void PlainItem::setMouseOver(bool over)
{
    // Setting the same value again emits nothing, so listeners hear real changes only.
    if (over == m_over)
        return;
    m_over = over;
    Q_EMIT hoverChanged();
}

void PlainItem::setColour(QColor c)
{
    m_colour = c;
    update();
}

void PlainItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->fillRect(boundingRect(), m_colour);
}

QImage renderScene(QGraphicsScene &scene)
{
    QCoreApplication::processEvents();
    // The second pass serves work that was queued during the first.
    QCoreApplication::processEvents();
    const QRectF src = scene.sceneRect();
    QImage img(src.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and places no item covers would keep them.
    img.fill(Qt::transparent);
    QPainter p(&img);
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(img.size())), src);
    p.end();
    return img;
}

std::array<double, 4> channelSums(const QImage &img)
{
    std::array<double, 4> s{};
    const QImage im = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < im.height(); ++y) {
        // The conversion above makes this cast to 32-bit pixels valid for other input formats too.
        const QRgb *p = reinterpret_cast<const QRgb *>(im.constScanLine(y));
        for (int x = 0; x < im.width(); ++x) {
            s[0] += qAlpha(p[x]);
            s[1] += qRed(p[x]);
            s[2] += qGreen(p[x]);
            s[3] += qBlue(p[x]);
        }
    }
    return s;
}

QPointF coverageCentre(const QImage &img, const std::function<bool(int, int)> &keep)
{
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (keep && !keep(x, y))
                continue;
            const double a = qAlpha(img.pixel(x, y));
            // Half a pixel is added to measure from pixel centres: one covered pixel at x 10 gives
            // 10.5.
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
            sw += a;
        }
    // Without coverage the result is (-1, -1), a point outside the image, instead of a division by
    // zero.
    return sw > 0 ? QPointF(sx / sw, sy / sw) : QPointF(-1, -1);
}

int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    // Unequal sizes count every pixel of both: 10x10 against 10x20 gives 300.
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // A pixel counts once however many channels differ, and a difference equal to the
            // tolerance passes.
            if (std::abs(qAlpha(p[x]) - qAlpha(q[x])) > tolerance || std::abs(qRed(p[x]) - qRed(q[x])) > tolerance
                || std::abs(qGreen(p[x]) - qGreen(q[x])) > tolerance
                || std::abs(qBlue(p[x]) - qBlue(q[x])) > tolerance)
                ++n;
        }
    }
    return n;
}

} // namespace vt::ui::test
