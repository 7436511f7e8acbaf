#pragma once
// Whether the user-interface thread is inside something that must finish
// before a text command or a desktop click may run: a script call of a
// theme, a wait of one (a message box, a move with wait, a delay) or any
// other nested event loop (a modal dialog, a command waiting for its
// animation). Running a "loadTheme" or a click's actions there could close
// the theme under the code that waits.
#include "foundation/ModalWait.h"
#include "scene/lua/LuaEngine.h"

#include <QThread>

inline bool UiThreadIsWaiting()
{
    // The program's own event loop is level 1.
    return ModalWaitDepth() > 0 || vt::lua::TLua::ActiveCalls() > 0 || QThread::currentThread()->loopLevel() > 1;
}
