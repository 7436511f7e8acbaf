/*
 * Keeps the list of scheduled animations and advances them from one shared QTimer. Adding the
 * first animation starts the timer and removing the last stops it. Each animation carries its own
 * scheduled flag and last frame time, which this class maintains, so animations that joined at
 * different moments each get their own time step.
 */
#include "platform/ui/anim/AnimationTimer.h"

#include <QPointer>

#include <algorithm>

#include "platform/ui/anim/Animation.h"

namespace vt::ui {

AnimationTimer &AnimationTimer::instance()
{
    static AnimationTimer timer;
    return timer;
}

AnimationTimer::AnimationTimer()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AnimationTimer::tick);
}

AnimationTimer::~AnimationTimer()
{
    // Animations that outlive the timer at exit must not come back to it.
    for (Animation *animation : m_active)
        animation->m_scheduled = false;
    m_active.clear();
    m_timer.stop();
}

void AnimationTimer::setClock(AnimationClock *clock)
{
    m_clock = clock ? clock : &m_steady;
    const double now = m_clock->seconds();
    // Restamped so that the next step does not subtract a time of the old clock from one of the
    // new.
    for (Animation *animation : m_active)
        animation->m_lastFrame = now;
}

void AnimationTimer::add(Animation *animation)
{
    if (animation->m_scheduled)
        return;
    animation->m_scheduled = true;
    // Stamped on joining, so the first step does not count time spent paused or idle.
    animation->m_lastFrame = m_clock->seconds();
    m_active.push_back(animation);
    if (!m_timer.isActive())
        m_timer.start();
}

void AnimationTimer::remove(Animation *animation)
{
    if (!animation->m_scheduled)
        return;
    animation->m_scheduled = false;
    m_active.erase(std::remove(m_active.begin(), m_active.end(), animation), m_active.end());
    if (m_active.empty())
        m_timer.stop();
}

bool AnimationTimer::contains(const Animation *animation) const
{
    return animation->m_scheduled;
}

void AnimationTimer::tick()
{
    const double now = m_clock->seconds();
    // A frame's hooks may start, stop or delete any animation, this one
    // included: walk a guarded copy and skip whatever left in the meantime.
    std::vector<QPointer<Animation>> frame(m_active.begin(), m_active.end());
    for (const QPointer<Animation> &guard : frame) {
        Animation *animation = guard.data();
        if (!animation || !contains(animation))
            continue;
        const double delta = now - animation->m_lastFrame;
        animation->m_lastFrame = now;
        // An animation restarted by an earlier hook in this tick was stamped after now was read,
        // so its delta is not positive and it waits for the next tick.
        if (delta > 0.0)
            animation->advance(delta);
    }
}

} // namespace vt::ui
