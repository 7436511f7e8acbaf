// The GIF player on the ticker's manual clock, and the "GIF" kind.
#include "GifEncoder.h"

#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "platform/json/JsonNode.h"
#include "platform/ui/effects/EffectClasses.h"
#include "scene/KindRegistry.h"
#include "scene/ScaleEffect.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtGif.h"
#include "scene/kinds/SceneKinds.h"
#include "scene/timers/YTimer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;
using gif_test::Builder;
using gif_test::solid;

namespace {

const QVector<QRgb> kPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// A 2 x 2 GIF whose frame i is filled with colour index i % 4, with the
// delays in hundredths.
QByteArray animation(const QVector<int> &delays)
{
    Builder b(2, 2, kPalette);
    for (int i = 0; i < delays.size(); ++i)
        b.control(1, delays[i]).image(solid(0, 0, 2, 2, quint8(i % 4)));
    return b.finish();
}

// Paths already made full stay as they are, as with a loaded theme.
class Host : public FakeSceneHost
{
public:
    QString FullPath(const QString &fn) override { return QFileInfo(fn).isAbsolute() ? fn : root + fn; }
};

class GifPlayer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterSceneClassesForTests();
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host.root = dir.path() + QLatin1Char('/');
    }
    QString write(const QString &name, const QByteArray &data)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    }
    std::unique_ptr<TvtGif> player()
    {
        auto g = std::make_unique<TvtGif>(&host);
        g->FrameTimer()->SetTicker(&ticker);
        return g;
    }
    // Ticks every 10 ms for `ms`, as the framework timer would.
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            ticker.Tick();
        }
    }
    QRgb shown(TvtGif &g)
    {
        QImage canvas(2, 2, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0);
        QPainter p(&canvas);
        g.paint(&p, nullptr, nullptr);
        p.end();
        return canvas.pixel(0, 0);
    }

    QTemporaryDir dir;
    Host host;
    ManualTickClock clock;
    TAniThread ticker{&clock};
};

} // namespace

TEST_F(GifPlayer, IntervalFollowsTheFirstDelayAndSpeedup)
{
    struct Case
    {
        QVector<int> delays; // hundredths
        float speedup;
        int interval;
    } cases[] = {
        {{10, 50, 50}, 1, 100}, {{10, 50, 50}, 2, 50}, {{0, 50}, 1, 100}, {{1, 50}, 10, 3}, {{7}, 0.5f, 140},
    };
    for (const Case &c : cases) {
        auto g = player();
        g->SetSpeedup(c.speedup);
        EXPECT_TRUE(g->LoadFromFile(write(QStringLiteral("a.gif"), animation(c.delays))));
        EXPECT_EQ(g->FrameTimer()->Interval(), c.interval) << c.delays.first() << " / " << c.speedup;
        EXPECT_EQ(g->ActiveFrameIndex(), 0);
        EXPECT_FALSE(g->IsPlay()) << "loading does not start playing";
        EXPECT_EQ(g->ScreenWidth(), 2);
    }

    // A stream keeps the interval it had.
    auto g = player();
    g->FrameTimer()->SetInterval(777);
    QFile f(write(QStringLiteral("b.gif"), animation({10, 20})));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(g->LoadFromStream(&f));
    EXPECT_EQ(g->FrameCount(), 2);
    EXPECT_EQ(g->FrameTimer()->Interval(), 777);

    g->SetSpeedup(0);
    EXPECT_FLOAT_EQ(g->Speedup(), 0.001f);
    g->SetSpeedup(-3);
    EXPECT_FLOAT_EQ(g->Speedup(), 0.001f);
}

