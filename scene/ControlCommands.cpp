/*
 * Turns the text parameters of control commands into property writes or animations. runCommand
 * calls a command function, which works out the end value, stores it when autoSave asks, and hands
 * it to a routine such as moveTo. That routine writes the value at once or takes the target's kept
 * animation from TControlCmdState, stops it, sets it up again and starts it. The one-shot
 * functions at the end make a fresh animation per call instead. Waiting processes events, so the
 * target can die meanwhile; a false result tells the caller to leave it alone.
 */
#include "scene/ControlCommands.h"

#include "foundation/IniStore.h"
#include "foundation/ValueText.h"
#include "platform/ui/CheckedNumber.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/effects/TransitionEffect.h"
#include "scene/Actions.h"
#include "scene/YControlBase.h"
#include "scene/controls/VtControls.h"

#include <cmath>

namespace vt::scene {

namespace {

using ui::Easing;

// Config values that never equal what is stored, so the key is always
// written.
constexpr float kAlwaysStore = -2147483648.0f;

// Just 0 to 2 are cast to the enum; a config value such as 3 or -1 becomes Out instead of being
// cast unchecked.
Easing::AnimationType animationTypeOf(int v)
{
    return v >= 0 && v <= 2 ? Easing::AnimationType(v) : Easing::AnimationType::Out;
}

// The same check for 0 to 10, with Linear as the fallback. changeVisible handles a negative value
// itself before it gets here.
Easing::Interpolation interpolationOf(int v)
{
    return v >= 0 && v <= 10 ? Easing::Interpolation(v) : Easing::Interpolation::Linear;
}

bool isFadeStyle(const QString &style)
{
    return SameTextTrim(style, QStringLiteral("fade")) || SameTextTrim(style, QStringLiteral("flashFade"));
}

// A kept animation, ready for its next run: made on first use (starting
// from the current value, not stored), moved under `parent`, and stopped
// where it stands when it runs, without its finish handler.
template <class A>
A *keptAnimation(QPointer<A> &slot, QObject *parent)
{
    // The slot is a QPointer, so it also reads null when the animation was deleted along with its
    // former parent; a new one is then made.
    if (!slot) {
        slot = new A(parent);
        if constexpr (std::is_base_of_v<TyAnimation, A>)
            slot->StartFromCurrent = true;
        else
            slot->setStartFromCurrent(true);
        slot->HideOnFinish = false;
    } else if (slot->parent() != parent) {
        // An animation drives a property of its parent, so it has to follow when the target object
        // changes, for example from the control to a transition effect.
        slot->setParent(parent);
    }
    if (slot->isRunning()) {
        // The handler goes before the stop. Left in place, the one from an earlier hide could hide
        // a control that the new run is about to show.
        slot->setOnFinish({});
        slot->stopAtCurrent();
    }
    return slot.data();
}

// Sets everything except the property and its start and stop values. It also replaces the finish
// handler, so a caller that needs its own must set it after this call, as changeVisible does.
template <class A>
void setTiming(A *a, const TAniOptions &o, bool hideOnFinish)
{
    a->setOnFinish([](ui::Animation *) {}); // reused animations do nothing at the end
    a->setDuration(o.duration);
    a->setDelay(o.delay);
    a->HideOnFinish = hideOnFinish;
    a->setAnimationType(animationTypeOf(o.animationType));
    a->setInterpolation(interpolationOf(o.interpolation));
    a->setLoop(o.loop);
    a->setAutoReverse(o.autoReverse);
    a->setInverse(o.inverse);
    a->InverseOnFinish = o.inverseOnFinish;
}

// Starts the animation and, when asked, waits for its end. False when the
// object went away meanwhile.
bool startAndWait(ui::Animation *a, YControlBase &target, bool waitFinish)
{
    a->start();
    if (!waitFinish)
        return true;
    // The target is the guard, so the result tells whether the target survived the wait. A caller
    // must not touch the target, its control or the animation after false.
    return WaitAnimationFinished(a, &target);
}

// Whether the value goes in at once instead of through an animation.
bool setAtOnce(const ui::Control &c, const TAniOptions &o)
{
    // An animation on a control that is hidden or fully transparent could not be seen, and one
    // without a duration has no frames to spread the change over.
    return !c.isControlVisible() || c.opacity() == 0 || o.duration <= 0;
}

TAniOptions commandOptions(const TAniParams &p)
{
    TAniOptions o = TAniOptions::From(p);
    // ReadAniParams reads no delay, so commands start at once whatever default the options carry.
    o.delay = 0;
    return o;
}

// The parameters every animated command reads; hiding on finish with
// autoSave stores the object as hidden straight away.
TAniParams readCommandParams(YControlBase &target, const TCmdParams &pms)
{
    const TAniParams p = ReadAniParams(pms);
    if (p.autoSave && p.hideOnFinish)
        target.setIni(QStringLiteral("visible"), false, true);
    return p;
}

// The theme's config.ini goes to disk when a command stored something,
// however the command ended; not when the object went away meanwhile (the
// store may belong to another theme by then).
class ConfigSaver
{
public:
    // The target is held weakly because the command may wait for its animation, and the target can
    // be destroyed before this object's destructor runs.
    explicit ConfigSaver(YControlBase &target) : m_alive(&target) {}
    ~ConfigSaver()
    {
        if (m_save && m_alive)
            SaveConfigIni();
    }
    // Sets just a flag, so a command that stores two keys, such as left and top, causes one write
    // of the file.
    void request() { m_save = true; }

private:
    QPointer<YControlBase> m_alive;
    bool m_save = false;
};

TVtLayer3D *layer3DOf(YControlBase &target)
{
    return qobject_cast<TVtLayer3D *>(target.con());
}

// ---- the commands -----------------------------------------------------------

void cmdChangeProperty(YControlBase &target, const TCmdParams &pms, ConfigSaver &saver)
{
    const QString property = GetDicStr(&pms, QStringLiteral("property"), QString());
    const QString value = target.ParseAllTags(GetDicStr(&pms, QStringLiteral("value"), QString()));
    if (property.isEmpty())
        return;
    if (!target.ScaleKeyOf(property).isEmpty()) {
        // A design-size value (geometry, font size, radius, border): given
        // in design units, shown scaled.
        double d = 0;
        // Text that is not a number counts as 0, and that 0 is then written.
        if (!TryTextToFloat(value.trimmed(), d))
            d = 0;
        const std::optional<double> checked =
            ui::CheckedNumber(d, -ui::kMaxCoordinate, ui::kMaxCoordinate, property.trimmed());
        // A number that the check rejects ends the command before both the write and the store, so
        // it reaches neither the control nor the settings.
        if (!checked)
            return;
        target.ScaledWrite(property, *checked);
    } else {
        target.SetProperty(property, value);
    }
    if (GetDicBool(&pms, QStringLiteral("autoSave"), false)) {
        // The value as the theme gave it, in design units.
        target.setIni(property, value, QString());
        saver.request();
    }
}

void cmdChangeVisible(YControlBase &target, const TCmdParams &pms, ConfigSaver &saver)
{
    ui::Control *c = target.con();
    const QString mode = GetDicStr(&pms, QStringLiteral("mode"), QStringLiteral("switch"));
    const QString style = GetDicStr(&pms, QStringLiteral("transitionEffect"), QStringLiteral("Fade"));
    // Any mode other than hide or show toggles, so the state to store is the opposite of the
    // present one. It is worked out before changeVisible alters the control.
    bool visible = !c->isControlVisible();
    if (SameTextTrim(mode, QStringLiteral("hide")))
        visible = false;
    else if (SameTextTrim(mode, QStringLiteral("show")))
        visible = true;
    // With autoSave and hideOnFinish this call stores the object as hidden. The block below then
    // overwrites that with the state the command aims at.
    const TAniParams p = readCommandParams(target, pms);
    if (p.autoSave) {
        // Both states are stored: removing the key on hiding would bring an
        // object that the layout shows back visible at the next start.
        target.setIni(QStringLiteral("visible"), BoolToText(visible), QString());
        saver.request();
    }
    changeVisible(target, style, mode, commandOptions(p));
}

void cmdMove(YControlBase &target, const TCmdParams &pms, ConfigSaver &saver)
{
    ui::Control *c = target.con();
    const TAniParams p = readCommandParams(target, pms);
    const QString mode = GetDicStr(&pms, QStringLiteral("mode"), QStringLiteral("inc_move")).trimmed().toLower();
    // The parameters are in design units and are scaled here, so all sums below are in the
    // control's own units.
    double x = target.conScale(GetDicInt(&pms, QStringLiteral("x"), 0));
    double y = target.conScale(GetDicInt(&pms, QStringLiteral("y"), 0));
    // The body modes step by the control's own size: with left 200 and width 50, left1body gives x
    // = 150 and right1body x = 250, while y stays at the top. A mode that is not listed leaves x
    // and y as an absolute position.
    const int L = c->left(), T = c->top();
    const double W = c->width(), H = c->height();
    if (mode == QLatin1String("inc_move")) {
        // Adds to the real position rather than to the whole-number left and top, so repeated
        // small moves do not lose their fractions.
        x += c->position()->x();
        y += c->position()->y();
    } else if (mode == QLatin1String("left1body")) {
        x = L - W, y = T;
    } else if (mode == QLatin1String("right1body")) {
        x = L + W, y = T;
    } else if (mode == QLatin1String("up1body")) {
        x = L, y = T - H;
    } else if (mode == QLatin1String("down1body")) {
        x = L, y = T + H;
    }
    // The end position is stored before the move starts. moveTo may wait, and the target may be
    // gone when it returns.
    if (p.autoSave) {
        // Saved settings are kept in design units, as the layout is.
        target.setIni(QStringLiteral("left"), float(target.UnscaledValue(QStringLiteral("left"), x)), kAlwaysStore);
        target.setIni(QStringLiteral("top"), float(target.UnscaledValue(QStringLiteral("top"), y)), kAlwaysStore);
        saver.request();
    }
    moveTo(target, x, y, commandOptions(p));
}

void cmdRotation(YControlBase &target, const TCmdParams &pms, ConfigSaver &saver)
{
    const TAniParams p = readCommandParams(target, pms);
    double angle = GetDicInt(&pms, QStringLiteral("angle"), 45);
    // With addUp the angle is a step: 45 on a control standing at 30 gives 75. Without it, 45 is
    // the angle to reach.
    if (p.addUp)
        angle += target.con()->rotationAngle();
    if (p.autoSave) {
        target.setIni(QStringLiteral("rotateAngle"), float(angle), -kAlwaysStore);
        saver.request();
    }
    rotateTo(target, angle, commandOptions(p));
}

void cmdScale(YControlBase &target, const TCmdParams &pms, ConfigSaver &)
{
    // Size and direction are not stored, so the saver stays unused here.
    const TAniParams p = readCommandParams(target, pms);
    const int size = GetDicInt(&pms, QStringLiteral("size"), 100);
    const int direction = GetDicInt(&pms, QStringLiteral("direction"), 0);
    scaleTo(target, size, direction, commandOptions(p));
}

void cmdCustomAni(YControlBase &target, const TCmdParams &pms, ConfigSaver &)
{
    const TAniParams p = readCommandParams(target, pms);
    // Reals: the property picker offers "Opacity", which whole numbers
    // could only switch between 0 and 1.
    const float startValue = GetDicFloat(&pms, QStringLiteral("startValue"), 0);
    const float stopValue = GetDicFloat(&pms, QStringLiteral("stopValue"), 0);
    const QString propertyName = GetDicStr(&pms, QStringLiteral("propertyName"), QString());
    // Without a property name there is nothing to animate, and the command ends before an
    // animation is made.
    if (propertyName.trimmed().isEmpty())
        return;
    // Design-size values run in design units, as the layout gives them.
    customAniTo(target, propertyName, target.ScaledValue(propertyName, startValue),
                target.ScaledValue(propertyName, stopValue), commandOptions(p));
}

void cmdResize(YControlBase &target, const TCmdParams &pms, ConfigSaver &saver)
{
    ui::Control *c = target.con();
    const TAniParams p = readCommandParams(target, pms);
    const QString mode =
        GetDicStr(&pms, QStringLiteral("mode"), QStringLiteral("inc_resize")).trimmed().toLower();
    double w = target.conScale(GetDicInt(&pms, QStringLiteral("w"), 0));
    double h = target.conScale(GetDicInt(&pms, QStringLiteral("h"), 0));
    // The old size is the base of the modes: with width 100 and height 40, add_1width gives 200 by
    // 40, add_1height 100 by 80 and add1body 200 by 80. inc_resize adds w and h to it, and an
    // unlisted mode takes them as the new size.
    const double W = c->width(), H = c->height();
    if (mode == QLatin1String("inc_resize"))
        w += W, h += H;
    else if (mode == QLatin1String("add_1width"))
        w = 2 * W, h = H;
    else if (mode == QLatin1String("add_1height"))
        w = W, h = 2 * H;
    else if (mode == QLatin1String("add1body"))
        w = 2 * W, h = 2 * H;
    if (p.autoSave) {
        // Stored in design units, so w goes back through the scale that was applied when it was
        // read.
        target.setIni(QStringLiteral("width"), float(target.UnscaledValue(QStringLiteral("width"), w)), kAlwaysStore);
        target.setIni(QStringLiteral("height"), float(target.UnscaledValue(QStringLiteral("height"), h)),
                      kAlwaysStore);
        saver.request();
    }
    resizeTo(target, w, h, commandOptions(p));
}

void cmdFlip3d(YControlBase &target, const TCmdParams &pms, ConfigSaver &saver)
{
    TVtLayer3D *layer = layer3DOf(target);
    // The turn is animated through the layer's content, so a target that is no 3D layer, or has no
    // content, is left alone before anything is stored.
    if (!layer || !layer->Content())
        return;
    const TAniParams p = readCommandParams(target, pms);
    const int direction = GetDicInt(&pms, QStringLiteral("direction"), 0);
    double angle = GetDicInt(&pms, QStringLiteral("angle"), 45);
    // A direction of 0 means the X axis and any other value the Y axis. The same test picks the
    // stored key below and the property in flip3dTo, and the three have to agree.
    if (p.addUp)
        angle += direction != 0 ? layer->RotationAngle()->y() : layer->RotationAngle()->x();
    if (p.autoSave) {
        target.setIni(direction != 0 ? QStringLiteral("rotationAngle.Y") : QStringLiteral("rotationAngle.X"),
                      float(angle), kAlwaysStore);
        saver.request();
    }
    flip3dTo(target, angle, direction, commandOptions(p));
}

void cmdMoveZ(YControlBase &target, const TCmdParams &pms, ConfigSaver &saver)
{
    TVtLayer3D *layer = layer3DOf(target);
    if (!layer)
        return;
    const TAniParams p = readCommandParams(target, pms);
    double z = GetDicInt(&pms, QStringLiteral("z_axis"), 0);
    // With addUp the parameter is a step from the present depth: 20 on a layer at 50 gives 70.
    if (p.addUp)
        z += layer->Z_axis();
    if (p.autoSave) {
        target.setIni(QStringLiteral("Z_axis"), float(z), kAlwaysStore);
        saver.request();
    }
    moveZTo(target, z, commandOptions(p));
}

using CommandFn = void (*)(YControlBase &, const TCmdParams &, ConfigSaver &);

// Runs a command with what every command shares: nothing without a
// control, errors swallowed, the settings saved at the end.
void runCommand(CommandFn fn, YControlBase &target, const TCmdParams &pms)
{
    // The command functions use con() without testing it, so this test has to come first.
    if (!target.con())
        return;
    // Declared outside the try block, so it is destroyed after the catch: what a command stored
    // before it threw is still saved.
    ConfigSaver saver(target);
    try {
        fn(target, pms, saver);
    } catch (...) {
    }
}

} // namespace

// ---- parameters -------------------------------------------------------------

TAniParams ReadAniParams(const TCmdParams &pms)
{
    // Each default is passed back in as the fallback, so a missing key leaves the field as the
    // struct initialises it.
    TAniParams p;
    p.duration = GetDicFloat(&pms, QStringLiteral("duration"), p.duration);
    p.animationType = GetDicInt(&pms, QStringLiteral("animationType"), p.animationType);
    p.interpolation = GetDicInt(&pms, QStringLiteral("interpolation"), p.interpolation);
    p.hideOnFinish = GetDicBool(&pms, QStringLiteral("hideOnFinish"), p.hideOnFinish);
    p.loop = GetDicBool(&pms, QStringLiteral("loop"), p.loop);
    p.autoReverse = GetDicBool(&pms, QStringLiteral("autoReverse"), p.autoReverse);
    p.inverse = GetDicBool(&pms, QStringLiteral("inverse"), p.inverse);
    p.wait = GetDicBool(&pms, QStringLiteral("wait"), p.wait);
    p.autoSave = GetDicBool(&pms, QStringLiteral("autoSave"), p.autoSave);
    p.addUp = GetDicBool(&pms, QStringLiteral("addUp"), p.addUp);
    p.inverseOnFinish = GetDicBool(&pms, QStringLiteral("inverseOnFinish"), p.inverseOnFinish);
    return p;
}

// autoSave and addUp are not carried over: the command functions act on them before a routine is
// called.
TAniOptions TAniOptions::From(const TAniParams &p)
{
    TAniOptions o;
    o.duration = p.duration;
    o.animationType = p.animationType;
    o.interpolation = p.interpolation;
    o.hideOnFinish = p.hideOnFinish;
    o.loop = p.loop;
    o.autoReverse = p.autoReverse;
    o.inverse = p.inverse;
    o.waitFinish = p.wait;
    o.inverseOnFinish = p.inverseOnFinish;
    return o;
}

// ---- kept animations --------------------------------------------------------

TControlCmdState::~TControlCmdState()
{
    // The animations are children of the control or of its effects, not of this object, so they
    // have to be deleted here. The list holds guarded pointers, so one that died earlier, or along
    // with another in this loop, reads null and is skipped.
    const QList<QPointer<ui::Animation>> all = {
        fadeAni.data(), moveAni.data(), rotateAni.data(), scaleAni.data(),
        customAni.data(), sizeAni.data(), flip3dAni.data(), moveZAni.data()};
    for (const QPointer<ui::Animation> &a : all)
        if (a) {
            // The handler is removed first, so the deletion cannot run it.
            a->setOnFinish({});
            delete a.data();
        }
}

TControlCmdState *ControlCmdState(YControlBase &target, bool create)
{
    // The state is a direct child of the target and is deleted with it. Searching direct children
    // only keeps it from picking up the state of an object nested deeper. The result is null just
    // when none exists and create is false.
    auto *state = target.findChild<TControlCmdState *>(QString(), Qt::FindDirectChildrenOnly);
    if (!state && create)
        state = new TControlCmdState(&target);
    return state;
}

void RegisterControlCommands()
{
    const QList<QPair<const char *, CommandFn>> commands = {
        {"move", cmdMove},           {"changeVisible", cmdChangeVisible}, {"resize", cmdResize},
        {"scale", cmdScale},         {"rotation", cmdRotation},           {"customAni", cmdCustomAni},
        {"changeProperty", cmdChangeProperty},
    };
    for (const auto &c : commands) {
        // Copied out of the loop entry so that the lambda keeps the function pointer itself; the
        // list is gone once this function returns.
        const CommandFn fn = c.second;
        YControlBase::RegisterControlCommand(
            {QString::fromLatin1(c.first),
             [fn](YControlBase &target, QObject *, const TCmdParams &pms) { runCommand(fn, target, pms); }});
    }
}

// The result tells whether the name was recognised, not whether anything was changed: a flip3d on
// a target without a 3D layer still returns true.
bool DoControl3DCmd(YControlBase &target, const QString &aCmd, const TCmdParams &pms)
{
    if (SameTextTrim(aCmd, QStringLiteral("flip3d")))
        runCommand(cmdFlip3d, target, pms);
    else if (SameTextTrim(aCmd, QStringLiteral("MoveZ")))
        runCommand(cmdMoveZ, target, pms);
    else
        return false;
    return true;
}

// ---- routines ---------------------------------------------------------------

bool moveTo(YControlBase &target, double newX, double newY, const TAniOptions &o)
{
    // In these routines true means that the caller may go on. It is also the answer when there was
    // no control and nothing was done.
    ui::Control *c = target.con();
    if (!c)
        return true;
    if (setAtOnce(*c, o)) {
        c->setBounds(newX, newY, c->width(), c->height());
        return true;
    }
    TYPositionAnimation *a = keptAnimation(ControlCmdState(target)->moveAni, c);
    setTiming(a, o, o.hideOnFinish);
    // On its first frame the animation reads the position again, because kept animations start
    // from the current value. This start holds until then.
    a->SetStartValue(c->position()->point());
    a->SetStopValue(QPointF(newX, newY));
    return startAndWait(a, target, o.waitFinish);
}

bool rotateTo(YControlBase &target, double newAngle, const TAniOptions &o)
{
    ui::Control *c = target.con();
    if (!c)
        return true;
    if (setAtOnce(*c, o)) {
        c->SetRotateAngle(newAngle);
        return true;
    }
    TYFloatAnimation *a = keptAnimation(ControlCmdState(target)->rotateAni, c);
    setTiming(a, o, o.hideOnFinish);
    a->setPropertyName(QStringLiteral("RotationAngle"));
    // Read after keptAnimation has stopped an earlier run, so a turn caught halfway continues from
    // the angle it had reached.
    a->setStartValue(c->rotationAngle());
    a->setStopValue(newAngle);
    return startAndWait(a, target, o.waitFinish);
}

bool scaleTo(YControlBase &target, double newSize, int aDirection, const TAniOptions &o)
{
    ui::Control *c = target.con();
    if (!c)
        return true;
    TControlCmdState *state = ControlCmdState(target);
    // A scale effect already on the target is taken over before a new one is made, so the control
    // does not end up scaled by two effects.
    if (!state->scaleEff) {
        for (ui::Effect *ef : target.efList())
            if (auto *s = qobject_cast<TScaleEffect *>(ef)) {
                state->scaleEff = s;
                break;
            }
    }
    if (!state->scaleEff) {
        auto *s = new TScaleEffect(c);
        // A new effect stays disabled at size 100 until the routine has its values. That 100 is
        // also the start of the first animated scale.
        s->setEnabled(false);
        s->SetSize(100);
        state->scaleEff = s;
    }
    TScaleEffect *eff = state->scaleEff;
    // Directions outside 0 to 4 become 0, so 7 acts like 0.
    const int dir = aDirection >= 0 && aDirection <= 4 ? aDirection : 0;
    eff->SetDirection(TScaleDirection(dir));
    if (setAtOnce(*c, o)) {
        eff->SetSize(newSize);
        eff->setEnabled(true);
        return true;
    }
    // Size belongs to the effect, not to the control, so the animation is a child of the effect.
    TYFloatAnimation *a = keptAnimation(state->scaleAni, eff);
    setTiming(a, o, o.hideOnFinish);
    a->setPropertyName(QStringLiteral("Size"));
    // Scaling goes on from the size reached so far: after a run to 150, a command for 80 goes from
    // 150 to 80.
    a->setStartValue(eff->Size());
    a->setStopValue(newSize);
    eff->setEnabled(true);
    return startAndWait(a, target, o.waitFinish);
}

bool customAniTo(YControlBase &target, const QString &propertyName, double startValue, double stopValue,
                 const TAniOptions &o)
{
    ui::Control *c = target.con();
    if (!c)
        return true;
    if (setAtOnce(*c, o)) {
        // Without an animation the start value plays no part; the property goes straight to its
        // stop value.
        ui::SetPropertyByPath(c, propertyName.trimmed(), stopValue);
        return true;
    }
    TYFloatAnimation *a = keptAnimation(ControlCmdState(target)->customAni, c);
    setTiming(a, o, o.hideOnFinish);
    a->setPropertyName(propertyName.trimmed());
    a->setStartValue(startValue);
    a->setStopValue(stopValue);
    return startAndWait(a, target, o.waitFinish);
}

bool resizeTo(YControlBase &target, double newW, double newH, const TAniOptions &o)
{
    ui::Control *c = target.con();
    if (!c)
        return true;
    if (setAtOnce(*c, o)) {
        // setBounds takes position and size together, so the present position is passed along to
        // keep the control in place.
        c->setBounds(c->position()->x(), c->position()->y(), newW, newH);
        return true;
    }
    TSizeAnimation *a = keptAnimation(ControlCmdState(target)->sizeAni, c);
    setTiming(a, o, o.hideOnFinish);
    a->SetStartValue(QPointF(c->width(), c->height()));
    a->SetStopValue(QPointF(newW, newH));
    return startAndWait(a, target, o.waitFinish);
}

bool flip3dTo(YControlBase &target, double newAngle, int aDirection, const TAniOptions &o)
{
    TVtLayer3D *layer = layer3DOf(target);
    if (!layer || !layer->Content())
        return true;
    Position3D *angles = layer->RotationAngle();
    if (setAtOnce(*layer, o)) {
        if (aDirection != 0)
            angles->setY(newAngle);
        else
            angles->setX(newAngle);
        return true;
    }
    // Parented to the content, so the property path below is resolved on the content and the
    // animation is deleted with it. A later call makes a new one.
    TYFloatAnimation *a = keptAnimation(ControlCmdState(target)->flip3dAni, layer->Content());
    setTiming(a, o, o.hideOnFinish);
    a->setPropertyName(aDirection != 0 ? QStringLiteral("RotationAngle.Y") : QStringLiteral("RotationAngle.X"));
    a->setStartValue(aDirection != 0 ? angles->y() : angles->x());
    a->setStopValue(newAngle);
    return startAndWait(a, target, o.waitFinish);
}

bool moveZTo(YControlBase &target, double newValue, const TAniOptions &o)
{
    TVtLayer3D *layer = layer3DOf(target);
    if (!layer)
        return true;
    if (setAtOnce(*layer, o)) {
        layer->SetZ_axis(newValue);
        return true;
    }
    TYFloatAnimation *a = keptAnimation(ControlCmdState(target)->moveZAni, layer);
    setTiming(a, o, o.hideOnFinish);
    a->setPropertyName(QStringLiteral("Z_axis"));
    a->setStartValue(layer->Z_axis());
    a->setStopValue(newValue);
    return startAndWait(a, target, o.waitFinish);
}

// ---- show and hide ----------------------------------------------------------

namespace {

// The end of a show or hide: hidden when faded out, or when the transition
// ran to its end (100). The effect stays on the control either way.
void finishedVisible(const QPointer<YControlBase> &target, ui::Animation *sender)
{
    auto *a = qobject_cast<TYFloatAnimation *>(sender);
    ui::Control *c = target ? target->con() : nullptr;
    if (!a || !c)
        return;
    // stopValue still belongs to this run here, because InverseOnFinish swaps the values only
    // after the finish event. A transition that ended at 0 was a show, so the control stays
    // visible.
    if (isFadeStyle(a->TransitionEffectStyle)) {
        if (c->opacity() <= 0)
            c->setVisible(false);
    } else if (a->stopValue() == 100) {
        c->setVisible(false);
    }
}

// The transition effect of that style on the control, made (and the old one
// freed) when the style changed; null when no transition has that name.
ui::TransitionEffect *transitionFor(TControlCmdState &state, ui::Control &c, const QString &style)
{
    // The class name is built from the style: "Wave" looks for TWaveTransitionEffect. The spaces
    // around the style are trimmed, not those inside it.
    const QString className = QLatin1Char('T') + style.trimmed() + QStringLiteral("TransitionEffect");
    ui::ClassRegistry &registry = ui::ClassRegistry::instance();
    // With an unchanged style the same effect is used again and keeps its progress, which
    // changeVisible needs to reverse a half-done transition.
    if (state.transitionEffect
        && registry.nameOf(state.transitionEffect.data()).compare(className, Qt::CaseInsensitive) == 0)
        return state.transitionEffect;
    // An unknown name returns before anything is touched, so the previous effect and its animation
    // stay as they are.
    if (!registry.contains(ui::ClassCategory::Transition, className))
        return nullptr;
    QObject *made = registry.create(ui::ClassCategory::Transition, className, &c);
    auto *effect = qobject_cast<ui::TransitionEffect *>(made);
    if (!effect) {
        // The registry returns a plain QObject. One that is not a transition effect is freed here,
        // or it would stay behind as a child of the control.
        delete made;
        return nullptr;
    }
    // Deleting a QObject deletes its children, so the kept animation is moved to the control
    // before the old effect goes. Its handler is cleared first, because stopping belongs to the
    // change of style and must not hide the control.
    if (state.fadeAni && state.fadeAni->parent() == state.transitionEffect.data()) {
        state.fadeAni->setOnFinish({});
        state.fadeAni->stopAtCurrent();
        state.fadeAni->setParent(&c);
    }
    // The old effect is freed only now that the new one exists, so a failure above does not leave
    // the control without any.
    delete state.transitionEffect.data();
    if (effect->parent() != &c)
        effect->setParent(&c);
    state.transitionEffect = effect;
    return effect;
}

} // namespace

bool changeVisible(YControlBase &target, const QString &aTransitionEffectStyle, const QString &aVisibleMode,
                   const TAniOptions &o)
{
    ui::Control *c = target.con();
    if (!c)
        return true;
    const bool show = SameTextTrim(aVisibleMode, QStringLiteral("show"));
    const bool hide = SameTextTrim(aVisibleMode, QStringLiteral("hide"));
    // Instant switching comes before any state or effect is made. A mode that is neither show nor
    // hide toggles the present visibility.
    if (o.duration <= 0 || o.interpolation < 0) {
        c->setVisible(show ? true : hide ? false : !c->isControlVisible());
        return true;
    }
    TControlCmdState &state = *ControlCmdState(target);
    const bool fade = isFadeStyle(aTransitionEffectStyle);
    ui::TransitionEffect *effect = nullptr;
    if (!fade) {
        effect = transitionFor(state, *c, aTransitionEffectStyle);
        // An unknown transition leaves the control as it was; true only says that the target is
        // still there.
        if (!effect)
            return true;
    }
    // The goal of the previous run, read before it is overwritten, tells which way to reverse. A
    // fade caught at opacity 0.4 on its way to 0 now goes to 1, and one on its way to 1 goes back
    // to 0. A transition caught at progress 40 on its way to 100 runs from 40 to 0.
    const double last = state.fadeAni ? state.fadeAni->stopValue() : 0;
    TYFloatAnimation *a = keptAnimation(state.fadeAni, fade ? static_cast<QObject *>(c) : effect);
    a->TransitionEffectStyle = aTransitionEffectStyle;
    if (fade) {
        a->setPropertyName(QStringLiteral("Opacity"));
    } else {
        effect->setEnabled(true);
        a->setPropertyName(QStringLiteral("Progress"));
    }
    TAniOptions timing = o;
    // Hiding is left to finishedVisible, which looks at how the run ended: a show must not hide
    // the control even when the options ask for it.
    timing.hideOnFinish = false;
    setTiming(a, timing, false);
    const QPointer<YControlBase> alive(&target);
    // Has to follow setTiming, which installs an empty handler. The target is captured as a
    // guarded pointer because it may be gone when the animation ends.
    a->setOnFinish([alive](ui::Animation *sender) { finishedVisible(alive, sender); });

    // Visibility and opacity are read after keptAnimation has stopped the previous run, so they
    // describe where the control really stands.
    const bool visible = c->isControlVisible();
    const double op = c->opacity();
    double from = 0, to = 0;
    if (fade) {
        if (show) {
            if (!visible) {
                // Opacity goes to 0 before the control is shown, otherwise it could appear in full
                // for a moment before fading in.
                c->setControlOpacity(0);
                c->setVisible(true);
            } else if (op == 1) {
                // Already fully shown, so nothing is started.
                return true;
            }
            from = 0, to = 1;
        } else if (hide) {
            if (!visible) {
                c->setControlOpacity(0);
                return true;
            }
            if (op == 0) {
                // Already faded out but still marked visible, so hiding it completes the command
                // without an animation.
                c->setVisible(false);
                return true;
            }
            from = 1, to = 0;
        } else if (!visible) {
            c->setControlOpacity(0);
            c->setVisible(true);
            from = 0, to = 1;
        } else if (op == 0) {
            from = 0, to = 1;
        } else if (op < 1) {
            // A half-done fade is reversed.
            if (last != 0)
                from = 1, to = 0;
            else
                from = 0, to = 1;
        } else {
            from = 1, to = 0;
        }
    } else {
        const double p = effect->progress();
        if (show) {
            if (!visible) {
                // The fade starts where the effect stands: a fresh effect at
                // 0 would make the show instant.
                effect->setProgress(100);
                // Progress drives the effect, not the opacity. A control left at 0 by an earlier
                // fade would stay invisible through the whole transition.
                c->setControlOpacity(1);
                c->setVisible(true);
            }
            from = 100, to = 0;
        } else if (hide) {
            if (!visible)
                return true;
            if (op == 0) {
                c->setVisible(false);
                // Hidden without an animation, as it could not be seen anyway. The opacity returns
                // to 1 so that a later transition has something to show.
                c->setControlOpacity(1);
                return true;
            }
            from = 0, to = 100;
        } else if (!visible) {
            effect->setProgress(100);
            c->setVisible(true);
            from = 100, to = 0;
        } else if (p >= 100) {
            from = p, to = 100;
        } else if (last == 100) {
            from = p, to = 0;
        } else {
            from = p, to = 100;
        }
    }
    a->setStartValue(from);
    a->setStopValue(to);

    if (SameTextTrim(aTransitionEffectStyle, QStringLiteral("flashFade"))) {
        const QPointer<TYFloatAnimation> kept(a);
        // The goal of a fade is exactly 0 or 1, so the equality test is reliable. The flash gets
        // false for its own fade because the kept animation does that part.
        const bool went = to == 1 ? !FlashBeforeFadeIn(c, false) : !FlashBeforeFadeOut(c, false);
        // The blink processes events, so the target, the control or the animation may be gone by
        // now. The result still reports just the target: true if it lives, even when nothing is
        // left to start.
        if (went || !alive || !kept)
            return alive;
    }
    return startAndWait(a, target, o.waitFinish);
}

// ---- one-shot animations ----------------------------------------------------

namespace {

// Builds a new animation for one run, owned by the control and not yet started. The caller has to
// start it and see that it is freed. Looping, auto reverse and inverse are not taken from the
// options, while the delay is.
TYFloatAnimation *oneShot(YControlBase &target, const QString &property, double newValue, const TAniOptions &o)
{
    ui::Control *c = target.con();
    if (!c)
        return nullptr;
    // Animations already running on this property are stopped first, or both would write it on
    // each frame.
    ui::stopPropertyAnimations(c, property);
    auto *a = new TYFloatAnimation(c);
    a->setStartFromCurrent(true);
    a->setPropertyName(property);
    a->setStopValue(newValue);
    a->setDuration(o.duration);
    a->setDelay(o.delay);
    a->setAnimationType(animationTypeOf(o.animationType));
    a->setInterpolation(interpolationOf(o.interpolation));
    a->InverseOnFinish = o.inverseOnFinish;
    return a;
}

} // namespace

void AnimateFloat(YControlBase &target, const QString &property, double newValue, const TAniOptions &o)
{
    TYFloatAnimation *a = oneShot(target, property, newValue, o);
    if (!a)
        return;
    a->HideOnFinish = o.hideOnFinish;
    const QPointer<YControlBase> alive(&target);
    a->setOnFinish([alive](ui::Animation *sender) {
        // The target takes over the finished animation and frees it. Without a target it is freed
        // through deleteLater, because its own finish code is still on the stack when this handler
        // runs.
        if (alive)
            alive->YDoAniFinishedAndFree(sender);
        else
            sender->deleteLater();
    });
    a->start();
}

bool AnimateFloatWait(YControlBase &target, const QString &property, double newValue, const TAniOptions &o)
{
    TYFloatAnimation *a = oneShot(target, property, newValue, o);
    if (!a)
        return true;
    a->setLoop(false); // a one-shot that waits must end
    QPointer<TYFloatAnimation> kept(a);
    a->start();
    // After false the target is gone, and its control with the animation may be too, so nothing is
    // touched any more.
    if (!WaitAnimationFinished(a, &target))
        return false;
    // The nested event loop has returned, so no finish code of the animation is on the stack and
    // it can be deleted directly. If it died during the wait, the pointer is null and the delete
    // does nothing.
    delete kept.data();
    // oneShot does not set HideOnFinish, so the hiding is done here after the wait, on the control
    // the target has at that point.
    if (o.hideOnFinish)
        if (ui::Control *c = target.con())
            c->setVisible(false);
    return true;
}

} // namespace vt::scene
