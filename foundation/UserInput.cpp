/*
 * Keeps a per-thread stack of the event-loop levels at which scopes were opened; input counts as
 * active only while the innermost entry equals the current level, so nested loops do not inherit
 * it.
 */
#include "foundation/UserInput.h"

#include <QThread>

#include <vector>

namespace {

int currentLoopLevel()
{
    QThread *thread = QThread::currentThread();
    return thread ? int(thread->loopLevel()) : 0;
}

// The event-loop level of each open scope, innermost last.
thread_local std::vector<int> openScopes;

} // namespace

UserInputScope::UserInputScope()
{
    openScopes.push_back(currentLoopLevel());
}

UserInputScope::~UserInputScope()
{
    if (!openScopes.empty())
        openScopes.pop_back();
}

bool IsUserInputActive()
{
    return !openScopes.empty() && openScopes.back() == currentLoopLevel();
}
