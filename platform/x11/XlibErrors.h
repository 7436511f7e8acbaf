#pragma once
// Windows of other programs come and go between two requests about them; the
// protocol errors that follow (BadWindow and the like) are expected. Xlib's
// default handler ends the process on any of them, so every connection of
// ours runs with a handler that only drops them; each call reports failure
// through its own return value instead.
namespace vt::x11 {

// Installs the handler once per process; safe to call from any thread.
void InstallQuietXlibErrors();

} // namespace vt::x11
