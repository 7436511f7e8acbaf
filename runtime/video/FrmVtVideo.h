#pragma once
// The video wallpaper: a borderless window of the screen's size inside the
// desktop that plays the theme's video file in a loop, cropped to cover the
// screen, with the theme's mute, volume and speed; the program's global mute
// silences every video, and a change of it in the settings applies at once. While another program
// covers the screen the video pauses, and it plays on when that is gone,
// unless the user paused it. After the computer wakes from sleep the video
// is started again.
//
// The loop is kept by a 10 ms tick: 0.15 s before the end the video is sent
// back to its start, so the end is never reached and never shows a stop.
//
// Only existing local files are played.
#include "runtime/ThemeWindows.h"
#include "runtime/desktop/FrmDeskBase.h"
#include "runtime/video/VideoPlayer.h"

#include <QRect>
#include <QString>

#include <memory>

class TMMTimer;

class TFrmVtVideo : public TFrmDeskBase, public IVideoWindow
{
    Q_OBJECT
public:
    // The loop point lies this far before the end of the video.
    static constexpr double LoopMargin = 0.15;
    // How long starting a video may take before the loop point is taken
    // from whatever the player reports.
    static constexpr int StartTimeoutMs = 5000;

    // player: null makes the libmpv player. placement: where the window is
    // pinned (null: DeskPlacement::instance()).
    explicit TFrmVtVideo(std::unique_ptr<VideoPlayer> player = {}, DeskPlacement *placement = nullptr);
    ~TFrmVtVideo() override;

    // IVideoWindow. The first show starts the current theme's video.
    void showWindow() override;
    void hideWindow() override;
    // Plays another video in this window with the current theme's mute,
    // volume and speed.
    void playVideo(const QString &source) override;
    void PlayVideo(const QString &aURL) { playVideo(aURL); }
    void setThemeMute(bool on) override;
    void setThemeVolume(int volume) override { SetVolume(volume); }
    void setThemeRate(double rate) override { SetPlaySpeed(rate); }

    // Play, pause or stop on request; the request is remembered, so a
    // requested pause outlasts a full-screen window.
    void VideoPlay();
    void VideoPause();
    void VideoStop();
    QString WmpStateUserSet() const { return m_userState; }

    // The player's rate and volume (0 without a player).
    double PlaySpeed() const;
    void SetPlaySpeed(double rate);
    int Volume() const;
    void SetVolume(int volume);

    // The loop point in seconds; 0 until the video started.
    double dur() const { return m_dur; }
    VideoPlayer *player() const { return m_player.get(); }
    TMMTimer *tmpos() const { return m_tmpos; }

    // One tick of the loop and pause rule (run by tmpos).
    void tick();
    // Stop and play again (after the computer woke up).
    void resumeAfterSleep();

    // The picture scaled to cover the area and centred: the larger of the
    // two ratios, the excess cut equally on both sides. The player shows
    // its picture so in its surface, which fills this window.
    static QRect FitCover(QSize picture, QSize area);
    // The current theme's video: its source made absolute against the
    // theme folder.
    static QString CurrentThemeVideo();

protected:
    void resizeEvent(QResizeEvent *e) override;

Q_SIGNALS:
    // The video started (or the wait for it ended) and the loop point is set.
    void videoStarted();

private:
    void startVideo(const QString &file);
    void onStarted(int serial);
    void applyThemeSound();

    std::unique_ptr<VideoPlayer> m_player;
    TMMTimer *m_tmpos = nullptr;
    double m_dur = 0;
    bool m_isClosing = false;
    bool m_firstShow = true;
    // Each video waits for its start under a number of its own; 0: none.
    int m_serial = 0;
    int m_waiting = 0;
    QString m_userState;
};
