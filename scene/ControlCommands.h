// The commands an action runs on a visual object: change a property, show
// or hide (fading, blinking or through a transition effect), move, rotate,
// scale, animate any numeric property, resize, and for 3D layers flip and
// move in depth.
//
// Each command reads its parameters from the command's texts, turns them
// into target values (relative or absolute, scaled to the window), stores
// the result as a per-object setting when asked ("autoSave") and hands the
// work to one of the animation routines below. A routine sets the value at
// once when the control is hidden, fully transparent or the duration is 0 or
// less; otherwise it starts one of the object's kept animations, stopping a
// running one where it stands first so that the new run starts from there.
//
// "wait" runs a nested event loop until the animation ends; it never waits
// on a looping animation. When the object goes away during the wait (the
// theme closed), the routine answers false and the caller must not touch
// the object again.
#pragma once

#include "scene/CommandAnimation.h"
#include "scene/ScaleEffect.h"
#include "scene/intf/ObjectIntf.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace vt::ui {
class TransitionEffect;
}

namespace vt::scene {

class YControlBase;

// The animation parameters every animated command reads.
struct TAniParams
{
    float duration = 0.3f; // seconds; 0 or less: at once
    int animationType = 1; // 0 In, 1 Out, 2 InOut
    int interpolation = 0; // 0 Linear ... 10 Bounce
    bool hideOnFinish = false;
    bool loop = false;
    bool autoReverse = false;
    bool inverse = false;
    bool wait = false;
    bool autoSave = false;
    bool addUp = true;
    bool inverseOnFinish = false;
};
TAniParams ReadAniParams(const TCmdParams &pms);

// The common arguments of the animation routines. The delay is always 0
// for commands: the command's own delay was spent by the delayed-command
// queue before the command ran.
struct TAniOptions
{
    double duration = 0.3;
    int animationType = 1;
    int interpolation = 0;
    double delay = 0;
    bool hideOnFinish = false;
    bool loop = false;
    bool autoReverse = false;
    bool inverse = false;
    bool waitFinish = false;
    bool inverseOnFinish = false;

    static TAniOptions From(const TAniParams &p);
};

// The animations one visual object keeps between commands: created on
// first use, children of what they animate, reused by later commands. A
// child of the behaviour object; freeing it frees every animation it made.
class TControlCmdState : public QObject
{
    Q_OBJECT

public:
    explicit TControlCmdState(QObject *parent) : QObject(parent) {}
    ~TControlCmdState() override;

    QPointer<TYFloatAnimation> fadeAni;
    QPointer<ui::TransitionEffect> transitionEffect;
    QPointer<TYPositionAnimation> moveAni;
    QPointer<TYFloatAnimation> rotateAni;
    QPointer<TYFloatAnimation> scaleAni;
    QPointer<TScaleEffect> scaleEff;
    QPointer<TYFloatAnimation> customAni;
    QPointer<TSizeAnimation> sizeAni;
    QPointer<TYFloatAnimation> flip3dAni;
    QPointer<TYFloatAnimation> moveZAni;
};

// The object's kept animations; null when it has none yet and `create` is
// off.
TControlCmdState *ControlCmdState(YControlBase &target, bool create = true);

// Registers the control commands with YControlBase, in the order its
// command list shows them. "flip3d" and "MoveZ" are not in that list: the
// behaviours of visual kinds answer them through DoControl3DCmd.
void RegisterControlCommands();
// "flip3d" and "MoveZ": true when aCmd is one of them (also when the object
// is no 3D layer and nothing happens).
bool DoControl3DCmd(YControlBase &target, const QString &aCmd, const TCmdParams &pms);

// ---- the routines (false: the object went away during a wait) ------------
bool moveTo(YControlBase &target, double newX, double newY, const TAniOptions &o);
bool rotateTo(YControlBase &target, double newAngle, const TAniOptions &o);
bool scaleTo(YControlBase &target, double newSize, int aDirection, const TAniOptions &o);
bool customAniTo(YControlBase &target, const QString &propertyName, double startValue, double stopValue,
                 const TAniOptions &o);
bool resizeTo(YControlBase &target, double newW, double newH, const TAniOptions &o);
bool flip3dTo(YControlBase &target, double newAngle, int aDirection, const TAniOptions &o);
bool moveZTo(YControlBase &target, double newValue, const TAniOptions &o);
// Shows, hides ("show", "hide") or toggles (any other mode) the control
// with the style "fade", "flashFade" or a transition effect's name.
bool changeVisible(YControlBase &target, const QString &aTransitionEffectStyle, const QString &aVisibleMode,
                   const TAniOptions &o);

// One-shot animations of a float property that free themselves; the second
// waits for the end and hides the control when hideOnFinish is set.
void AnimateFloat(YControlBase &target, const QString &property, double newValue, const TAniOptions &o);
bool AnimateFloatWait(YControlBase &target, const QString &property, double newValue, const TAniOptions &o);

} // namespace vt::scene
