// The control of the "SwimLayer" kind: a container that drifts across its
// parent on a 50 ms light timer, like a fish (left and right with changes of
// speed and a slow vertical drift), or back and forth horizontally or
// vertically, turning at the edges and raising an event each time it turns.
//
// Without KeepInRange it turns once it has left the parent by 2 units; with
// it, at the parent's inner edges (it never leaves the parent, when it fits).
// The random changes of the fish style draw from one generator seeded once.
#pragma once

#include "platform/ui/Control.h"

#include <memory>
#include <random>

namespace vt::scene {

class TYTimer;

class TvtSwimLayer : public vt::ui::Control
{
    Q_OBJECT
public:
    enum TSwimStyle { swFishSwim, swHorz, swVert };
    Q_ENUM(TSwimStyle)
    enum TSwimDirection { sdRight, sdLeft, sdUp, sdDown, sdRandom };
    Q_ENUM(TSwimDirection)

    struct TSwimParam
    {
        QString VerDirection = QStringLiteral("level"); // "level", "up" or "down"
        QString State = QStringLiteral("movingright");
        TSwimDirection Direction = sdRight;
        TSwimStyle Style = swFishSwim;
        int Speed = 2;
        bool KeepInRange = false;
    };

private:
    Q_PROPERTY(bool Swim READ Swim WRITE SetSwim)
    Q_PROPERTY(bool KeepInRange READ KeepInRange WRITE SetKeepInRange)
    Q_PROPERTY(TSwimStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TSwimDirection StartDirection READ StartDirection WRITE SetStartDirection)
    Q_PROPERTY(int Speed READ Speed WRITE SetSpeed)

public:
    explicit TvtSwimLayer(QObject *aOwner = nullptr);
    ~TvtSwimLayer() override;

    bool Swim() const;
    void SetSwim(bool v);
    bool KeepInRange() const { return swimParam.KeepInRange; }
    void SetKeepInRange(bool v) { swimParam.KeepInRange = v; }
    TSwimStyle Style() const { return swimParam.Style; }
    void SetStyle(TSwimStyle v) { swimParam.Style = v; }
    TSwimDirection StartDirection() const { return m_startDirection; }
    void SetStartDirection(TSwimDirection v) { m_startDirection = v; }
    int Speed() const { return swimParam.Speed; }
    void SetSpeed(int v) { swimParam.Speed = v; }

    // Takes the start direction (raising its turning event; a random start
    // picks right or left without one), levels the drift, and starts the
    // timer when asked.
    void DoSwim(bool aSwimEnabled);
    // One tick of the motion (what the timer runs).
    void SwimTick();
    void SwimToLeft() { Q_EMIT OnSwimToLeftEvent(); }
    void SwimToRight() { Q_EMIT OnSwimToRightEvent(); }
    void SwimToUp() { Q_EMIT OnSwimToUpEvent(); }
    void SwimToDown() { Q_EMIT OnSwimToDownEvent(); }

    // The random changes start over from this seed (tests).
    void SeedRandom(quint32 seed) { m_random.seed(seed); }

    TYTimer *tmSwim() const { return m_timer.get(); }
    TSwimParam swimParam;

Q_SIGNALS:
    void OnSwimToLeftEvent();
    void OnSwimToRightEvent();
    void OnSwimToUpEvent();
    void OnSwimToDownEvent();

private:
    void turn(TSwimDirection d);
    int draw(int below); // 0 .. below - 1
    void swimHorizontally(qreal W, qreal w, qreal &L, bool &turned);

    std::unique_ptr<TYTimer> m_timer;
    TSwimDirection m_startDirection = sdRight;
    std::mt19937 m_random;
};

} // namespace vt::scene
