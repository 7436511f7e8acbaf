#pragma once
// Helpers of the desktop tests, which run in a private X session (Xvfb and
// openbox): the session's helpers of XSession.h, and the program's desktop
// side (placement and hook) as a test needs it.
#include "../XSession.h"

#include "runtime/desktop/DeskHook.h"
#include "runtime/desktop/DeskPlacement.h"

#include "themes/ProgramConfig.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace deskrig {

using xsession::IconHost;
using xsession::pump;
using xsession::waitUntil;
using xsession::xdotool;

// The program's desktop side as a test needs it: the placement and the
// running hook, double clicks allowed to toggle the icons, no full-screen
// window; the icon settings come back as they were afterwards.
class DeskSession
{
public:
    DeskSession()
        : m_icons(IsShowDeskIcons), m_toggle(IsDblClickShowHideDeskIcon),
          placement(std::make_unique<DeskPlacement>()), hook(std::make_unique<DeskHook>(placement.get()))
    {
        IsDblClickShowHideDeskIcon = true;
        FullScreenActive = false;
        hookRuns = hook->startHook();
    }
    ~DeskSession()
    {
        hook.reset();
        placement.reset();
        IsShowDeskIcons = m_icons;
        IsDblClickShowHideDeskIcon = m_toggle;
        FullScreenActive = false;
    }

private:
    bool m_icons;
    bool m_toggle;

public:
    std::unique_ptr<DeskPlacement> placement;
    std::unique_ptr<DeskHook> hook;
    bool hookRuns = false;
};

// A test of a theme window of type Window in a desktop session; the window
// goes before the session.
template <class Window>
class DeskSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        session = std::make_unique<DeskSession>();
        placement = session->placement.get();
        ASSERT_TRUE(session->hookRuns);
    }
    void TearDown() override
    {
        window.reset();
        session.reset();
    }

    std::unique_ptr<DeskSession> session;
    DeskPlacement *placement = nullptr;
    std::unique_ptr<Window> window;
};

} // namespace deskrig
