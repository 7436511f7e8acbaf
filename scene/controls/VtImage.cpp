#include "scene/controls/VtImage.h"

#include "foundation/ControlExt.h"
#include "foundation/DebugLog.h"
#include "foundation/EditMode.h"
#include "foundation/Http.h"
#include "foundation/Paths.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureCache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vt::scene {

namespace {

bool hasArea(const QRectF &r)
{
    return r.width() > 0 && r.height() > 0;
}

// Alignment rule: centre offsets are truncated to whole units, near and far
// offsets are not rounded.
QRectF alignIn(QRectF p, const QRectF &r, TvtImage::TYImageAlign h, TvtImage::TYImageAlign v)
{
    p.moveTo(0, 0);
    qreal dx = 0, dy = 0;
    if (h == TvtImage::iaCenter)
        dx = std::trunc((r.width() - p.width()) / 2);
    else if (h == TvtImage::iaFar)
        dx = r.width() - p.width();
    if (v == TvtImage::iaCenter)
        dy = std::trunc((r.height() - p.height()) / 2);
    else if (v == TvtImage::iaFar)
        dy = r.height() - p.height();
    p.translate(dx + r.left(), dy + r.top());
    return p;
}

QRectF edges(qreal l, qreal t, qreal r, qreal b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// Pieces with nothing to show are dropped here, so that no canvas sees an
// empty or inverted rectangle. Sources are given in pixels of the picture's
// own size; a picture decoded at a smaller size has them mapped onto its
// pixels.
struct Pieces
{
    BitmapCanvas &canvas;
    const QImage &image;
    qreal opacity;
    QSizeF natural; // the picture's own size
    qreal fx = 1, fy = 1;

    void draw(const QRectF &src, const QRectF &dst, bool highSpeed) const
    {
        if (!hasArea(src) || !hasArea(dst))
            return;
        if (fx == 1 && fy == 1)
            canvas.DrawBitmap(image, src, dst, opacity, highSpeed);
        else if (src == QRectF(QPointF(0, 0), natural))
            canvas.DrawBitmap(image, QRectF(image.rect()), dst, opacity, highSpeed);
        else
            canvas.DrawBitmap(image, QRectF(src.x() * fx, src.y() * fy, src.width() * fx, src.height() * fy), dst,
                              opacity, highSpeed);
    }
};

// Tiles of `len` along [start, start + areaLen): k = 0 .. Trunc(areaLen / len) + 1.
template <class F>
void forEachTile(qreal start, qreal areaLen, qreal len, F &&f)
{
    if (!(len > 0) || !(areaLen > 0))
        return;
    const qint64 n = qint64(std::trunc(areaLen / len));
    for (qint64 k = 0; k <= n + 1; ++k)
        f(start + qreal(k) * len);
}

// Paints pieces with QPainter. With a cache, a whole picture drawn at another
// size than its own is scaled once and the copy reused, so that a full-screen
// background is not resampled on every frame.
class PainterCanvas final : public BitmapCanvas
{
public:
    // Asks for a scaled copy to be made on a worker; true when it will be.
    using ScaleLater = std::function<bool(const QImage &image, const QRectF &source, const QSize &size,
                                          bool highSpeed)>;

    PainterCanvas(QPainter *p, ScaledPictureCopy *cache, TilePictureCopy *tile = nullptr,
                  TurnedPictureCopy *turned = nullptr, ScaleLater later = {})
        : m_p(p), m_cache(cache), m_tile(tile), m_turned(turned), m_later(std::move(later))
    {
    }

    // One pattern fill, as the plain tiled picture is drawn: the tiles one
    // by one cost a draw call each (thousands on a full screen).
    bool FillTiles(const QImage &image, const QRectF &source, const QRectF &area, qreal opacity) override
    {
        const QRect part = source.toAlignedRect();
        if (!m_tile || QRectF(part) != source || !image.rect().contains(part) || !hasArea(area))
            return false;
        TilePictureCopy &t = *m_tile;
        if (t.key != image.cacheKey() || t.source != part || t.image.isNull()) {
            t.image = image.copy(part);
            t.key = image.cacheKey();
            t.source = part;
        }
        m_p->save();
        m_p->setClipRect(area, Qt::IntersectClip);
        m_p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_p->setOpacity(m_p->opacity() * opacity);
        m_p->setBrushOrigin(area.topLeft());
        m_p->fillRect(area, QBrush(t.image));
        m_p->restore();
        return true;
    }

    void DrawBitmap(const QImage &image, const QRectF &source, const QRectF &target, qreal opacity,
                    bool highSpeed) override
    {
        if (m_cache && drawCached(image, source, target, opacity, highSpeed))
            return;
        if (m_turned && drawTurned(image, source, target, opacity, highSpeed))
            return;
        vt::ui::canvas::drawBitmap(m_p, image, source, target, opacity, highSpeed);
    }

private:
    // A picture drawn whole under a turn (one piece: its edges are the
    // picture's own): the copy with a clear border, one source pixel wider
    // on each side, smooth scaling and no antialiasing.
    bool drawTurned(const QImage &image, const QRectF &source, const QRectF &target, qreal opacity, bool highSpeed)
    {
        if (highSpeed || m_p->worldTransform().type() < QTransform::TxRotate || opacity <= 0)
            return false;
        const QRect part = source.toAlignedRect();
        if (QRectF(part) != source || !image.rect().contains(part) || part.isEmpty() || !hasArea(target))
            return false;
        TurnedPictureCopy &c = *m_turned;
        if (c.key != image.cacheKey() || c.source != part || c.image.isNull()) {
            // Every object that turns the same picture paints from one copy:
            // fifty copies of one picture would fight over the processor's
            // cache on every frame.
            c.image = vt::ui::PictureCache::instance().paddedCopy(image, part);
            if (c.image.isNull())
                return false;
            c.key = image.cacheKey();
            c.source = part;
            ++c.made;
        }
        const qreal sx = target.width() / part.width();
        const qreal sy = target.height() / part.height();
        m_p->save();
        m_p->setOpacity(m_p->opacity() * opacity);
        m_p->setRenderHint(QPainter::Antialiasing, false);
        m_p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        m_p->drawImage(target.adjusted(-sx, -sy, sx, sy), c.image);
        m_p->restore();
        return true;
    }

    bool drawCached(const QImage &image, const QRectF &source, const QRectF &target, qreal opacity, bool highSpeed)
    {
        const QTransform t = m_p->worldTransform();
        if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0 || opacity <= 0)
            return false;
        const QRectF dev = t.mapRect(target);
        const QRect px(QPoint(int(std::lround(dev.left())), int(std::lround(dev.top()))),
                       QPoint(int(std::lround(dev.right())) - 1, int(std::lround(dev.bottom())) - 1));
        if (px.isEmpty())
            return false;
        // Small pictures are cheap to resample; only big ones earn a copy.
        constexpr qint64 kMinPixels = 128 * 128;
        if (qint64(px.width()) * px.height() < kMinPixels)
            return false;
        // A picture decoded at the size it is drawn, from a whole pixel on,
        // is the copy already: it is copied as it is, not resampled for the
        // fraction of a pixel by which the drawn size is off whole pixels.
        // (At another place it is resampled, so that it moves smoothly.)
        if (px.size() == source.size().toSize()) {
            if (QRectF(source.toAlignedRect()) != source || std::fabs(dev.left() - px.left()) > 1e-6 ||
                std::fabs(dev.top() - px.top()) > 1e-6)
                return false;
            drawAt(px, image, source.toAlignedRect().topLeft(), opacity);
            return true;
        }
        ScaledPictureCopy &c = *m_cache;
        if (c.key != image.cacheKey() || c.source != source || c.size != px.size() || c.highSpeed != highSpeed ||
            c.image.isNull()) {
            // A large picture takes long to scale smoothly: the copy is made
            // on a worker, and until it comes the picture is drawn sampled,
            // which costs only the pixels drawn.
            if (m_later && source.width() * source.height() > qreal(TvtImage::kScaleOnWorkerPixels) &&
                m_later(image, source, px.size(), highSpeed)) {
                vt::ui::canvas::drawBitmap(m_p, image, source, target, opacity, true);
                return true;
            }
            // A kept copy counts in the theme's budget; without room for it
            // the picture is drawn from itself every time.
            vt::ui::PictureCache::Reservation held =
                vt::ui::PictureCache::instance().reserve(qint64(px.width()) * px.height() * 4, nullptr);
            if (!held)
                return false;
            const QImage part = source == QRectF(image.rect()) ? image : image.copy(source.toAlignedRect());
            c.image = part.scaled(px.size(), Qt::IgnoreAspectRatio,
                                  highSpeed ? Qt::FastTransformation : Qt::SmoothTransformation);
            c.reservation = std::move(held);
            c.key = image.cacheKey();
            c.source = source;
            c.size = px.size();
            c.highSpeed = highSpeed;
            ++c.made;
        }
        drawAt(px, c.image, QPoint(), opacity);
        return true;
    }

    // Copies the picture's pixels from `from` on to the pixels px of the
    // device (in world units without the world's transform).
    void drawAt(const QRect &px, const QImage &picture, QPoint from, qreal opacity)
    {
        // Only the part that can be seen: a full-screen picture repainted
        // for a small figure would cost every row of the screen otherwise.
        // (The copy is placed in world units, which are device pixels only
        // at a device pixel ratio of 1.)
        QRect seen = px;
        if (!m_p->device() || m_p->device()->devicePixelRatio() == 1.0)
            seen &= vt::ui::canvas::deviceBase(m_p)
                        .inverted()
                        .mapRect(QRectF(vt::ui::canvas::visibleDeviceRect(m_p)))
                        .toAlignedRect();
        if (seen.isEmpty())
            return;
        m_p->save();
        m_p->setOpacity(m_p->opacity() * opacity);
        m_p->resetTransform();
        m_p->drawImage(seen.topLeft(), picture, seen.translated(from - px.topLeft()));
        m_p->restore();
    }

    QPainter *m_p;
    ScaledPictureCopy *m_cache;
    TilePictureCopy *m_tile;
    TurnedPictureCopy *m_turned;
    ScaleLater m_later;
};

// Workers that scale large pictures for painting: below the scene in
// priority, at most two.
QThreadPool *scalePool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 2));
        pool->setThreadPriority(QThread::LowPriority);
    }
    return pool;
}

