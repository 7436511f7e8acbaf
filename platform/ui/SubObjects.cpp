/*
 * These are the value objects that controls are built from: positions, margins, fonts, pictures,
 * gradients and brushes. A change goes through notifyChanged(), which emits changed() or holds it
 * back while an update block is open. Owners connect the changed() of their parts to their own
 * notifyChanged(), so a new picture climbs from Bitmap through BrushBitmap and Brush to whoever
 * listens to the brush. The assign() methods of the composite types copy part by part inside such
 * a block, so listeners hear of it once. Painting asks Font, Brush and StrokeBrush for Qt objects,
 * which are derived from the stored values on demand.
 */
#include "platform/ui/SubObjects.h"

#include "platform/ui/CheckedNumber.h"
#include "platform/ui/PictureCache.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ValueConvert.h"

#include <QBrush>
#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QGradient>
#include <QImageReader>
#include <QPen>

#include <cmath>

namespace vt::ui {

namespace {
// The tolerance is absolute, so it absorbs rounding noise such as 0.1 + 0.2 against 0.3.
bool nearlySame(qreal a, qreal b)
{
    return std::fabs(a - b) < 1e-9;
}
// Pictures in themes are downloaded files: refuse anything a desktop
// picture has no reason to exceed.
constexpr int kMaxPictureMegabytes = 256;
} // namespace

// ---- SubObject --------------------------------------------------------------

SubObject::SubObject(QObject *parent) : QObject(parent) {}

// The base answers for types that do not override these: false tells the caller that nothing was
// taken over.
bool SubObject::assignText(const QString &) { return false; }
QString SubObject::toText() const { return {}; }
bool SubObject::assign(const SubObject *) { return false; }

// Blocks nest, and each call needs its own endUpdate(); until the outermost one closes, changed()
// stays silent.
void SubObject::beginUpdate() { ++m_updateCount; }

void SubObject::endUpdate()
{
    if (m_updateCount == 0)
        return;
    // Two nested blocks with three changes inside send one signal, at the second endUpdate(); a
    // block without changes sends none. The flag is cleared before the signal so that a listener
    // opening a new block starts clean.
    if (--m_updateCount == 0 && m_pendingChange) {
        m_pendingChange = false;
        Q_EMIT changed();
    }
}

void SubObject::notifyChanged()
{
    if (m_updateCount > 0) {
        m_pendingChange = true;
        return;
    }
    Q_EMIT changed();
}

// ---- Position ---------------------------------------------------------------

Position::Position(QObject *parent, QPointF initial) : SubObject(parent), m_point(initial) {}

void Position::setPoint(QPointF p)
{
    // The last guard of every road to a position: nothing lands at NaN or
    // off into infinity.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    // Clamping alone would let NaN through, which is why the finite check comes first. The
    // comparison below uses the clamped point, so moving from one place beyond the limit to
    // another along the same axis sends no signal.
    p = QPointF(std::clamp(p.x(), -kMaxCoordinate, kMaxCoordinate), std::clamp(p.y(), -kMaxCoordinate, kMaxCoordinate));
    if (nearlySame(p.x(), m_point.x()) && nearlySame(p.y(), m_point.y()))
        return;
    m_point = p;
    notifyChanged();
}

// True means that the text was read as two numbers, not that the point moved; an equal point is
// accepted silently.
bool Position::assignText(const QString &text)
{
    auto n = convert::toNumbers(text, 2);
    if (!n)
        return false;
    setPoint({(*n)[0], (*n)[1]});
    return true;
}

QString Position::toText() const
{
    return convert::numberText(m_point.x()) + u',' + convert::numberText(m_point.y());
}

bool Position::assign(const SubObject *other)
{
    // The cast gives null for a null pointer as well as for another type, and in both cases the
    // position is left alone.
    auto *o = qobject_cast<const Position *>(other);
    if (!o)
        return false;
    setPoint(o->point());
    return true;
}

// ---- Bounds -----------------------------------------------------------------

Bounds::Bounds(QObject *parent) : SubObject(parent) {}

// All four sides are set together so that listeners never see a half-changed margin.
void Bounds::set(qreal l, qreal t, qreal r, qreal b)
{
    if (nearlySame(l, m_l) && nearlySame(t, m_t) && nearlySame(r, m_r) && nearlySame(b, m_b))
        return;
    m_l = l;
    m_t = t;
    m_r = r;
    m_b = b;
    notifyChanged();
}

// Positive values shrink the rectangle: 10, 5, 10, 5 turns 100 by 50 at the origin into 80 by 40
// at 10, 5. Negative values grow it.
QRectF Bounds::applyTo(const QRectF &rect) const
{
    return rect.adjusted(m_l, m_t, -m_r, -m_b);
}

bool Bounds::assignText(const QString &text)
{
    auto n = convert::toNumbers(text, 4);
    if (!n)
        return false;
    set((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
    return true;
}

QString Bounds::toText() const
{
    return QStringList{convert::numberText(m_l), convert::numberText(m_t), convert::numberText(m_r),
                       convert::numberText(m_b)}
        .join(u',');
}

bool Bounds::assign(const SubObject *other)
{
    auto *o = qobject_cast<const Bounds *>(other);
    if (!o)
        return false;
    set(o->m_l, o->m_t, o->m_r, o->m_b);
    return true;
}

// ---- Font -------------------------------------------------------------------

Font::Font(QObject *parent) : SubObject(parent) {}

void Font::setFamily(const QString &f)
{
    if (f == m_family)
        return;
    m_family = f;
    // The resolved font must be dropped before the signal: a listener such as Text asks for
    // toQFont() while handling it and would measure with the old font.
    m_resolvedValid = false;
    notifyChanged();
}

void Font::setSize(qreal s)
{
    // Written as a negation so that NaN is refused too. Infinity is refused here rather than
    // capped by the line below.
    if (!(s > 0) || !std::isfinite(s))
        return;
    // Glyphs larger than any screen only cost time.
    s = std::min<qreal>(s, kMaxFontSize);
    if (nearlySame(s, m_size))
        return;
    m_size = s;
    m_resolvedValid = false;
    notifyChanged();
}

void Font::setStyle(FontStyles s)
{
    if (s == m_style)
        return;
    m_style = s;
    m_resolvedValid = false;
    notifyChanged();
}

QFont Font::toQFont() const
{
    if (m_resolvedValid)
        return m_resolved;
    QFont &f = m_resolved;
    // Starting from a fresh font keeps an earlier family from surviving once the family has been
    // set to empty.
    f = QFont();
    if (!m_family.isEmpty())
        f.setFamily(m_family);
    // Qt does not accept a pixel size below 1, so 0.4, which rounds to 0, becomes 1; 12.5 becomes
    // 13.
    f.setPixelSize(std::max(1, int(std::lround(m_size))));
    f.setBold(m_style.testFlag(FontStyle::Bold));
    f.setItalic(m_style.testFlag(FontStyle::Italic));
    f.setUnderline(m_style.testFlag(FontStyle::Underline));
    f.setStrikeOut(m_style.testFlag(FontStyle::StrikeOut));
    m_resolvedValid = true;
    return f;
}

bool Font::assign(const SubObject *other)
{
    auto *o = qobject_cast<const Font *>(other);
    if (!o)
        return false;
    beginUpdate();
    setFamily(o->m_family);
    setSize(o->m_size);
    setStyle(o->m_style);
    endUpdate();
    return true;
}

// ---- Bitmap -----------------------------------------------------------------

Bitmap::Bitmap(QObject *parent) : SubObject(parent) {}

void Bitmap::setImage(const QImage &image)
{
    setDecoded(image, QSize());
}

void Bitmap::setDecoded(const QImage &image, const QSize &natural)
{
    // A new serial makes any background load still under way stale, so its late result cannot
    // replace this picture.
    ++m_serial;
    if (image.isNull())
        m_image = QImage();
    else
        m_image = PictureCache::forDrawing(image);
    // The natural size is kept only where it differs from the pixels held: a 4000 by 3000 picture
    // decoded at 400 by 300 keeps 4000 by 3000, an unscaled one keeps an empty size.
    m_natural = m_image.isNull() || natural == m_image.size() ? QSize() : natural;
    // The reservation belonged to the flipped copy that has just been replaced.
    m_ownCopy.reset();
    notifyChanged();
}

// Gives a blank picture of this size; the old pixels are dropped, not scaled. A width or height of
// zero or less empties the bitmap. The serial moves even if it was empty already, which cancels a
// pending load.
void Bitmap::setSize(int w, int h)
{
    ++m_serial;
    m_natural = QSize();
    if (w <= 0 || h <= 0) {
        if (m_image.isNull())
            return;
        m_image = QImage();
    } else {
        m_image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels until it is filled.
        m_image.fill(Qt::transparent);
    }
    notifyChanged();
}

void Bitmap::clear(const QColor &color)
{
    if (m_image.isNull())
        return;
    // QImage copies on write, so the fill detaches first and other holders of the same pixels keep
    // theirs.
    m_image.fill(color);
    notifyChanged();
}

static QImage readImage(QImageReader &reader, QString *error, const QString &what)
{
    // The limit is a process-wide setting of Qt, so it also applies to readers elsewhere. At four
    // bytes a pixel, 8192 by 8192 is exactly 256 MB. The error text is written only on failure;
    // callers clear it beforehand.
    QImageReader::setAllocationLimit(kMaxPictureMegabytes);
    reader.setAutoTransform(true);
    QImage img = reader.read();
    if (img.isNull())
        *error = QStringLiteral("%1: %2").arg(what, reader.errorString());
    return img;
}

bool Bitmap::loadFromFile(const QString &path)
{
    // Shared by file: objects showing one picture hold one decoded copy.
    const QImage img = PictureCache::instance().load(path, &m_error);
    // A failed load hands over a null image, which empties the bitmap and still sends changed().
    setImage(img);
    return !img.isNull();
}

void Bitmap::loadFromFileLater(const QString &path, const QSize &scaledTo, const QSize &natural)
{
    // The callback keeps this number to recognise its own request. If a first load takes 7 and a
    // second takes 8, the first finds 8 in m_serial when it returns and gives up without any
    // signal.
    const quint64 serial = ++m_serial;
    m_loadingSerial = serial;
    // Unscaled pictures need no separate natural size, as their pixels already tell it.
    const QSize own = scaledTo.isValid() ? natural : QSize();
    PictureCache::instance().loadLater(
        path, this,
        [this, serial, own](const QImage &image, const QString &error) {
            if (serial != m_serial)
                return;
            m_loadingSerial = 0;
            // Unlike loadFromFile(), a failure here keeps the picture shown so far and sends only
            // loaded(false).
            if (image.isNull()) {
                m_error = error;
                emit loaded(false);
                return;
            }
            m_error.clear();
            // This moves the serial itself, so it has to come after the check above. Listeners get
            // changed() before loaded(true).
            setDecoded(image, own);
            emit loaded(true);
        },
        scaledTo.isValid() ? scaledTo : QSize());
}

bool Bitmap::loadFromData(const QByteArray &data)
{
    m_error.clear();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Decoded directly rather than through the picture cache, so loading the same bytes twice
    // gives two copies.
    const QImage img = readImage(reader, &m_error, QStringLiteral("picture data"));
    setImage(img);
    return !img.isNull();
}

bool Bitmap::flipHorizontal()
{
    if (isEmpty())
        return false;
    // The turned picture is this bitmap's own copy, no longer the one the
    // picture cache shares: it counts in the theme's budget.
    if (!m_ownCopy) {
        // Reserved before the pixels are turned, so a refusal leaves the picture untouched.
        // Mirroring keeps the byte size, so flipping again uses the same reservation.
        m_ownCopy = PictureCache::instance().reserve(m_image.sizeInBytes(), &m_error);
        if (!m_ownCopy)
            return false;
    }
    m_image = m_image.mirrored(true, false);
    notifyChanged();
    return true;
}

QImage Bitmap::copyRect(const QRect &rect) const
{
    // QImage::copy() would pad the parts outside the picture with zero pixels; cutting first
    // returns only real ones. A 20 by 20 rectangle at -5, -5 gives 15 by 15.
    const QRect r = rect.intersected(m_image.rect());
    if (r.isEmpty())
        return {};
    return m_image.copy(r);
}

bool Bitmap::assign(const SubObject *other)
{
    auto *o = qobject_cast<const Bitmap *>(other);
    if (!o)
        return false;
    // The pixels are shared until one side writes to them, and the hold on the budget travels with
    // them.
    m_image = o->m_image;
    m_natural = o->m_natural;
    m_ownCopy = o->m_ownCopy;
    notifyChanged();
    return true;
}

// ---- BrushBitmap ------------------------------------------------------------

BrushBitmap::BrushBitmap(QObject *parent) : SubObject(parent), m_bitmap(new vt::ui::Bitmap(this))
{
    connect(m_bitmap, &SubObject::changed, this, &BrushBitmap::notifyChanged);
}

void BrushBitmap::setWrapMode(vt::ui::WrapMode m)
{
    if (m == m_wrap)
        return;
    m_wrap = m;
    notifyChanged();
}

bool BrushBitmap::assign(const SubObject *other)
{
    auto *o = qobject_cast<const BrushBitmap *>(other);
    if (!o)
        return false;
    beginUpdate();
    setWrapMode(o->m_wrap);
    // Bitmap::assign() notifies without comparing, so this sends a signal even when both sides are
    // equal.
    m_bitmap->assign(o->m_bitmap);
    endUpdate();
    return true;
}

// ---- Gradient ---------------------------------------------------------------

Gradient::Gradient(QObject *parent)
    : SubObject(parent), m_start(new Position(this, {0, 0})), m_stop(new Position(this, {0, 1})),
      m_points{{QColor::fromRgba(0xFF000000), 0}, {QColor::fromRgba(0xFFFFFFFF), 1}}
{
    connect(m_start, &SubObject::changed, this, &Gradient::notifyChanged);
    connect(m_stop, &SubObject::changed, this, &Gradient::notifyChanged);
}

void Gradient::setStyle(GradientStyle s)
{
    if (s == m_style)
        return;
    m_style = s;
    notifyChanged();
}

void Gradient::setPoints(const QList<GradientPoint> &points)
{
    if (points == m_points)
        return;
    m_points = points;
    notifyChanged();
}

// False means only that the index is out of range; setting the colour a point already has returns
// true without a signal.
bool Gradient::setPointColor(int i, const QColor &color)
{
    if (i < 0 || i >= m_points.size())
        return false;
    if (m_points[i].color != color) {
        m_points[i].color = color;
        notifyChanged();
    }
    return true;
}

QColor Gradient::pointColor(int i) const
{
    if (i < 0 || i >= m_points.size())
        return QColor::fromRgba(0);
    return m_points[i].color;
}

bool Gradient::assign(const SubObject *other)
{
    auto *o = qobject_cast<const Gradient *>(other);
    if (!o)
        return false;
    beginUpdate();
    setStyle(o->m_style);
    // The values are copied into the existing Position objects, which keeps the connections made
    // in the constructor.
    m_start->setPoint(o->m_start->point());
    m_stop->setPoint(o->m_stop->point());
    setPoints(o->m_points);
    endUpdate();
    return true;
}

// ---- Brush ------------------------------------------------------------------

Brush::Brush(BrushKind kind, const QColor &color, QObject *parent)
    : SubObject(parent), m_kind(kind), m_color(color), m_gradient(new vt::ui::Gradient(this)),
      m_bitmap(new BrushBitmap(this))
{
    connect(m_gradient, &SubObject::changed, this, &Brush::notifyChanged);
    connect(m_bitmap, &SubObject::changed, this, &Brush::notifyChanged);
}

void Brush::setKind(BrushKind k)
{
    if (k == m_kind)
        return;
    m_kind = k;
    notifyChanged();
}

void Brush::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    notifyChanged();
}

QBrush Brush::toQBrush(const QRectF &rect) const
{
    switch (m_kind) {
    case BrushKind::None:
    case BrushKind::Resource:
        return Qt::NoBrush;
    case BrushKind::Solid:
        return QBrush(m_color);
    case BrushKind::Gradient: {
        QGradientStops stops;
        // Qt ignores stops outside 0 to 1, so an offset of 1.2 is moved to 1 instead of being
        // lost.
        for (const GradientPoint &p : m_gradient->points())
            stops.append({std::clamp<qreal>(p.offset, 0, 1), p.color});
        // Without stops Qt would fall back to a gradient of its own from black to white.
        if (stops.isEmpty())
            return Qt::NoBrush;
        auto at = [&](QPointF f) {
            // Positions are fractions of the rectangle: with left 10 and width 200, an x of 0.25
            // lands at 60.
            return QPointF(rect.left() + f.x() * rect.width(), rect.top() + f.y() * rect.height());
        };
        if (m_gradient->style() == GradientStyle::Radial) {
            // The ellipse that fits the rectangle: a unit circle stretched by a
            // brush transform, so that non-square rectangles stay covered.
            QRadialGradient g(QPointF(0.5, 0.5), 0.5);
            g.setStops(stops);
            // In this mode coordinates are fractions of the bounding box of whatever is painted,
            // so rect is not used, nor are the start and stop positions. On a 300 by 100 shape the
            // circle becomes an ellipse touching all four sides.
            g.setCoordinateMode(QGradient::ObjectMode);
            return QBrush(g);
        }
        QLinearGradient g(at(m_gradient->startPosition()->point()), at(m_gradient->stopPosition()->point()));
        g.setStops(stops);
        return QBrush(g);
    }
    case BrushKind::Bitmap: {
        const Bitmap *bmp = m_bitmap->bitmap();
        if (bmp->isEmpty())
            return Qt::NoBrush;
        QImage img = bmp->image();
        QBrush b;
        // A rectangle under one pixel wide or high skips the stretch and ends in the plain tiling
        // below.
        if (m_bitmap->wrapMode() == WrapMode::TileStretch && rect.width() >= 1 && rect.height() >= 1) {
            b = QBrush(img);
            QTransform t;
            t.translate(rect.left(), rect.top());
            // Scaling is applied to a point before the translation, so the offset is not
            // stretched. A 50 by 20 picture in a 200 by 100 rectangle is scaled by 4 and 5.
            t.scale(rect.width() / img.width(), rect.height() / img.height());
            b.setTransform(t);
        } else if (m_bitmap->wrapMode() == WrapMode::TileOriginal) {
            // one copy at the top left, the rest left empty
            QImage canvas(std::max(1, int(std::ceil(rect.width()))), std::max(1, int(std::ceil(rect.height()))),
                          QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            // Pixels are copied raw, four bytes each, so this relies on the picture being kept in
            // a 32-bit format that matches the canvas. The smaller of both sizes bounds each
            // direction, which cuts off a picture larger than the rectangle.
            for (int y = 0; y < std::min(img.height(), canvas.height()); ++y)
                std::copy_n(reinterpret_cast<const QRgb *>(img.constScanLine(y)),
                            std::min(img.width(), canvas.width()), reinterpret_cast<QRgb *>(canvas.scanLine(y)));
            b = QBrush(canvas);
            b.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
        } else {
            b = QBrush(img);
            // Starts the first tile at the rectangle's corner instead of the painter's origin.
            b.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
        }
        return b;
    }
    }
    return Qt::NoBrush;
}

bool Brush::assign(const SubObject *other)
{
    // A StrokeBrush is a Brush as well, so a fill can be copied from a stroke.
    auto *o = qobject_cast<const Brush *>(other);
    if (!o)
        return false;
    beginUpdate();
    setKind(o->m_kind);
    setColor(o->m_color);
    m_gradient->assign(o->m_gradient);
    m_bitmap->assign(o->m_bitmap);
    endUpdate();
    return true;
}

// ---- StrokeBrush ------------------------------------------------------------

StrokeBrush::StrokeBrush(BrushKind kind, const QColor &color, QObject *parent) : Brush(kind, color, parent) {}

void StrokeBrush::setThickness(qreal t)
{
    // Refuses negative values and NaN. Zero is allowed and makes toQPen() return no pen.
    if (!(t >= 0) || nearlySame(t, m_thickness))
        return;
    m_thickness = t;
    notifyChanged();
}

void StrokeBrush::setCap(StrokeCap c)
{
    if (c == m_cap)
        return;
    m_cap = c;
    notifyChanged();
}

void StrokeBrush::setDash(StrokeDash d)
{
    if (d == m_dash)
        return;
    m_dash = d;
    notifyChanged();
}

void StrokeBrush::setJoin(StrokeJoin j)
{
    if (j == m_join)
        return;
    m_join = j;
    notifyChanged();
}

void StrokeBrush::setCustomDash(const QVector<qreal> &pattern)
{
    if (pattern == m_custom)
        return;
    // Stored as given; toQPen() decides whether the pattern is usable, and looks at it only when
    // the dash is Custom.
    m_custom = pattern;
    notifyChanged();
}

QPen StrokeBrush::toQPen(const QRectF &rect) const
{
    if (kind() == BrushKind::None || m_thickness <= 0)
        return Qt::NoPen;
    const QBrush b = toQBrush(rect);
    // A gradient without points or an empty picture gives no brush, and the outline then
    // disappears with it.
    if (b.style() == Qt::NoBrush)
        return Qt::NoPen;
    QPen pen(b, m_thickness);
    pen.setCapStyle(m_cap == StrokeCap::Round ? Qt::RoundCap : Qt::FlatCap);
    switch (m_join) {
    case StrokeJoin::Miter: pen.setJoinStyle(Qt::MiterJoin); break;
    case StrokeJoin::Round: pen.setJoinStyle(Qt::RoundJoin); break;
    case StrokeJoin::Bevel: pen.setJoinStyle(Qt::BevelJoin); break;
    }
    // Dash lengths are in units of the thickness, like Qt's own patterns.
    switch (m_dash) {
    case StrokeDash::Solid: pen.setStyle(Qt::SolidLine); break;
    // With a thickness of 2 this draws 6 units and skips 2.
    case StrokeDash::Dash: pen.setDashPattern({3, 1}); break;
    case StrokeDash::Dot: pen.setDashPattern({1, 1}); break;
    case StrokeDash::DashDot: pen.setDashPattern({3, 1, 1, 1}); break;
    case StrokeDash::DashDotDot: pen.setDashPattern({3, 1, 1, 1, 1, 1}); break;
    case StrokeDash::Custom:
        // Dashes and gaps come in pairs. A pattern that is too short or of odd length is passed
        // over, and the pen stays solid as constructed.
        if (m_custom.size() >= 2 && m_custom.size() % 2 == 0)
            pen.setDashPattern(m_custom);
        break;
    }
    return pen;
}

bool StrokeBrush::assign(const SubObject *other)
{
    // The outer block joins the one inside Brush::assign() with the stroke settings below, giving
    // a single signal. Copying from a plain Brush succeeds too and leaves thickness, cap, dash and
    // join as they were.
    beginUpdate();
    const bool ok = Brush::assign(other);
    if (auto *o = qobject_cast<const StrokeBrush *>(other)) {
        setThickness(o->m_thickness);
        setCap(o->m_cap);
        setDash(o->m_dash);
        setJoin(o->m_join);
        setCustomDash(o->m_custom);
    }
    endUpdate();
    return ok;
}

} // namespace vt::ui
