#include "runtime/desktop/FrmVantora.h"
#include "runtime/desktop/RootBackground.h"

#include "runtime/UiWait.h"
#include "foundation/DebugLog.h"

#include "foundation/IniStore.h"
#include "foundation/UserInput.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YControlBase.h"
#include "scene/controls/VtImage.h"
#include "scene/controls/VtViewPager.h"
#include "scene/timers/YTimer.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <cmath>

using vt::scene::TvtViewPager;
using vt::scene::TYMenuItem;
using vt::ui::MouseButton;

namespace {

const QColor FormFill(52, 52, 52, 255);
// How often a screen change that came during a theme's wait looks again.
constexpr int ScreenChangeRetryMs = 200;
// How long the first show waits for the wallpaper's picture at most.
constexpr int WallpaperWaitMs = 1000;

} // namespace

TFrmVantora::TFrmVantora(DeskPlacement *placement) : TFrmDeskBase(placement, ThemeWindowKind::Desktop)
{
    setWindowTitle(QStringLiteral("Vantora"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FormFill);
    setPalette(pal);

    m_scene = std::make_unique<vt::ui::Scene>();
    m_view = new vt::ui::SceneView(m_scene.get(), this);
    m_view->setBackgroundBrush(FormFill);
    // The view fills every exposed pixel with its opaque background before
    // the theme; the viewport's own palette fill under it is a second full
    // pass over each frame's changed area that never shows.
    m_view->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_view->viewport()->installEventFilter(this);
    m_layRoot = new vt::ui::Layout;
    m_layRoot->setName(QStringLiteral("layRoot"));
    m_layRoot->setHitTest(true);
    m_scene->addItem(m_layRoot);
    InitVars();
    FThemeLoader->loadWallpaper(QString());
    // Where the wallpaper is opaque the view's own fill under it never shows.
    m_view->setBackdrop(FThemeLoader->wallpaper());
    m_rootBackground = std::make_unique<RootBackground>(this, m_scene.get(), m_view->viewport(), TFrmDeskBase::placement());
}

TFrmVantora::~TFrmVantora()
{
    isClosing = true;
    m_rootBackground.reset();
    m_pm.reset();
    // Closing the theme frees its objects while the scene still holds them.
    FThemeLoader.reset();
    m_view->setScene(nullptr);
    delete m_layRoot;
    m_scene.reset();
}

void TFrmVantora::InitVars()
{
    const bool quality =
        ReadSettingBool(QString::fromLatin1(RootSection), QString::fromLatin1(IsHighQualityRenderingKey),
                        IsHighQualityRenderingDefault);
    if (!quality)
        m_view->setRenderHints({});
    FNowViewPager.clear();
    IsFirstShow = true;
    isClosing = false;
    fitToWindow();
    FThemeLoader = std::make_unique<TThemeLoader>(this, ThemeName, m_layRoot, false, -1, -1);
}

void TFrmVantora::resizeEvent(QResizeEvent *event)
{
    TFrmDeskBase::resizeEvent(event);
    fitToWindow();
}

void TFrmVantora::fitToWindow()
{
    const QRect r = rect();
    m_view->setGeometry(r);
    m_scene->setSceneRect(r);
    m_layRoot->setWidth(r.width());
    m_layRoot->setHeight(r.height());
}

void TFrmVantora::screenChanged()
{
    if (isClosing)
        return;
    if (UiThreadIsWaiting()) {
        // A new loader now would free the theme under the code that waits.
        if (!m_screenChangeWaiting) {
            m_screenChangeWaiting = true;
            QTimer::singleShot(ScreenChangeRetryMs, this, [this] {
                m_screenChangeWaiting = false;
                screenChanged();
            });
        }
        return;
    }
    const QString shown = FThemeLoader->CurThemeName().isEmpty() ? ThemeName : FThemeLoader->CurThemeName();
    endPagerDrag();
    // The loader takes the screen's width (the theme's scale) when it is
    // made, and the layout variant of the screen's ratio when it loads: a
    // new one, made as at the start, loads the theme shown (before the
    // first show, the first show does).
    FThemeLoader.reset();
    fitToWindow();
    FThemeLoader = std::make_unique<TThemeLoader>(this, shown, m_layRoot, false, -1, -1);
    FThemeLoader->loadWallpaper(QString());
    if (!IsFirstShow)
        FThemeLoader->loadTheme(shown);
}

void TFrmVantora::showWindow()
{
    m_showAwaitsWallpaper = false;
    if (IsFirstShow) {
        IsFirstShow = false;
        // Loaded before the window maps, so that its first paint is the
        // theme rather than an empty fill; it maps as soon as the scene is
        // built, before the load actions and onLoad, which may wait (a move
        // with wait) and are to be seen doing so. The program's first
        // argument was run once already, by the main form; running it here
        // again would show a message twice and import a package twice.
        m_mapRequested = false;
        QPointer<TFrmVantora> self(this);
        // From the event loop: only a load action that waits lets it run
        // before the load returns, and by then the wallpaper has begun.
        FThemeLoader->setSceneBuilt([this] { QTimer::singleShot(0, this, &TFrmVantora::mapOnFirstShow); });
        FThemeLoader->loadTheme(ThemeName);
        if (!self)
            return;
        if (FThemeLoader)
            FThemeLoader->setSceneBuilt({});
        if (!m_mapRequested)
            mapOnFirstShow();
        return;
    }
    FormShow();
}

void TFrmVantora::mapOnFirstShow()
{
    if (m_mapRequested || isClosing)
        return;
    m_mapRequested = true;
    // A large wallpaper is decoded on a worker: the window maps when its
    // picture has come (a second at most), so that the first frame is the
    // whole theme, not its objects on a flat fill that the picture then
    // covers.
    vt::scene::TvtWallpaperImage *wall = FThemeLoader ? FThemeLoader->wallpaper() : nullptr;
    if (vt::ui::Bitmap *picture = wall ? wall->Bitmap() : nullptr; picture && picture->isLoading()) {
        m_showAwaitsWallpaper = true;
        const auto show = [this] {
            if (m_showAwaitsWallpaper && !isClosing) {
                m_showAwaitsWallpaper = false;
                FormShow();
            }
        };
        connect(picture, &vt::ui::Bitmap::loaded, this, show, Qt::SingleShotConnection);
        QTimer::singleShot(WallpaperWaitMs, this, show);
        return;
    }
    FormShow();
}

void TFrmVantora::hideWindow()
{
    m_showAwaitsWallpaper = false;
    hide();
}

void TFrmVantora::loadTheme(const QString &themeName)
{
    endPagerDrag();
    FThemeLoader->loadTheme(themeName);
}

void TFrmVantora::HideDesk()
{
    m_showAwaitsWallpaper = false;
    hide();
    // Held until the next theme load lets it run again.
    if (auto *ticker = vt::scene::TAniThread::Instance())
        ticker->SetIsPause(true);
}

void TFrmVantora::closeEvent(QCloseEvent *event)
{
    isClosing = true;
    HideDesk();
    event->ignore();
}

void TFrmVantora::endPagerDrag()
{
    if (TvtViewPager *pager = FNowViewPager.data()) {
        pager->CancelDrag();
        pager->ResetBgMouseEvent(true);
    }
    FNowViewPager.clear();
}

void TFrmVantora::FormMouseDown(Qt::MouseButton button, QPointF position)
{
    // A drag whose release never reached us ends before the next begins.
    endPagerDrag();
    ptMouseDown = position;
    if (button != Qt::LeftButton)
        return;
    vt::ui::Control *hit = m_scene->objectAtPoint(position);
    if (!hit || hit->name() == QLatin1String("TvtViewPager_bg"))
        return; // the pager's own strip handles its press
    const QList<TvtViewPager *> &pagers = vt::scene::ViewPagerList();
    for (auto it = pagers.crbegin(); it != pagers.crend(); ++it) {
        TvtViewPager *pager = *it;
        if (!pager->isVisible() || !pager->isEnabled() || pager->scene() != m_scene.get())
            continue;
        const QRectF area = pager->mapRectToScene(QRectF(0, 0, pager->width(), pager->height()));
        if (!area.contains(position))
            continue;
        FNowViewPager = pager;
        pager->ResetBgMouseEvent(false);
        pager->BgMouseDown(MouseButton::Left, {}, position.x(), position.y());
        return;
    }
}

void TFrmVantora::FormMouseMove(QPointF position)
{
    TvtViewPager *pager = FNowViewPager.data();
    if (!pager)
        return;
    pager->BgMouseMove({}, position.x(), position.y());
    if (pager->IsDragging() && pager->Bg() && !pager->Bg()->isCaptured())
        pager->Bg()->capture();
}

void TFrmVantora::FormMouseUp(Qt::MouseButton button, QPointF position)
{
    if (QPointer<TvtViewPager> pager = FNowViewPager) {
        FNowViewPager.clear();
        pager->BgMouseUp(MouseButton::Left, {}, position.x(), position.y());
        if (pager) {
            pager->ResetBgMouseEvent(true);
            if (pager->Bg())
                pager->Bg()->releaseCapture();
        }
    }
    if (button != Qt::RightButton)
        return;
    const QPointF d = position - ptMouseDown;
    if (std::hypot(d.x(), d.y()) >= MenuClickDistance)
        return;
    vt::scene::YControlBase *object = vt::scene::GetYControlBase(m_scene->objectAtPoint(position));
    if (!object || object->miList().isEmpty()) {
        if (QMenu *menu = programMenu() ? programMenu()() : nullptr; menu && !AppClosing.load()) {
            activateWindow();
            menu->popup(QCursor::pos());
            return;
        }
        // Covering the icons, the theme hands a right click without a menu
        // of its own on to the desktop, whose menu then opens.
        if (!AppClosing.load() && IsDblClickShowHideDeskIcon && placement())
            placement()->openDesktopMenu(this);
        return;
    }
    InitObjPopupMenu(object->miList());
    activateWindow();
    Q_EMIT objectMenuShown(m_pm.get());
    vt::ui::Scene::popupMenu(m_pm.get());
}

std::function<QMenu *()> &TFrmVantora::programMenu()
{
    static std::function<QMenu *()> menu;
    return menu;
}

void TFrmVantora::setProgramMenu(std::function<QMenu *()> menu)
{
    programMenu() = std::move(menu);
}

void TFrmVantora::InitObjPopupMenu(const QList<TYMenuItem *> &lst)
{
    if (!m_pm)
        m_pm = std::make_unique<QMenu>();
    m_pm->clear();
    for (TYMenuItem *item : lst) {
        QAction *action = m_pm->addAction(item->Text);
        action->setCheckable(item->IsChecked);
        action->setChecked(item->IsChecked);
        action->setEnabled(item->Enabled);
        QPointer<TYMenuItem> guard(item);
        connect(action, &QAction::triggered, this, [this, guard] {
            if (guard)
                OnObjMenuItemClick(guard);
        });
    }
}

void TFrmVantora::OnObjMenuItemClick(TYMenuItem *item)
{
    if (item && FThemeLoader) {
        const UserInputScope byTheUser;
        FThemeLoader->DoAction(item, item->OnClick);
    }
}

bool TFrmVantora::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && !isClosing) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            // A click reaches the theme also while it waits (a move with
            // wait): the wait runs the event loop for just that, and a theme
            // switch or close its actions ask for waits until the wait has
            // ended. Only the program's own box that blocks every window
            // keeps the click, as it does for real input.
            if (QWindow *modal = QGuiApplication::modalWindow();
                modal && modal->modality() == Qt::ApplicationModal) {
                if (event->type() != QEvent::MouseButtonRelease)
                    DebugLog(QStringLiteral("a click on the theme was dropped: a message box is open"));
                return true;
            }
            break;
        default:
            break;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *e = static_cast<QMouseEvent *>(event);
            FormMouseDown(e->button(), m_view->mapToScene(e->position().toPoint()));
            break;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            FormMouseMove(m_view->mapToScene(e->position().toPoint()));
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            FormMouseUp(e->button(), m_view->mapToScene(e->position().toPoint()));
            break;
        }
        default:
            break;
        }
    }
    return TFrmDeskBase::eventFilter(watched, event);
}
