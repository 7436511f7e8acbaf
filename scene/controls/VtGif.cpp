/*
 * Loads a GIF, keeps its frames and plays them on a timer. A load goes through the picture cache
 * and readAnimation(), or straight to GifAnimation for streams and resources; adopt() then swaps
 * the animation in and afterLoad() goes to the first frame. Each tick moves the active index, and
 * painting has compose() bring m_shown up to it, on a worker for large pictures. A new load raises
 * m_loadSerial, so a late answer to an earlier one is dropped; likewise a worker's frame counts
 * just while its composer is still m_composer.
 */
#include "scene/controls/VtGif.h"

#include "foundation/DebugLog.h"
#include "foundation/Paths.h"
#include "platform/ui/Canvas.h"
#include "scene/timers/YTimer.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QIODevice>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace vt::scene {

namespace {

// An animation as the picture cache holds it.
class HeldAnimation final : public vt::ui::PictureCache::Decoded
{
public:
    explicit HeldAnimation(std::shared_ptr<const GifAnimation> a) : animation(std::move(a)) {}
    qint64 bytes() const override { return animation->heldBytes(); }
    std::shared_ptr<const GifAnimation> animation;
    QString error;
};

// An empty result means that the data was not recognised as a GIF. A recognised one is held even
// when reading it reported an error, so that the frames it does have can be shown.
vt::ui::PictureCache::DecodedPtr readAnimation(const QString &path, QString *error)
{
    auto a = std::make_shared<GifAnimation>();
    a->read(path);
    if (a->version == TGifVer::verUnknow) {
        // Not a GIF at all (or unreadable): nothing to hold.
        if (error)
            *error = a->error;
        return {};
    }
    auto held = std::make_shared<HeldAnimation>(a);
    held->error = a->error;
    return held;
}

// startLoad() casts what the cache returns for this kind to HeldAnimation, so entries of this kind
// must come from readAnimation().
QString gifKind()
{
    return QStringLiteral("gif");
}

} // namespace

TvtGif::TvtGif(QObject *aOwner) : TvtImage(aOwner), m_timer(std::make_unique<TYTimer>())
{
    m_timer->OnTimer = [this](TYTimer *) { DoTimer(); };
}

TvtGif::~TvtGif()
{
    // Cleared first so that no tick can reach an object being destroyed.
    m_timer->OnTimer = nullptr;
    m_timer->SetEnabled(false);
    m_timer.reset();
}

bool TvtGif::IsPlay() const
{
    return m_timer->Enabled();
}

void TvtGif::SetIsPlay(bool on)
{
    if (on)
        Play();
    else
        Pause();
}

void TvtGif::Play()
{
    if (IsPlay())
        return;
    repaint();
    m_timer->SetEnabled(true);
}

void TvtGif::Pause()
{
    m_timer->SetEnabled(false);
}

void TvtGif::stop()
{
    Pause();
    m_activeFrameIndex = 0;
}

void TvtGif::FlipHorz()
{
    m_flipped = !m_flipped;
    repaint();
}

void TvtGif::SetSpeedup(float v)
{
    if (v == m_speedup)
        return;
    m_speedup = v <= 0.001f ? 0.001f : v;
}

int TvtGif::FrameCount() const
{
    return m_animation ? int(m_animation->images.size()) : 0;
}

// Uses a composer of its own, since m_composer may be at work on another thread.
QImage TvtGif::FrameImage(int index) const
{
    GifComposer c(m_animation);
    const QImage f = c.frame(index);
    return m_flipped ? f.mirrored(true, false) : f;
}

// An index outside the frames becomes -1: with 5 frames, 5 does. paintContent() brings -1 back to
// 0 when there are frames.
void TvtGif::SetActiveFrameIndex(int v)
{
    if (v == m_activeFrameIndex)
        return;
    m_activeFrameIndex = v;
    if (v < 0 || v >= FrameCount())
        m_activeFrameIndex = -1;
    if (m_activeFrameIndex == -1) {
        Bitmap()->setSize(0, 0);
        m_timer->SetInterval(0);
    }
    repaint();
}

