// The fill or the outline of one rectangle-like control, kept between
// paints.
//
// The raster engine fills and strokes an antialiased path by walking all of
// it, whatever part of the screen is being repainted: a translucent card
// with rounded corners and a border costs its whole area every time a
// figure inside it changes. A KeptShape makes its path once per change of
// the rectangle, the radii, the corners or the sides, and draws a look that
// is costly to rasterise (shaped corners, an outline, a gradient or a
// picture, translucency) from a picture of it at device resolution, which a
// paint only copies through its clip.
//
// The picture holds while the painter keeps the same scale, turn and
// sub-pixel offset (moving by whole device pixels keeps it), and is made
// again when anything it shows changes: size, brush, pen, corners, the
// window's scale, the device pixel ratio. It is made only for a look seen at
// two paints in a row, so that something that moves by fractions of a
// pixel, turns or changes at every frame draws directly instead of making a
// picture per frame. The picture is made at the opacity it is painted with.
//
// The pictures of all shapes share a memory cap, least recently drawn
// dropped first; a shape whose picture was dropped, or would be too large,
// draws directly until its look changes. Pictures are made on the
// user-interface thread only, for raster painters.
#pragma once

#include "platform/ui/UiTypes.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QRectF>

namespace vt::ui {

class Brush;
class StrokeBrush;

class KeptShape
{
public:
    KeptShape();
    ~KeptShape();
    KeptShape(const KeptShape &) = delete;
    KeptShape &operator=(const KeptShape &) = delete;

    // As canvas::fillRect and canvas::drawRectSides draw them.
    void fill(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, CornerType type,
              const Brush &brush, qreal opacity = 1);
    void outline(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, CornerType type, Sides sides,
                 const StrokeBrush &stroke, qreal opacity = 1);

    // How often a picture was made, how often the path was built, and
    // whether the last paint copied the picture.
    int picturesMade() const { return m_made; }
    int pathsBuilt() const { return m_pathsBuilt; }
    bool drewPicture() const { return m_drewPicture; }

    // No picture larger than this is made (in device pixels).
    static constexpr qint64 kMaxPicturePixels = qint64(2048) * 2048;
    // What the pictures of all shapes may take together.
    static constexpr qint64 kDefaultBudgetBytes = qint64(48) * 1024 * 1024;
    static void setBudgetBytes(qint64 bytes);
    struct Stats
    {
        int kept = 0;
        qint64 bytes = 0;
    };
    static Stats stats();

private:
    struct PathKey
    {
        QRectF rect;
        qreal xr = 0, yr = 0;
        Corners corners;
        CornerType type = CornerType::Round;
        Sides sides;
        bool outline = false;
        bool operator==(const PathKey &) const = default;
    };
    // Everything the picture shows, and how it lies on the device but for
    // whole pixels of offset.
    struct Look
    {
        PathKey path;
        QBrush brush;
        QPen pen;
        qreal m11 = 1, m12 = 0, m21 = 0, m22 = 1;
        int fractionX = 0, fractionY = 0;
        qreal opacity = 1;
        bool antialias = true;
        bool operator==(const Look &o) const
        {
            return path == o.path && m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 &&
                   fractionX == o.fractionX && fractionY == o.fractionY && opacity == o.opacity &&
                   antialias == o.antialias &&
                   brush == o.brush && pen == o.pen;
        }
    };
    enum class Kept { None, Held, Refused };

    const QPainterPath &pathFor(const PathKey &key);
    void paint(QPainter *p, const PathKey &key, const QBrush &brush, const QPen &pen, qreal opacity);
    void drawDirect(QPainter *p, const QBrush &brush, const QPen &pen, qreal opacity) const;
    bool makePicture(const Look &look, QPainter::RenderHints hints);
    void dropPicture();

    quint64 m_id;
    PathKey m_pathKey;
    QPainterPath m_path;
    bool m_havePath = false;
    Look m_kept;
    Kept m_state = Kept::None;
    QPoint m_origin;
    Look m_last;
    bool m_haveLast = false;
    bool m_drewPicture = false;
    int m_made = 0;
    int m_pathsBuilt = 0;
};

} // namespace vt::ui
