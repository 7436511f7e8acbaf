/*
 * Shows a row of equally wide pages by sliding the strip that carries them. Mouse events reach the
 * strip, which passes them to the pager: a press holds a running scroll still, moves shift the
 * strip, and the release picks a page for ScrollToPage, which index changes made by code go
 * through as well. m_pageIndex names the target as soon as a scroll starts, while scrollFinished
 * settles at its end which pages take updates. A press sets m_isPressDown and starts the window
 * watch, and the two must be undone together when it ends.
 */
#include "scene/controls/VtViewPager.h"

#include "foundation/EditMode.h"
#include "platform/ui/Scene.h"
#include "platform/ui/anim/FloatAnimation.h"
#include "scene/timers/TickClock.h"
#include "scene/timers/YTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QGuiApplication>

#include <cmath>

namespace vt::scene {

using vt::ui::MouseButton;
using vt::ui::ShiftState;

namespace {

QList<TvtViewPager *> &pagerList()
{
    // Being local to the function, the list is built on its first use, so a pager made while other
    // globals are still being set up finds it ready.
    static QList<TvtViewPager *> list;
    return list;
}

// How often a held press checks that the strip still has the mouse.
constexpr int kCaptureCheckMs = 200;

} // namespace

const QList<TvtViewPager *> &ViewPagerList()
{
    return pagerList();
}

// ---- TvtPage -------------------------------------------------------------------

TvtPage::TvtPage(QObject *aOwner) : TvtWallpaperImage(aOwner)
{
    SetWrapMode(StretchFit);
    SethAlign(iaCenter);
    SetvAlign(iaCenter);
    Grid()->setKind(vt::ui::BrushKind::None);
}

QObject *TvtPage::ViewPagerObject() const
{
    return m_pager.data();
}

void TvtPage::SetUpdatesSuspended(bool on)
{
    // beginUpdate and endUpdate have to pair up; letting a repeated request through would leave
    // one of them without its partner.
    if (on == m_suspended)
        return;
    m_suspended = on;
    if (on)
        beginUpdate();
    else
        endUpdate();
}

// ---- TvtViewPagerStrip ---------------------------------------------------------

TvtViewPagerStrip::TvtViewPagerStrip(TvtViewPager *pager) : vt::ui::Layout(nullptr), m_pager(pager)
{
    setName(QStringLiteral("TvtViewPager_bg"));
    setHitTest(true);
    setClipChildren(true);
    setAutoCapture(true);
}

void TvtViewPagerStrip::mouseDown(MouseButton button, ShiftState shift, QPointF local)
{
    // The base handler can run code that deletes the strip or the pager, so both are checked again
    // before the press is passed on. The move and release handlers do the same.
    QPointer<TvtViewPagerStrip> self(this);
    vt::ui::Layout::mouseDown(button, shift, local);
    if (self && m_pager && m_pager->BgHandlersInstalled())
        m_pager->BgMouseDown(button, shift, local.x(), local.y());
}

void TvtViewPagerStrip::mouseMove(ShiftState shift, QPointF local)
{
    QPointer<TvtViewPagerStrip> self(this);
    vt::ui::Layout::mouseMove(shift, local);
    if (self && m_pager && m_pager->BgHandlersInstalled())
        m_pager->BgMouseMove(shift, local.x(), local.y());
}

void TvtViewPagerStrip::mouseUp(MouseButton button, ShiftState shift, QPointF local)
{
    QPointer<TvtViewPagerStrip> self(this);
    vt::ui::Layout::mouseUp(button, shift, local);
    if (self && m_pager && m_pager->BgHandlersInstalled())
        m_pager->BgMouseUp(button, shift, local.x(), local.y());
}

// ---- TvtViewPager --------------------------------------------------------------

TvtViewPager::TvtViewPager(QObject *aOwner) : vt::ui::Control(aOwner)
{
    setClipChildren(true);
    m_bg = new TvtViewPagerStrip(this);
    m_bg->setParentControl(this);
    m_captureWatch.setInterval(kCaptureCheckMs);
    connect(&m_captureWatch, &QTimer::timeout, this, &TvtViewPager::checkCapture);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                CancelDrag();
        });
    // The pager starts with one page, and neither DelPage nor Clear takes the last one away.
    AddPage(-1);
    pagerList().append(this);
}

