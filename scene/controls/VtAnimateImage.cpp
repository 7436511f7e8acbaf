/*
 * Shows a sequence of pictures in an image control and steps through it on a timer. The frames
 * come from a list of files separated by '|' or from one strip that the picture cache has decoded
 * and cut, perhaps on a worker. SetSrc, SetStyle and SetFrameCount refill m_frames through
 * BuildFrames; ticks go through UpdateFrames to NextFrame and, past either end, to Wrap, and
 * paintContent draws the frame at m_frameIndex. A strip can arrive after BuildFrames has returned,
 * so m_frames may be empty for a while.
 */
#include "scene/controls/VtAnimateImage.h"

#include "foundation/ControlExt.h"
#include "foundation/DebugLog.h"
#include "foundation/Paths.h"
#include "platform/ui/Canvas.h"
#include "scene/timers/YTimer.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace vt::scene {

namespace {

// The frames cut from one strip, shared by every object that shows the
// strip cut the same way, and counted once in the theme's budget.
class HeldStrip final : public vt::ui::PictureCache::Decoded
{
public:
    // Objects copy this list, and QImage shares pixels until written, so FlipHorz replaces an
    // object's own entries and leaves these alone.
    QList<QImage> frames;
    qint64 bytes() const override
    {
        qint64 sum = 0;
        for (const QImage &f : frames)
            sum += f.sizeInBytes();
        return sum;
    }
};

// The strip's size as its file announces it, turned as it is shown.
QSize announcedSize(const QString &file)
{
    QImageReader reader(file);
    QSize s = reader.size();
    // QImageReader::size() is the size before orientation. The Rotate90 bit is also set in
    // Rotate270 and the mirrored quarter turns, so one test covers them: 400 by 100 becomes 100 by
    // 400.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        s.transpose();
    return s;
}

// Decodes a strip and cuts it; runs on a worker for a large strip. The
// strip and its frames are held side by side while it is cut: both count.
vt::ui::PictureCache::DecodedPtr readStrip(const QString &path, int count, bool vertical, QString *error)
{
    const QSize announced = announcedSize(path);
    vt::ui::PictureCache::Reservation cutting;
    if (announced.isValid()) {
        QString why;
        // Four bytes a pixel, twice over: a strip of 1000 by 100 asks for 800,000 bytes. Widening
        // to qint64 first keeps a large product from overflowing int.
        cutting = vt::ui::PictureCache::instance().reserve(qint64(announced.width()) * announced.height() * 4 * 2, &why);
        if (!cutting) {
            *error = QStringLiteral("%1: %2; it is not shown").arg(path, why);
            return {};
        }
    }
    QImageReader::setAllocationLimit(vt::ui::PictureCache::kMaxPictureMegabytes);
    QImageReader reader(path);
    // Applies the orientation stored in the file, so that the decoded picture agrees with the size
    // announcedSize gave.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull()) {
        *error = QStringLiteral("%1: %2").arg(path, reader.errorString());
        return {};
    }
    auto held = std::make_shared<HeldStrip>();
    SliceBitmapFrames(vt::ui::PictureCache::forDrawing(picture), held->frames, count, vertical);
    return held;
}

} // namespace

TvtAnimateImage::TvtAnimateImage(QObject *aOwner) : TvtImage(aOwner), m_timer(std::make_unique<TYTimer>())
{
    m_timer->SetInterval(m_interval);
    m_timer->OnTimer = [this](TYTimer *) { UpdateFrames(); };
}

TvtAnimateImage::~TvtAnimateImage()
{
    // The handler captures this, so it is detached and the timer stopped before the members it
    // uses are gone.
    m_timer->OnTimer = nullptr;
    m_timer->SetEnabled(false);
    m_timer.reset();
}

void TvtAnimateImage::SetSrc(const QString &Value)
{
    const QString v = Value.trimmed();
    if (v.contains(QLatin1Char('|')))
        m_style = xpsMultiFilesList;
    // The same path in other letter case counts as unchanged and keeps the frames; ReloadSrc
    // raises the always-reload flag for one call to get past this test.
    if (!IsAlwaysReload() && v.compare(Src().trimmed(), Qt::CaseInsensitive) == 0)
        return;
    StoreSrc(v);
    BuildFrames();
    m_frameIndex = 0;
    m_setFrameIndex = 0;
    AdjustSize();
    DoChanged();
}

void TvtAnimateImage::ReloadSrc()
{
    const bool always = IsAlwaysReload();
    SetIsAlwaysReload(true);
    SetSrc(Src());
    SetIsAlwaysReload(always);
}

void TvtAnimateImage::SetStyle(TSrcStyle v)
{
    if (v == m_style)
        return;
    m_style = v;
    BuildFrames();
    m_frameIndex = 0;
    m_setFrameIndex = 0;
    AdjustSize();
    DoChanged();
}

