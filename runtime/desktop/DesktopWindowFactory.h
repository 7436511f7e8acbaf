#pragma once
// The program's theme windows for the main form: the desktop theme window
// and the video wallpaper; the web wallpaper comes from `web` (a window that
// shows nothing when none is given).
#include "runtime/ThemeWindows.h"

#include <memory>

class DesktopWindowFactory : public IThemeWindowFactory
{
public:
    explicit DesktopWindowFactory(std::shared_ptr<IThemeWindowFactory> web = {});

    std::unique_ptr<IDesktopThemeWindow> createDesktopWindow() override;
    std::unique_ptr<IVideoWindow> createVideoWindow() override;
    std::unique_ptr<IWebWindow> createWebWindow() override;
    QString webThemeRefusal() const override;

private:
    std::shared_ptr<IThemeWindowFactory> m_web;
};