// Collects the area the pieces cover.
class ExtentCanvas final : public BitmapCanvas
{
public:
    QRectF extent;
    void DrawBitmap(const QImage &, const QRectF &, const QRectF &target, qreal, bool) override
    {
        extent = extent.isNull() ? target : extent.united(target);
    }
};

struct PictureResult
{
    bool ok = false;
    QImage image;
    QString error;
};

// Runs on a worker thread: the transfer and the decoding.
PictureResult fetchPicture(const QString &url, const std::shared_ptr<std::atomic<bool>> &cancel)
{
    PictureResult out;
    HttpOptions options;
    options.cancel = cancel;
    const HttpReply reply = HttpGetBytes(url, options);
    if (!reply.ok) {
        out.error = reply.error;
        return out;
    }
    vt::ui::Bitmap decoded;
    if (!decoded.loadFromData(reply.body)) {
        out.error = decoded.errorString();
        return out;
    }
    out.ok = true;
    out.image = decoded.image();
    return out;
}

// Picture downloads have threads of their own, so that addresses that never
// answer cannot starve the other workers of the program; the pool goes
// with the application object.
QThreadPool *downloadPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(4);
    }
    return pool;
}


} // namespace

// ---- TYBitmapMargins ---------------------------------------------------------

TYBitmapMargins::TYBitmapMargins(TvtImage *image) : vt::ui::Bounds(image), m_image(image) {}

