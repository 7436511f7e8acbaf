// The animations of the control commands (move, resize, rotate, scale, show
// or hide, change a property, flip in 3D, move in depth), on the control
// layer's animation timer.
//
// They add to the framework's animations three finishing rules:
// - HideOnFinish hides the animated control when the animation ends; a
//   control that ends at opacity 0 or less is hidden in any case;
// - InverseOnFinish swaps start and stop when the animation ends, so the
//   next start plays it back;
// - StartFromCurrent (on by default for the position and size animations)
//   starts from where the control stands at the first frame.
// After the finish event, a control with effects renders them again.
//
// An animation is a QObject child of what it animates: the control, or for
// a float animation also an effect whose property it drives.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/anim/FloatAnimation.h"

#include <QPointF>
#include <QString>

namespace vt::scene {

class TyAnimation : public ui::Animation
{
    Q_OBJECT
    Q_PROPERTY(bool HideOnFinish MEMBER HideOnFinish)
    Q_PROPERTY(bool StartFromCurrent MEMBER StartFromCurrent)
    Q_PROPERTY(bool InverseOnFinish MEMBER InverseOnFinish)
    Q_PROPERTY(vt::ui::Control *ParentControl READ ParentControl)

public:
    explicit TyAnimation(QObject *parent = nullptr);

    bool HideOnFinish = false;
    bool StartFromCurrent = true;
    bool InverseOnFinish = false;

    // The parent when it is a control, else null.
    ui::Control *ParentControl() const;

protected:
    // Hides the control when asked (or at opacity 0), runs the finish event,
    // then refreshes the control's effects.
    void finishAnimation() override;
};

// What the position and size animations share: two points moved on the
// eased progress and swapped at the end with InverseOnFinish.
class TyPointAnimation : public TyAnimation
{
    Q_OBJECT
    Q_PROPERTY(QPointF StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(QPointF StopValue READ StopValue WRITE SetStopValue)

public:
    explicit TyPointAnimation(QObject *parent = nullptr);

    QPointF StartValue() const { return m_start; }
    void SetStartValue(QPointF v) { m_start = v; }
    QPointF StopValue() const { return m_stop; }
    void SetStopValue(QPointF v) { m_stop = v; }
    // The point of the last frame.
    QPointF CurrentValue() const { return m_current; }

protected:
    void firstFrame() override;
    void processAnimation() override;
    void finishAnimation() override;

    // The control's value and how a frame writes it.
    virtual QPointF readPoint(const ui::Control &control) const = 0;
    virtual void writePoint(ui::Control &control, QPointF point) = 0;

private:
    QPointF m_start;
    QPointF m_stop;
    QPointF m_current;
};

// The parent control's position; 0.2 s after construction.
class TYPositionAnimation : public TyPointAnimation
{
    Q_OBJECT

public:
    explicit TYPositionAnimation(QObject *parent = nullptr);

protected:
    QPointF readPoint(const ui::Control &control) const override;
    void writePoint(ui::Control &control, QPointF point) override;
};

// The parent control's size as the point (width, height), its position
// kept; 0.3 s after construction.
class TSizeAnimation : public TyPointAnimation
{
    Q_OBJECT

public:
    explicit TSizeAnimation(QObject *parent = nullptr);

protected:
    QPointF readPoint(const ui::Control &control) const override;
    void writePoint(ui::Control &control, QPointF point) override;
};

// A float property of the parent by path, with the same finishing rules;
// the swap of InverseOnFinish comes after the effects' refresh.
class TYFloatAnimation : public ui::FloatAnimation
{
    Q_OBJECT
    Q_PROPERTY(bool InverseOnFinish MEMBER InverseOnFinish)
    Q_PROPERTY(bool HideOnFinish MEMBER HideOnFinish)
    Q_PROPERTY(QString TransitionEffectStyle MEMBER TransitionEffectStyle)

public:
    explicit TYFloatAnimation(QObject *parent = nullptr);

    bool InverseOnFinish = false;
    bool HideOnFinish = false;
    // The transition the show-or-hide command uses ("fade", "flashFade" or a
    // transition effect's name); only stored here.
    QString TransitionEffectStyle;

protected:
    void finishAnimation() override;
};

// The blink before a fade of the show-or-hide command's "flashFade" style:
// the control's opacity switched 0/1 inside one update bracket, pending
// events processed between the steps. The fade in ends at opacity 0 and
// visible, the fade out at opacity 1. With `fade`, the one-call animation of
// "Opacity" to the end value over 0.3 s follows. False when the control went
// away during the blink (nothing more is done then).
bool FlashBeforeFadeIn(ui::Control *control, bool fade);
bool FlashBeforeFadeOut(ui::Control *control, bool fade);

// The wait-until-finished option of the commands: runs a nested event loop
// until the animation stops running. Returns at once for an animation that
// is not running or loops for ever. False when the animation, or `guard`
// when given, was destroyed meanwhile: the caller's objects may be gone and
// it must abandon what it was doing.
bool WaitAnimationFinished(ui::Animation *animation, QObject *guard = nullptr);

} // namespace vt::scene
