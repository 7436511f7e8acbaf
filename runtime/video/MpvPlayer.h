#pragma once
// The video player over libmpv, drawn by mpv's software renderer into the
// surface widget (no GPU needed; also offscreen). mpv reads no configuration,
// runs no scripts, takes no input, and opens local files only: its stream
// layer is told to follow no references and the demuxer takes no protocol
// but "file".
#include "runtime/video/VideoPlayer.h"

#include <QImage>

#include <memory>

class MpvPlayer : public VideoPlayer
{
    Q_OBJECT
public:
    // The audio output of every player made afterwards ("" for mpv's own
    // choice; tests pass "null").
    static void setAudioOutput(const QString &ao);

    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    // False when libmpv could not be set up; the player then does nothing.
    bool isValid() const;

    void open(const QString &file) override;
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override;
    double duration() const override;
    double position() const override;
    void setPosition(double seconds) override;
    QSize videoSize() const override;
    void setMute(bool on) override;
    bool mute() const override;
    void setVolume(int volume) override;
    int volume() const override;
    void setRate(double rate) override;
    double rate() const override;
    QWidget *surface() const override;

    // The picture drawn last (tests).
    QImage lastFrame() const;
    // New pictures drawn so far (the benchmark counts frames shown).
    qint64 framesDrawn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void onEvents();
    void onRenderUpdate();
    friend class MpvSurface;
};
