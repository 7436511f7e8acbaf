// Small controls and image measures shared by the effect tests.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QPainter>

#include <array>
#include <functional>

namespace vt::ui::test {

// A control that paints a solid colour, or a picture with edges, colours and
// text (for looks that need detail), over its local rectangle.
class SampleControl : public Control
{
public:
    enum class Look { Solid, Picture };
    explicit SampleControl(QColor colour = Qt::white, Look look = Look::Solid);

    void setColour(QColor c);

protected:
    void paintContent(QPainter *painter) override;

private:
    QColor m_colour;
    Look m_look;
};

// A plain graphics object (no control layer) with a hover flag of its own.
class PlainItem : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(bool IsMouseOver READ isMouseOver WRITE setMouseOver NOTIFY hoverChanged)

public:
    explicit PlainItem(QSizeF size, QColor colour, QGraphicsItem *parent = nullptr);

    bool isMouseOver() const { return m_over; }
    void setMouseOver(bool over);
    void setColour(QColor c);

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

Q_SIGNALS:
    void hoverChanged();

private:
    QSizeF m_size;
    QColor m_colour;
    bool m_over = false;
};

// Lets queued work run (the stack tells Qt its geometry afterwards) and
// renders the whole scene rectangle over transparency.
QImage renderScene(QGraphicsScene &scene);

// Sums of the premultiplied channels (a, r, g, b) over an image.
std::array<double, 4> channelSums(const QImage &img);
// The alpha-weighted centre of an image's coverage, optionally only where
// `keep(x, y)` holds.
QPointF coverageCentre(const QImage &img, const std::function<bool(int, int)> &keep = {});
// Number of pixels that differ between two images of the same size.
int differingPixels(const QImage &a, const QImage &b, int tolerance = 0);

} // namespace vt::ui::test
