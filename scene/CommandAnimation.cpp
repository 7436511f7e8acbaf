/*
 * Animates a control's position, size or a float property and ends each run the same way: hide if
 * due, run the base finish, repaint effects, then swap start and stop if asked. The point
 * animation reads the control on the first frame and then writes interpolated points, through the
 * readPoint and writePoint of the position and size types. The flash helpers blink the opacity and
 * may then start a fade. Flashes and waits process events while their caller is on the stack, so
 * objects that can die meanwhile are held by QPointer.
 */
#include "scene/CommandAnimation.h"

#include "foundation/ModalWait.h"
#include "platform/ui/Control.h"
#include "platform/ui/effects/EffectStack.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <initializer_list>

namespace vt::scene {

namespace {

// The first step of every finish: a control asked to hide, or left
// invisible by its opacity, is hidden.
void hideAtFinish(ui::Control *control, bool hideOnFinish)
{
    if (control && (hideOnFinish || control->opacity() <= 0))
        control->setVisible(false);
}

// After the finish event: the control's effects render it again.
void refreshEffectsAtFinish(ui::Control *control)
{
    if (control && ui::EffectStack::of(control))
        control->repaint();
}

} // namespace

// ---- TyAnimation ------------------------------------------------------------

TyAnimation::TyAnimation(QObject *parent) : ui::Animation(parent)
{
}

ui::Control *TyAnimation::ParentControl() const
{
    return qobject_cast<ui::Control *>(parent());
}

void TyAnimation::finishAnimation()
{
    // The finish event may free the animation or the control.
    QPointer<ui::Control> control = ParentControl();
    // Hiding comes before the finish event, so a finish handler finds the control already hidden
    // and can still show it again.
    hideAtFinish(control, HideOnFinish);
    ui::Animation::finishAnimation();
    refreshEffectsAtFinish(control);
}

// ---- TyPointAnimation -------------------------------------------------------

TyPointAnimation::TyPointAnimation(QObject *parent) : TyAnimation(parent)
{
}

void TyPointAnimation::firstFrame()
{
    // With StartFromCurrent the stored start is replaced: a start of (0, 0) on a control standing
    // at (40, 10) becomes (40, 10), so the first frame makes no jump.
    if (!StartFromCurrent)
        return;
    if (ui::Control *control = ParentControl()) {
        m_start = readPoint(*control);
        m_current = m_start;
    }
}

void TyPointAnimation::processAnimation()
{
    ui::Control *control = ParentControl();
    if (!control)
        return;
    const double t = normalizedTime();
    // Both axes take the same progress value, so they arrive together.
    m_current = QPointF(ui::interpolate(m_start.x(), m_stop.x(), t), ui::interpolate(m_start.y(), m_stop.y(), t));
    writePoint(*control, m_current);
}

void TyPointAnimation::finishAnimation()
{
    // A finish handler may delete this object, so the members are touched afterwards only if it
    // survived. Swapping last lets the handler still read the values of the run that just ended.
    QPointer<TyPointAnimation> self(this);
    TyAnimation::finishAnimation();
    if (self && InverseOnFinish)
        std::swap(m_start, m_stop);
}

// ---- position and size ------------------------------------------------------

TYPositionAnimation::TYPositionAnimation(QObject *parent) : TyPointAnimation(parent)
{
    setDuration(0.2);
}

QPointF TYPositionAnimation::readPoint(const ui::Control &control) const
{
    return control.position()->point();
}

void TYPositionAnimation::writePoint(ui::Control &control, QPointF point)
{
    control.setPosition(point);
}

TSizeAnimation::TSizeAnimation(QObject *parent) : TyPointAnimation(parent)
{
    setDuration(0.3);
}

QPointF TSizeAnimation::readPoint(const ui::Control &control) const
{
    return QPointF(control.width(), control.height());
}

void TSizeAnimation::writePoint(ui::Control &control, QPointF point)
{
    // setBounds needs all four values. Reading the position anew for each frame keeps a move that
    // runs at the same time from being undone.
    const QPointF at = control.position()->point();
    control.setBounds(at.x(), at.y(), point.x(), point.y());
}

// ---- TYFloatAnimation -------------------------------------------------------

TYFloatAnimation::TYFloatAnimation(QObject *parent) : ui::FloatAnimation(parent)
{
}

void TYFloatAnimation::finishAnimation()
{
    QPointer<TYFloatAnimation> self(this);
    // Null when the parent is an effect; hiding and repainting are then both skipped.
    QPointer<ui::Control> control = qobject_cast<ui::Control *>(parent());
    hideAtFinish(control, HideOnFinish);
    ui::FloatAnimation::finishAnimation();
    refreshEffectsAtFinish(control);
    if (self && InverseOnFinish) {
        const double start = startValue();
        setStartValue(stopValue());
        setStopValue(start);
    }
}

// ---- flashes ----------------------------------------------------------------

namespace {

// Sets each opacity in turn and lets pending events run after it, inside one
// update bracket. False when the control went away meanwhile.
bool blink(ui::Control *control, std::initializer_list<qreal> opacities)
{
    QPointer<ui::Control> guard(control);
    for (qreal o : opacities) {
        control->setControlOpacity(o);
        // Events handled here can delete the control, hence the test after each step.
        QCoreApplication::processEvents();
        if (!guard)
            return false;
    }
    return true;
}

bool flash(ui::Control *control, bool show, std::initializer_list<qreal> opacities, qreal fadeTo, bool fade)
{
    if (!control)
        return false;
    QPointer<ui::Control> guard(control);
    control->beginUpdate();
    if (show) {
        // Opacity drops to 0 before the control becomes visible, so it does not appear at full
        // strength first.
        control->setControlOpacity(0);
        control->setVisible(true);
    }
    // A false result means the control is gone, so there is no update bracket left to close.
    if (!blink(control, opacities))
        return false;
    control->endUpdate();
    if (!guard)
        return false;
    if (fade)
        ui::animateFloat(control, QStringLiteral("Opacity"), fadeTo, 0.3, ui::Easing::AnimationType::In,
                         ui::Easing::Interpolation::Linear);
    return true;
}

} // namespace

bool FlashBeforeFadeIn(ui::Control *control, bool fade)
{
    // The last opacity of the blink is where the following fade begins: 0 here, 1 for the fade
    // out.
    return flash(control, true, {1, 0, 1, 0}, 1, fade);
}

bool FlashBeforeFadeOut(ui::Control *control, bool fade)
{
    return flash(control, false, {0, 1, 0, 1}, 0, fade);
}

// ---- waiting ----------------------------------------------------------------

bool WaitAnimationFinished(ui::Animation *animation, QObject *guard)
{
    // Remembered separately, because a null QPointer cannot tell a guard that was never given from
    // one that has died.
    const bool guarded = guard != nullptr;
    QPointer<QObject> guardAlive(guard);
    // A looping animation would keep the nested event loop running without end.
    if (!animation || !animation->isRunning() || animation->loop())
        return !guarded || guardAlive;
    QPointer<ui::Animation> alive(animation);
    bool finished = false;
    // The theme's code waits on the stack: nothing may close the theme
    // meanwhile (see ModalWait.h).
    const ModalWaitScope wait;
    QEventLoop loop;
    const auto done = QObject::connect(animation, &ui::Animation::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    const auto gone = QObject::connect(animation, &QObject::destroyed, &loop, &QEventLoop::quit);
    QMetaObject::Connection guardGone;
    if (guard)
        guardGone = QObject::connect(guard, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(gone);
    QObject::disconnect(guardGone);
    // With a guard the result tells only whether the guard survived, whatever became of the
    // animation.
    if (guarded)
        return !guardAlive.isNull();
    // Without a guard, an animation that still exists and no longer runs counts as finished even
    // if its signal was not seen.
    return finished || (alive && !alive->isRunning());
}

} // namespace vt::scene