// ---- TvtImage ----------------------------------------------------------------

namespace {
// Clear behind the picture, no outline.
const vt::ui::RectanglePaint &picturePaint()
{
    static const auto *paint =
        new vt::ui::RectanglePaint(vt::ui::BrushKind::Solid, 0, vt::ui::BrushKind::None, 0xFF000000);
    return *paint;
}
} // namespace

TvtImage::TvtImage(QObject *aOwner)
    : TVtRectangle(aOwner, picturePaint()), m_bitmap(new vt::ui::Bitmap(this)), m_margins(new TYBitmapMargins(this))
{
    watchBitmap(m_bitmap);
    connect(m_margins, &vt::ui::SubObject::changed, this, &TvtImage::placementChanged);
}

void TvtImage::watchBitmap(vt::ui::Bitmap *b)
{
    connect(b, &vt::ui::SubObject::changed, this, &TvtImage::BitmapChanged);
    // Large pictures arrive from a worker; a failure is told when it is known.
    connect(b, &vt::ui::Bitmap::loaded, this, [this, b](bool ok) {
        if (!ok) {
            report(b->errorString());
        } else if (b == m_bitmap) {
            m_lastError.clear();
            // The control may have changed size while it was decoded.
            checkDecodeSize();
        }
    });
}

vt::ui::Bitmap *TvtImage::OverlayBitmap() const
{
    if (!m_overlay) {
        auto *self = const_cast<TvtImage *>(this);
        m_overlay = new vt::ui::Bitmap(self);
        self->watchBitmap(m_overlay);
    }
    return m_overlay;
}

