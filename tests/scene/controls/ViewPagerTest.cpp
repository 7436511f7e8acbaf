// Paging by drag and flick, scrolling, the page list and the ticker's hold
// while a page is dragged.
#include "ControlsTestSupport.h"
#include "support/QtPrinters.h"
#include "support/ManualAnimationClock.h"

#include "foundation/EditMode.h"
#include "scene/controls/VtViewPager.h"
#include "scene/timers/TickClock.h"
#include "scene/timers/YTimer.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QGraphicsView>

using namespace controls_test;
using vt::scene::TvtPage;
using vt::scene::TvtViewPager;
using vt::ui::MouseButton;

namespace {

// Drives a three-page pager with simulated mouse input and two hand-stepped clocks, then compares
// its page index with the position of the strip that carries the pages. A press and its moves
// shift the strip. The release, judged by distance and by time on the tick clock, picks a page,
// and the animation clock then carries the strip there. The index therefore changes before the
// strip arrives, and tests run the scroll to its end before checking the final position. The
// page-dragging flag is process-wide state, so it is cleared around the fixture's tests.
constexpr qreal kW = 300, kH = 200;

// Starts each test on the middle of three pages, so that a drag has a neighbour on both sides. At
// width 300 the strip rests at 0, -300 or -600 for pages 0, 1 and 2.
class Pager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A drag left unfinished by an earlier test would otherwise still hold the flag.
        vt::scene::SetPageDragging(false);
        pager = new TvtViewPager;
        scene.addItem(pager);
        pager->SetClock(&clock);
        pager->setBounds(0, 0, kW, kH);
        // A new pager already has one page, so two more make three.
        pager->AddPage(-1);
        pager->AddPage(-1);
        // Without animation the strip is in place at once, and the two assertions below need no
        // scroll to finish.
        pager->ScrollToPage(1, false);
        ASSERT_EQ(pager->PageIndex(), 1);
        ASSERT_EQ(strip(), -kW);
    }
    void TearDown() override { vt::scene::SetPageDragging(false); }

    qreal strip() const { return pager->Bg()->position()->x(); }
    // One run of 1.0 takes a page scroll to its end, while 0.4 leaves it between two pages.
    void finishScroll() { anim.run(1.0); }

    // A press in the middle, two moves to (dx, dy), dt ms held, release.
    void drag(qreal dx, qreal dy, qint64 dt)
    {
        const QPointF p0(kW / 2, kH / 2);
        scene.handleMouseDown(p0, MouseButton::Left, {});
        scene.handleMouseMove(p0 + QPointF(dx / 2, dy / 2), {});
        scene.handleMouseMove(p0 + QPointF(dx, dy), {});
        // Time moves only here, after the last move, so the pager sees exactly dt between press
        // and release. With dx = -60 and dt = 100 that is a flick, with dt = 500 a slow drag.
        clock.AdvanceMs(dt);
        scene.handleMouseUp(p0 + QPointF(dx, dy), MouseButton::Left, {});
    }

    vt::ui::Scene scene;
    vt::scene::ManualTickClock clock;
    vt::testing::ManualAnimationClock anim;
    TvtViewPager *pager = nullptr;
};

// One drag from page 1 and the page it must end on. A negative dx pulls the strip left, towards
// the higher index.
struct DragCase
{
    const char *name;
    qreal dx, dy;
    qint64 dt;
    int page;
};

// Pager is already a gtest Test, so the parameter comes from the bare interface. TestWithParam
// would bring in a second Test base.
class DragTable : public Pager, public ::testing::WithParamInterface<DragCase>
{
};

// Either rule is enough to turn the page: -150 in 900 ms passes the third, -60 in 100 ms is a
// flick. -60 in 500 ms meets neither and returns. With dy = 90 the same 60 in 100 ms stays too,
// because the movement is mainly vertical.
TEST_P(DragTable, FromTheMiddlePage)
{
    const DragCase c = GetParam();
    drag(c.dx, c.dy, c.dt);
    // Read before the scroll runs, since the release itself sets the index.
    EXPECT_EQ(pager->PageIndex(), c.page) << c.name;
    finishScroll();
    EXPECT_DOUBLE_EQ(strip(), -kW * c.page) << c.name;
    EXPECT_FALSE(vt::scene::PageDragging()) << c.name;
    EXPECT_FALSE(pager->IsPressDown());
    EXPECT_EQ(scene.captured(), nullptr);
}