void TvtGif::adopt(std::shared_ptr<const GifAnimation> animation, const QString &error)
{
    m_loadError = error;
    m_composer.reset();
    // Released before the new one is asked for, so that the old pictures do not count against it.
    m_reservation.reset();
    m_shown = QImage();
    m_shownIndex = -1;
    m_composing = false;
    m_flipped = false;
    m_animation.reset();
    if (animation && !animation->images.isEmpty()) {
        // The pictures this object composes count in the program's cap.
        GifComposer probe(animation);
        QString refused;
        m_reservation = vt::ui::PictureCache::instance().reserve(probe.peakBytes(), &refused);
        if (!m_reservation) {
            m_loadError = QStringLiteral("%1: frames of %2 by %3 pixels: %4; it is not shown")
                              .arg(Src())
                              .arg(animation->screenWidth)
                              .arg(animation->screenHeight)
                              .arg(refused);
            animation.reset();
        }
    }
    if (animation) {
        m_animation = std::move(animation);
        m_composer = std::make_shared<GifComposer>(m_animation);
        m_screenWidth = m_animation->screenWidth;
        m_screenHeight = m_animation->screenHeight;
    }
    if (!m_loadError.isEmpty())
        logProblem(m_loadError);
}

void TvtGif::logProblem(const QString &text) const
{
    DebugLog(QStringLiteral("%1 GIF: %2").arg(name().isEmpty() ? QStringLiteral("(unnamed)") : name(), text));
}

void TvtGif::afterLoad(bool setInterval)
{
    // The first frame's delay sets the pace of all frames, 0 counting as 100 ms. A delay of 40 at
    // speed 2 gives 20; 10 at speed 5 gives 2, raised to 3. The upper bound keeps the value within
    // int.
    if (setInterval && FrameCount() > 0) {
        const int first = m_animation->images.first().delayMs;
        const int delay = first == 0 ? 100 : first;
        const double ms = std::trunc(double(delay) / double(m_speedup));
        m_timer->SetInterval(int(std::clamp(ms, 3.0, 1e9)));
    }
    SetActiveFrameIndex(0);
    // Needed because SetActiveFrameIndex(0) returns early when the index was 0 already.
    repaint();
}

bool TvtGif::startLoad(const QString &fileName, bool background)
{
    const quint64 serial = ++m_loadSerial;
    // Shared, because the callback may run after this method has returned.
    auto ok = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    m_loading = true;
    vt::ui::PictureCache::instance().loadDecodedLater(
        fileName, gifKind(), readAnimation, background, this,
        [this, ok, done, serial](const vt::ui::PictureCache::DecodedPtr &decoded, const QString &error) {
            *done = true;
            // m_loading is left alone here, as it now belongs to the newer load.
            if (serial != m_loadSerial)
                return;
            m_loading = false;
            const auto *held = static_cast<const HeldAnimation *>(decoded.get());
            if (!held) {
                // Not a GIF, or past the cap: what was shown stays.
                m_loadError = error;
                logProblem(error);
            } else {
                *ok = held->error.isEmpty();
                adopt(held->animation, held->error);
            }
            afterLoad(true);
            AdjustSize();
            DoChanged();
        });
    // A load still running on a worker gives false here; its outcome arrives later in the
    // callback.
    return *done && *ok;
}

bool TvtGif::LoadFromFile(const QString &fileName)
{
    return startLoad(fileName, false);
}

bool TvtGif::LoadFromStream(QIODevice *stream)
{
    // Drops a file load still under way. Its callback will return early and so cannot clear
    // m_loading, which would keep DoTimer() idle.
    ++m_loadSerial;
    m_loading = false;
    if (!stream || !TGifReader::Check(stream)) {
        m_loadError = QStringLiteral("not a GIF picture");
        return false;
    }
    const QByteArray data = stream->read(TGifReader::MaxFileBytes);
    auto a = std::make_shared<GifAnimation>();
    const bool ok = a->parse(data);
    adopt(a, a->error);
    afterLoad(false);
    return ok;
}

bool TvtGif::LoadFromResByName(const QString &resName)
{
    ++m_loadSerial;
    m_loading = false;
    auto a = std::make_shared<GifAnimation>();
    const bool ok = a->read(resName.startsWith(QLatin1Char(':')) ? resName : QStringLiteral(":/") + resName);
    if (a->version == TGifVer::verUnknow) {
        m_loadError = a->error;
        return false;
    }
    adopt(a, a->error);
    afterLoad(false);
    return ok;
}

