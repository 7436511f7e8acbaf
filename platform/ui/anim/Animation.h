#pragma once
// The base of every animation of the control layer. An animation is a QObject
// child of what it animates (a control, an effect) and is driven by the one
// AnimationTimer. It keeps the time of the current pass; subclasses turn the
// eased progress into values in processAnimation().
//
// Timing rules:
// - Start: after Delay seconds the first frame runs once (firstFrame), then
//   the progress runs from 0 to 1 over Duration seconds (from 1 to 0 when
//   Inverse is on). A Duration below a millisecond applies the end value at
//   once and finishes inside start().
// - AutoReverse plays one pass forward and one back; Loop repeats for ever
//   (with AutoReverse back and forth). Delay applies once per start.
// - stop() jumps to the end value and finishes; stopAtCurrent() leaves the
//   value where it stands and finishes. Both run the finish hook, which is
//   why callers that reuse an animation clear its finish handler first.
// - Pause keeps the animation running but frozen; unpausing continues from
//   where it stood, without counting the paused time.
#include <QObject>

#include <functional>

#include "platform/ui/anim/Easing.h"

namespace vt::ui {

class AnimationTimer;

class Animation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double Duration READ duration WRITE setDuration)
    Q_PROPERTY(double Delay READ delay WRITE setDelay)
    Q_PROPERTY(vt::ui::Easing::AnimationType AnimationType READ animationType WRITE setAnimationType)
    Q_PROPERTY(vt::ui::Easing::Interpolation Interpolation READ interpolation WRITE setInterpolation)
    Q_PROPERTY(bool Loop READ loop WRITE setLoop)
    Q_PROPERTY(bool AutoReverse READ autoReverse WRITE setAutoReverse)
    Q_PROPERTY(bool Inverse READ inverse WRITE setInverse)
    Q_PROPERTY(bool Pause READ isPaused WRITE setPause)
    Q_PROPERTY(bool Running READ isRunning)

public:
    using Handler = std::function<void(Animation *)>;

    explicit Animation(QObject *parent = nullptr);
    ~Animation() override;

    double duration() const { return m_duration; }
    // Both are checked where they enter: NaN and the infinities are refused
    // (the value stays), anything else is clamped into 0 to
    // kMaxAnimationSeconds, so no pass is empty of time or endless.
    void setDuration(double seconds);
    double delay() const { return m_delay; }
    void setDelay(double seconds);
    Easing::AnimationType animationType() const { return m_type; }
    void setAnimationType(Easing::AnimationType type) { m_type = type; }
    Easing::Interpolation interpolation() const { return m_interpolation; }
    void setInterpolation(Easing::Interpolation interpolation) { m_interpolation = interpolation; }
    bool loop() const { return m_loop; }
    void setLoop(bool on) { m_loop = on; }
    bool autoReverse() const { return m_autoReverse; }
    void setAutoReverse(bool on) { m_autoReverse = on; }
    bool inverse() const { return m_inverse; }
    void setInverse(bool on) { m_inverse = on; }

    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_paused; }
    void setPause(bool paused);

    // Seconds into the current pass (0..Duration), and the eased progress of
    // that time: 0 while the delay runs.
    double currentTime() const { return m_time; }
    double normalizedTime() const;

    // Starts from the beginning, also when already running. Duration and
    // Delay are read here; a change while running applies to the next start.
    void start();
    void stop();
    void stopAtCurrent();

    // The finish event: one handler, replaced by every set (an empty one
    // clears it). It runs after the animation stopped running; to free the
    // animation from it, use deleteLater().
    void setOnFinish(Handler handler) { m_onFinish = std::move(handler); }
    bool hasOnFinish() const { return bool(m_onFinish); }
    // Runs after every frame's processAnimation().
    void setOnProcess(Handler handler) { m_onProcess = std::move(handler); }

Q_SIGNALS:
    // Emitted after the finish handler, for those who wait for the end
    // without owning the handler.
    void finished();

protected:
    // Once per start, when the delay has passed, before the first value.
    virtual void firstFrame() {}
    // Every frame: apply normalizedTime() to the animated value.
    virtual void processAnimation() {}
    // The end of a run (finished, stopped, stopped at current). The base runs
    // the finish handler and emits finished(); overrides call it where their
    // own order wants it and touch nothing after it if it may free them.
    virtual void finishAnimation();

private:
    friend class AnimationTimer;

    void advance(double delta);
    void step(double delta);
    bool runFrame();
    void end();
    void schedule();
    void unschedule();

    double m_duration = 0.2;
    double m_delay = 0.0;
    Easing::AnimationType m_type = Easing::AnimationType::In;
    Easing::Interpolation m_interpolation = Easing::Interpolation::Linear;
    bool m_loop = false;
    bool m_autoReverse = false;
    bool m_inverse = false;

    bool m_running = false;
    bool m_paused = false;
    bool m_savedInverse = false;
    int m_turns = 0;
    double m_time = 0.0;
    double m_span = 0.0; // the pass length, fixed at start
    double m_delayLeft = 0.0;

    Handler m_onFinish;
    Handler m_onProcess;

    // Owned by AnimationTimer.
    bool m_scheduled = false;
    double m_lastFrame = 0.0;
};

} // namespace vt::ui
