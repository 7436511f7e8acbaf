/*
 * Connects the session-wide mouse hook, the input router and the window placement. Hook signals
 * arrive queued, become HookEvents and go to the router, which asks its questions back through the
 * IDeskInputEnv methods here. What it lets through reaches deliver(), which posts Qt mouse events
 * to the theme window. A second path, the application-wide event filter, handles clicks the theme
 * windows receive themselves while the icons are hidden.
 */
#include "runtime/desktop/DeskHook.h"

#include "runtime/desktop/DeskPlacement.h"

#include "platform/x11/GlobalMouseHook.h"
#include "themes/ProgramConfig.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

using vt::x11::GlobalMouseHook;

DeskHook::DeskHook(DeskPlacement *placement, QObject *parent)
    : QObject(parent), m_placement(placement), m_router(*this)
{
    // The theme windows' own input, as the application sees it.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

DeskHook::~DeskHook()
{
    stopHook();
}

bool DeskHook::startHook()
{
    // Without an X11 desktop (offscreen, or another window system) there is
    // no desktop input to hear, and nothing failed.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    // The pointer clears itself when the placement is destroyed, so a later start looks for a new
    // one.
    if (!m_placement)
        m_placement = DeskPlacement::instance();
    // Done before the check for an existing hook, so a repeated start also forgets a half-finished
    // press or click.
    m_router.reset();
    if (m_hook)
        return m_hook->isRunning();
    m_hook = std::make_unique<GlobalMouseHook>();
    // The signal carries no position: it is fetched, with the held buttons, when the queued call
    // runs.
    connect(m_hook.get(), &GlobalMouseHook::moved, this, [this] {
        int buttons = 0;
        const QPoint pos = m_hook->takeMove(&buttons);
        m_router.handle({int(HookMsg::MouseMove), pos, buttons,
                         (buttons & GlobalMouseHook::LeftButtonMask) != 0});
    }, Qt::QueuedConnection);
    connect(m_hook.get(), &GlobalMouseHook::pointerEvent, this,
            [this](GlobalMouseHook::Kind kind, QPoint pos, int button, quint32 time) {
                HookEvent e{0, pos, 0, false, time};
                switch (kind) {
                case GlobalMouseHook::Press:
                    // X11 numbers the left button 1 and the right button 3. Others leave msg at 0
                    // and are dropped below.
                    e.msg = button == 1 ? int(HookMsg::LButtonDown) : button == 3 ? int(HookMsg::RButtonDown) : 0;
                    break;
                case GlobalMouseHook::Release:
                    e.msg = button == 1 ? int(HookMsg::LButtonUp) : button == 3 ? int(HookMsg::RButtonUp) : 0;
                    break;
                case GlobalMouseHook::Wheel:
                    e.msg = int(HookMsg::MouseWheel);
                    // For the wheel, button holds signed steps: -1 becomes -120. The router uses
                    // only the sign.
                    e.data = button * 120;
                    break;
                }
                if (e.msg)
                    m_router.handle(e);
            },
            Qt::QueuedConnection);
    if (!m_hook->start()) {
        // Dropping the failed hook makes the next startHook() try afresh instead of just reporting
        // that it is not running.
        m_hook.reset();
        return false;
    }
    return true;
}

void DeskHook::stopHook()
{
    if (m_hook)
        m_hook->stop();
    m_hook.reset();
}

bool DeskHook::fullScreenActive()
{
    return FullScreenActive.load();
}

bool DeskHook::iconsShown()
{
    // The placement's answer comes before the plain setting, which only serves while there is no
    // placement.
    return m_placement ? m_placement->isBehindIconHost() : IsShowDeskIcons;
}

bool DeskHook::dblClickTogglesIcons()
{
    return IsDblClickShowHideDeskIcon && !AppClosing.load();
}

int DeskHook::themeType()
{
    // The router compares this number with its own 0, 1 and 2, so the values of ThemeWindowKind
    // must stay in step with them.
    return m_placement ? int(m_placement->currentKind()) : 0;
}

bool DeskHook::cursorOnDesktop()
{
    return m_placement && m_placement->isCursorOnDesktop();
}

int DeskHook::selectedIconCount()
{
    // No common way to ask a file manager which icons are selected.
    return 0;
}

bool DeskHook::cursorOnIcon(QPoint pos)
{
    return m_placement && m_placement->isCursorOnIcon(pos);
}

bool DeskHook::cursorOnWebWindow()
{
    return m_placement && m_placement->isCursorOnWindow(ThemeWindowKind::Web);
}

// Turns a routed input into a Qt event for one widget of the current theme window. A missing or
// hidden window drops the input.
void DeskHook::deliver(const DeskInput &input)
{
    QWidget *window = m_placement ? m_placement->currentWindow() : nullptr;
    if (!window || !window->isVisible())
        return;
    // The hook reports device pixels of the root window.
    const qreal ratio = window->devicePixelRatioF();
    // Qt works in logical pixels: at a ratio of 2, the device point (800, 600) becomes (400, 300).
    const QPointF global(input.pos.x() / ratio, input.pos.y() / ratio);

    QWidget *target = nullptr;
    // A release or a left drag goes to the widget that took the press, even when the pointer has
    // left it. If that widget is gone, the pointer is null and the lookup below picks one.
    if (input.kind == DeskInput::Release || (input.kind == DeskInput::Move && input.leftHeld))
        target = m_pressTarget.data();
    if (!target) {
        QWidget *child = window->childAt(window->mapFromGlobal(global).toPoint());
        target = child ? child : window;
    }
    const QPointF local = target->mapFromGlobal(global);

    QEvent *event = nullptr;
    const Qt::MouseButton button = input.right ? Qt::RightButton : Qt::LeftButton;
    switch (input.kind) {
    case DeskInput::Press:
        m_pressTarget = target;
        event = new QMouseEvent(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
        break;
    case DeskInput::Move:
        event = new QMouseEvent(QEvent::MouseMove, local, global, Qt::NoButton,
                                input.leftHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        break;
    case DeskInput::Release:
        m_pressTarget.clear();
        // Qt's held buttons describe the state after the event, so a release reports none while a
        // press includes its own button.
        event = new QMouseEvent(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
        break;
    case DeskInput::Wheel:
        event = new QWheelEvent(local, global, QPoint(), QPoint(0, input.wheelDelta), Qt::NoButton, Qt::NoModifier,
                                Qt::NoScrollPhase, false);
        break;
    }
    // The event queue takes ownership of the event, so it must be on the heap and must not be
    // deleted here.
    QCoreApplication::postEvent(target, event);
}

void DeskHook::dblClickDesk()
{
    if (m_placement)
        m_placement->DoDblClickDesk();
}

void DeskHook::closeDeskMenu()
{
    // No desktop menu is opened for the theme (see the header).
}

// Accepts child widgets through their top-level window. The web window is left out because the
// router counts its clicks while the icons are hidden; counting them here too could toggle twice.
bool DeskHook::isThemeWindow(QWidget *widget) const
{
    if (!widget || !m_placement)
        return false;
    QWidget *top = widget->window();
    return top == m_placement->window(ThemeWindowKind::Desktop) || top == m_placement->window(ThemeWindowKind::Video);
}

// Installed on the application, so it sees events for all its objects and has to narrow them down
// itself. It acts alongside the normal handling and does not swallow the click.
bool DeskHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && !AppClosing.load() && IsDblClickShowHideDeskIcon
        && !IsShowDeskIcons && m_placement && watched->isWidgetType()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QWidget *video = m_placement->window(ThemeWindowKind::Video);
        // A release the child ignores is offered to its parents with the same timestamp, so
        // comparing it keeps one click from opening the menu again.
        if (mouse->button() == Qt::RightButton && video && static_cast<QWidget *>(watched)->window() == video
            && mouse->timestamp() != m_lastRightClickTime) {
            m_lastRightClickTime = mouse->timestamp();
            m_placement->openDesktopMenu(video);
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && !AppClosing.load() && IsDblClickShowHideDeskIcon
        && !IsShowDeskIcons) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && watched->isWidgetType()
            && isThemeWindow(static_cast<QWidget *>(watched)) && mouse->timestamp() != m_lastDblClickTime) {
            m_lastDblClickTime = mouse->timestamp();
            // A theme covering the icons: a double click on it shows them
            // again. The window still gets the click.
            m_placement->DoDblClickDesk();
        }
    }
    return QObject::eventFilter(watched, event);
}
