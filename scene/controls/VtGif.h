// The control of the "GIF" kind: a picture that reads a GIF file with our
// own decoder and steps through its frames on a light timer of the theme
// ticker.
//
// The file is read once for every object that shows it and held by the
// picture cache, still compressed, in the same cap as decoded pictures (a
// large file is read on a worker); each object composes the frames it shows
// as they come, holding a few pictures of the file's screen size, reserved in
// that cap. Large frames are composed on a worker too, so that the
// user-interface thread answers meanwhile.
//
// Every frame is shown for the same time: the first frame's delay (100 ms
// when it is 0) divided by Speedup, at least 3 ms, fixed when a file is
// loaded. Loading selects frame 0 but does not start playing. A frame is
// drawn stretched over the whole control without smoothing.
#pragma once

#include "platform/ui/PictureCache.h"
#include "scene/controls/VtImage.h"
#include "scene/gif/GifReader.h"

#include <memory>

class QIODevice;

namespace vt::scene {

class TYTimer;

class TvtGif : public TvtImage
{
    Q_OBJECT
    Q_PROPERTY(bool IsPlay READ IsPlay WRITE SetIsPlay)
    Q_PROPERTY(float Speedup READ Speedup WRITE SetSpeedup)
    Q_PROPERTY(int ActiveFrameIndex READ ActiveFrameIndex WRITE SetActiveFrameIndex)
    Q_PROPERTY(int ScreenWidth READ ScreenWidth)
    Q_PROPERTY(int ScreenHeight READ ScreenHeight)

public:
    explicit TvtGif(QObject *aOwner = nullptr);
    ~TvtGif() override;

    // ---- playing ----------------------------------------------------------
    bool IsPlay() const;
    void SetIsPlay(bool on);
    // Repaints and starts the frame timer when not playing.
    void Play();
    void Pause();
    // Pauses and goes back to frame 0 without a repaint.
    void stop();
    // Mirrors every frame; a second call restores them.
    void FlipHorz();

    float Speedup() const { return m_speedup; }
    // 0.001 at least; acts at the next LoadFromFile.
    void SetSpeedup(float v);
    int ActiveFrameIndex() const { return m_activeFrameIndex; }
    // An index outside the frames becomes -1: the picture is emptied and the
    // timer interval becomes 0.
    void SetActiveFrameIndex(int v);
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }

    // ---- loading ----------------------------------------------------------
    // Decodes the file; with at least one frame the timer interval follows
    // the first frame's delay. False when the file could not be read whole
    // (the frames read before an error are kept) or is no GIF (the previous
    // frames stay).
    bool LoadFromFile(const QString &fileName);
    // As LoadFromFile, but the timer interval stays as it is.
    bool LoadFromStream(QIODevice *stream);
    bool LoadFromResByName(const QString &resName);

    // The trimmed value is stored and its full path loaded; the same value
    // again (letter case aside) does nothing unless IsAlwaysReload.
    void SetSrc(const QString &Value) override;
    void ReloadSrc() override;
    void DoAdjustAutoSize() override;

    int FrameCount() const;
    // Frame `index` as it is shown (composed anew; for inspection).
    QImage FrameImage(int index) const;
    const std::shared_ptr<const GifAnimation> &Animation() const { return m_animation; }
    // Frames larger than this are composed on a worker.
    static constexpr qint64 kComposeOnWorkerPixels = qint64(512) * 512;
    // Files larger than this are read on a worker.
    static constexpr qint64 kReadOnWorkerBytes = qint64(1024) * 1024;
    // The frame timer (tests give it a ticker of their own).
    TYTimer *FrameTimer() const { return m_timer.get(); }
    // Why the last load ended early; empty after a whole file.
    QString LastLoadError() const { return m_loadError; }

protected:
    void paintContent(QPainter *painter) override;

private:
    // Shows `animation` (none: nothing), with the reason a read stopped.
    // Reads a file through the picture cache; true when it was read whole
    // at once.
    bool startLoad(const QString &fileName, bool background);
    void adopt(std::shared_ptr<const GifAnimation> animation, const QString &error);
    void afterLoad(bool setInterval);
    void logProblem(const QString &text) const;
    void DoTimer();
    // Makes m_shown the frame `index`, at once or on a worker.
    void compose(int index);

    std::shared_ptr<const GifAnimation> m_animation;
    std::shared_ptr<GifComposer> m_composer;
    vt::ui::PictureCache::Reservation m_reservation;
    QImage m_shown;
    int m_shownIndex = -1;
    bool m_composing = false;
    bool m_flipped = false;
    quint64 m_loadSerial = 0;
    std::unique_ptr<TYTimer> m_timer;
    int m_activeFrameIndex = 0;
    float m_speedup = 1.0f;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_loading = false;
    QString m_loadError;
};

} // namespace vt::scene