void TvtAnimateImage::SetDirection(TvxDirection v)
{
    if (v == m_direction)
        return;
    m_direction = v;
    AdjustSize();
    DoChanged();
}

void TvtAnimateImage::SetFrameCount(int v)
{
    // With a file list the count is the number of pictures loaded, so a value from outside is
    // ignored.
    if (m_style == xpsMultiFilesList || v == m_frameCount)
        return;
    m_frameCount = v < 1 ? 1 : v;
    m_frameIndex = clampIndex(m_frameIndex);
    m_setFrameIndex = clampIndex(m_setFrameIndex);
    BuildFrames();
    if (Autosize())
        realign();
    AdjustSize();
    DoChanged();
}

void TvtAnimateImage::SetFrameIndex(int v)
{
    m_setFrameIndex = clampIndex(v);
    if (v == m_frameIndex)
        return;
    m_frameIndex = m_setFrameIndex;
    AdjustSize();
    DoChanged();
}

void TvtAnimateImage::SetInterval(int v)
{
    if (v == m_interval)
        return;
    const bool running = m_timer->Enabled();
    m_timer->SetEnabled(false);
    // Values under 10 are raised, so 5 is stored as 10. The timer is stopped for the change and
    // then put back as it was.
    m_interval = v < 10 ? 10 : v;
    m_timer->SetInterval(m_interval);
    m_timer->SetEnabled(running);
}

bool TvtAnimateImage::Play() const
{
    return m_timer->Enabled();
}

void TvtAnimateImage::SetPlay(bool v)
{
    if (v == Play())
        return;
    if (v) {
        // Starting on the end where a run finishes would wrap at the first tick, so play begins at
        // the opposite end: a forward run left on the last frame restarts at the first.
        m_frameIndex = clampIndex(m_frameIndex);
        if (!m_inverse && m_frameIndex == lastIndex())
            m_frameIndex = 0;
        else if (m_inverse && m_frameIndex == 0)
            m_frameIndex = lastIndex();
        if (!isControlVisible())
            setVisible(true);
    } else if (m_hideOnFinish) {
        setVisible(false);
    }
    m_loops = 0;
    m_timer->SetEnabled(v);
    DoChanged();
}

void TvtAnimateImage::Stop()
{
    SetPlay(false);
    SetFrameIndex(0);
}

void TvtAnimateImage::FlipHorz()
{
    // Turned frames are this object's own copies: they count in the budget.
    if (!m_flipHeld) {
        // The reservation is kept until BuildFrames drops it, so turning back and forth pays once;
        // if it is refused, the frames stay as they are.
        qint64 bytes = 0;
        for (const QImage &f : m_frames)
            bytes += f.sizeInBytes();
        QString why;
        m_flipHeld = vt::ui::PictureCache::instance().reserve(bytes, &why);
        if (!m_flipHeld) {
            DebugLog(QStringLiteral("%1: %2; the frames are not turned").arg(Src(), why));
            return;
        }
    }
    for (QImage &f : m_frames)
        f = f.mirrored(true, false);
    DoChanged();
}

bool TvtAnimateImage::CanAnimate() const
{
    // False while a strip is still decoding, since the frame list is empty then; ticks pass
    // without a step or a signal until it arrives.
    return !Src().isEmpty() && !m_frames.isEmpty() && !m_frames.first().isNull() && m_frameCount > 1;
}

void TvtAnimateImage::UpdateFrames()
{
    if (CanAnimate())
        NextFrame();
}

// Called with the index already on the end just reached. When it stops the run, that frame stays
// current and stopped is set; otherwise it picks the next pass's first frame, after reversing if
// m_inverseOnFinish is set. A loop count of 0 or less never stops the run here.
void TvtAnimateImage::Wrap(bool &stopped)
{
    if (m_loopCount > 0 && m_loops < m_loopCount)
        ++m_loops;
    if (m_loopCount > 0 && m_loops >= m_loopCount) {
        SetPlay(false);
        stopped = true;
        return;
    }
    if (m_inverseOnFinish)
        m_inverse = !m_inverse;
    m_frameIndex = m_inverse ? lastIndex() : 0;
    if (m_loopCount > 0)
        ++m_loops;
}

void TvtAnimateImage::NextFrame()
{
    // A handler of this signal or of OnFinish may delete the object, so the guarded pointer is
    // checked after each. OnFrameChanged goes out before the index moves.
    QPointer<TvtAnimateImage> self(this);
    Q_EMIT OnFrameChanged();
    if (!self)
        return;
    const int i = m_frameIndex + (m_inverse ? -1 : 1);
    bool stopped = false;
    if (i >= m_frameCount) {
        m_frameIndex = m_frameCount - 1;
        Wrap(stopped);
    } else if (i < 0) {
        m_frameIndex = 0;
        Wrap(stopped);
    } else {
        m_frameIndex = i;
    }
    DoChanged();
    if (!stopped)
        return;
    Q_EMIT OnFinish();
    if (!self)
        return;
    if (m_hideOnFinish)
        setVisible(false);
    // Wrap returns before reversing when it stops the run, so the turn is made here, after
    // OnFinish, and the next run goes back from the frame shown.
    if (m_inverseOnFinish)
        m_inverse = !m_inverse;
}

