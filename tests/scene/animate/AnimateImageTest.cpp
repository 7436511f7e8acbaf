// The animated picture on the ticker's manual clock, and its kind.
#include "support/QtPrinters.h"
#include "foundation/DebugLog.h"
#include "support/SceneHostFake.h"

#include "platform/json/JsonNode.h"
#include "platform/ui/effects/EffectClasses.h"
#include "scene/KindRegistry.h"
#include "scene/ScaleEffect.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtAnimateImage.h"
#include "scene/kinds/SceneKinds.h"
#include "scene/timers/YTimer.h"

#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// Each frame gets its own colour, so one pixel tells which frame is shown: frame 3 is (60, 195,
// 21). The channels stay within 0 to 255 up to frame 12; a longer strip would need another
// formula.
QRgb frameColour(int i)
{
    return qRgb(20 * i, 255 - 20 * i, 7 * i);
}

// Paths already made full stay as they are, as with a loaded theme.
class Host : public FakeSceneHost
{
public:
    QString FullPath(const QString &fn) override { return QFileInfo(fn).isAbsolute() ? fn : root + fn; }
};

// Numbers pass through a float and come back as text, so 4 and 4.0 compare equal. The map sorts by
// name, which makes the comparison independent of member order.
QMap<QString, QString> members(const JsonNode &node)
{
    QMap<QString, QString> out;
    for (const auto &m : node.items())
        out.insert(m->name(), m->isNumber() ? QString::number(m->toFloat()) : m->toText());
    return out;
}

// The ticker runs on a clock that moves only when a test advances it, so no result depends on real
// time. Controls are locals of the tests and therefore go before the host and ticker they point
// to.
class AnimateImage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterSceneClassesForTests();
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // FullPath joins root and file name directly, so the root has to end with a slash.
        host.root = dir.path() + QLatin1Char('/');
    }
    // A strip of n frames of 10 x 10, side by side or stacked.
    QString strip(const QString &name, int n, bool vertical = false)
    {
        QImage img(vertical ? 10 : 10 * n, vertical ? 10 * n : 10, QImage::Format_ARGB32);
        for (int i = 0; i < n; ++i)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    img.setPixel(vertical ? x : 10 * i + x, vertical ? 10 * i + y : y, frameColour(i));
        // PNG is lossless, so the colours read back later can be compared exactly.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    std::unique_ptr<TvtAnimateImage> make()
    {
        auto a = std::make_unique<TvtAnimateImage>(&host);
        // The timer is moved to the fixture's ticker before anything plays; otherwise run() would
        // not drive it.
        a->FrameTimer()->SetTicker(&ticker);
        return a;
    }
    void run(qint64 ms)
    {
        // Time advances in steps of 10 ms with a tick after each, so a timer at 10 ms gets one
        // chance to fire per step: run(30) makes three ticks. A span that is no multiple of 10 is
        // rounded up.
        for (qint64 t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            ticker.Tick();
        }
    }

    QTemporaryDir dir;
    Host host;
    ManualTickClock clock;
    TAniThread ticker{&clock};
};

} // namespace

