/*
 * Turns mouse picks into a colour and paints the square and strip they are made on. The square
 * holds the colour twice, as ARGB and as hue, saturation and brightness: setColor derives the
 * second from the first, while a pick or a new hue goes through fromHsv, which derives the first
 * from the second. Both routes repaint and emit colorChanged. The strip holds only a hue and emits
 * hueChanged for picks alone, so its owner can set it without starting a loop.
 */
#include "designer/frames/ColorArea.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vt::frames {

// ---- colour area ----------------------------------------------------------------

TColorQuad::TColorQuad(QWidget *parent) : QWidget(parent)
{
    setFixedSize(200, 200);
    setCursor(Qt::CrossCursor);
}

void TColorQuad::setColor(AlphaColor c)
{
    m_color = c;
    const QColor q = QColor::fromRgba(c);
    float h = 0, s = 0, v = 0;
    q.getHsvF(&h, &s, &v);
    // A grey has no hue of its own: the area keeps the one it shows.
    if (h >= 0 && s > 0)
        m_hue = h;
    m_sat = s;
    m_val = v;
    update();
    Q_EMIT colorChanged(m_color);
}

void TColorQuad::setHue(double hue)
{
    m_hue = std::clamp(hue, 0.0, 1.0);
    fromHsv();
}

// Changes the top byte only, so the RGB part escapes the rounding of a trip through HSV.
void TColorQuad::setAlpha(int alpha)
{
    m_color = qRgba(qRed(m_color), qGreen(m_color), qBlue(m_color), std::clamp(alpha, 0, 255));
    update();
    Q_EMIT colorChanged(m_color);
}

// Points outside the square, as in a drag past its edge, count as the nearest edge. At 200 pixels
// the divisor is 199: x = 199 gives saturation 1, y = 0 brightness 1.
void TColorQuad::pickAt(const QPointF &at)
{
    m_sat = std::clamp(at.x() / std::max(1, width() - 1), 0.0, 1.0);
    m_val = 1.0 - std::clamp(at.y() / std::max(1, height() - 1), 0.0, 1.0);
    fromHsv();
}

void TColorQuad::fromHsv()
{
    const QColor q = QColor::fromHsvF(float(std::min(m_hue, 0.9999)), float(m_sat), float(m_val));
    m_color = qRgba(q.red(), q.green(), q.blue(), qAlpha(m_color));
    update();
    Q_EMIT colorChanged(m_color);
}

void TColorQuad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = rect();
    // White to the pure hue across, then transparent to black down: the two layers together show
    // every saturation and brightness of the hue.
    QLinearGradient across(r.topLeft(), r.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromHsvF(float(std::min(m_hue, 0.9999)), 1.f, 1.f));
    p.fillRect(r, across);
    QLinearGradient down(r.topLeft(), r.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(r, down);
    const QPointF at(m_sat * (width() - 1), (1.0 - m_val) * (height() - 1));
    p.setPen(QPen(m_val > 0.5 ? Qt::black : Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 5, 5);
}

void TColorQuad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position());
}

void TColorQuad::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position());
}

// ---- hue strip ---------------------------------------------------------------------

THueStrip::THueStrip(QWidget *parent) : QWidget(parent)
{
    setFixedSize(25, 200);
    setCursor(Qt::PointingHandCursor);
}

void THueStrip::setHue(double hue)
{
    m_hue = std::clamp(hue, 0.0, 1.0);
    update();
}

void THueStrip::pickAt(const QPointF &at)
{
    m_hue = std::clamp(at.y() / std::max(1, height() - 1), 0.0, 1.0);
    update();
    Q_EMIT hueChanged(m_hue);
}

void THueStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    // Seven stops, a sixth of the circle apart, because blending between neighbouring primaries
    // and secondaries follows the hue circle.
    for (int i = 0; i <= 6; ++i)
        g.setColorAt(i / 6.0, QColor::fromHsvF(float(std::min(i / 6.0, 0.9999)), 1.f, 1.f));
    p.fillRect(rect(), g);
    const double y = m_hue * (height() - 1);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(0, y), QPointF(width(), y));
}

void THueStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position());
}

void THueStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position());
}

} // namespace vt::frames
