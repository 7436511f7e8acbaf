#pragma once
// The one timer that drives every animation of the process, on the
// user-interface thread. It runs only while at least one animation is running
// and not paused, so an idle scene wakes nobody. It is apart from the theme's
// ticker on purpose: the ticker holds still while a page is dragged, and the
// page scroll that ends the drag must still run.
#include <QObject>
#include <QTimer>

#include <vector>

#include "platform/ui/anim/AnimationClock.h"

namespace vt::ui {

class Animation;

class AnimationTimer final : public QObject
{
    Q_OBJECT
public:
    static AnimationTimer &instance();

    // About sixty frames a second.
    static constexpr int kFrameIntervalMs = 16;

    // Installs the time source; nullptr goes back to the steady clock. The
    // clock is not owned and must outlive its use. Running animations keep
    // their progress and continue from the new clock's present.
    void setClock(AnimationClock *clock);
    const AnimationClock &clock() const { return *m_clock; }

    // One frame: every active animation advances by the time since its own
    // last frame. The system timer calls it; tests call it after moving their
    // clock.
    void tick();

    // Whether the system timer is armed (some animation needs frames).
    bool isActive() const { return m_timer.isActive(); }
    int activeCount() const { return int(m_active.size()); }

private:
    friend class Animation;
    AnimationTimer();
    ~AnimationTimer() override;

    void add(Animation *animation);
    void remove(Animation *animation);
    bool contains(const Animation *animation) const;

    SteadyAnimationClock m_steady;
    AnimationClock *m_clock = &m_steady;
    std::vector<Animation *> m_active;
    QTimer m_timer;
};

} // namespace vt::ui
