// Registers the scene's object kinds under their type names, with the
// control commands they run. Part of the scene's start-up, after the
// controls and effects are registered; safe to call more than once. The
// data-source kinds are registered by the data-source layer. False when a
// kind was refused (KindRegistry::LastRefusal says why).
#pragma once

namespace vt::scene {

bool RegisterSceneKinds();

} // namespace vt::scene
