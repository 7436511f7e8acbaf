#pragma once
// The three kinds of theme window the main form switches between by the
// current theme's type: the desktop theme window (type 0, and any unknown
// type), the video window (1) and the web window (2). The main form owns the
// one window of the current type and creates it through a factory, so the
// switching rules run (and are tested) without the windows themselves.
#include <QString>

#include <functional>
#include <memory>

// What the main form needs of every theme window.
class IThemeWindow
{
public:
    virtual ~IThemeWindow() = default;
    // A window pins itself into the desktop when it is shown.
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
};

// The desktop theme window: loads the current theme on its first show.
class IDesktopThemeWindow : public IThemeWindow
{
public:
    // Loads a theme by its folder name (the switch within type 0).
    virtual void loadTheme(const QString &themeName) = 0;
    // The "action" text command: the name is handed over; nothing runs.
    virtual void doAction(const QString &actionName) = 0;
};

// The video wallpaper: starts the current theme's video on its first show.
class IVideoWindow : public IThemeWindow
{
public:
    virtual void playVideo(const QString &source) = 0;
    // The gallery's changes of the current video's sound and speed, applied
    // to the playing video at once (the program's global mute still holds).
    virtual void setThemeMute(bool) {}
    virtual void setThemeVolume(int) {}
    virtual void setThemeRate(double) {}
};

// The web wallpaper: loads the current theme's page on its first show.
class IWebWindow : public IThemeWindow
{
public:
    virtual void loadSource(const QString &source) = 0;
    // Where the window tells the user that a page was refused or stopped.
    virtual void setNotice(std::function<void(const QString &)>) {}
};

class IThemeWindowFactory
{
public:
    virtual ~IThemeWindowFactory() = default;
    virtual std::unique_ptr<IDesktopThemeWindow> createDesktopWindow() = 0;
    virtual std::unique_ptr<IVideoWindow> createVideoWindow() = 0;
    virtual std::unique_ptr<IWebWindow> createWebWindow() = 0;
    // Why no web theme can be shown now (empty: it can), asked before the
    // shown theme's window closes for one.
    virtual QString webThemeRefusal() const { return {}; }
};

// Windows that show nothing, for as long as the program has no real ones of
// a kind: the switching and the settings still follow the rules.
class PlaceholderThemeWindowFactory : public IThemeWindowFactory
{
public:
    std::unique_ptr<IDesktopThemeWindow> createDesktopWindow() override;
    std::unique_ptr<IVideoWindow> createVideoWindow() override;
    std::unique_ptr<IWebWindow> createWebWindow() override;
};