void TvtAnimateImage::BuildFrames()
{
    const bool running = m_timer->Enabled();
    m_timer->SetEnabled(false);
    m_frames.clear();
    m_held.reset();
    m_flipHeld.reset();
    m_loadError.clear();
    const quint64 serial = ++m_stripSerial; // a strip still decoding is not shown
    const QString src = Src();
    if (!src.isEmpty()) {
        if (m_style == xpsMultiFilesList) {
            for (const QString &part : src.split(QLatin1Char('|'))) {
                const QString file = ThemeFileToRead(ThemeRead::Strip, FullPath(part.trimmed()));
                if (file.isEmpty())
                    continue;
                vt::ui::Bitmap picture;
                if (picture.loadFromFile(file))
                    m_frames.append(picture.image());
                else
                    DebugLog(m_loadError = picture.errorString());
            }
            m_direction = vtHorz;
            // The count follows the files that loaded: of a|b|c with b unreadable, two frames
            // remain.
            m_frameCount = int(m_frames.size());
        } else if (const QString file = ThemeFileToRead(ThemeRead::Strip, FullPath(src)); !file.isEmpty()) {
            const QSize own = announcedSize(file);
            // A frame is at least one pixel of the strip: a layout that asks
            // for more frames than that would reserve a picture per frame
            // for nothing.
            const int most = std::max(1, m_direction == vtVert ? own.height() : own.width());
            // A horizontal strip of 300 by 20 pixels asked for 500 frames is cut into 300; the
            // index is clamped again because it may lie past the new count.
            if (own.isValid() && m_frameCount > most) {
                DebugLog(QStringLiteral("%1: %2 frames asked of a strip of %3 by %4 pixels; %5 frames are cut, "
                                        "one pixel each")
                             .arg(file)
                             .arg(m_frameCount)
                             .arg(own.width())
                             .arg(own.height())
                             .arg(most));
                m_frameCount = most;
                m_frameIndex = clampIndex(m_frameIndex);
            }
            // Copied to locals because the cutting may run on a worker, away from this object's
            // members. Both also go into the cache key, as in strip:8:h, which keeps different
            // cuts of one file apart.
            const int count = m_frameCount;
            const bool vertical = m_direction == vtVert;
            // A large strip is decoded and cut on a worker, so that the
            // desktop answers meanwhile; the frames come with a repaint.
            const bool background =
                own.isValid() && qint64(own.width()) * own.height() > vt::ui::PictureCache::kBackgroundPixels;
            vt::ui::PictureCache::instance().loadDecodedLater(
                file, QStringLiteral("strip:%1:%2").arg(count).arg(vertical ? QLatin1Char('v') : QLatin1Char('h')),
                [count, vertical](const QString &path, QString *error) {
                    return readStrip(path, count, vertical, error);
                },
                background, this,
                [this, serial](const vt::ui::PictureCache::DecodedPtr &decoded, const QString &error) {
                    // A later BuildFrames has raised the serial, so this result answers an earlier
                    // request and is dropped.
                    if (serial != m_stripSerial)
                        return;
                    if (!decoded) {
                        m_loadError = error;
                        DebugLog(error);
                        return;
                    }
                    m_held = decoded;
                    m_frames = static_cast<const HeldStrip &>(*decoded).frames;
                    m_frameIndex = clampIndex(m_frameIndex);
                    AdjustSize();
                    DoChanged();
                });
        }
    }
    m_timer->SetEnabled(running);
}

void TvtAnimateImage::DoAdjustAutoSize()
{
    if (m_frames.isEmpty() || m_frames.first().isNull())
        return;
    const QSize s = m_frames.first().size();
    disableAlign();
    setBounds(position()->x(), position()->y(), s.width(), s.height());
    enableAlign();
    if (vt::ui::Control *p = parentControl())
        p->realign();
}

void TvtAnimateImage::paintContent(QPainter *painter)
{
    if (m_frames.isEmpty())
        return;
    // The index follows m_frameCount, which can differ from the number of frames held, so it is
    // limited to the list before use: with 3 frames an index of 5 becomes 2.
    m_frameIndex = std::max(0, std::min(m_frameIndex, int(m_frames.size()) - 1));
    const QImage &f = m_frames[m_frameIndex];
    if (f.isNull())
        return;
    // The painter already holds the absolute matrix and opacity.
    vt::ui::canvas::drawBitmap(painter, f, QRectF(f.rect()), localRect(), 1, true);
}

} // namespace vt::scene