TvtImage::~TvtImage()
{
    if (m_cancelDownload)
        m_cancelDownload->store(true);
}

void TvtImage::report(const QString &error)
{
    m_lastError = error;
    DebugLog(QStringLiteral("%1 picture: %2").arg(name().isEmpty() ? QStringLiteral("(unnamed)") : name(), error));
}

void TvtImage::SetSrc(const QString &Value)
{
    const QString full = FullPath(Value);
    if (!m_alwaysReload && full.trimmed().compare(m_src.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    m_alwaysReload = false;
    m_src = full;
    const ThemeRead use =
        qobject_cast<const TvtWallpaperImage *>(this) ? ThemeRead::Wallpaper : ThemeRead::Picture;
    const QString file = ThemeFileToRead(use, full);
    m_file = file;
    if (file.isEmpty()) {
        m_lastError.clear();
        m_bitmap->setSize(0, 0);
    } else {
        loadPicture(file);
    }
    DoChanged();
}

namespace {

// Pictures smaller than this are kept at their own size: a smaller copy
// would save little.
constexpr qint64 kDecodeSmallerPixels = qint64(1024) * 1024;

} // namespace

QSize TvtImage::decodeSizeFor(const QSize &own) const
{
    // Only where the picture's pixel size does not decide its placement,
    // and not in the designer, whose canvas zooms.
    const bool scalable = m_wrapMode == Stretch || m_wrapMode == FitMax || m_wrapMode == StretchFit || m_wrapMode == Fit;
    if (!m_fileScalable || IsDesignerBuild() || m_autosize || !m_margins->isEmpty() || !scalable || !own.isValid() ||
        qint64(own.width()) * own.height() < kDecodeSmallerPixels)
        return {};
    const QRectF r = localRect();
    if (!hasArea(r))
        return {};
    // Where the picture lands, in device pixels, as a paint finds it.
    ExtentCanvas extent;
    DrawBitmapSized(extent, r, own);
    QTransform t = sceneTransform();
    if (scene() && !scene()->views().isEmpty())
        t *= scene()->views().first()->viewportTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0 || extent.extent.isEmpty())
        return {};
    const QRectF dev = t.mapRect(extent.extent);
    const QSize px(int(std::lround(dev.right())) - int(std::lround(dev.left())),
                   int(std::lround(dev.bottom())) - int(std::lround(dev.top())));
    if (px.width() <= 0 || px.height() <= 0 || px.width() >= own.width() || px.height() >= own.height())
        return {};
    return px;
}

void TvtImage::loadPicture(const QString &file)
{
    // The header tells the picture's own size without decoding it; a
    // picture turned by its file's orientation is kept whole.
    QImageReader reader(file);
    const QSize own = reader.size();
    m_fileScalable = own.isValid() && reader.transformation() == QImageIOHandler::TransformationNone;
    if (m_fileScalable && qint64(own.width()) * own.height() > vt::ui::PictureCache::kBackgroundPixels &&
        QCoreApplication::instance()) {
        // A large picture is decoded on a worker anyway: it is asked for
        // once the theme's reading has given the control its final size, so
        // that it is decoded once, at the size it is drawn.
        const quint64 serial = m_bitmap->markLoading();
        QMetaObject::invokeMethod(
            this,
            [this, file, own, serial] {
                if (m_bitmap->loadSerial() == serial && m_file == file)
                    m_bitmap->loadFromFileLater(file, decodeSizeFor(own), own);
            },
            Qt::QueuedConnection);
        return;
    }
    m_bitmap->loadFromFileLater(file, decodeSizeFor(own), own);
}

void TvtImage::checkDecodeSize()
{
    if (m_file.isEmpty() || !m_fileScalable || m_bitmap->isLoading() || !hasBitmap(m_bitmap))
        return;
    const QSize natural = m_bitmap->naturalSize();
    if (qint64(natural.width()) * natural.height() < kDecodeSmallerPixels)
        return;
    const QSize wanted = decodeSizeFor(natural);
    const QSize held = m_bitmap->size();
    const QSize target = wanted.isValid() ? wanted : natural;
    if (held == target)
        return;
    // Grown: decoded again, sharper. Shrunk to less than half the pixels:
    // decoded again, smaller. A little smaller: drawn from what is held.
    const bool grown = target.width() > held.width() || target.height() > held.height();
    const bool shrunk = qint64(target.width()) * target.height() * 2 < qint64(held.width()) * held.height();
    if (grown || shrunk)
        m_bitmap->loadFromFileLater(m_file, wanted, natural);
}

void TvtImage::ReloadSrc()
{
    m_alwaysReload = true;
    SetSrc(m_src);
}

void TvtImage::SetOverlaySrc(const QString &Value)
{
    const QString full = FullPath(Value);
    if (full == m_overlaySrc)
        return;
    m_overlaySrc = full;
    const QString file = ThemeFileToRead(ThemeRead::Picture, full);
    if (file.isEmpty()) {
        if (m_overlay)
            m_overlay->setSize(0, 0);
    } else {
        OverlayBitmap()->loadFromFileLater(file);
    }
    repaint();
}

void TvtImage::SetURL(const QString &Value)
{
    if (Value == m_url)
        return;
    m_url = Value;
    UpdateByURL();
}

void TvtImage::UpdateByURL()
{
    const QString url = m_url.trimmed();
    if (url.isEmpty() || m_isDownloading)
        return;
    m_isDownloading = true;
    // The watcher is a child of the control: when the control goes, so does
    // the completion, and the worker's result is dropped.
    auto *watcher = new QFutureWatcher<PictureResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, url] {
        const PictureResult r = watcher->result();
        watcher->deleteLater();
        DoEndDownload(url, r.ok, r.image, r.error);
    });
    m_cancelDownload = std::make_shared<std::atomic<bool>>(false);
    watcher->setFuture(QtConcurrent::run(downloadPool(), fetchPicture, url, m_cancelDownload));
}

