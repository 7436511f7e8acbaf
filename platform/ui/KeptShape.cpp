#include "platform/ui/KeptShape.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/SubObjects.h"

#include <QCache>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace vt::ui {

namespace {

// Offsets within a device pixel are told apart in steps of 1/4096, far
// finer than the rasteriser places edges (and than a gradient's colours
// change), while the rounding noise of a move by whole pixels keeps its
// picture.
constexpr int kFractionSteps = 4096;

struct Pictures
{
    QCache<quint64, QImage> cache{qsizetype(KeptShape::kDefaultBudgetBytes)};
    quint64 nextId = 0;
};

// Made once and never destroyed: shapes may outlive the statics at exit.
Pictures &pictures()
{
    static Pictures *p = new Pictures;
    return *p;
}

bool onPictureThread()
{
    return qGuiApp && QThread::currentThread() == qGuiApp->thread();
}

// Whether a look costs more to rasterise than copying its picture: plain
// opaque rectangles are filled span by span at once and stay direct.
bool costly(const QBrush &brush, const QPen &pen, qreal xr, qreal yr, Corners corners)
{
    if (pen.style() != Qt::NoPen)
        return true;
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() < 255)
        return true;
    return xr > 0 && yr > 0 && corners != Corners();
}

// Whether this painter's output can come from a picture: a raster device
// drawn in plain blending through an affine transform.
bool pictureRoad(QPainter *p)
{
    const QPaintEngine *engine = p->paintEngine();
    return engine && engine->type() == QPaintEngine::Raster &&
           p->compositionMode() == QPainter::CompositionMode_SourceOver && !p->viewTransformEnabled() &&
           p->deviceTransform().type() <= QTransform::TxShear && onPictureThread();
}

// How far antialiasing and the pen reach beyond the path's control points,
// in device pixels.
qreal reach(const QPen &pen, const QTransform &t)
{
    if (pen.style() == Qt::NoPen)
        return 1;
    qreal w = std::max<qreal>(pen.widthF(), 1);
    if (!pen.isCosmetic())
        w *= std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const qreal join = pen.joinStyle() == Qt::MiterJoin ? std::max<qreal>(pen.miterLimit(), 1) : 1;
    return w * join + 2;
}

} // namespace

KeptShape::KeptShape() : m_id(++pictures().nextId) {}

KeptShape::~KeptShape()
{
    dropPicture();
}

void KeptShape::setBudgetBytes(qint64 bytes)
{
    pictures().cache.setMaxCost(qsizetype(std::max<qint64>(0, bytes)));
}

KeptShape::Stats KeptShape::stats()
{
    const Pictures &all = pictures();
    return {int(all.cache.size()), qint64(all.cache.totalCost())};
}

void KeptShape::dropPicture()
{
    if (m_state == Kept::Held && onPictureThread())
        pictures().cache.remove(m_id);
    m_state = Kept::None;
}

const QPainterPath &KeptShape::pathFor(const PathKey &key)
{
    if (!m_havePath || !(key == m_pathKey)) {
        m_path = key.outline ? canvas::sidesPath(key.rect, key.xr, key.yr, key.corners, key.sides, key.type)
                             : canvas::rectPath(key.rect, key.xr, key.yr, key.corners, key.type);
        m_pathKey = key;
        m_havePath = true;
        ++m_pathsBuilt;
    }
    return m_path;
}

void KeptShape::fill(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, CornerType type,
                     const Brush &brush, qreal opacity)
{
    m_drewPicture = false;
    if (!p || opacity <= 0 || rect.isEmpty())
        return;
    const QBrush b = brush.toQBrush(rect);
    if (b.style() == Qt::NoBrush)
        return;
    paint(p, PathKey{rect, xr, yr, corners, type, canvas::kAllSides, false}, b, Qt::NoPen, opacity);
}

void KeptShape::outline(QPainter *p, const QRectF &rect, qreal xr, qreal yr, Corners corners, CornerType type,
                        Sides sides, const StrokeBrush &stroke, qreal opacity)
{
    m_drewPicture = false;
    if (!p || opacity <= 0)
        return;
    const QPen pen = stroke.toQPen(rect);
    if (pen.style() == Qt::NoPen)
        return;
    paint(p, PathKey{rect, xr, yr, corners, type, sides, true}, Qt::NoBrush, pen, opacity);
}

void KeptShape::drawDirect(QPainter *p, const QBrush &brush, const QPen &pen, qreal opacity) const
{
    // A plain rectangle filled in one colour through a turn-free transform
    // is cut to what can be seen (and a little more, so that the cut edges
    // lie outside): the rasteriser walks every row of the path, and a
    // full-screen background repainted for a small figure costs the screen's
    // height otherwise. The pixels that can be seen stay the same.
    const PathKey &k = m_pathKey;
    const QTransform t = p->deviceTransform();
    const bool plain = !k.outline && brush.style() == Qt::SolidPattern && !(k.xr > 0 && k.yr > 0 && k.corners != Corners());
    QPainterPath cut;
    if (plain && t.type() <= QTransform::TxScale && t.isInvertible()) {
        const QRect seen = canvas::visibleDeviceRect(p);
        if (seen.isEmpty())
            return;
        const QRectF whole = k.rect.normalized();
        const QRectF near = t.inverted().mapRect(QRectF(seen).adjusted(-2, -2, 2, 2));
        const QRectF shown = whole.intersected(near);
        if (shown.isEmpty())
            return;
        if (shown != whole)
            cut = canvas::rectPath(shown, 0, 0, Corners(), k.type);
    }
    p->save();
    p->setOpacity(p->opacity() * opacity);
    p->setPen(pen);
    p->setBrush(brush);
    p->drawPath(cut.isEmpty() ? m_path : cut);
    p->restore();
}

