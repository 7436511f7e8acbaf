// The colour area of the colour picker and of the frames' colour panel: a
// square of saturation and brightness under one hue, and the hue strip that
// drives it.
#pragma once

#include "foundation/ValueText.h"

#include <QWidget>

namespace vt::frames {

// Saturation from left to right and brightness from top to bottom for one
// hue, with alpha. It keeps the exact colour it was given, so a colour set
// from a text or a box comes back unchanged; a press or drag picks a new one.
class TColorQuad : public QWidget
{
    Q_OBJECT
public:
    explicit TColorQuad(QWidget *parent = nullptr);

    AlphaColor color() const { return m_color; }
    int alpha() const { return qAlpha(m_color); }
    double hue() const { return m_hue; }
    // Signals colorChanged (also when it is the same colour).
    void setColor(AlphaColor c);
    // The same saturation and brightness under another hue.
    void setHue(double hue);
    void setAlpha(int alpha);
    // A pick at a point of the area (tests use it for presses).
    void pickAt(const QPointF &at);

Q_SIGNALS:
    void colorChanged(AlphaColor color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void fromHsv();
    AlphaColor m_color = 0xFFFFFFFFu;
    double m_hue = 0, m_sat = 0, m_val = 1;
};

// The hue from top (red) to bottom (red again).
class THueStrip : public QWidget
{
    Q_OBJECT
public:
    explicit THueStrip(QWidget *parent = nullptr);
    double hue() const { return m_hue; }
    // Shows the hue without signalling.
    void setHue(double hue);
    void pickAt(const QPointF &at);

Q_SIGNALS:
    void hueChanged(double hue);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    double m_hue = 0;
};

} // namespace vt::frames