void TvtImage::DoEndDownload(const QString &fetched, bool ok, const QImage &image, const QString &error)
{
    m_isDownloading = false;
    if (m_url.trimmed() != fetched) {
        // The address changed meanwhile: what arrived is stale.
        UpdateByURL();
        return;
    }
    if (ok) {
        m_lastError.clear();
        m_bitmap->setImage(image);
    } else {
        report(error);
    }
    Q_EMIT DownloadFinished(ok);
}

void TvtImage::SetWrapMode(TvtImageWrapMode m)
{
    if (m == m_wrapMode)
        return;
    m_wrapMode = m;
    placementChanged();
}

void TvtImage::SetMarginWrapMode(TvtImageWrapMode m)
{
    if (m == m_marginWrapMode)
        return;
    m_marginWrapMode = m;
    placementChanged();
}

void TvtImage::SethAlign(TYImageAlign a)
{
    if (a == m_hAlign)
        return;
    m_hAlign = a;
    placementChanged();
}

void TvtImage::SetvAlign(TYImageAlign a)
{
    if (a == m_vAlign)
        return;
    m_vAlign = a;
    placementChanged();
}

void TvtImage::SetHighSpeed(bool on)
{
    if (on == m_highSpeed)
        return;
    m_highSpeed = on;
    repaint();
}

void TvtImage::SetAutosize(bool on)
{
    if (on == m_autosize)
        return;
    m_autosize = on;
    realign();
    AdjustSize();
}

void TvtImage::BitmapChanged()
{
    AdjustSize();
    DoChanged();
}

void TvtImage::DoChanged()
{
    updateOverhang();
    repaint();
}

void TvtImage::placementChanged()
{
    checkDecodeSize();
    DoChanged();
}

void TvtImage::AdjustSize()
{
    if (m_autosize && !isAlignDisabled())
        DoAdjustAutoSize();
}

void TvtImage::DoAdjustAutoSize()
{
    if (!hasBitmap(m_bitmap))
        return;
    disableAlign();
    setBounds(position()->x(), position()->y(), m_bitmap->naturalWidth(), m_bitmap->naturalHeight());
    enableAlign();
    if (vt::ui::Control *p = parentControl())
        p->realign();
}

