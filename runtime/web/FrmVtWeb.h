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

#include <functional>
#include <memory>

class IWebBrowser;
class QTimer;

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

    // The page of a theme source: an existing local file inside the theme
    // folder (absolute, or relative to that folder) as a file address; an
    // address with a scheme (http, https) as it is; an address written
    // without one ("www.example.com/page") with one added; anything else,
    // a file outside the theme folder too, blank ("about:blank"). The source
    // may come already joined to the theme folder. *localRoot receives the
    // folder a local page may read: its theme folder.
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

    // Where the window tells the user what went wrong with a page (the tray).
    void setNotice(std::function<void(const QString &)> notice) override { m_notice = std::move(notice); }
    // The most memory the page's renderer may take (WebBrowser.h).
    static constexpr qint64 DefaultMemoryCap = qint64(1024) << 20;

    // A right click on the page (the browser's menu is replaced).
    void wbBeforeContextMenu(QPoint globalPos);
    // The desktop menu was opened from the page.
    bool mIsDeskmenuPopuped = false;

Q_SIGNALS:
    void loadFinished(bool ok);
    void titleChanged(const QString &title);
    // The page was stopped or refused; the reason as the user is told it.
    void pageStopped(const QString &reason);
    // The gallery's thumbnail of the theme was made from its page.
    void thumbnailSaved(const QString &folderName);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fullScreenChanged(bool active);
    void tell(const QString &text);
    // The current theme's title, as the user knows it.
    static QString themeTitle();
    void takeThumbnailSoon();

    std::unique_ptr<IWebBrowser> m_wb;
    std::function<void(const QString &)> m_notice;
    QString m_loadError;
    QTimer *m_thumbnailTimer = nullptr;
    bool m_firstShow = true;
    bool m_isClosing = false;
};

// The web wallpaper for the program's window factory (DesktopWindowFactory
// takes its web windows from here; the other kinds are not made here).
class WebWindowFactory : public PlaceholderThemeWindowFactory
{
public:
    std::unique_ptr<IWebWindow> createWebWindow() override;
    QString webThemeRefusal() const override;
};