TEST_F(AnimateImage, StripFramesOnTheirOwnTimer)
{
    auto a = make();
    a->SetFrameCount(8);
    // Intervals below 10 ms are raised to 10, in the control as well as in its timer.
    a->SetInterval(5);
    EXPECT_EQ(a->Interval(), 10);
    EXPECT_EQ(a->FrameTimer()->Interval(), 10);
    // Spaces around the source are trimmed before the file is looked up.
    a->SetSrc(QStringLiteral("  ") + strip(QStringLiteral("s.png"), 8) + QStringLiteral(" "));
    ASSERT_EQ(a->Frames().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a->Frames()[i].size(), QSize(10, 10));
        EXPECT_EQ(a->Frames()[i].pixel(5, 5), frameColour(i) | 0xFF000000u) << i;
    }
    EXPECT_TRUE(a->CanAnimate());
    a->SetPlay(true);
    run(30);
    EXPECT_EQ(a->FrameIndex(), 3) << "one frame every 10 ms";

    // Drawn whole and stretched over the control.
    a->setSize({40, 20});
    QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    QPainter p(&canvas);
    a->paint(&p, nullptr, nullptr);
    p.end();
    // The bottom right corner is covered only if the 10 x 10 frame really is scaled to 40 x 20.
    EXPECT_EQ(canvas.pixel(39, 19), frameColour(3) | 0xFF000000u);

    // Stacked frames.
    auto v = make();
    v->SetDirection(TvtAnimateImage::vtVert);
    v->SetFrameCount(3);
    v->SetSrc(strip(QStringLiteral("v.png"), 3, true));
    ASSERT_EQ(v->Frames().size(), 3);
    EXPECT_EQ(v->Frames()[2].pixel(0, 0), frameColour(2) | 0xFF000000u);

    // A single frame never moves.
    auto one = make();
    one->SetSrc(strip(QStringLiteral("one.png"), 1));
    one->SetPlay(true);
    run(100);
    EXPECT_FALSE(one->CanAnimate());
    EXPECT_EQ(one->FrameIndex(), 0);
}