void TvtGif::SetSrc(const QString &Value)
{
    const QString v = Value.trimmed();
    if (!IsAlwaysReload() && v.compare(Src().trimmed(), Qt::CaseInsensitive) == 0)
        return;
    StoreSrc(v);
    const QString file = ThemeFileToRead(ThemeRead::Gif, FullPath(v));
    const QFileInfo info(file);
    if (file.isEmpty()) {
        // As with any picture, a source without a file shows nothing.
        ++m_loadSerial;
        m_loading = false;
        adopt({}, QString());
        m_activeFrameIndex = 0;
        repaint();
    } else {
        // A large file is read on a worker; the timer waits for it.
        startLoad(file, info.size() > kReadOnWorkerBytes);
    }
    // Run at once for the new source; a load on a worker does both again when it ends.
    AdjustSize();
    DoChanged();
}

void TvtGif::ReloadSrc()
{
    // Forces SetSrc() past its test for an unchanged source, then restores the setting.
    const bool always = IsAlwaysReload();
    SetIsAlwaysReload(true);
    SetSrc(Src());
    SetIsAlwaysReload(always);
}

void TvtGif::DoAdjustAutoSize()
{
    if (FrameCount() == 0 || m_screenWidth <= 0 || m_screenHeight <= 0)
        return;
    disableAlign();
    setBounds(position()->x(), position()->y(), m_screenWidth, m_screenHeight);
    enableAlign();
    if (vt::ui::Control *p = parentControl())
        p->realign();
}

void TvtGif::DoTimer()
{
    // The timer stays enabled, so playing goes on by itself once the load has ended.
    if (m_loading)
        return;
    if (FrameCount() == 0) {
        m_timer->SetEnabled(false);
        return;
    }
    const int next = m_activeFrameIndex + 1;
    SetActiveFrameIndex(next >= FrameCount() ? 0 : next);
}

void TvtGif::compose(int index)
{
    if (!m_composer || index == m_shownIndex)
        return;
    // Widened first because the product can pass int: 65535 by 65535 is 4294836225.
    const qint64 pixels = qint64(m_animation->screenWidth) * m_animation->screenHeight;
    if (pixels <= kComposeOnWorkerPixels) {
        m_shown = m_composer->frame(index);
        m_shownIndex = index;
        return;
    }
    // One task at a time per composer; ticks meanwhile move the index without a new picture.
    if (m_composing)
        return;
    // The frame shown stays until the next one is ready. The composer goes
    // with the task, so that an object gone meanwhile leaves it nothing to
    // touch; the watcher goes with the object.
    m_composing = true;
    const std::shared_ptr<GifComposer> composer = m_composer;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, composer, index] {
        const QImage img = watcher->result();
        watcher->deleteLater();
        // adopt() has replaced or dropped the composer, and m_composing no longer speaks for this
        // task.
        if (composer != m_composer)
            return;
        m_composing = false;
        m_shown = img;
        m_shownIndex = index;
        // Painting calls compose() again: if frame 3 arrives while 5 is active, 3 is drawn, 5 is
        // started and 4 is skipped.
        repaint();
    });
    watcher->setFuture(QtConcurrent::run(&vt::ui::PictureCache::backgroundPool(),
                                         [composer, index] { return composer->frame(index); }));
}

void TvtGif::paintContent(QPainter *painter)
{
    if (FrameCount() == 0)
        return;
    m_activeFrameIndex = std::clamp(m_activeFrameIndex, 0, FrameCount() - 1);
    compose(m_activeFrameIndex);
    const QImage &img = m_shown;
    if (img.isNull())
        return;
    // The painter already holds the absolute matrix and opacity.
    const QRectF r = localRect();
    if (m_flipped) {
        painter->save();
        // Together with the scale this maps x to left + right - x, which mirrors the picture
        // within its own rectangle: between 0 and 100, 10 lands at 90.
        painter->translate(r.left() + r.right(), 0);
        painter->scale(-1, 1);
        vt::ui::canvas::drawBitmap(painter, img, QRectF(img.rect()), r, 1, true);
        painter->restore();
        return;
    }
    vt::ui::canvas::drawBitmap(painter, img, QRectF(img.rect()), r, 1, true);
}

} // namespace vt::scene