TvtViewPager::~TvtViewPager()
{
    pagerList().removeAll(this);
    watchPress(false);
    // Worked out before the animation is stopped and deleted below, since the answer depends on
    // it.
    const bool holding = m_isPressDown || m_beginScreenDrag || (m_scAni && m_scAni->isRunning());
    if (m_scAni) {
        // The finish handler calls back into this pager, so it is taken off before the stop;
        // otherwise scrollFinished could run in the middle of the destruction.
        m_scAni->setOnFinish({});
        m_scAni->stopAtCurrent();
        delete m_scAni.data();
    }
    // A pager that goes mid-drag must not leave the ticker held for good.
    if (holding)
        SetPageDragging(false);
    // The member list is emptied before the pages are deleted, so code that runs during their
    // destruction finds no dangling page in it.
    const QList<TvtPage *> pages = m_pages;
    m_pages.clear();
    qDeleteAll(pages);
    delete m_bg.data();
}

qint64 TvtViewPager::nowMs() const
{
    return (m_clock ? *m_clock : TickClock::System()).NowMs();
}

// ---- pages ---------------------------------------------------------------------

TvtPage *TvtViewPager::AddPage(int AIndex)
{
    auto *page = new TvtPage(owner());
    page->setParentControl(m_bg);
    page->setHitTest(false);
    page->setLocked(true);
    page->setClipChildren(false);
    page->setVisible(true);
    page->bringToFront();
    page->fill()->setKind(vt::ui::BrushKind::Solid);
    page->fill()->setColor(QColor::fromRgba(0));
    page->stroke()->setKind(vt::ui::BrushKind::None);
    page->SetViewPager(this);
    if (AIndex == -1)
        m_pages.append(page);
    else if (AIndex >= 0 && AIndex < m_pages.size())
        m_pages.insert(AIndex, page);
    // An appended page leaves the others where they are, so only the strip's width and the new
    // page's place are set. This also works during a scroll, when AdjustSize does nothing. With
    // pages 400 wide, a third one makes the strip 1200 wide and sits at 800.
    if (AIndex == -1 && m_pages.size() > 1) {
        const qreal w = width();
        m_bg->setWidth(w * m_pages.size());
        page->setBounds(w * (m_pages.size() - 1), 0, w, height());
    } else {
        AdjustSize();
    }
    return page;
}

static void deleteChildControls(vt::ui::Control *c)
{
    // The loop runs over its own list, so children that leave their parent while being deleted
    // cannot disturb it.
    const QList<vt::ui::Control *> children = c->controls();
    qDeleteAll(children);
}

void TvtViewPager::DelPage(int AIndex)
{
    if (AIndex < 0 || AIndex >= m_pages.size())
        return;
    if (m_pages.size() == 1) {
        deleteChildControls(m_pages.first());
        return;
    }
    TvtPage *page = m_pages.takeAt(AIndex);
    delete page;
    AdjustSize();
}

void TvtViewPager::Clear()
{
    while (m_pages.size() > 1)
        delete m_pages.takeLast();
    if (!m_pages.isEmpty())
        deleteChildControls(m_pages.first());
    AdjustSize();
}

void TvtViewPager::MovePage(int ACurIndex, int ANewIndex)
{
    if (ACurIndex < 0 || ACurIndex >= m_pages.size() || ANewIndex < 0 || ANewIndex >= m_pages.size())
        return;
    m_pages.move(ACurIndex, ANewIndex);
    AdjustSize();
    repaint();
}

void TvtViewPager::SetPageIndex(int index)
{
    // The inner max keeps the upper bound from falling below the lower one for an empty list,
    // which std::clamp does not allow.
    index = std::clamp(index, 0, std::max(0, PageCount() - 1));
    if (index != m_pageIndex)
        ScrollToPage(index, true);
}

TvtPage *TvtViewPager::ActivePage() const
{
    return m_pageIndex >= 0 && m_pageIndex < m_pages.size() ? m_pages.at(m_pageIndex) : nullptr;
}

QObject *TvtViewPager::ActivePageObject() const
{
    return ActivePage();
}

void TvtViewPager::SetActivePage(TvtPage *page)
{
    const int i = page ? int(m_pages.indexOf(page)) : -1;
    if (i >= 0)
        SetPageIndex(i);
}

void TvtViewPager::NextPage()
{
    // The wrap has to happen here because SetPageIndex clamps: with three pages, index 2 goes to 0
    // instead of staying at 2.
    SetPageIndex(m_pageIndex + 1 >= PageCount() ? 0 : m_pageIndex + 1);
}

void TvtViewPager::PrevPage()
{
    SetPageIndex(m_pageIndex - 1 < 0 ? PageCount() - 1 : m_pageIndex - 1);
}

