/*
 * Makes a new desktop or video window at each call, and leaves the web window and its refusal text
 * to the factory in m_web.
 */
#include "runtime/desktop/DesktopWindowFactory.h"

#include "runtime/desktop/FrmVantora.h"
#include "runtime/video/FrmVtVideo.h"

// m_web holds a factory even when `web` is null, so the calls below need no check.
DesktopWindowFactory::DesktopWindowFactory(std::shared_ptr<IThemeWindowFactory> web)
    : m_web(web ? std::move(web) : std::make_shared<PlaceholderThemeWindowFactory>())
{
}

std::unique_ptr<IDesktopThemeWindow> DesktopWindowFactory::createDesktopWindow()
{
    return std::make_unique<TFrmVantora>();
}

std::unique_ptr<IVideoWindow> DesktopWindowFactory::createVideoWindow()
{
    return std::make_unique<TFrmVtVideo>();
}

std::unique_ptr<IWebWindow> DesktopWindowFactory::createWebWindow()
{
    return m_web->createWebWindow();
}

QString DesktopWindowFactory::webThemeRefusal() const
{
    return m_web->webThemeRefusal();
}
