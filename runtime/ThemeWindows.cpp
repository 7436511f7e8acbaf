/*
 * Supplies do-nothing theme windows and the factory that makes them, so a caller can show, hide
 * and load through the usual interfaces without anything appearing. A create call makes a new
 * object, which the caller owns through the returned pointer.
 */
#include "runtime/ThemeWindows.h"

namespace {

class PlaceholderDesktopWindow : public IDesktopThemeWindow
{
public:
    void showWindow() override {}
    void hideWindow() override {}
    void loadTheme(const QString &) override {}
    void doAction(const QString &) override {}
};

// The sound and speed setters are not overridden, so they fall back to the empty bodies in
// IVideoWindow.
class PlaceholderVideoWindow : public IVideoWindow
{
public:
    void showWindow() override {}
    void hideWindow() override {}
    void playVideo(const QString &) override {}
};

class PlaceholderWebWindow : public IWebWindow
{
public:
    void showWindow() override {}
    void hideWindow() override {}
    void loadSource(const QString &) override {}
};

} // namespace

std::unique_ptr<IDesktopThemeWindow> PlaceholderThemeWindowFactory::createDesktopWindow()
{
    return std::make_unique<PlaceholderDesktopWindow>();
}

std::unique_ptr<IVideoWindow> PlaceholderThemeWindowFactory::createVideoWindow()
{
    return std::make_unique<PlaceholderVideoWindow>();
}

std::unique_ptr<IWebWindow> PlaceholderThemeWindowFactory::createWebWindow()
{
    return std::make_unique<PlaceholderWebWindow>();
}