// Width 300: a third is 100; a flick is at least 20 within 300 ms.
INSTANTIATE_TEST_SUITE_P(Paging, DragTable,
                         ::testing::Values(DragCase{"long drag left", -150, 0, 900, 2},
                                           DragCase{"long drag right", 150, 10, 900, 0},
                                           DragCase{"whole width", -300, 0, 2000, 2},
                                           DragCase{"slow short drag springs back", -60, 0, 500, 1},
                                           DragCase{"flick left", -60, 0, 100, 2},
                                           DragCase{"flick right", 40, 5, 250, 0},
                                           DragCase{"too short for a flick", -15, 0, 50, 1},
                                           DragCase{"vertical drag", -60, 90, 100, 1},
                                           DragCase{"below the start distance", -4, 0, 50, 1}),
                         [](const ::testing::TestParamInfo<DragCase> &param) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "flick left" becomes "flick_left". The cast matters because
                             // isalnum is undefined for negative char values.
                             std::string n = param.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST_F(Pager, StripFollowsTheMouseAndHoldsTheTickerWhileDragged)
{
    const QPointF p0(150, 100);
    scene.handleMouseDown(p0, MouseButton::Left, {});
    scene.handleMouseMove(p0 + QPointF(-40, 0), {});
    // The offset counts from the press and includes the distance needed to start the drag: -300 -
    // 40 = -340. The next move gives -370, not -410, so moves do not add up.
    EXPECT_DOUBLE_EQ(strip(), -kW - 40);
    EXPECT_TRUE(vt::scene::PageDragging());
    scene.handleMouseMove(p0 + QPointF(-70, 3), {});
    EXPECT_DOUBLE_EQ(strip(), -kW - 70);
    scene.handleMouseMove(p0 + QPointF(0, 3), {});
    EXPECT_DOUBLE_EQ(strip(), -kW) << "back where it started";
    clock.AdvanceMs(800);
    scene.handleMouseUp(p0, MouseButton::Left, {});
    // No finishScroll comes first: the strip is already at -300 and has nowhere to scroll.
    EXPECT_FALSE(vt::scene::PageDragging()) << "a drag that ends in place releases the ticker at once";
    EXPECT_EQ(pager->PageIndex(), 1);
}

TEST_F(Pager, FedCoordinatesStayFixedWhileTheStripMoves)
{
    pager->ResetBgMouseEvent(false);
    EXPECT_FALSE(pager->Bg()->autoCapture());
    // The desktop window feeds the handlers with window coordinates.
    pager->BgMouseDown(MouseButton::Left, {}, 200, 50);
    pager->BgMouseMove({}, 150, 52);
    pager->BgMouseMove({}, 80, 52);
    // From 200 to 80 is -120, so the strip stands at -420. Coordinates taken relative to the
    // moving strip would give another distance. 120 is past the third of 100, so the slow release
    // still turns the page.
    EXPECT_DOUBLE_EQ(strip(), -kW - 120);
    clock.AdvanceMs(600);
    pager->BgMouseUp(MouseButton::Left, {}, 80, 52);
    EXPECT_EQ(pager->PageIndex(), 2);

    // The strip's own handlers no longer act.
    finishScroll();
    scene.handleMouseDown({150, 100}, MouseButton::Left, {});
    scene.handleMouseMove({10, 100}, {});
    EXPECT_DOUBLE_EQ(strip(), -2 * kW);
    scene.handleMouseUp({10, 100}, MouseButton::Left, {});
}

// Stepping with NextPage and PrevPage wraps around, but setting an index clamps it to 0..2, and a
// drag past the first page springs back instead of wrapping.
TEST_F(Pager, WrapAndClamp)
{
    pager->NextPage();
    finishScroll();
    EXPECT_EQ(pager->PageIndex(), 2);
    pager->NextPage();
    EXPECT_EQ(pager->PageIndex(), 0) << "the last page wraps to the first";
    finishScroll();
    pager->PrevPage();
    EXPECT_EQ(pager->PageIndex(), 2) << "the first page wraps to the last";
    finishScroll();
    pager->SetPageIndex(99);
    EXPECT_EQ(pager->PageIndex(), 2);
    pager->SetPageIndex(-5);
    EXPECT_EQ(pager->PageIndex(), 0);
    finishScroll();
    EXPECT_DOUBLE_EQ(strip(), 0);
    drag(150, 0, 900); // past the first page
    finishScroll();
    EXPECT_EQ(pager->PageIndex(), 0);
    EXPECT_DOUBLE_EQ(strip(), 0);
    pager->SetActivePage(pager->Pages().at(1));
    EXPECT_EQ(pager->ActivePage(), pager->Pages().at(1));
}

TEST_F(Pager, ScrollAnimatesAndKeepsOnlyTheShownPageLive)
{
    pager->SetPageIndex(2);
    EXPECT_EQ(pager->PageIndex(), 2) << "the index moves at once";
    ASSERT_TRUE(pager->ScrollAnimation());
    EXPECT_TRUE(pager->ScrollAnimation()->isRunning());
    anim.run(0.4);
    EXPECT_LT(strip(), -kW);
    EXPECT_GT(strip(), -2 * kW);
    // Laying out for width 400 now would move page 2 to 800 while the scroll is still heading for
    // -600. The new width takes effect on the pages with AdjustSize further down.
    pager->setBounds(0, 0, 400, kH); // a resize during the scroll lays out nothing
    EXPECT_DOUBLE_EQ(pager->Pages().at(1)->position()->x(), kW);
    finishScroll();
    EXPECT_DOUBLE_EQ(strip(), -2 * kW);
    EXPECT_TRUE(pager->Pages().at(0)->UpdatesSuspended());
    EXPECT_TRUE(pager->Pages().at(1)->UpdatesSuspended());
    EXPECT_FALSE(pager->Pages().at(2)->UpdatesSuspended());

    // Without animation the strip jumps, and the shown page is live again.
    pager->SetIsAnimateSwitchPage(false);
    pager->SetPageIndex(0);
    EXPECT_DOUBLE_EQ(strip(), 0);
    EXPECT_FALSE(pager->Pages().at(0)->UpdatesSuspended());
    EXPECT_TRUE(pager->Pages().at(2)->UpdatesSuspended());
    pager->AdjustSize();
    EXPECT_DOUBLE_EQ(pager->Pages().at(1)->position()->x(), 400);
}

// The designer switch is read when the page changes, not when the pager is built. It is
// process-wide, so it goes back off straight after the call.
TEST_F(Pager, DesignerJumpsWithoutAnimating)
{
    SetDesignerBuild(true);
    pager->SetPageIndex(2);
    SetDesignerBuild(false);
    EXPECT_DOUBLE_EQ(strip(), -2 * kW);
    // The animation may not exist at all if nothing has scrolled yet, hence the null test first.
    EXPECT_FALSE(pager->ScrollAnimation() && pager->ScrollAnimation()->isRunning());
}

// ---- drags whose release never comes ------------------------------------------

TEST_F(Pager, NextPressEndsAStaleDrag)
{
    scene.handleMouseDown({150, 100}, MouseButton::Left, {});
    scene.handleMouseMove({100, 100}, {});
    ASSERT_TRUE(vt::scene::PageDragging());
    // The release went elsewhere: the next press arrives first.
    scene.setCaptured(nullptr);
    // A right press starts no drag of its own, yet it must still clear the old one.
    pager->BgMouseDown(MouseButton::Right, {}, 10, 10);
    EXPECT_FALSE(vt::scene::PageDragging());
    EXPECT_FALSE(pager->IsPressDown());
    finishScroll();
    // The clock has not moved, so a release here would count as a flick of 50 in 0 ms and turn to
    // page 2. Going back to -300 shows the drag is cancelled, not completed.
    EXPECT_DOUBLE_EQ(strip(), -kW) << "the strip left mid-way goes back";
}

TEST_F(Pager, LostCaptureEndsTheDrag)
{
    auto *other = new vt::ui::Layout;
    scene.addItem(other);
    scene.handleMouseDown({150, 100}, MouseButton::Left, {});
    scene.handleMouseMove({100, 100}, {});
    ASSERT_TRUE(vt::scene::PageDragging());
    other->capture();
    // The pager does not notice the loss within the capture call, so the test waits for the flag
    // to drop.
    ASSERT_TRUE(waitUntil([] { return !vt::scene::PageDragging(); }, 3000));
    EXPECT_FALSE(pager->IsPressDown());
    finishScroll();
    EXPECT_DOUBLE_EQ(strip(), -kW) << "back to the page it showed";
}

TEST_F(Pager, DeactivatedWindowEndsTheDrag)
{
    vt::ui::SceneView view(&scene);
    scene.handleMouseDown({150, 100}, MouseButton::Left, {});
    scene.handleMouseMove({100, 100}, {});
    ASSERT_TRUE(vt::scene::PageDragging());
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers before it returns, so the drag must be over without any waiting.
    QCoreApplication::sendEvent(view.window(), &deactivate);
    EXPECT_FALSE(vt::scene::PageDragging());
    EXPECT_FALSE(pager->IsPressDown());
}

TEST_F(Pager, PagerDestroyedMidDragReleasesTheTicker)
{
    scene.handleMouseDown({150, 100}, MouseButton::Left, {});
    scene.handleMouseMove({100, 100}, {});
    ASSERT_TRUE(vt::scene::PageDragging());
    delete pager;
    // The fixture's pointer would otherwise dangle.
    pager = nullptr;
    EXPECT_FALSE(vt::scene::PageDragging());
}

// ---- the page list -------------------------------------------------------------

TEST(PagerPages, OnePageCannotBeDraggedAndDeletingItOnlyEmptiesIt)
{
    vt::scene::SetPageDragging(false);
    vt::ui::Scene scene;
    auto *pager = addControl<TvtViewPager>(scene, QRectF(0, 0, kW, kH));
    ASSERT_EQ(pager->PageCount(), 1);
    EXPECT_FALSE(pager->IsCanDragPage());
    auto *child = new vt::ui::Layout;
    child->setParentControl(pager->Pages().first());

    scene.handleMouseDown({150, 100}, MouseButton::Left, {});
    // 130 to the left is beyond a third of the width and would turn the page if there were
    // another.
    scene.handleMouseMove({20, 100}, {});
    EXPECT_FALSE(vt::scene::PageDragging());
    EXPECT_DOUBLE_EQ(pager->Bg()->position()->x(), 0);
    scene.handleMouseUp({20, 100}, MouseButton::Left, {});

    TvtPage *only = pager->Pages().first();
    pager->DelPage(0);
    EXPECT_EQ(pager->PageCount(), 1);
    // The same page object stays, so pointers to it remain valid; only its children go.
    EXPECT_EQ(pager->Pages().first(), only);
    EXPECT_TRUE(only->controls().isEmpty());
    pager->DelPage(5); // outside the list: nothing
    EXPECT_EQ(pager->PageCount(), 1);
}

TEST(PagerPages, AddInsertMoveDeleteAndLayout)
{
    vt::ui::Scene scene;
    auto *pager = addControl<TvtViewPager>(scene, QRectF(0, 0, 100, 50));
    TvtPage *first = pager->Pages().first();
    TvtPage *second = pager->AddPage(-1);
    // -1 appends and 0 inserts in front, which pushes the first page to x = 100 and the second to
    // 200.
    TvtPage *inserted = pager->AddPage(0);
    EXPECT_EQ(pager->Pages(), (QList<TvtPage *>{inserted, first, second}));
    EXPECT_EQ(second->ViewPager(), pager);
    EXPECT_FALSE(second->hitTest());
    EXPECT_TRUE(second->isLocked());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pager->Pages().at(i)->boundsRect(), QRectF(100 * i, 0, 100, 50)) << i;
    EXPECT_EQ(pager->Bg()->size(), QSizeF(300, 50));
    EXPECT_EQ(pager->Bg()->name(), QStringLiteral("TvtViewPager_bg"));

    // The second number is the place in the resulting list: the page taken from 0 ends up last, at
    // x = 2 * 100.
    pager->MovePage(0, 2);
    EXPECT_EQ(pager->Pages(), (QList<TvtPage *>{first, second, inserted}));
    EXPECT_EQ(inserted->position()->x(), 200);
    pager->MovePage(0, 7); // out of range: nothing
    pager->DelPage(1);
    EXPECT_EQ(pager->Pages(), (QList<TvtPage *>{first, inserted}));
    // Clear keeps one page, here the first in the list, so a pager is never left without any.
    pager->Clear();
    EXPECT_EQ(pager->Pages(), QList<TvtPage *>{first});
}

TEST(PagerPages, ProcessWideListHoldsTheLivingPagers)
{
    // Counts are compared with this start value, since pagers made elsewhere in the process would
    // be in the list too.
    const qsizetype before = vt::scene::ViewPagerList().size();
    auto *a = new TvtViewPager;
    {
        TvtViewPager b;
        EXPECT_EQ(vt::scene::ViewPagerList().size(), before + 2);
        EXPECT_TRUE(vt::scene::ViewPagerList().contains(&b));
    }
    EXPECT_EQ(vt::scene::ViewPagerList().size(), before + 1);
    EXPECT_TRUE(vt::scene::ViewPagerList().contains(a));
    delete a;
    EXPECT_EQ(vt::scene::ViewPagerList().size(), before);
}

} // namespace