TEST_F(GifPlayer, PlaysPausesAndStops)
{
    auto g = player();
    g->setSize({2, 2});
    ASSERT_TRUE(g->LoadFromFile(write(QStringLiteral("a.gif"), animation({10, 50, 50}))));
    g->Play();
    EXPECT_TRUE(g->IsPlay());
    QVector<int> seen;
    for (int i = 0; i < 5; ++i) {
        run(100);
        seen << g->ActiveFrameIndex();
    }
    // The first tick fires at once, then every 100 ms; the last frame wraps.
    EXPECT_EQ(seen, (QVector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(shown(*g), 0xFF000000u | kPalette[2]);

    g->Pause();
    run(500);
    EXPECT_EQ(g->ActiveFrameIndex(), 2);
    g->SetIsPlay(true);
    run(10);
    EXPECT_EQ(g->ActiveFrameIndex(), 0);
    g->stop();
    EXPECT_FALSE(g->IsPlay());
    EXPECT_EQ(g->ActiveFrameIndex(), 0);
}

TEST_F(GifPlayer, FrameIndexOutsideTheFrames)
{
    auto g = player();
    g->setSize({2, 2});
    ASSERT_TRUE(g->LoadFromFile(write(QStringLiteral("a.gif"), animation({10, 10, 10, 10, 10}))));
    g->SetActiveFrameIndex(3);
    EXPECT_EQ(shown(*g), 0xFF000000u | kPalette[3]);
    g->SetActiveFrameIndex(99);
    EXPECT_EQ(g->ActiveFrameIndex(), -1);
    EXPECT_EQ(g->FrameTimer()->Interval(), 0);
    // The next paint shows the first frame and keeps its index.
    EXPECT_EQ(shown(*g), 0xFF000000u | kPalette[0]);
    EXPECT_EQ(g->ActiveFrameIndex(), 0);
}

TEST_F(GifPlayer, LoadingFailuresAndFlips)
{
    auto g = player();
    g->setSize({2, 2});
    Builder b(2, 1, kPalette);
    b.control(1, 10).image(solid(0, 0, 1, 1, 1)).image(solid(1, 0, 1, 1, 2));
    const QString two = write(QStringLiteral("two.gif"), b.finish());
    ASSERT_TRUE(g->LoadFromFile(two));

    // Not a GIF: the frames stay.
    EXPECT_FALSE(g->LoadFromFile(write(QStringLiteral("x.gif"), QByteArray("GIF88a and more bytes"))));
    EXPECT_EQ(g->FrameCount(), 2);
    // Cut short: the frames read so far.
    const QByteArray whole = animation({10, 10, 10});
    EXPECT_FALSE(g->LoadFromFile(write(QStringLiteral("cut.gif"), whole.left(whole.size() - 1))));
    EXPECT_EQ(g->FrameCount(), 3);
    EXPECT_FALSE(g->LastLoadError().isEmpty());

    ASSERT_TRUE(g->LoadFromFile(two));
    const QImage before = g->FrameImage(0);
    g->FlipHorz();
    EXPECT_EQ(g->FrameImage(0).pixel(1, 0), before.pixel(0, 0));
    g->FlipHorz();
    EXPECT_EQ(g->FrameImage(0), before);
}

TEST_F(GifPlayer, KindMembersAndCommands)
{
    write(QStringLiteral("a.gif"), animation({10, 10, 10}));
    std::unique_ptr<QObject> obj(KindRegistry::Create(QStringLiteral(" gif "), &host));
    ASSERT_TRUE(obj);
    auto *g = qobject_cast<TvtGif *>(obj.get());
    ASSERT_TRUE(g);
    g->FrameTimer()->SetTicker(&ticker);
    EXPECT_EQ(KindRegistry::TypeNameOf(obj.get()), QStringLiteral("GIF"));
    YObjectBase *b = GetYObjectBase(obj.get());
    ASSERT_TRUE(b);

    auto node = ParseTestJson(R"({"name":"G1","src":"a.gif","isPlay":true,"autosize":true,"wrapMode":3})");
    b->setName(QStringLiteral("G1"));
    b->LoadAttr(node.get());
    EXPECT_EQ(g->FrameCount(), 3);
    EXPECT_TRUE(g->IsPlay());

    JsonNode out(JsonNode::Kind::Object);
    b->SavePropertys(&out);
    EXPECT_EQ(out.find(QStringLiteral("src"))->toText(), QStringLiteral("a.gif"));
    EXPECT_TRUE(out.find(QStringLiteral("isPlay"))->toBool());
    EXPECT_EQ(out.find(QStringLiteral("wrapMode"))->toInt(), 3);

    const QString list = b->GetCmdList();
    for (const char *c : {"Play", "Pause", "Stop", "FlipHorz", "FlipReset"})
        EXPECT_TRUE(list.split(QStringLiteral("\r\n")).contains(QLatin1String(c))) << c;

    TCmdParams none;
    run(30);
    b->DoCmd(nullptr, QStringLiteral("stop"), none);
    EXPECT_FALSE(g->IsPlay());
    EXPECT_EQ(g->ActiveFrameIndex(), 0);
    b->DoCmd(nullptr, QStringLiteral("Play"), none);
    EXPECT_TRUE(g->IsPlay());
    b->DoCmd(nullptr, QStringLiteral("pause"), none);
    EXPECT_FALSE(g->IsPlay());

    const QImage first = g->FrameImage(0);
    b->DoCmd(nullptr, QStringLiteral("FlipHorz"), none);
    b->DoCmd(nullptr, QStringLiteral("FlipReset"), none);
    EXPECT_EQ(g->FrameCount(), 3);
    EXPECT_EQ(g->FrameImage(0), first);
    EXPECT_FALSE(g->IsAlwaysReload()) << "a reload leaves the flag as it was";

    // A source without a file shows nothing.
    g->SetSrc(QStringLiteral("missing.gif"));
    EXPECT_EQ(g->FrameCount(), 0);
}
