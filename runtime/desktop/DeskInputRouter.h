#pragma once
// Which desktop mouse events reach the theme window.
//
// The global mouse hook reports every pointer event of the session; a theme
// window behind the icons gets no input of its own, so this decides what it
// is given. Nothing reaches a theme while another program covers the screen.
// With the icons shown:
//   - a left press reaches the theme only over the desktop (no icon
//     selected, not on an icon), and is remembered;
//   - moves reach it wherever the pointer is, with the real button state;
//   - a left release reaches it over the desktop (not on an icon), and
//     always when its press was delivered (a page drag released over
//     another window still ends);
//     two releases of delivered presses within 400 ms and less than 10 px
//     apart are a double click that toggles the icons;
//   - the wheel reaches desktop and web themes over the desktop only, as
//     steps of exactly 120;
//   - a right press and release reach a desktop theme over the desktop (not
//     on an icon), so that its objects' menus open.
// With the icons hidden only a web theme is watched (it takes real input
// itself): a press on it closes an open desktop menu and counts towards the
// double click that brings the icons back.
// The setting that lets a double click toggle the icons is asked on every
// path.
//
// A plain state machine over an environment interface and a clock, so the
// rules are tested without a session.
#include <QPoint>

#include <cstdint>
#include <functional>

// The pointer events of the hook, numbered as the system's mouse messages.
enum class HookMsg : int {
    NcMouseMove = 0xA0,
    MouseMove = 0x200,
    LButtonDown = 0x201,
    LButtonUp = 0x202,
    RButtonDown = 0x204,
    RButtonUp = 0x205,
    MouseWheel = 0x20A,
};

struct HookEvent
{
    int msg = 0;      // a HookMsg value, or another number (ignored)
    QPoint pos;       // screen pixels
    int data = 0;     // wheel: the delta (sign matters); moves: buttons held
    bool leftHeld = false; // moves: the left button is down
    // When it happened, in milliseconds of any clock that only moves forward
    // (wrapping after 2^32); 0: when it is handled. The double click is
    // timed by it, so that a busy moment of the program never joins two
    // slow clicks.
    quint32 time = 0;
};

// What the theme window is given.
struct DeskInput
{
    enum Kind { Press, Move, Release, Wheel };
    Kind kind = Move;
    QPoint pos;
    bool leftHeld = false; // moves: the left button is down
    int wheelDelta = 0;    // +120 or -120
    bool right = false;    // presses and releases: of the right button
};

class IDeskInputEnv
{
public:
    virtual ~IDeskInputEnv() = default;
    virtual bool fullScreenActive() = 0;
    // The theme lies behind the icons and lets the pointer through to their
    // host: only the hook feeds it. (Without a host the theme takes its
    // input itself, as in front of the icons.)
    virtual bool iconsShown() = 0;
    virtual bool dblClickTogglesIcons() = 0;
    // 0 desktop scene, 1 video, 2 web page.
    virtual int themeType() = 0;
    virtual bool cursorOnDesktop() = 0;
    virtual int selectedIconCount() = 0;
    // The pointer at pos (screen pixels) is on one of the icon host's icons
    // (or its label), which the host shows over the theme: the click is the
    // icon's alone.
    virtual bool cursorOnIcon(QPoint) { return false; }
    virtual bool cursorOnWebWindow() = 0;

    // Hands an event to the theme window of the current type.
    virtual void deliver(const DeskInput &input) = 0;
    virtual void dblClickDesk() = 0;
    // Closes a desktop menu that was opened for the theme window.
    virtual void closeDeskMenu() = 0;
};

class DeskInputRouter
{
public:
    static constexpr int DblClickMs = 400;
    static constexpr int DblClickDistance = 10;

    // clock: milliseconds, monotonic; null for the system's.
    explicit DeskInputRouter(IDeskInputEnv &env, std::function<std::int64_t()> clock = {});

    void handle(const HookEvent &event);

    // The program-wide DeskMouseDown and DeskClickCount hold the press and
    // the count, so that start-up clears them where it clears the others. A
    // count older than DblClickMs is void at the next release.
    bool deskMouseDown() const;
    int deskClickCount() const;
    // A desktop menu was opened for the theme window (set by whoever opens
    // it; cleared by a press on a web theme).
    bool deskMenuShown() const { return m_deskMenuShown; }
    void setDeskMenuShown(bool shown) { m_deskMenuShown = shown; }
    // Start-up: nothing pressed, nothing counted.
    void reset();

private:
    void countRelease(const HookEvent &event);
    std::int64_t now() const;

    IDeskInputEnv &m_env;
    std::function<std::int64_t()> m_clock;
    QPoint m_clickPoint;
    quint32 m_clickTime = 0;
    bool m_deskMenuShown = false;
};
