#pragma once
// The desktop theme window: a desktop window over the whole screen whose
// scene root hosts the one run-mode theme loader.
//
// It takes its mouse input as ordinary input: from the window system while
// it covers the icons, from the desktop hook (posted) while it lies behind
// them. Left-button drags go to the last visible, enabled view pager under
// the point (a press on a pager's own strip is left to the pager); a right
// click (press and release less than 10 px apart) on an object with menu
// items opens the object's menu, whose items run their actions.
//
// A press whose release never came (it happened outside) leaves no pager
// waiting: the next press ends that drag first.
#include "runtime/ThemeWindows.h"
#include "runtime/desktop/FrmDeskBase.h"
#include "scene/controls/VtViewPager.h"

#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class RootBackground;
class TThemeLoader;

namespace vt::ui {
class Layout;
class Scene;
class SceneView;
} // namespace vt::ui
namespace vt::scene {
class TYMenuItem;
} // namespace vt::scene

class TFrmVantora : public TFrmDeskBase, public IDesktopThemeWindow
{
    Q_OBJECT
public:
    // The distance below which a right press and release are one click.
    static constexpr qreal MenuClickDistance = 10;

    explicit TFrmVantora(DeskPlacement *placement = nullptr);
    ~TFrmVantora() override;

    // IDesktopThemeWindow: the first show loads the current theme.
    void showWindow() override;
    void hideWindow() override;
    void loadTheme(const QString &themeName) override;
    // The "action" text command: accepted, nothing runs.
    void doAction(const QString &) override {}

    void LoadTheme(const QString &aThemeName) { loadTheme(aThemeName); }
    // Hides the window and holds the theme's ticker until the next load.
    void HideDesk();

    // The form's own share of the mouse (form coordinates); the scene's
    // controls get the same input afterwards.
    void FormMouseDown(Qt::MouseButton button, QPointF position);
    void FormMouseMove(QPointF position);
    void FormMouseUp(Qt::MouseButton button, QPointF position);

    // The program's own menu for a right click on the theme where no object
    // has a menu, when nothing else reaches it (no notification area). The
    // function answers null while the tray icon serves.
    static void setProgramMenu(std::function<QMenu *()> menu);

    TThemeLoader *themeLoader() const { return FThemeLoader.get(); }
    vt::ui::Scene *scene() const { return m_scene.get(); }
    vt::ui::SceneView *view() const { return m_view; }
    vt::ui::Layout *layRoot() const { return m_layRoot; }
    vt::scene::TvtViewPager *nowViewPager() const { return FNowViewPager.data(); }
    // The object menu, once a right click opened it.
    QMenu *objectMenu() const { return m_pm.get(); }
    RootBackground *rootBackground() const { return m_rootBackground.get(); }

Q_SIGNALS:
    // The object menu is about to pop up (tests answer it).
    void objectMenuShown(QMenu *menu);

public:
    // The theme is laid out again for the new screen: the layout variant of
    // its ratio, and the scale of its width. Inside a wait of the theme (a
    // script call, its message box) that happens once the wait is over.
    void screenChanged() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static std::function<QMenu *()> &programMenu();
    void InitVars();
    // The view, the scene and the root layout take the window's size.
    void fitToWindow();
    void InitObjPopupMenu(const QList<vt::scene::TYMenuItem *> &lst);
    void OnObjMenuItemClick(vt::scene::TYMenuItem *item);
    void endPagerDrag();
    // Maps the window on its first show, once its wallpaper has come.
    void mapOnFirstShow();

    std::unique_ptr<vt::ui::Scene> m_scene;
    vt::ui::SceneView *m_view = nullptr;
    vt::ui::Layout *m_layRoot = nullptr;
    std::unique_ptr<TThemeLoader> FThemeLoader;
    std::unique_ptr<QMenu> m_pm;
    std::unique_ptr<RootBackground> m_rootBackground;
    QPointer<vt::scene::TvtViewPager> FNowViewPager;
    QPointF ptMouseDown;
    bool IsFirstShow = true;
    // The first show waits for the wallpaper's picture (see showWindow).
    bool m_showAwaitsWallpaper = false;
    bool m_mapRequested = false; // the first show asked for the window to map
    bool isClosing = false;
    bool m_screenChangeWaiting = false;
};
