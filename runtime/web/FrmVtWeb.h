#pragma once
// The web wallpaper: a borderless window of the screen's size inside the
// desktop that shows the page of a web theme, a local file relative to the
// theme folder or a web address. The browser comes from the browser module,
// loaded when the first web theme is shown (WebModule.h).
//
// Desktop mouse input reaches the page through the hook, like the desktop
// theme window's. A right click on the page opens the desktop's own menu in
// place of the browser's. While another program covers the screen the page
// is paused, and it goes on when that program is gone.
#include "runtime/ThemeWindows.h"
#include "runtime/desktop/FrmDeskBase.h"

#include <QUrl>

#include <memory>

class IWebBrowser;

class TfrmVtWeb : public TFrmDeskBase, public IWebWindow
{
    Q_OBJECT
public:
    // placement: where the window is pinned (null: DeskPlacement::instance()).
    explicit TfrmVtWeb(DeskPlacement *placement = nullptr);
    ~TfrmVtWeb() override;

    // IWebWindow. The first show loads the current theme's page.
    void showWindow() override;
    void hideWindow() override;
    // Loads another page (the switch within web themes): a theme source
    // made absolute against the current theme folder.
    void loadSource(const QString &source) override;

    // The page of a theme source: an existing local file (absolute, or
    // relative to the theme folder) as a file address; an address with a
    // scheme (http, https) as it is; an address written without one
    // ("www.example.com/page") with one added; anything else blank
    // ("about:blank"). The source may come already joined to the theme
    // folder. *localRoot receives the folder a local page may read: the
    // theme folder for a page inside it, else the page's own folder.
    static QUrl PageUrl(const QString &source, const QString &themeFolder, QString *localRoot = nullptr);
    // The current theme's page source (its theme.vnt "src").
    static QString CurrentThemeSource();

    // The browser, null when the module could not be loaded (the window
    // then stays black).
    IWebBrowser *browser() const { return m_wb.get(); }
    // The widget that takes the page's mouse input.
    QWidget *wbHandle() const;
    QString loadError() const { return m_loadError; }
    bool isPaused() const;

    // A right click on the page (the browser's menu is replaced).
    void wbBeforeContextMenu(QPoint globalPos);
    // The desktop menu was opened from the page.
    bool mIsDeskmenuPopuped = false;

Q_SIGNALS:
    void loadFinished(bool ok);
    void titleChanged(const QString &title);

private:
    void fullScreenChanged(bool active);

    std::unique_ptr<IWebBrowser> m_wb;
    QString m_loadError;
    bool m_firstShow = true;
    bool m_isClosing = false;
};

// The web wallpaper for the program's window factory (DesktopWindowFactory
// takes its web windows from here; the other kinds are not made here).
class WebWindowFactory : public PlaceholderThemeWindowFactory
{
public:
    std::unique_ptr<IWebWindow> createWebWindow() override;
};
