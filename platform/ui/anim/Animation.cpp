#include "platform/ui/anim/Animation.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

#include "platform/ui/CheckedNumber.h"
#include "platform/ui/anim/AnimationTimer.h"

namespace vt::ui {

namespace {
// Durations below this are applied at once rather than over frames.
constexpr double kInstant = 0.001;
constexpr double kEdge = 1e-9;
} // namespace

Animation::Animation(QObject *parent)
    : QObject(parent)
{
}

Animation::~Animation()
{
    unschedule();
}

void Animation::schedule()
{
    AnimationTimer::instance().add(this);
}

void Animation::unschedule()
{
    if (m_scheduled)
        AnimationTimer::instance().remove(this);
}

void Animation::setDuration(double seconds)
{
    if (const auto v = CheckedNumber(seconds, 0.0, kMaxAnimationSeconds, u"animation duration"))
        m_duration = *v;
}

void Animation::setDelay(double seconds)
{
    if (const auto v = CheckedNumber(seconds, 0.0, kMaxAnimationSeconds, u"animation delay"))
        m_delay = *v;
}

double Animation::normalizedTime() const
{
    if (m_delayLeft > 0.0 || m_span <= 0.0)
        return 0.0;
    return Easing::apply(m_interpolation, m_type, m_time / m_span);
}

void Animation::setPause(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (!m_running)
        return;
    if (paused)
        unschedule();
    else
        schedule(); // restarts the frame clock: paused time is not counted
}

bool Animation::runFrame()
{
    QPointer<Animation> guard(this);
    processAnimation();
    if (!guard)
        return false;
    if (m_onProcess) {
        const Handler handler = m_onProcess;
        handler(this);
    }
    return !guard.isNull();
}

void Animation::start()
{
    if (m_running && m_autoReverse)
        m_inverse = m_savedInverse;
    m_savedInverse = m_inverse;
    m_turns = 0;
    unschedule();
    m_running = true;

    QPointer<Animation> guard(this);
    if (m_duration < kInstant) {
        // No frames: the end value at once, then the finish.
        m_span = 1.0;
        m_delayLeft = 0.0;
        m_time = m_inverse ? 0.0 : m_span;
        firstFrame();
        if (!guard || !m_running)
            return;
        if (!runFrame() || !m_running)
            return;
        end();
        return;
    }

    m_span = m_duration;
    m_delayLeft = std::max(0.0, m_delay);
    m_time = m_inverse ? m_span : 0.0;
    if (m_delayLeft <= 0.0) {
        firstFrame();
        if (!guard || !m_running)
            return;
        if (!runFrame() || !m_running)
            return;
    }
    if (!m_paused)
        schedule();
}

void Animation::stop()
{
    if (!m_running)
        return;
    unschedule();
    if (m_autoReverse)
        m_inverse = m_savedInverse;
    m_delayLeft = 0.0;
    m_time = m_inverse ? 0.0 : m_span;
    // Not running during the last frame, as at a natural end: a hook that
    // stops again finds nothing to stop.
    m_running = false;
    if (!runFrame() || m_running)
        return;
    finishAnimation();
}

void Animation::stopAtCurrent()
{
    if (!m_running)
        return;
    if (m_autoReverse)
        m_inverse = m_savedInverse;
    end();
}

void Animation::end()
{
    m_running = false;
    unschedule();
    finishAnimation();
}

void Animation::finishAnimation()
{
    QPointer<Animation> guard(this);
    if (m_onFinish) {
        // Copied: the handler may replace itself or free the animation.
        const Handler handler = m_onFinish;
        handler(this);
    }
    if (guard)
        Q_EMIT finished();
}

void Animation::advance(double delta)
{
    if (!m_running || m_paused)
        return;
    QPointer<Animation> guard(this);
    if (m_delayLeft > 0.0) {
        m_delayLeft -= delta;
        if (m_delayLeft > 0.0)
            return;
        delta = -m_delayLeft; // the part of this frame past the delay
        m_delayLeft = 0.0;
        m_time = m_inverse ? m_span : 0.0;
        firstFrame();
        if (!guard || !m_running)
            return;
    }
    step(delta);
    const bool done = !m_running;
    if (done && m_autoReverse)
        m_inverse = m_savedInverse;
    if (!runFrame())
        return;
    // A hook may have restarted the animation during its last frame.
    if (done && !m_running)
        end();
}

void Animation::step(double delta)
{
    // A stalled or broken clock must not spin the loop below.
    if (!std::isfinite(delta) || delta < 0.0 || !(m_span > 0.0))
        delta = 0.0;
    if (m_loop) {
        // Whole periods change nothing; dropping them bounds the loop below
        // however long the program was stalled.
        const double period = m_autoReverse ? 2.0 * m_span : m_span;
        delta = std::fmod(delta, period);
    }
    for (;;) {
        const double pos = m_time + (m_inverse ? -delta : delta);
        // Within a nanosecond of the end counts as the end: the clock's own
        // rounding must not decide whether a frame is the last one.
        const bool inside = m_inverse ? pos > kEdge : pos < m_span - kEdge;
        if (inside) {
            m_time = pos;
            return;
        }
        const double edge = m_inverse ? 0.0 : m_span;
        delta = std::abs(pos - edge);
        m_time = edge;
        if (m_loop && !m_autoReverse) {
            m_time = m_inverse ? m_span : 0.0;
        } else if (m_autoReverse && (m_loop || m_turns == 0)) {
            if (!m_loop)
                ++m_turns;
            m_inverse = !m_inverse;
        } else {
            m_running = false;
            return;
        }
        if (delta <= 0.0)
            return;
    }
}

} // namespace vt::ui
