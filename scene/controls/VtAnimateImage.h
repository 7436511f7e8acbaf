// The control of the "AnimateImage" kind: a sequence of frames cut from one
// picture strip, or read from a "|" list of files, played on a light timer
// of its own.
//
// Each tick moves one frame forwards (or backwards with Inverse). Passing an
// end is a wrap: with a LoopCount n above 0 every wrap counts twice, so n
// plays n div 2 + 1 passes (1 gives one, 2 and 3 two, 4 and 5 three) and then
// stops on the end frame; 0 plays for ever. InverseOnFinish turns the
// direction at every wrap and when playing stops. A frame is drawn whole,
// stretched over the control, without smoothing; wrap mode, alignment,
// margins and overlay of the picture do not apply.
#pragma once

#include "scene/controls/VtImage.h"

#include <QImage>
#include <QList>

#include <algorithm>
#include <memory>

namespace vt::scene {

class TYTimer;

class TvtAnimateImage : public TvtImage
{
    Q_OBJECT
public:
    enum TSrcStyle { xpsSingleSerial, xpsMultiFilesList };
    Q_ENUM(TSrcStyle)
    enum TvxDirection { vtHorz, vtVert };
    Q_ENUM(TvxDirection)

private:
    Q_PROPERTY(TSrcStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TvxDirection Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(int FrameCount READ FrameCount WRITE SetFrameCount)
    Q_PROPERTY(int FrameIndex READ FrameIndex WRITE SetFrameIndex)
    Q_PROPERTY(int LoopCount READ LoopCount WRITE SetLoopCount)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool Play READ Play WRITE SetPlay)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(bool InverseOnFinish READ InverseOnFinish WRITE SetInverseOnFinish)
    Q_PROPERTY(bool HideOnFinish READ HideOnFinish WRITE SetHideOnFinish)
    Q_PROPERTY(bool BitmapStored READ BitmapStored WRITE SetBitmapStored)
    Q_PROPERTY(bool CanAnimate READ CanAnimate)
    Q_PROPERTY(bool isRunning READ Play)

public:
    explicit TvtAnimateImage(QObject *aOwner = nullptr);
    ~TvtAnimateImage() override;

    // Trimmed; a value holding "|" switches to list style. The same value
    // again (letter case aside) does nothing unless IsAlwaysReload. Each
    // file is made a full path when the frames are read.
    void SetSrc(const QString &Value) override;
    void ReloadSrc() override;

    TSrcStyle Style() const { return m_style; }
    void SetStyle(TSrcStyle v);
    TvxDirection Direction() const { return m_direction; }
    // Acts when the frames are next cut.
    void SetDirection(TvxDirection v);
    // Frames of a strip, at least 1; in list style the files read (and not
    // writable).
    int FrameCount() const { return m_frameCount; }
    void SetFrameCount(int v);
    // The frame shown now: it moves while the animation plays.
    int FrameIndex() const { return m_frameIndex; }
    void SetFrameIndex(int v);
    // The frame last set (by the layout, the panel or a script), which a
    // save keeps whatever frame a playing animation has reached.
    int SetFrame() const { return m_setFrameIndex; }
    int LoopCount() const { return m_loopCount; }
    // Negative values become 0.
    void SetLoopCount(int v) { m_loopCount = v < 0 ? 0 : v; }
    int Interval() const { return m_interval; }
    // Milliseconds, at least 10.
    void SetInterval(int v);
    bool Play() const;
    void SetPlay(bool v);
    bool Inverse() const { return m_inverse; }
    void SetInverse(bool v) { m_inverse = v; }
    bool InverseOnFinish() const { return m_inverseOnFinish; }
    void SetInverseOnFinish(bool v) { m_inverseOnFinish = v; }
    bool HideOnFinish() const { return m_hideOnFinish; }
    void SetHideOnFinish(bool v) { m_hideOnFinish = v; }
    bool BitmapStored() const { return m_bitmapStored; }
    void SetBitmapStored(bool v) { m_bitmapStored = v; }

    // A source, at least one frame, the first not empty, and more than one
    // frame to show.
    bool CanAnimate() const;
    void Pause() { SetPlay(false); }
    void Stop();
    void FlipHorz();
    // One step when CanAnimate (what each tick does).
    void UpdateFrames();
    void DoAdjustAutoSize() override;

    const QList<QImage> &Frames() const { return m_frames; }
    // Why the last strip or list shows no frames (also in the debug log);
    // empty when it does.
    QString LastLoadError() const { return m_loadError; }
    // The frame timer (tests give it a ticker of their own).
    TYTimer *FrameTimer() const { return m_timer.get(); }

Q_SIGNALS:
    // Playing stopped after the last pass.
    void OnFinish();
    // Before each step moves the index.
    void OnFrameChanged();
    void OnBitmapChanged();

protected:
    void paintContent(QPainter *painter) override;

private:
    void BuildFrames();
    void NextFrame();
    void Wrap(bool &stopped);
    int lastIndex() const { return m_frameCount > 0 ? m_frameCount - 1 : 0; }
    int clampIndex(int v) const { return std::max(0, std::min(v, lastIndex())); }

    std::unique_ptr<TYTimer> m_timer;
    QList<QImage> m_frames;
    // The shared frames of the strip shown, and the budget's share of this
    // object's own turned copies.
    vt::ui::PictureCache::DecodedPtr m_held;
    vt::ui::PictureCache::Reservation m_flipHeld;
    quint64 m_stripSerial = 0;
    QString m_loadError;
    TSrcStyle m_style = xpsSingleSerial;
    TvxDirection m_direction = vtHorz;
    int m_frameCount = 1;
    int m_frameIndex = 0;
    int m_setFrameIndex = 0;
    int m_loopCount = 0;
    int m_loops = 0; // wraps counted while playing
    int m_interval = 50;
    bool m_inverse = false;
    bool m_inverseOnFinish = false;
    bool m_hideOnFinish = false;
    bool m_bitmapStored = false;
};

} // namespace vt::scene
