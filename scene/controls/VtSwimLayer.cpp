/*
 * Moves a layer about in its parent control, one step per timer tick, turning it round at the
 * edges. DoSwim sets the first direction and switches the timer; SwimTick then reads the position,
 * advances it by swimParam and writes it back. Direction and State in swimParam are written
 * together, so both name the same heading.
 */
#include "scene/controls/VtSwimLayer.h"

#include "foundation/EditMode.h"
#include "scene/timers/YTimer.h"

#include <chrono>

namespace vt::scene {

namespace {

const QString &stateOf(TvtSwimLayer::TSwimDirection d)
{
    static const QString states[] = {QStringLiteral("movingright"), QStringLiteral("movingleft"),
                                     QStringLiteral("movingup"), QStringLiteral("movingdown")};
    // The table's order must match the enum's values; the mask keeps the index within the four
    // entries.
    return states[int(d) & 3];
}

} // namespace

TvtSwimLayer::TvtSwimLayer(QObject *aOwner)
    : vt::ui::Control(aOwner), m_timer(std::make_unique<TYTimer>()),
      m_random(quint32(std::chrono::steady_clock::now().time_since_epoch().count()))
{
    m_timer->SetInterval(50);
    m_timer->OnTimer = [this](TYTimer *) { SwimTick(); };
}

TvtSwimLayer::~TvtSwimLayer()
{
    // The handler captures this, so it is removed before the timer is stopped and freed; no tick
    // can then reach a half-destroyed layer.
    m_timer->OnTimer = nullptr;
    m_timer->SetEnabled(false);
    m_timer.reset();
}

bool TvtSwimLayer::Swim() const
{
    return m_timer->Enabled();
}

void TvtSwimLayer::SetSwim(bool v)
{
    // Asking for the state already in force does nothing, so a swimming layer keeps its present
    // direction.
    if (v != Swim())
        DoSwim(v);
}

int TvtSwimLayer::draw(int below)
{
    // Both bounds are inclusive, so the result runs from 0 to below - 1; below must be at least 1.
    return std::uniform_int_distribution<int>(0, below - 1)(m_random);
}

void TvtSwimLayer::turn(TSwimDirection d)
{
    // Direction and State are stored before the SwimTo call, so that call already sees the new
    // heading.
    swimParam.Direction = d;
    swimParam.State = stateOf(d);
    switch (d) {
    case sdRight:
        SwimToRight();
        break;
    case sdLeft:
        SwimToLeft();
        break;
    case sdUp:
        SwimToUp();
        break;
    case sdDown:
        SwimToDown();
        break;
    case sdRandom:
        break;
    }
}

void TvtSwimLayer::DoSwim(bool aSwimEnabled)
{
    // The timer rests while the heading is reset. This happens on stopping too, so the next start
    // does not resume the old direction.
    m_timer->SetEnabled(false);
    if (m_startDirection == sdRandom) {
        const TSwimDirection d = draw(2) == 0 ? sdRight : sdLeft;
        swimParam.Direction = d;
        swimParam.State = stateOf(d);
    } else {
        turn(m_startDirection);
    }
    swimParam.VerDirection = QStringLiteral("level");
    m_timer->SetEnabled(aSwimEnabled);
}

// Advances L by one step. On reaching an edge it stores the position itself, turns the layer and
// sets turned, which tells the caller not to write the position again.
void TvtSwimLayer::swimHorizontally(qreal W, qreal w, qreal &L, bool &turned)
{
    const bool keep = swimParam.KeepInRange;
    // With KeepInRange a layer that fits stops at the edge it reached.
    const bool fits = W >= w;
    // The state always names the direction: they are set together.
    if (swimParam.Direction == sdRight) {
        L += swimParam.Speed;
        // With W 800, w 100 and KeepInRange, a step from 698 at speed 3 gives 701, which is cut to
        // 700 before the turn. Without KeepInRange the layer swims out of sight and turns at 802.
        if (L >= W + 2 || (keep && L >= W - w)) {
            if (keep && fits && L > W - w)
                L = W - w;
            turned = true;
            setLeft(int(L));
            turn(sdLeft);
        }
    } else {
        L -= swimParam.Speed;
        // The mirror case: the turn comes at 0 with KeepInRange, otherwise at -102 for a layer 100
        // wide.
        if (L <= -w - 2 || (keep && L <= 0)) {
            if (keep && fits && L < 0)
                L = 0;
            turned = true;
            setLeft(int(L));
            turn(sdRight);
        }
    }
}

void TvtSwimLayer::SwimTick()
{
    if (IsDesignerBuild())
        return;
    vt::ui::Control *parent = parentControl();
    if (!parent)
        return;
    const qreal W = parent->width(), H = parent->height();
    const qreal w = width(), h = height();
    qreal L = left(), T = top();
    bool turned = false;

    switch (swimParam.Style) {
    case swFishSwim: {
        if (swimParam.Direction == sdRight || swimParam.Direction == sdLeft) {
            swimHorizontally(W, w, L, turned);
            // A tick that turns the layer ends here, with no vertical drift and no new random
            // draws.
            if (turned)
                return;
            setLeft(int(L));
        }
        if (swimParam.VerDirection == QLatin1String("up")) {
            // Drift is one unit a tick and halts at the parent's top or bottom; VerDirection stays
            // as it is until a later draw changes it.
            if (T > 0)
                setTop(int(T - 1));
        } else if (swimParam.VerDirection == QLatin1String("down")) {
            if (T < H - h)
                setTop(int(T + 1));
        }
        // In about 4 of 100 ticks the speed changes by one, up or down equally often. Passing a
        // limit bounces it inward: 5 + 1 becomes 4, and 1 - 1 becomes 2.
        if (const int r = draw(100); r < 4) {
            swimParam.Speed += r < 2 ? 1 : -1;
            if (swimParam.Speed < 1)
                swimParam.Speed = 2;
            else if (swimParam.Speed > 5)
                swimParam.Speed = 4;
        }
        // About one tick in a hundred picks a new drift, with up, level and down nearly equally
        // likely.
        if (draw(10000) < 100) {
            const int r = draw(100);
            swimParam.VerDirection = r < 33 ? QStringLiteral("up") : r < 66 ? QStringLiteral("level")
                                                                          : QStringLiteral("down");
        }
        break;
    }
    case swHorz:
        // Any direction but right counts as left.
        swimHorizontally(W, w, L, turned);
        if (!turned)
            setLeft(int(L));
        break;
    case swVert: {
        const bool keep = swimParam.KeepInRange;
        const bool fits = H >= h;
        if (swimParam.Direction == sdDown) {
            T += swimParam.Speed;
            // The vertical twin of swimHorizontally: with H 600, h 50 and KeepInRange the turn
            // comes at 550, otherwise at 602.
            if (T >= H + 2 || (keep && T >= H - h)) {
                if (keep && fits && T > H - h)
                    T = H - h;
                // The position is stored before turn, so the SwimTo call finds the layer already
                // at the edge.
                setTop(int(T));
                turn(sdUp);
                return;
            }
            setTop(int(T));
        } else {
            // Any direction but down counts as up.
            T -= swimParam.Speed;
            if (T <= -h - 2 || (keep && T <= 0)) {
                if (keep && fits && T < 0)
                    T = 0;
                setTop(int(T));
                turn(sdDown);
                return;
            }
            setTop(int(T));
        }
        break;
    }
    }
}

} // namespace vt::scene
