/*
 * Decides, one hook event at a time, what the theme window gets and when two clicks toggle the
 * icons. handle() takes one of two routes: with the icons shown it delivers input, and with them
 * hidden it only watches presses and releases for a web theme. Both routes mark a press in the
 * program-wide DeskMouseDown and pass its release to countRelease(), so they share one click
 * count.
 */
#include "runtime/desktop/DeskInputRouter.h"

#include "themes/ProgramConfig.h"

#include <QElapsedTimer>

#include <cmath>

namespace {

constexpr int DesktopTheme = 0;
constexpr int WebTheme = 2;
constexpr int VideoTheme = 1;

// Counts milliseconds from its first call, which is enough because only differences are used.
std::int64_t systemClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

} // namespace

DeskInputRouter::DeskInputRouter(IDeskInputEnv &env, std::function<std::int64_t()> clock)
    : m_env(env), m_clock(clock ? std::move(clock) : std::function<std::int64_t()>(systemClock))
{
}

std::int64_t DeskInputRouter::now() const
{
    return m_clock();
}

void DeskInputRouter::reset()
{
    DeskMouseDown = false;
    DeskClickCount = 0;
    m_deskMenuShown = false;
}

bool DeskInputRouter::deskMouseDown() const
{
    return DeskMouseDown;
}

int DeskInputRouter::deskClickCount() const
{
    return DeskClickCount;
}

void DeskInputRouter::countRelease(const HookEvent &event)
{
    const quint32 time = event.time ? event.time : quint32(now());
    DeskMouseDown = false;
    // The window of the double click closed: the count starts again.
    if (DeskClickCount > 0 && quint32(time - m_clickTime) >= quint32(DblClickMs))
        DeskClickCount = 0;
    ++DeskClickCount;
    if (DeskClickCount >= 2) {
        // Cleared before the distance test, so a pair too far apart is used up as well. An offset
        // of (6, 8) is exactly 10 and fails; (6, 7) is about 9.2 and passes.
        DeskClickCount = 0;
        const QPoint d = event.pos - m_clickPoint;
        if (std::hypot(double(d.x()), double(d.y())) < DblClickDistance && m_env.dblClickTogglesIcons())
            m_env.dblClickDesk();
        return;
    }
    m_clickPoint = event.pos;
    m_clickTime = time;
}

void DeskInputRouter::handle(const HookEvent &event)
{
    if (m_env.fullScreenActive())
        return;
    const auto msg = HookMsg(event.msg);

    if (m_env.iconsShown()) {
        switch (msg) {
        case HookMsg::LButtonDown:
            if (m_env.cursorOnDesktop() && m_env.selectedIconCount() < 1 && !m_env.cursorOnIcon(event.pos)) {
                DeskMouseDown = true;
                m_env.deliver({DeskInput::Press, event.pos, true, 0});
            }
            return;
        case HookMsg::NcMouseMove:
        case HookMsg::MouseMove:
            m_env.deliver({DeskInput::Move, event.pos, event.leftHeld, 0});
            return;
        case HookMsg::LButtonUp: {
            // Kept in a local because countRelease() clears the flag, and the release must still
            // be delivered to end the press.
            const bool pressed = DeskMouseDown;
            if (pressed)
                countRelease(event);
            if (pressed || (m_env.cursorOnDesktop() && !m_env.cursorOnIcon(event.pos)))
                m_env.deliver({DeskInput::Release, event.pos, false, 0});
            return;
        }
        case HookMsg::RButtonDown:
        case HookMsg::RButtonUp:
            // Right clicks leave DeskMouseDown and the click count alone.
            if (m_env.themeType() != DesktopTheme)
                return;
            if (m_env.cursorOnDesktop() && !m_env.cursorOnIcon(event.pos))
                m_env.deliver({msg == HookMsg::RButtonDown ? DeskInput::Press : DeskInput::Release, event.pos, false,
                               0, true});
            return;
        case HookMsg::MouseWheel:
            if (m_env.themeType() == VideoTheme)
                return;
            // Any size of turn becomes one step: -360 is delivered as -120.
            if (m_env.cursorOnDesktop())
                m_env.deliver({DeskInput::Wheel, event.pos, false, event.data < 0 ? -120 : 120});
            return;
        default:
            return;
        }
    }

    if (m_env.themeType() != WebTheme)
        return;
    if (msg == HookMsg::LButtonDown) {
        if (m_env.cursorOnWebWindow()) {
            // Nothing is delivered here; the press is only remembered so that its release counts.
            DeskMouseDown = true;
            if (m_deskMenuShown) {
                m_deskMenuShown = false;
                m_env.closeDeskMenu();
            }
        }
    } else if (msg == HookMsg::LButtonUp && DeskMouseDown) {
        // The pointer is not tested again: where the press began decides.
        countRelease(event);
    }
}