void TvtViewPager::AdjustSize()
{
    // Laying out sets the strip's position outright and would fight with a scroll in progress.
    if (!m_bg || (m_scAni && m_scAni->isRunning()))
        return;
    const qreal w = width(), h = height();
    // With a width of 400, three pages and index 2, the strip starts at -800 and is 1200 wide, and
    // its pages stand at 0, 400 and 800.
    m_bg->setBounds(-w * m_pageIndex, 0, w * m_pages.size(), h);
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setBounds(w * i, 0, w, h);
}

void TvtViewPager::resized()
{
    vt::ui::Control::resized();
    AdjustSize();
}

// ---- scrolling -----------------------------------------------------------------

void TvtViewPager::ScrollToPage(int aNewPageindex, bool aAnimateScroll)
{
    if (!m_bg)
        return;
    const int index = std::clamp(aNewPageindex, 0, std::max(0, PageCount() - 1));
    const qreal target = -width() * index;
    auto jump = [&] {
        // A scroll cut short by a jump ends where it stands, so that the
        // pages are laid out again from now on.
        if (m_scAni && m_scAni->isRunning()) {
            // The handler is off during the stop, so scrollFinished cannot run while the old index
            // and position are still in force.
            m_scAni->setOnFinish({});
            m_scAni->stopAtCurrent();
            m_scAni->setOnFinish([this](vt::ui::Animation *) { scrollFinished(); });
        }
        m_bg->position()->setX(target);
        m_pageIndex = index;
        // As at the end of a scroll: only the page in view stays live.
        scrollFinished();
    };
    // The strip already stands at the target, so nothing needs animating. If an animation still
    // runs, its own finish calls scrollFinished.
    if (std::fabs(m_bg->position()->x() - target) < 1e-6) {
        m_pageIndex = index;
        SetPageDragging(false);
        if (!(m_scAni && m_scAni->isRunning()))
            scrollFinished();
        return;
    }
    if (IsDesignerBuild() || !m_isPageScroll || !m_isAnimateSwitchPage) {
        jump();
        return;
    }
    QPointer<TvtViewPager> self(this);
    // Pending events run here and may delete the pager or its strip, hence the check before any
    // member is touched again.
    QCoreApplication::processEvents();
    if (!self || !m_bg)
        return;
    if (m_scAni && m_scAni->isRunning())
        m_scAni->setPause(true);
    if (!aAnimateScroll) {
        jump();
        return;
    }
    if (!m_scAni) {
        m_scAni = new vt::ui::FloatAnimation(m_bg);
        m_scAni->setPropertyName(QStringLiteral("Position.X"));
        // A scroll may begin after a drag or halfway through another scroll, so it sets out from
        // where the strip stands.
        m_scAni->setStartFromCurrent(true);
        m_scAni->setDuration(kScrollSeconds);
        m_scAni->setAnimationType(vt::ui::Easing::AnimationType::Out);
        m_scAni->setInterpolation(vt::ui::Easing::Interpolation::Exponential);
        m_scAni->setOnFinish([this](vt::ui::Animation *) { scrollFinished(); });
    }
    m_scAni->setStopValue(target);
    m_scAni->start();
    // A press, or the call above, may have left the animation paused, and the strip must not stay
    // held.
    m_scAni->setPause(false);
    m_pageIndex = index;
}

// Runs after a scroll or a jump. Repeated calls do no harm, since SetUpdatesSuspended ignores a
// state that already holds. A suspended page that is being scrolled to stays suspended until this
// point.
void TvtViewPager::scrollFinished()
{
    SetPageDragging(false);
    TvtPage *active = ActivePage();
    for (TvtPage *p : std::as_const(m_pages))
        if (p != active)
            p->SetUpdatesSuspended(true);
    if (active)
        active->SetUpdatesSuspended(false);
}

// ---- the strip's mouse ---------------------------------------------------------

void TvtViewPager::ResetBgMouseEvent(bool aIsInit)
{
    m_handlersInstalled = aIsInit;
    if (m_bg) {
        m_bg->setAutoCapture(aIsInit);
        if (!aIsInit)
            m_bg->releaseCapture();
    }
}

void TvtViewPager::BgMouseDown(MouseButton Button, ShiftState, qreal X, qreal Y)
{
    if (!m_bg)
        return;
    // A press whose release never came (capture taken away, input feed cut)
    // ends here rather than holding the ticker for good.
    if (m_isPressDown) {
        m_isPressDown = false;
        m_beginScreenDrag = false;
        watchPress(false);
        SetPageDragging(false);
        QPointer<TvtViewPager> self(this);
        ScrollToPage(m_pageIndex, true);
        if (!self || !m_bg)
            return;
    }
    m_pressPos = QPointF(X, Y);
    m_bgPressDownX = m_bg->position()->x();
    m_bgPressUpX = m_bgPressDownX;
    if (Button != MouseButton::Left)
        return;
    m_isPressDown = true;
    m_pressDownTime = nowMs();
    // The strip stops under the pointer, so a drag can pick it up in mid-scroll; the release sets
    // it moving again.
    if (m_scAni && m_scAni->isRunning())
        m_scAni->setPause(true);
    watchPress(true);
}

