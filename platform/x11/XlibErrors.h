#pragma once
// Windows of other programs come and go between two requests about them; the
// protocol errors that follow (BadWindow and the like) are expected. Xlib's
// default handler ends the process on any of them, so every connection of
// ours runs with a handler that only drops them; each call reports failure
// through its own return value instead.
//
// A connection that a worker thread (the mouse hook, the full-screen watch)
// uses alone is opened as a thread display: when the X server goes away
// (the session ends), the calls on it return instead of ending the process
// from that thread, and ThreadDisplayLost tells the thread to end its loop.
// The user-interface thread, which ends the program, is told through the
// process's I/O error handler, which may ask IsThreadDisplay which kind of
// connection broke.
namespace vt::x11 {

// Installs the handler once per process; safe to call from any thread.
void InstallQuietXlibErrors();

// XOpenDisplay for a worker thread (a Display *, null when there is no X
// server); closed with CloseThreadDisplay.
void *OpenThreadDisplay();
void CloseThreadDisplay(void *display);
bool IsThreadDisplay(void *display);
// The connection broke: no further call on it may wait for the server.
bool ThreadDisplayLost(void *display);

} // namespace vt::x11
