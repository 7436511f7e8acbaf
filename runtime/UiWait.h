#pragma once
// Whether the user-interface thread is inside something of the theme that
// must finish before a text command or a desktop click may run: a script
// call of a theme, or a wait (a message box, a move with wait, a command
// waiting for its animation, a data source's settings dialog). Running a
// "loadTheme" or a click's actions there could close the theme under the
// code that waits. A dialog of the program itself (the gallery, the
// settings, About, the theme maker) holds nothing of the theme on the
// stack: commands and clicks run while it is open.
#include "foundation/ModalWait.h"
#include "scene/lua/LuaEngine.h"

inline bool UiThreadIsWaiting()
{
    return ModalWaitDepth() > 0 || vt::lua::TLua::ActiveCalls() > 0;
}
