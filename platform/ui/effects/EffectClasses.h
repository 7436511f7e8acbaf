// Every effect and transition effect class of the control layer, under the
// framework class names that theme files and commands use ("TGlowEffect" for
// the member "GlowEffect", "TRippleTransitionEffect" for the style
// "Ripple").
#pragma once

#include "platform/ui/UiTypes.h"

#include <QList>

class QObject;
struct QMetaObject;

namespace vt::ui {

class Effect;

struct EffectClass
{
    const char *name;               // framework class name
    ClassCategory category;         // Effect or Transition
    const QMetaObject *meta;
    Effect *(*create)(QObject *parent);
};

// In the order the designer offers them: the effects, then the transitions.
const QList<EffectClass> &effectClasses();

// Registers every class of effectClasses() in the class registry, in its
// category. The registry's owner argument becomes the new effect's parent
// when it is a control (a QGraphicsObject), so the effect applies to it at
// once; any other owner is only a hint and the effect is made without one.
void registerEffectClasses();

} // namespace vt::ui
