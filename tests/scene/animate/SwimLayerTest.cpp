// The swimming layer on the ticker's manual clock, with a fixed seed for
// the fish style's random changes, and its kind.
#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "platform/json/JsonNode.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/effects/EffectClasses.h"
#include "scene/KindRegistry.h"
#include "scene/ScaleEffect.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtSwimLayer.h"
#include "scene/kinds/SceneKinds.h"
#include "scene/timers/YTimer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;
using Sw = TvtSwimLayer;

namespace {

// Drives a swimming layer by a hand-moved clock and checks where it turns, which events it raises
// and how a fixed seed shapes its path. make() builds a layer in the shared parent and ties it to
// the fixture's ticker; run() then moves the clock and ticks, so the checks depend on no real
// time. The fish test leaves the clock alone and calls SwimTick() itself, while the last test gets
// its layer from the kind registry and sets it going through JSON attributes.
class SwimLayer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterSceneClassesForTests();
    }
    void SetUp() override { parent.setSize({100, 60}); }

    // A 20 x 10 layer in the 100 x 60 parent, recording its turns.
    std::unique_ptr<TvtSwimLayer> make(QStringList *events)
    {
        auto s = std::make_unique<TvtSwimLayer>();
        s->tmSwim()->SetTicker(&ticker);
        s->setSize({20, 10});
        s->setParentControl(&parent);
        // With a null list nothing is recorded. The handlers hold the bare pointer, so the list
        // has to outlive the layer; callers declare it before the layer, which destroys it later.
        if (events) {
            QObject::connect(s.get(), &Sw::OnSwimToLeftEvent, [events] { *events << QStringLiteral("left"); });
            QObject::connect(s.get(), &Sw::OnSwimToRightEvent, [events] { *events << QStringLiteral("right"); });
            QObject::connect(s.get(), &Sw::OnSwimToUpEvent, [events] { *events << QStringLiteral("up"); });
            QObject::connect(s.get(), &Sw::OnSwimToDownEvent, [events] { *events << QStringLiteral("down"); });
        }
        return s;
    }
    void run(qint64 ms)
    {
        // Ticks after each 10 ms step, so a length that is no multiple of 10 is rounded up:
        // run(50) makes five steps, run(15) two.
        for (qint64 t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            ticker.Tick();
        }
    }

    vt::ui::Layout parent;
    // Has to stand before the ticker, which is given its address: members are built in this order
    // and destroyed in reverse.
    ManualTickClock clock;
    TAniThread ticker{&clock};
};

} // namespace

