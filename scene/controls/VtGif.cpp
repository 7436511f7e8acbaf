#include "scene/controls/VtGif.h"

#include "foundation/DebugLog.h"
#include "foundation/Paths.h"
#include "platform/ui/Canvas.h"
#include "scene/timers/YTimer.h"

#include <QFileInfo>
#include <QIODevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vt::scene {

TvtGif::TvtGif(QObject *aOwner) : TvtImage(aOwner), m_timer(std::make_unique<TYTimer>())
{
    m_timer->OnTimer = [this](TYTimer *) { DoTimer(); };
}

TvtGif::~TvtGif()
{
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
    for (TGifFrameItem &f : m_frames)
        f.FDisbitmap = f.FDisbitmap.mirrored(true, false);
    repaint();
}

void TvtGif::SetSpeedup(float v)
{
    if (v == m_speedup)
        return;
    m_speedup = v <= 0.001f ? 0.001f : v;
}

void TvtGif::SetActiveFrameIndex(int v)
{
    if (v == m_activeFrameIndex)
        return;
    m_activeFrameIndex = v;
    if (v < 0 || v >= m_frames.size())
        m_activeFrameIndex = -1;
    if (m_activeFrameIndex == -1) {
        Bitmap()->setSize(0, 0);
        m_timer->SetInterval(0);
    }
    repaint();
}

void TvtGif::afterLoad(const TGifReader &reader)
{
    if (reader.GifVer() != TGifVer::verUnknow) {
        m_screenWidth = reader.ScreenWidth();
        m_screenHeight = reader.ScreenHeight();
    }
    m_loadError = reader.ErrorString();
    if (!m_loadError.isEmpty())
        DebugLog(QStringLiteral("%1 GIF: %2").arg(name().isEmpty() ? QStringLiteral("(unnamed)") : name(),
                                                   m_loadError));
}

bool TvtGif::LoadFromFile(const QString &fileName)
{
    TGifReader reader;
    m_loading = true;
    const bool ok = reader.Read(fileName, m_frames);
    m_loading = false;
    afterLoad(reader);
    if (!m_frames.isEmpty()) {
        const int delay = m_frames.first().FTime == 0 ? 100 : m_frames.first().FTime;
        const double ms = std::trunc(double(delay) / double(m_speedup));
        m_timer->SetInterval(int(std::clamp(ms, 3.0, 1e9)));
    }
    SetActiveFrameIndex(0);
    repaint();
    return ok;
}

bool TvtGif::LoadFromStream(QIODevice *stream)
{
    TGifReader reader;
    m_loading = true;
    const bool ok = reader.Read(stream, m_frames);
    m_loading = false;
    afterLoad(reader);
    SetActiveFrameIndex(0);
    repaint();
    return ok;
}

bool TvtGif::LoadFromResByName(const QString &resName)
{
    TGifReader reader;
    m_loading = true;
    const bool ok = reader.ReadRes(resName, m_frames);
    m_loading = false;
    afterLoad(reader);
    SetActiveFrameIndex(0);
    repaint();
    return ok;
}

void TvtGif::SetSrc(const QString &Value)
{
    const QString v = Value.trimmed();
    if (!IsAlwaysReload() && v.compare(Src().trimmed(), Qt::CaseInsensitive) == 0)
        return;
    StoreSrc(v);
    const QString full = FullPath(v);
    QString file = full;
    if (!full.isEmpty() && !QFileInfo(full).isFile())
        file = ResolvePathCase(full);
    if (full.isEmpty() || !QFileInfo(file).isFile()) {
        // As with any picture, a source without a file shows nothing.
        m_frames.clear();
        m_loadError.clear();
        SetActiveFrameIndex(0);
    } else {
        LoadFromFile(file);
    }
    AdjustSize();
    DoChanged();
}

void TvtGif::ReloadSrc()
{
    const bool always = IsAlwaysReload();
    SetIsAlwaysReload(true);
    SetSrc(Src());
    SetIsAlwaysReload(always);
}

void TvtGif::DoAdjustAutoSize()
{
    if (m_frames.isEmpty() || m_frames.first().FDisbitmap.isNull())
        return;
    const QSize s = m_frames.first().FDisbitmap.size();
    disableAlign();
    setBounds(position()->x(), position()->y(), s.width(), s.height());
    enableAlign();
    if (vt::ui::Control *p = parentControl())
        p->realign();
}

void TvtGif::DoTimer()
{
    if (m_loading)
        return;
    if (m_frames.isEmpty()) {
        m_timer->SetEnabled(false);
        return;
    }
    const int next = m_activeFrameIndex + 1;
    SetActiveFrameIndex(next >= m_frames.size() ? 0 : next);
}

void TvtGif::paintContent(QPainter *painter)
{
    if (m_frames.isEmpty())
        return;
    m_activeFrameIndex = std::clamp(m_activeFrameIndex, 0, int(m_frames.size()) - 1);
    const QImage &img = m_frames[m_activeFrameIndex].FDisbitmap;
    if (img.isNull())
        return;
    // The painter already holds the absolute matrix and opacity.
    vt::ui::canvas::drawBitmap(painter, img, QRectF(img.rect()), localRect(), 1, true);
}

} // namespace vt::scene
