#pragma once
// Whether what runs now was started by the user's own input: a click, a
// double click or a menu choice on a theme object. The handlers of those
// inputs open a UserInputScope around the action they run; anything that
// runs later (a delayed command, a timer, a data event, a theme's load) or
// inside a nested event loop of that action (a command waiting for an
// animation) runs outside it.
//
// Programs, command lines and power actions named by a theme start only
// inside such a scope. User-interface thread only.
class UserInputScope
{
public:
    UserInputScope();
    ~UserInputScope();
    UserInputScope(const UserInputScope &) = delete;
    UserInputScope &operator=(const UserInputScope &) = delete;
};

// True inside a UserInputScope of this thread, at the event-loop level the
// scope was opened at.
bool IsUserInputActive();