TEST_F(AnimateImage, LoopCountTable)
{
    struct Case
    {
        int loopCount;
        bool inverse;
        bool inverseOnFinish;
        // The tick that finds the last frame already shown ends the pass, so the final index
        // appears twice.
        QVector<int> indices; // after each tick, until playing stops (12 ticks at most)
        bool finished;
        bool inverseAfter;
    } cases[] = {
        {1, false, false, {1, 2, 2}, true, false},
        {2, false, false, {1, 2, 0, 1, 2, 2}, true, false},
        {3, false, false, {1, 2, 0, 1, 2, 2}, true, false},
        {4, false, false, {1, 2, 0, 1, 2, 0, 1, 2, 2}, true, false},
        {5, false, false, {1, 2, 0, 1, 2, 0, 1, 2, 2}, true, false},
        {0, false, false, {1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, false, false},
        {-3, false, false, {1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, false, false},
        {1, true, false, {1, 0, 0}, true, true},
        {1, false, true, {1, 2, 2}, true, true},
        {2, false, true, {1, 2, 2, 1, 0, 0}, true, false},
        {0, false, true, {1, 2, 2, 1, 0, 0, 1, 2, 2, 1, 0, 0}, false, false},
    };
    // Without reversing, a positive count n plays n / 2 + 1 passes in whole numbers: 2 and 3 give
    // two, 4 and 5 give three. Zero or less never ends. With inverseOnFinish the end frame is held
    // for one tick and the direction flips, also on the last pass: count 2 runs forward and back,
    // flips twice and ends forward again.
    const QString s = strip(QStringLiteral("s.png"), 3);
    for (const Case &c : cases) {
        // A new control for every case, because a finished run may leave the direction reversed.
        auto a = make();
        a->SetInterval(10);
        a->SetFrameCount(3);
        a->SetSrc(s);
        a->SetLoopCount(c.loopCount);
        a->SetInverse(c.inverse);
        a->SetInverseOnFinish(c.inverseOnFinish);
        int finishes = 0;
        QObject::connect(a.get(), &TvtAnimateImage::OnFinish, [&finishes] { ++finishes; });
        a->SetPlay(true);
        QVector<int> seen;
        // The loop ends as soon as playing stops, so the length of the list also checks the tick
        // on which it finished. Endless cases stop at 12.
        for (int t = 0; t < 12 && a->Play(); ++t) {
            run(10);
            seen << a->FrameIndex();
        }
        const QString what = QStringLiteral("loop %1 inverse %2 on finish %3")
                                 .arg(c.loopCount)
                                 .arg(c.inverse)
                                 .arg(c.inverseOnFinish);
        EXPECT_EQ(seen, c.indices) << what.toStdString();
        EXPECT_EQ(finishes, c.finished ? 1 : 0) << what.toStdString();
        EXPECT_EQ(a->Play(), !c.finished) << what.toStdString();
        EXPECT_EQ(a->Inverse(), c.inverseAfter) << what.toStdString();
    }
}

TEST_F(AnimateImage, PlayStartsAgainAndHidesOnFinish)
{
    auto a = make();
    a->SetInterval(10);
    a->SetFrameCount(3);
    a->SetSrc(strip(QStringLiteral("s.png"), 3));
    a->SetFrameIndex(7);
    EXPECT_EQ(a->FrameIndex(), 2) << "clamped";
    a->SetPlay(true);
    EXPECT_EQ(a->FrameIndex(), 0) << "the last frame of a forward animation starts again";
    // Pause keeps the frame, so the animation is still at 0 when the direction changes. For a
    // backward run that is the end, and playing starts over from frame 2.
    a->Pause();
    a->SetInverse(true);
    a->SetPlay(true);
    EXPECT_EQ(a->FrameIndex(), 2) << "the first frame of a backward animation starts from the end";
    a->Stop();
    EXPECT_FALSE(a->Play());
    // Stop returns to frame 0 even though the direction is still backward.
    EXPECT_EQ(a->FrameIndex(), 0);

    a->SetInverse(false);
    a->SetLoopCount(1);
    a->SetHideOnFinish(true);
    a->SetPlay(true);
    // Three ticks finish the single pass (1, 2, 2); the other two must not start it again.
    run(50);
    EXPECT_FALSE(a->Play());
    EXPECT_FALSE(a->isControlVisible());
    a->SetPlay(true);
    EXPECT_TRUE(a->isControlVisible());
}

TEST_F(AnimateImage, FileListStyle)
{
    // Only the files matter here, not the returned paths: the source below names them relative to
    // the host's root.
    strip(QStringLiteral("a.png"), 1);
    strip(QStringLiteral("b.png"), 2);
    auto a = make();
    a->SetDirection(TvtAnimateImage::vtVert);
    // A "|" in the source switches to a list of files. The missing file is skipped and the space
    // before the last name trimmed, so three names give two frames, and the vertical direction set
    // above returns to horizontal.
    a->SetSrc(QStringLiteral("a.png|missing.png| b.png"));
    EXPECT_EQ(a->Style(), TvtAnimateImage::xpsMultiFilesList);
    EXPECT_EQ(a->FrameCount(), 2);
    EXPECT_EQ(a->Direction(), TvtAnimateImage::vtHorz);
    ASSERT_EQ(a->Frames().size(), 2);
    // The file is taken whole, 20 x 10, and not cut into its two strip frames.
    EXPECT_EQ(a->Frames()[1].size(), QSize(20, 10));
    a->SetFrameCount(5);
    EXPECT_EQ(a->FrameCount(), 2) << "the files decide";
    a->FlipHorz();
    // Flipping brings the right half of b.png, painted in the second colour, to the left edge.
    EXPECT_EQ(a->Frames()[1].pixel(0, 0), frameColour(1) | 0xFF000000u);
}

TEST_F(AnimateImage, KindMembersAndCommands)
{
    strip(QStringLiteral("st.png"), 4, true);
    // The registry finds the kind whatever the case of the name, and reports it back in its own
    // spelling.
    std::unique_ptr<QObject> obj(KindRegistry::Create(QStringLiteral("animateimage"), &host));
    ASSERT_TRUE(obj);
    auto *a = qobject_cast<TvtAnimateImage *>(obj.get());
    ASSERT_TRUE(a);
    // This control does not come from make(), so it has to be put on the manual ticker here.
    a->FrameTimer()->SetTicker(&ticker);
    EXPECT_EQ(KindRegistry::TypeNameOf(obj.get()), QStringLiteral("AnimateImage"));
    YObjectBase *b = GetYObjectBase(obj.get());
    ASSERT_TRUE(b);

    auto node = ParseTestJson(R"({"name":"A1","direction":1,"frameCount":4,"frameIndex":2,"loopCount":3,
        "hideOnFinish":true,"inverse":true,"inverseOnFinish":true,"interval":80,"src":"st.png"})");
    b->setName(QStringLiteral("A1"));
    b->LoadAttr(node.get());
    EXPECT_EQ(a->Frames().size(), 4);
    JsonNode out(JsonNode::Kind::Object);
    b->SavePropertys(&out);
    auto want = members(*node);
    // Loading the picture sets the index from 2 back to 0, and a zero index is not saved. The
    // "src" member returns as the relative name, not as the resolved path.
    want.remove(QStringLiteral("frameIndex")); // a new source starts at the first frame
    EXPECT_EQ(members(out), want);

    const QStringList list = b->GetCmdList().split(QStringLiteral("\r\n"));
    for (const char *c : {"Play", "Pause", "Stop", "FlipHorz"})
        EXPECT_TRUE(list.contains(QLatin1String(c))) << c;
    // FlipReset is missing from the list offered to users but is still sent as a command below.
    EXPECT_FALSE(list.contains(QStringLiteral("FlipReset")));
    EXPECT_FALSE(b->IsAnimationCmd(QStringLiteral("fliphorz")));
    EXPECT_TRUE(b->IsAnimationCmd(QStringLiteral("Play")));

    TCmdParams none;
    // Command names match without regard to case: "play" works like "Play".
    b->DoCmd(nullptr, QStringLiteral("play"), none);
    EXPECT_TRUE(a->Play());
    b->DoCmd(nullptr, QStringLiteral("Pause"), none);
    EXPECT_FALSE(a->Play());
    b->DoCmd(nullptr, QStringLiteral("Play"), none);
    b->DoCmd(nullptr, QStringLiteral("Stop"), none);
    EXPECT_FALSE(a->Play());
    EXPECT_EQ(a->FrameIndex(), 0);
    const QImage first = a->Frames()[0];
    b->DoCmd(nullptr, QStringLiteral("FlipHorz"), none);
    b->DoCmd(nullptr, QStringLiteral("FlipReset"), none);
    EXPECT_EQ(a->Frames()[0], first);
    EXPECT_FALSE(a->IsAlwaysReload());
}

// A frame count the strip cannot hold (a layout is a downloaded file) is cut
// to one pixel a frame, with the reason in the log, instead of reserving a
// picture for every frame asked for.
TEST_F(AnimateImage, FrameCountIsCutToWhatTheStripHolds)
{
    // With 64 x 8 pixels the strip holds at most 64 frames side by side or 8 stacked, which gives
    // the kept counts in the table.
    QImage img(64, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("strip.png"));
    ASSERT_TRUE(img.save(path, "PNG"));
    struct Case
    {
        const char *what;
        bool vertical;
        int asked;
        int kept;
        bool logged;
    } cases[] = {
        {"side by side", false, 2147483647, 64, true},
        {"stacked", true, 2147483647, 8, true},
        {"one pixel a frame fits", false, 64, 64, false},
        {"fewer frames", true, 4, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto a = make();
        a->SetDirection(c.vertical ? TvtAnimateImage::vtVert : TvtAnimateImage::vtHorz);
        // The count is stored as asked, since no picture is there to measure it against; the cut
        // happens when the source loads, inside the captured part.
        a->SetFrameCount(c.asked);
        testing::internal::CaptureStderr();
        a->SetSrc(path);
        // Pending log lines must be flushed before the capture is read, or the message could
        // arrive too late to be found.
        FlushDebugLog();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(a->FrameCount(), c.kept);
        ASSERT_EQ(a->Frames().size(), c.kept);
        // The last frame shows that the division reaches the end of the strip: 64 / 64 gives 1 x
        // 8, and four stacked frames give 64 x 2.
        EXPECT_EQ(a->Frames().last().size(), c.vertical ? QSize(64, 8 / c.kept) : QSize(64 / c.kept, 8));
        EXPECT_EQ(err.find("frames are cut") != std::string::npos, c.logged) << err;
        a->SetPlay(true);
        run(50);
        // Playing has to wrap at the kept count and not at the one asked for, or the index would
        // leave the frame list.
        EXPECT_LT(a->FrameIndex(), c.kept);
    }
}