void KeptShape::paint(QPainter *p, const PathKey &key, const QBrush &brush, const QPen &pen, qreal opacity)
{
    const QBrush &cover = key.outline ? pen.brush() : brush;
    if (canvas::isClear(cover) && p->compositionMode() == QPainter::CompositionMode_SourceOver)
        return;
    pathFor(key);
    if (!costly(brush, pen, key.xr, key.yr, key.corners) || !pictureRoad(p)) {
        dropPicture();
        m_haveLast = false;
        drawDirect(p, brush, pen, opacity);
        return;
    }

    const QTransform t = p->deviceTransform();
    const canvas::PixelSplit sx = canvas::splitPixel(t.dx(), kFractionSteps);
    const canvas::PixelSplit sy = canvas::splitPixel(t.dy(), kFractionSteps);
    const qreal whole[2] = {sx.whole, sy.whole};
    const int fraction[2] = {sx.part, sy.part};
    Look look;
    look.path = key;
    look.brush = brush;
    look.pen = pen;
    look.m11 = t.m11();
    look.m12 = t.m12();
    look.m21 = t.m21();
    look.m22 = t.m22();
    look.fractionX = fraction[0];
    look.fractionY = fraction[1];
    look.antialias = p->testRenderHint(QPainter::Antialiasing);
    // Made at the opacity it is drawn with and copied at full opacity, the
    // picture's pixels are what drawing directly would lay down; a fading
    // control changes its look at every frame and draws directly.
    look.opacity = p->opacity() * opacity;

    const QImage *picture = nullptr;
    if (m_state != Kept::None && look == m_kept) {
        if (m_state == Kept::Held) {
            picture = pictures().cache.object(m_id);
            if (!picture)
                m_state = Kept::Refused; // dropped for the cap
        }
    } else {
        dropPicture();
        // A look seen at two paints in a row is worth a picture; one that
        // changes at every paint is drawn as it comes.
        if (m_haveLast && look == m_last && makePicture(look, p->renderHints()))
            picture = pictures().cache.object(m_id);
    }
    m_last = look;
    m_haveLast = true;
    if (!picture) {
        drawDirect(p, brush, pen, opacity);
        return;
    }
    m_drewPicture = true;
    const qreal x = whole[0] + m_origin.x(), y = whole[1] + m_origin.y();
    // Only the part that can be seen: the engine walks every row of what it
    // is given, clipped or not.
    const QRect seen = canvas::visibleDeviceRect(p).intersected(QRect(QPoint(int(x), int(y)), picture->size()));
    if (seen.isEmpty())
        return;
    const QTransform base = canvas::deviceBase(p);
    if (!base.isInvertible())
        return;
    p->save();
    p->setOpacity(1);
    // The device's own scale and a widget's place in its window come after
    // the world transform: undone here, the picture lands on whole device
    // pixels and is copied, not resampled.
    p->setWorldTransform(QTransform::fromTranslate(x, y) * base.inverted());
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect part = seen.translated(-int(x), -int(y));
    p->drawImage(QPointF(part.topLeft()), *picture, QRectF(part));
    p->restore();
}

bool KeptShape::makePicture(const Look &look, QPainter::RenderHints hints)
{
    m_kept = look;
    m_state = Kept::Refused;
    const QTransform at(look.m11, look.m12, look.m21, look.m22, qreal(look.fractionX) / kFractionSteps,
                        qreal(look.fractionY) / kFractionSteps);
    const qreal margin = reach(look.pen, at);
    const QRectF bounds = at.mapRect(m_path.controlPointRect()).adjusted(-margin, -margin, margin, margin);
    if (!(bounds.width() * bounds.height() <= double(kMaxPicturePixels)))
        return false;
    const QRect px = bounds.toAlignedRect();
    if (px.isEmpty() || qint64(px.width()) * px.height() > kMaxPicturePixels)
        return false;
    Pictures &all = pictures();
    const qsizetype bytes = qsizetype(px.width()) * px.height() * 4;
    if (bytes > all.cache.maxCost())
        return false;
    auto *image = new QImage(px.size(), QImage::Format_ARGB32_Premultiplied);
    if (image->isNull()) {
        delete image;
        return false;
    }
    image->fill(Qt::transparent);
    QPainter q(image);
    q.setRenderHints(hints);
    q.setOpacity(look.opacity);
    q.setTransform(at * QTransform::fromTranslate(-px.x(), -px.y()));
    q.setPen(look.pen);
    q.setBrush(look.brush);
    q.drawPath(m_path);
    q.end();
    if (!all.cache.insert(m_id, image, bytes))
        return false;
    m_origin = px.topLeft();
    m_state = Kept::Held;
    ++m_made;
    return true;
}

} // namespace vt::ui
