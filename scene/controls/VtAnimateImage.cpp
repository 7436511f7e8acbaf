#include "scene/controls/VtAnimateImage.h"

#include "foundation/ControlExt.h"
#include "foundation/DebugLog.h"
#include "foundation/Paths.h"
#include "platform/ui/Canvas.h"
#include "scene/timers/YTimer.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace vt::scene {

namespace {

// The file at a full path, found without regard to letter case when needed;
// empty when there is none.
QString existingFile(const QString &full)
{
    if (full.trimmed().isEmpty())
        return {};
    if (QFileInfo(full).isFile())
        return full;
    const QString resolved = ResolvePathCase(full);
    return QFileInfo(resolved).isFile() ? resolved : QString();
}

} // namespace

TvtAnimateImage::TvtAnimateImage(QObject *aOwner) : TvtImage(aOwner), m_timer(std::make_unique<TYTimer>())
{
    m_timer->SetInterval(m_interval);
    m_timer->OnTimer = [this](TYTimer *) { UpdateFrames(); };
}

TvtAnimateImage::~TvtAnimateImage()
{
    m_timer->OnTimer = nullptr;
    m_timer->SetEnabled(false);
    m_timer.reset();
}

void TvtAnimateImage::SetSrc(const QString &Value)
{
    const QString v = Value.trimmed();
    if (v.contains(QLatin1Char('|')))
        m_style = xpsMultiFilesList;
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
    for (QImage &f : m_frames)
        f = f.mirrored(true, false);
    DoChanged();
}

bool TvtAnimateImage::CanAnimate() const
{
    return !Src().isEmpty() && !m_frames.isEmpty() && !m_frames.first().isNull() && m_frameCount > 1;
}

void TvtAnimateImage::UpdateFrames()
{
    if (CanAnimate())
        NextFrame();
}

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
    if (m_inverseOnFinish)
        m_inverse = !m_inverse;
}

void TvtAnimateImage::BuildFrames()
{
    const bool running = m_timer->Enabled();
    m_timer->SetEnabled(false);
    m_frames.clear();
    const QString src = Src();
    if (!src.isEmpty()) {
        if (m_style == xpsMultiFilesList) {
            for (const QString &part : src.split(QLatin1Char('|'))) {
                const QString file = existingFile(FullPath(part.trimmed()));
                if (file.isEmpty())
                    continue;
                vt::ui::Bitmap picture;
                if (picture.loadFromFile(file))
                    m_frames.append(picture.image());
                else
                    DebugLog(picture.errorString());
            }
            m_direction = vtHorz;
            m_frameCount = int(m_frames.size());
        } else if (const QString file = existingFile(FullPath(src)); !file.isEmpty()) {
            vt::ui::Bitmap strip;
            if (strip.loadFromFile(file)) {
                // A frame is at least one pixel of the strip: a layout that
                // asks for more frames than that would reserve a picture per
                // frame for nothing.
                const int most = std::max(1, m_direction == vtVert ? strip.height() : strip.width());
                if (m_frameCount > most) {
                    DebugLog(QStringLiteral("%1: %2 frames asked of a strip of %3 by %4 pixels; %5 frames are cut, "
                                            "one pixel each")
                                 .arg(file)
                                 .arg(m_frameCount)
                                 .arg(strip.width())
                                 .arg(strip.height())
                                 .arg(most));
                    m_frameCount = most;
                    m_frameIndex = clampIndex(m_frameIndex);
                }
                SliceBitmapFrames(strip.image(), m_frames, m_frameCount, m_direction == vtVert);
            } else {
                DebugLog(strip.errorString());
            }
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
    m_frameIndex = std::max(0, std::min(m_frameIndex, int(m_frames.size()) - 1));
    const QImage &f = m_frames[m_frameIndex];
    if (f.isNull())
        return;
    // The painter already holds the absolute matrix and opacity.
    vt::ui::canvas::drawBitmap(painter, f, QRectF(f.rect()), localRect(), 1, true);
}

} // namespace vt::scene
