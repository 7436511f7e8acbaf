#pragma once
// What the video wallpaper needs of a media player: open a local file and
// play it, report its state, length, position and picture size, and set
// mute, volume and rate. The player shows its picture in its own widget.
#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

class VideoPlayer : public QObject
{
    Q_OBJECT
public:
    // Numbered as the wallpaper's rules know them.
    enum State { Stopped = 1, Paused = 2, Playing = 3 };

    using QObject::QObject;

    // Loads the file and plays it. Local files only: callers check that the
    // file exists.
    virtual void open(const QString &file) = 0;
    // After stop(), plays the last file again from its start.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;

    // Seconds; 0 while unknown.
    virtual double duration() const = 0;
    virtual double position() const = 0;
    virtual void setPosition(double seconds) = 0;
    virtual QSize videoSize() const = 0;

    virtual void setMute(bool on) = 0;
    virtual bool mute() const = 0;
    // 0 to 100.
    virtual void setVolume(int volume) = 0;
    virtual int volume() const = 0;
    // 1 is the normal rate.
    virtual void setRate(double rate) = 0;
    virtual double rate() const = 0;

    // The widget that shows the picture, scaled to cover the widget and
    // centred (see TFrmVtVideo::FitCover); the wallpaper sets its bounds.
    virtual QWidget *surface() const = 0;

Q_SIGNALS:
    // The file opened last started to play.
    void started();
};