bool TvtImage::scaleLater(const QImage &image, const QRectF &source, const QSize &size, bool highSpeed)
{
    ScaledPictureCopy wanted;
    wanted.key = image.cacheKey();
    wanted.source = source;
    wanted.size = size;
    wanted.highSpeed = highSpeed;
    const auto same = [](const ScaledPictureCopy &a, const ScaledPictureCopy &b) {
        return a.key == b.key && a.source == b.source && a.size == b.size && a.highSpeed == b.highSpeed;
    };
    const bool running = m_scaleWanted.key != 0 || !m_scaleWanted.size.isEmpty();
    m_scaleWanted = wanted;
    if (running)
        return true; // the copy that runs asks again for what is wanted when it ends
    vt::ui::PictureCache::Reservation held =
        vt::ui::PictureCache::instance().reserve(qint64(size.width()) * size.height() * 4, nullptr);
    if (!held) {
        m_scaleWanted = ScaledPictureCopy();
        return false;
    }
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, wanted, image, same, held] {
        const QImage scaled = watcher->result();
        watcher->deleteLater();
        const ScaledPictureCopy now = m_scaleWanted;
        m_scaleWanted = ScaledPictureCopy();
        if (same(now, wanted)) {
            const int made = m_scaled.made;
            m_scaled = wanted;
            m_scaled.image = scaled;
            m_scaled.reservation = held;
            m_scaled.made = made + 1;
            repaint();
        } else if (hasBitmap(m_bitmap) && m_bitmap->image().cacheKey() == now.key) {
            scaleLater(m_bitmap->image(), now.source, now.size, now.highSpeed);
        }
    });
    watcher->setFuture(QtConcurrent::run(scalePool(), [image, source, size, highSpeed] {
        const QImage part = source == QRectF(image.rect()) ? image : image.copy(source.toAlignedRect());
        return vt::ui::PictureCache::scaledForDrawing(part, size, highSpeed);
    }));
    return true;
}

void TvtImage::resized()
{
    TVtRectangle::resized();
    AdjustSize();
    checkDecodeSize();
    updateOverhang();
}

void TvtImage::updateOverhang()
{
    const QRectF r = localRect();
    QRectF extent;
    const bool picture = hasBitmap(m_bitmap);
    if (picture && !m_margins->isEmpty()) {
        // Only corners can reach out, when the control is smaller than the
        // margins; what lies between them is cut by its area.
        const qreal mL = m_margins->left(), mT = m_margins->top();
        const qreal mR = m_margins->right(), mB = m_margins->bottom();
        extent = r.united(QRectF(QPointF(std::min(r.left(), r.right() - mR), std::min(r.top(), r.bottom() - mB)),
                                 QPointF(std::max(r.right(), r.left() + mL), std::max(r.bottom(), r.top() + mT))));
    } else if (picture && m_wrapMode != Tile) {
        // Tiles are cut by the control; any other mode is one piece.
        ExtentCanvas canvas;
        DrawBitmap(canvas, r, 1, m_bitmap);
        extent = canvas.extent;
    }
    qreal o = 1;
    if (!extent.isNull())
        o = std::max({o, r.left() - extent.left(), r.top() - extent.top(), extent.right() - r.right(),
                      extent.bottom() - r.bottom()});
    o = std::ceil(o);
    if (o != m_overhang) {
        prepareGeometryChange();
        m_overhang = o;
    }
}

void TvtImage::DrawBitmap(BitmapCanvas &canvas, const QRectF &R, qreal opacity, const vt::ui::Bitmap *B) const
{
    if (!hasBitmap(B))
        return;
    drawPieces(canvas, R, opacity, B->image(), B->naturalSize());
}

void TvtImage::DrawBitmapSized(BitmapCanvas &canvas, const QRectF &R, const QSize &size) const
{
    // Only where the pieces land matters: one pixel stands for the picture.
    static const QImage stand = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        return i;
    }();
    drawPieces(canvas, R, 1, stand, size);
}

