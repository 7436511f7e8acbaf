#pragma once
// Waits of the user-interface thread inside a nested event loop: a message
// box, a script that waits for an animation or a delay. While one is open the
// program must not run text commands or desktop clicks that could close what
// is waiting underneath, and a running script's time limit does not count
// the time the user or an animation took.
#include <QtGlobal>

class ModalWaitScope
{
public:
    ModalWaitScope();
    ~ModalWaitScope();
    ModalWaitScope(const ModalWaitScope &) = delete;
    ModalWaitScope &operator=(const ModalWaitScope &) = delete;

private:
    bool m_counted;
};

// How many waits of the user-interface thread are open.
int ModalWaitDepth();
// Milliseconds the user-interface thread spent in waits since the program
// started, the one open now included (nested waits count once).
qint64 ModalWaitMs();
