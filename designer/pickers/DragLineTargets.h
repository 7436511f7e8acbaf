// The designer's two callbacks of the drag line, shared by the canvas's
// target dot and the action panel's handle: which targets are accepted,
// and what happens with the one picked.
#pragma once

#include "designer/pickers/HitTest.h"

namespace designer::actions {

// A tree node or strip item whose object is a theme object (the object
// replaces it, the hint is its text); a canvas object that is a theme
// object, or the nearest theme object above it (hint: its name). Anything
// else is refused.
bool OnActionTargetDragValid(RHitTarget &target, QString &hint);
// With a target and a current object: the trigger-and-command picker for
// the two. Without either: Add Command of the action panel.
void OnActionTargetDragLineSelected(const RHitTarget &selected);

} // namespace designer::actions