void TvtImage::drawPieces(BitmapCanvas &canvas, const QRectF &R, qreal opacity, const QImage &img,
                          const QSize &natural) const
{
    // Pictures read from files are drawn at one pixel of their own size per
    // unit, whatever size they were decoded at.
    const qreal w = natural.width();
    const qreal h = natural.height();
    const Pieces out{canvas, img, opacity, QSizeF(w, h), img.width() / w, img.height() / h};
    const QRectF whole(0, 0, w, h);

    if (!m_margins->isEmpty()) {
        const qreal mL = m_margins->left(), mT = m_margins->top();
        const qreal mR = m_margins->right(), mB = m_margins->bottom();
        // Corners at their own size: bottom-right, top-left, top-right, bottom-left.
        out.draw(edges(w - mR, h - mB, w, h), edges(R.right() - mR, R.bottom() - mB, R.right(), R.bottom()), true);
        out.draw(edges(0, 0, mL, mT), edges(R.left(), R.top(), R.left() + mL, R.top() + mT), true);
        out.draw(edges(w - mR, 0, w, mT), edges(R.right() - mR, R.top(), R.right(), R.top() + mT), true);
        out.draw(edges(0, h - mB, mL, h), edges(R.left(), R.bottom() - mB, R.left() + mL, R.bottom()), true);

        const qreal tw = w - mL - mR;
        const qreal th = h - mT - mB;
        const bool tileEdges = m_marginWrapMode == Tile;
        // Top and bottom: the whole strip into each tile cut by the area.
        auto horizontalEdge = [&](const QRectF &area, const QRectF &strip) {
            if (!tileEdges) {
                out.draw(strip, area, true);
                return;
            }
            forEachTile(area.left(), area.width(), tw, [&](qreal x) {
                const QRectF c = QRectF(x, area.top(), tw, area.height()).intersected(area);
                out.draw(strip, c, true);
            });
        };
        // Left and right: a cut last tile shows only the strip's first rows.
        auto verticalEdge = [&](const QRectF &area, const QRectF &strip) {
            if (!tileEdges) {
                out.draw(strip, area, true);
                return;
            }
            forEachTile(area.top(), area.height(), th, [&](qreal y) {
                const QRectF c = QRectF(area.left(), y, area.width(), th).intersected(area);
                out.draw(QRectF(strip.left(), strip.top(), strip.width(), c.height()), c, true);
            });
        };
        horizontalEdge(edges(R.left() + mL, R.top(), R.right() - mR, R.top() + mT), edges(mL, 0, w - mR, mT));
        verticalEdge(edges(R.left(), R.top() + mT, R.left() + mL, R.bottom() - mB), edges(0, mT, mL, h - mB));
        verticalEdge(edges(R.right() - mR, R.top() + mT, R.right(), R.bottom() - mB), edges(w - mR, mT, w, h - mB));
        horizontalEdge(edges(R.left() + mL, R.bottom() - mB, R.right() - mR, R.bottom()),
                       edges(mL, h - mB, w - mR, h));

        const QRectF centre = edges(R.left() + mL, R.top() + mT, R.right() - mR, R.bottom() - mB);
        if (m_wrapMode == Tile) {
            if (!(tw > 0) || !(th > 0))
                return;
            if (canvas.FillTiles(img, QRectF(mL, mT, tw, th), centre, opacity))
                return;
            forEachTile(centre.left(), centre.width(), tw, [&](qreal x) {
                forEachTile(centre.top(), centre.height(), th, [&](qreal y) {
                    const QRectF c = QRectF(x, y, tw, th).intersected(centre);
                    out.draw(QRectF(mL, mT, c.width(), c.height()), QRectF(x, y, c.width(), c.height()), true);
                });
            });
        } else {
            out.draw(edges(mL, mT, w - mR, h - mB), centre, true);
        }
        return;
    }

    QRectF p;
    switch (m_wrapMode) {
    case Original: {
        p = QRectF(R.left(), R.top(), w, h);
        const QRectF visible = R.intersected(p);
        p = alignIn(p, R, m_hAlign, m_vAlign);
        out.draw(QRectF(0, 0, visible.width(), visible.height()),
                 QRectF(p.left(), p.top(), visible.width(), visible.height()), m_highSpeed);
        return;
    }
    case Fit: {
        p = whole;
        if (hasArea(R) && (p.width() > R.width() || p.height() > R.height())) {
            const qreal k = std::max(p.width() / R.width(), p.height() / R.height());
            p = QRectF(0, 0, p.width() / k, p.height() / k);
        }
        p = alignIn(p, R, m_hAlign, m_vAlign);
        p = edges(std::nearbyint(p.left()), std::nearbyint(p.top()), std::nearbyint(p.right()),
                  std::nearbyint(p.bottom()));
        break;
    }
    case FitMax:
    case StretchFit: {
        p = whole;
        if (hasArea(R)) {
            const qreal kx = w / R.width(), ky = h / R.height();
            const qreal k = m_wrapMode == FitMax ? std::max(kx, ky) : std::min(kx, ky);
            p = QRectF(0, 0, w / k, h / k);
        }
        p = alignIn(p, R, m_hAlign, m_vAlign);
        break;
    }
    case Stretch:
        p = R;
        break;
    case Tile: {
        forEachTile(0, R.width(), w, [&](qreal x) {
            forEachTile(0, R.height(), h, [&](qreal y) {
                const QRectF c = R.intersected(QRectF(x, y, w, h));
                out.draw(QRectF(0, 0, c.width(), c.height()), QRectF(x, y, c.width(), c.height()), true);
            });
        });
        return;
    }
    case Center:
        p = alignIn(whole, R, m_hAlign, m_vAlign);
        break;
    }
    out.draw(whole, p, m_highSpeed);
}

