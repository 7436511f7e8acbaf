// The pages of a theme and the control that shows one of them at a time.
//
// The pager clips its children and holds one strip ("TvtViewPager_bg") that
// carries every page next to the other, one pager width apart; changing page
// moves the strip, by a drag or a flick of the mouse or by ScrollToPage,
// which animates the strip's "Position.X" (0.8 s, Out, Exponential). While a
// page is dragged the theme's ticker holds still (PageDragging); the flag is
// cleared when the scroll ends, and also when the drag is cut off: the
// strip loses the mouse capture, the window is deactivated, or another press
// arrives before the release of the last one.
//
// Every living pager is in ViewPagerList(). Everything here belongs to the
// user-interface thread.
#pragma once

#include "platform/ui/anim/FloatAnimation.h"
#include "scene/controls/VtImage.h"

#include <QList>
#include <QPointer>
#include <QTimer>

namespace vt::scene {

class TickClock;
class TvtViewPager;

// One page: its background picture and the parent of its objects.
class TvtPage : public TvtWallpaperImage
{
    Q_OBJECT
    Q_PROPERTY(QObject *ViewPager READ ViewPagerObject)

public:
    explicit TvtPage(QObject *aOwner = nullptr);

    TvtViewPager *ViewPager() const { return m_pager.data(); }
    QObject *ViewPagerObject() const;
    void SetViewPager(TvtViewPager *pager) { m_pager = pager; }

    // A page out of view drops its own repaint requests; it still paints
    // what it holds whenever it is dragged into view. Suspending twice
    // needs one resume.
    void SetUpdatesSuspended(bool on);
    bool UpdatesSuspended() const { return m_suspended; }

private:
    QPointer<TvtViewPager> m_pager;
    bool m_suspended = false;
};

// The strip that carries the pages; it hands its mouse to the pager while
// the pager's handlers are installed.
class TvtViewPagerStrip : public vt::ui::Layout
{
    Q_OBJECT
public:
    explicit TvtViewPagerStrip(TvtViewPager *pager);

    void mouseDown(vt::ui::MouseButton button, vt::ui::ShiftState shift, QPointF local) override;
    void mouseMove(vt::ui::ShiftState shift, QPointF local) override;
    void mouseUp(vt::ui::MouseButton button, vt::ui::ShiftState shift, QPointF local) override;

private:
    QPointer<TvtViewPager> m_pager;
};

class TvtViewPager : public vt::ui::Control
{
    Q_OBJECT
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
    Q_PROPERTY(QObject *ActivePage READ ActivePageObject WRITE SetActivePageObject)
    Q_PROPERTY(int PageCount READ PageCount)
    Q_PROPERTY(bool IsPageScroll READ IsPageScroll WRITE SetIsPageScroll)
    Q_PROPERTY(bool IsAnimateSwitchPage READ IsAnimateSwitchPage WRITE SetIsAnimateSwitchPage)

public:
    // A press that moved at most this far has not started a drag yet.
    static constexpr qreal kDragStart = 5;
    // A release within this time of the drag's start, having moved at least
    // kFlickDistance, is a flick that changes page.
    static constexpr qint64 kFlickMs = 300;
    static constexpr qreal kFlickDistance = 20;
    static constexpr double kScrollSeconds = 0.8;

    explicit TvtViewPager(QObject *aOwner = nullptr);
    ~TvtViewPager() override;

    // ---- pages --------------------------------------------------------------
    const QList<TvtPage *> &Pages() const { return m_pages; }
    int PageCount() const { return int(m_pages.size()); }
    // -1 appends; an index inside the list inserts there; any other index
    // makes a page that sits on the strip outside the list.
    TvtPage *AddPage(int AIndex = -1);
    // The only page is emptied instead of removed.
    void DelPage(int AIndex);
    void Clear();
    void MovePage(int ACurIndex, int ANewIndex);

    int PageIndex() const { return m_pageIndex; }
    // Clamped to the pages; a different index scrolls there.
    void SetPageIndex(int index);
    TvtPage *ActivePage() const;
    QObject *ActivePageObject() const;
    void SetActivePage(TvtPage *page);
    void SetActivePageObject(QObject *page) { SetActivePage(qobject_cast<TvtPage *>(page)); }
    // The last page wraps to the first and the first to the last.
    void NextPage();
    void PrevPage();

    bool IsPageScroll() const { return m_isPageScroll; }
    void SetIsPageScroll(bool on) { m_isPageScroll = on; }
    bool IsAnimateSwitchPage() const { return m_isAnimateSwitchPage; }
    void SetIsAnimateSwitchPage(bool on) { m_isAnimateSwitchPage = on; }
    bool IsCanDragPage() const { return m_isPageScroll && m_pages.size() > 1; }

    void ScrollToPage(int aNewPageindex, bool aAnimateScroll);
    // Lays out the strip and the pages, unless the scroll animation runs.
    void AdjustSize();

    vt::ui::Layout *Bg() const { return m_bg.data(); }
    vt::ui::FloatAnimation *ScrollAnimation() const { return m_scAni.data(); }

    // ---- the strip's mouse --------------------------------------------------
    // True installs the strip's own handlers and its mouse capture; false
    // removes them, and whoever owns the input feeds the handlers below
    // with fixed coordinates.
    void ResetBgMouseEvent(bool aIsInit);
    bool BgHandlersInstalled() const { return m_handlersInstalled; }
    void BgMouseDown(vt::ui::MouseButton Button, vt::ui::ShiftState Shift, qreal X, qreal Y);
    void BgMouseMove(vt::ui::ShiftState Shift, qreal X, qreal Y);
    void BgMouseUp(vt::ui::MouseButton Button, vt::ui::ShiftState Shift, qreal X, qreal Y);
    // Ends a drag whose release will not come: the strip goes back to the
    // current page and the ticker runs again.
    void CancelDrag();
    bool IsPressDown() const { return m_isPressDown; }
    bool IsDragging() const { return m_beginScreenDrag; }

    // No page indicator is shown.
    void LoadIndicator() {}

    // The clock of press and release times; null for the system's.
    void SetClock(const TickClock *clock) { m_clock = clock; }

protected:
    void resized() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 nowMs() const;
    void scrollFinished();
    void watchPress(bool on);
    void checkCapture();

    QList<TvtPage *> m_pages;
    QPointer<TvtViewPagerStrip> m_bg;
    QPointer<vt::ui::FloatAnimation> m_scAni;
    const TickClock *m_clock = nullptr;
    int m_pageIndex = 0;
    bool m_isPageScroll = true;
    bool m_isAnimateSwitchPage = true;
    bool m_handlersInstalled = true;

    bool m_isPressDown = false;
    bool m_beginScreenDrag = false;
    QPointF m_pressPos;
    qint64 m_pressDownTime = 0;
    qint64 m_pressUpTime = 0;
    qreal m_bgPressDownX = 0;
    qreal m_bgPressUpX = 0;
    QTimer m_captureWatch;
    QList<QPointer<QObject>> m_watchedWindows;
};

// Every living view pager, oldest first.
const QList<TvtViewPager *> &ViewPagerList();

} // namespace vt::scene