TEST_F(SwimLayer, TurnPointsAndEvents)
{
    // Without keep the layer turns once it is past the edge: from 0 at speed 2 it stands at 100
    // after 50 ticks, which is not yet past, and turns at 102 on tick 51. With keep it turns on
    // reaching 100 - 20 = 80, on tick 40; at speed 3 tick 27 would give 81 and is pulled back to
    // 80. Upward without keep, 20 - 16 * 2 = -12 is the first step beyond the layer's own height
    // of 10.
    struct Case
    {
        Sw::TSwimStyle style;
        Sw::TSwimDirection start;
        bool keep;
        int speed;
        QPoint from;
        int ticks;   // of 50 ms until the turn
        QPoint at;   // where it turns
        const char *event;
    } cases[] = {
        {Sw::swHorz, Sw::sdRight, false, 2, {0, 5}, 51, {102, 5}, "left"},
        {Sw::swHorz, Sw::sdRight, true, 2, {0, 5}, 40, {80, 5}, "left"},
        {Sw::swHorz, Sw::sdRight, true, 3, {0, 5}, 27, {80, 5}, "left"}, // stops at the edge it passed
        {Sw::swHorz, Sw::sdLeft, false, 2, {50, 5}, 36, {-22, 5}, "right"},
        {Sw::swHorz, Sw::sdLeft, true, 2, {50, 5}, 25, {0, 5}, "right"},
        {Sw::swHorz, Sw::sdUp, true, 2, {10, 5}, 5, {0, 5}, "right"}, // any direction but right is left
        {Sw::swVert, Sw::sdDown, false, 2, {7, 0}, 31, {7, 62}, "up"},
        {Sw::swVert, Sw::sdDown, true, 2, {7, 0}, 25, {7, 50}, "up"},
        {Sw::swVert, Sw::sdUp, false, 2, {7, 20}, 16, {7, -12}, "down"},
        {Sw::swVert, Sw::sdUp, true, 2, {7, 20}, 10, {7, 0}, "down"},
    };
    for (const Case &c : cases) {
        QStringList events;
        auto s = make(&events);
        s->SetStyle(c.style);
        s->SetStartDirection(c.start);
        s->SetKeepInRange(c.keep);
        s->SetSpeed(c.speed);
        s->setPosition(c.from);
        s->SetSwim(true);
        const QString what = QStringLiteral("style %1 start %2 keep %3 speed %4")
                                 .arg(int(c.style))
                                 .arg(int(c.start))
                                 .arg(c.keep)
                                 .arg(c.speed);
        EXPECT_EQ(events.size(), 1) << what.toStdString() << ": the start raises its direction's event";
        // Drops the start's event, so that the loop below waits for the turn itself.
        events.clear();
        int ticks = 0;
        // One pass is one step of the swim. The cap of 200 ends the loop for a layer that does not
        // turn, and the tick count then fails its check; the longest case needs 51.
        while (events.isEmpty() && ticks < 200) {
            run(50);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << what.toStdString();
        EXPECT_EQ(QPoint(s->left(), s->top()), c.at) << what.toStdString();
        EXPECT_EQ(events, QStringList{QLatin1String(c.event)}) << what.toStdString();
        // State names the direction taken after the turn, so it ends in the same word as the
        // turn's event.
        EXPECT_EQ(s->swimParam.State, QStringLiteral("moving") + QLatin1String(c.event)) << what.toStdString();
        s->SetSwim(false);
        // 500 ms would be ten more steps, so a swim that went on after the stop would show in the
        // position.
        const QPoint stopped(s->left(), s->top());
        run(500);
        EXPECT_EQ(QPoint(s->left(), s->top()), stopped) << what.toStdString();
    }
}

TEST_F(SwimLayer, StartDirections)
{
    QStringList events;
    auto s = make(&events);
    s->SetStartDirection(Sw::sdLeft);
    s->SetSwim(true);
    EXPECT_EQ(events, QStringList{QStringLiteral("left")});
    EXPECT_EQ(s->swimParam.State, QStringLiteral("movingleft"));
    EXPECT_EQ(s->swimParam.VerDirection, QStringLiteral("level"));
    EXPECT_TRUE(s->Swim());
    s->SetSwim(false);

    // A random start goes right or left, without an event.
    events.clear();
    s->SetStartDirection(Sw::sdRandom);
    QSet<int> picked;
    // Seeding before each start makes the forty picks repeatable, and both sides have to turn up
    // among them.
    for (quint32 seed = 0; seed < 40; ++seed) {
        s->SeedRandom(seed);
        s->DoSwim(false);
        picked.insert(int(s->swimParam.Direction));
    }
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(picked, (QSet<int>{int(Sw::sdRight), int(Sw::sdLeft)}));
    // DoSwim() picks a direction without turning the Swim switch on; it is still off from
    // SetSwim(false) above.
    EXPECT_FALSE(s->Swim());
}

TEST_F(SwimLayer, FishStaysInRangeWithAFixedSeed)
{
    struct Track
    {
        QVector<QPoint> points;
        QStringList events;
    };
    // Starts centred, at (100 - 20) / 2 = 40 and (60 - 10) / 2 = 25, with style and start
    // direction left at their defaults. The checks inside have to be EXPECT: a failing ASSERT
    // returns void, which does not fit a lambda that returns a Track.
    const auto swim = [this](bool keep, quint32 seed) {
        Track t;
        auto s = make(&t.events);
        s->SetKeepInRange(keep);
        s->setPosition({40, 25});
        s->SeedRandom(seed);
        s->DoSwim(false);
        // After this the list holds turns alone, whatever the start raised.
        t.events.clear();
        for (int i = 0; i < 4000; ++i) {
            s->SwimTick();
            t.points << QPoint(s->left(), s->top());
            EXPECT_GE(s->Speed(), 1);
            EXPECT_LE(s->Speed(), 5);
        }
        return t;
    };
    const Track kept = swim(true, 42);
    // Guards the loop below, which would pass on an empty list. The first turn is to the left
    // because the layer sets off to the right.
    ASSERT_GE(kept.events.size(), 4);
    for (int i = 0; i < kept.events.size(); ++i)
        EXPECT_EQ(kept.events[i], i % 2 == 0 ? QStringLiteral("left") : QStringLiteral("right"));
    int drifted = 0;
    for (const QPoint &p : kept.points) {
        // The limits are the parent's size less the layer's, 100 - 20 = 80 and 60 - 10 = 50, with
        // both ends allowed.
        EXPECT_GE(p.x(), 0);
        EXPECT_LE(p.x(), 80);
        EXPECT_GE(p.y(), 0);
        EXPECT_LE(p.y(), 50);
        drifted += p.y() != 25;
    }
    EXPECT_GT(drifted, 0) << "the vertical drift changed over 4000 ticks";

    // The same seed swims the same way; without KeepInRange it leaves the
    // parent before it turns.
    EXPECT_EQ(swim(true, 42).points, kept.points);
    const Track free = swim(false, 42);
    // Beyond 100 the layer's left edge has cleared the parent's right side, and below -20 its
    // right edge has cleared the left side, so such a point lies wholly outside.
    int outside = 0;
    for (const QPoint &p : free.points)
        outside += p.x() > 100 || p.x() < -20;
    EXPECT_GT(outside, 0);
    // Leaves room for the fish's top speed of 5: a step from 100, where the first case of the turn
    // table has not turned yet, ends at 105 at most.
    for (const QPoint &p : free.points) {
        EXPECT_LE(p.x(), 102 + 5);
        EXPECT_GE(p.x(), -22 - 5);
    }
}

TEST_F(SwimLayer, KindRunsTheTurningActions)
{
    FakeSceneHost host;
    std::unique_ptr<QObject> obj(KindRegistry::Create(QStringLiteral("SWIMLAYER"), &host));
    ASSERT_TRUE(obj);
    auto *s = qobject_cast<TvtSwimLayer *>(obj.get());
    ASSERT_TRUE(s);
    // Ticker and parent are in place before LoadAttr(), because the swim member in the JSON starts
    // the layer during the load.
    s->tmSwim()->SetTicker(&ticker);
    s->setParentControl(&parent);
    YObjectBase *b = GetYObjectBase(obj.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Events().mid(0, 2), (QStringList{QStringLiteral("onSwimToLeft"), QStringLiteral("onSwimToRight")}));

    auto node = ParseTestJson(R"({"name":"S1","left":10,"width":20,"height":10,"style":1,"startDirection":1,
        "keepInRange":true,"speed":5,"onSwimToLeft":"goLeft","onSwimToRight":"goRight","swim":true})");
    b->setName(QStringLiteral("S1"));
    b->LoadAttr(node.get());
    EXPECT_EQ(host.actionNames(), QStringList{QStringLiteral("goLeft")});
    // Two steps of 5 take the layer from 10 to 0, where keepInRange turns it to the right.
    run(100);
    EXPECT_EQ(host.actionNames(), (QStringList{QStringLiteral("goLeft"), QStringLiteral("goRight")}));

    JsonNode out(JsonNode::Kind::Object);
    // The swim has moved the layer, so it is put back to the loaded 10 before the saved left is
    // compared.
    s->setLeft(10);
    b->SavePropertys(&out);
    // A member that was not saved compares as an empty string and fails under its name. The loaded
    // node is read without a null check, so a name added here must also stand in the JSON above.
    for (const char *m : {"name", "left", "width", "height", "style", "startDirection", "keepInRange", "speed",
                          "onSwimToLeft", "onSwimToRight", "swim"})
        EXPECT_EQ(out.find(QLatin1String(m)) ? out.find(QLatin1String(m))->toText() : QString(),
                  node->find(QLatin1String(m))->toText())
            << m;
}