void TvtViewPager::BgMouseMove(ShiftState, qreal X, qreal Y)
{
    if (!m_isPressDown || !IsCanDragPage() || !m_bg)
        return;
    if (!m_beginScreenDrag) {
        const qreal dx = std::fabs(X - m_pressPos.x());
        const qreal dy = std::fabs(Y - m_pressPos.y());
        // The move must be more sideways than vertical: 8 across and 3 down starts a drag, 6
        // across and 9 down does not.
        if ((dx > kDragStart || dy > kDragStart) && dx > dy) {
            m_beginScreenDrag = true;
            // The flick time counts from here, so holding still before the drag does not turn a
            // flick into a slow move.
            m_pressDownTime = nowMs();
        }
    }
    if (!m_beginScreenDrag)
        return;
    SetPageDragging(true);
    // The strip's own coordinates move with it; fed ones stay fixed.
    const qreal from = m_handlersInstalled ? m_bg->position()->x() : m_bgPressDownX;
    // With the strip at -400 and a press at its X of 500, moving the pointer 10 to the right gives
    // X 510 and puts the strip at -390. The pointer is then at 500 again in the strip's
    // coordinates, so the next move adds only its own distance.
    m_bg->position()->setX(X - m_pressPos.x() + from);
}

void TvtViewPager::BgMouseUp(MouseButton, ShiftState, qreal, qreal)
{
    if (!m_isPressDown || !m_bg)
        return;
    m_bgPressUpX = m_bg->position()->x();
    m_pressUpTime = nowMs();
    // Cleared before the capture is released, so that checkCapture cannot take this loss of
    // capture for a drag cut short.
    m_isPressDown = false;
    m_beginScreenDrag = false;
    watchPress(false);
    m_bg->releaseCapture();
    if (!IsCanDragPage()) {
        if (m_scAni && m_scAni->isRunning())
            m_scAni->setPause(false);
        return;
    }
    const qreal d = std::fabs(m_bgPressDownX - m_bgPressUpX);
    int target = m_pageIndex;
    // The page stays when the strip moved less than a third of the width and was either slow or
    // hardly moved. At a width of 600, 250 in 500 ms goes back, 30 in 200 ms changes page, and 200
    // changes it at whatever speed. Past the first or last page, ScrollToPage clamps the target
    // and the strip slides back.
    if (!(d < width() / 3 && (m_pressUpTime - m_pressDownTime > kFlickMs || d < kFlickDistance)))
        target = m_bgPressDownX < m_bgPressUpX ? m_pageIndex - 1 : m_pageIndex + 1;
    ScrollToPage(target, true);
}

void TvtViewPager::CancelDrag()
{
    if (!m_isPressDown && !m_beginScreenDrag)
        return;
    // The flags go first, so a nested call, such as one from the events ScrollToPage processes,
    // returns at once.
    m_isPressDown = false;
    m_beginScreenDrag = false;
    watchPress(false);
    if (m_bg)
        m_bg->releaseCapture();
    SetPageDragging(false);
    ScrollToPage(m_pageIndex, true);
}

void TvtViewPager::watchPress(bool on)
{
    // Earlier filters are removed on each call, so they do not pile up. The pointers are guarded
    // because a window may be destroyed during the press.
    for (const QPointer<QObject> &w : std::as_const(m_watchedWindows))
        if (w)
            w->removeEventFilter(this);
    m_watchedWindows.clear();
    m_captureWatch.stop();
    if (!on)
        return;
    if (vt::ui::Scene *s = uiScene())
        for (QGraphicsView *v : s->views())
            if (QWidget *win = v->window()) {
                win->installEventFilter(this);
                m_watchedWindows.append(win);
            }
    // Only the strip's own handlers use the capture; with fed input there is none to check.
    if (m_handlersInstalled)
        m_captureWatch.start();
}

void TvtViewPager::checkCapture()
{
    if (m_isPressDown && m_handlersInstalled && m_bg && !m_bg->isCaptured())
        CancelDrag();
}

bool TvtViewPager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        CancelDrag();
    return vt::ui::Control::eventFilter(watched, event);
}

} // namespace vt::scene