QPainterPath TvtImage::opaqueArea() const
{
    QPainterPath area;
    if (!hasBitmap(m_bitmap) || m_bitmap->image().hasAlphaChannel() || !m_margins->isEmpty() ||
        rotationAngle() != 0 || (m_wrapMode != Stretch && m_wrapMode != StretchFit && m_wrapMode != Tile) ||
        !clipHoles().isEmpty())
        return area;
    area.addRect(localRect());
    return area;
}

void TvtImage::paintContent(QPainter *painter)
{
    TVtRectangle::paintContent(painter);
    const QRectF r = localRect();
    if (hasBitmap(m_bitmap)) {
        painter->save();
        if (rotationAngle() == 0)
            painter->setClipRect(r, Qt::IntersectClip);
        if (m_margins->isEmpty() && m_wrapMode == Tile) {
            // Tiles start at the local origin and are cut by the control:
            // one texture fill draws the same pixels as the tiles one by one.
            painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter->setBrushOrigin(0, 0);
            painter->fillRect(r, QBrush(m_bitmap->image()));
        } else {
            // The painter already holds the absolute matrix and opacity.
            // Only a picture without margins is drawn in one piece.
            const bool whole = m_margins->isEmpty();
            PainterCanvas::ScaleLater later;
            if (QCoreApplication::instance())
                later = [this](const QImage &image, const QRectF &source, const QSize &size, bool highSpeed) {
                    return scaleLater(image, source, size, highSpeed);
                };
            PainterCanvas canvas(painter, whole ? &m_scaled : nullptr, &m_tile, whole ? &m_turned : nullptr,
                                 later);
            DrawBitmap(canvas, r, 1, m_bitmap);
        }
        painter->restore();
    }
    if (m_overlay && hasBitmap(m_overlay))
        vt::ui::canvas::drawBitmap(painter, m_overlay->image(), QRectF(m_overlay->image().rect()), r, 1, m_highSpeed);
}

// ---- TvtWallpaperImage -------------------------------------------------------

TvtWallpaperImage::TvtWallpaperImage(QObject *aOwner)
    : TvtImage(aOwner), m_grid(new vt::ui::StrokeBrush(vt::ui::BrushKind::Solid, QColor::fromRgba(0xFF505050), this)),
      m_gridFrequency(IsDesignerBuild() ? 10 : 8)
{
    m_grid->setKind(IsDesignerBuild() ? vt::ui::BrushKind::Solid : vt::ui::BrushKind::None);
    SetWrapMode(StretchFit);
    SethAlign(iaCenter);
    SetvAlign(iaCenter);
    if (IsDesignerBuild()) {
        setHitTest(false);
        SetHighSpeed(true);
    }
    connect(m_grid, &vt::ui::SubObject::changed, this, [this] {
        if (!isUpdating())
            repaint();
    });
}

void TvtWallpaperImage::SetGridFrequency(qreal v)
{
    if (v == m_gridFrequency)
        return;
    m_gridFrequency = v;
    repaint();
}

void TvtWallpaperImage::SetGridMarks(qreal v)
{
    if (v == m_gridMarks)
        return;
    m_gridMarks = v;
    repaint();
}

void TvtWallpaperImage::paintContent(QPainter *painter)
{
    TvtImage::paintContent(painter);
    if (m_grid->kind() != vt::ui::BrushKind::None)
        DrawGridLines(painter, *m_grid, width(), height(), m_gridFrequency, m_gridMarks, 1);
}

} // namespace vt::scene
