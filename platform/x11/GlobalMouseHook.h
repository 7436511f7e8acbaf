#pragma once
// Every pointer event of the X session, whichever window it goes to, read
// with the RECORD extension on a thread and an X connection of its own.
//
// The signals are emitted on the hook's thread: connect receivers that live
// on another thread and Qt queues the calls to them. Presses, releases and
// wheel steps are each reported; moves are merged while the receiver has not
// caught up: moved() announces that the pointer moved, and takeMove() gives
// the latest position, so a busy receiver is never flooded and never misses
// where the pointer came to rest.
#include <QObject>
#include <QPoint>

#include <atomic>
#include <memory>

namespace vt::x11 {

class GlobalMouseHook : public QObject
{
    Q_OBJECT
public:
    enum Kind { Press, Release, Wheel };
    Q_ENUM(Kind)

    explicit GlobalMouseHook(QObject *parent = nullptr);
    ~GlobalMouseHook() override;

    // Starts reading; false when there is no display or no RECORD extension.
    bool start();
    // Stops reading and waits for the thread; safe to call twice.
    void stop();
    bool isRunning() const;

    // The latest pointer position (root-window pixels) and the buttons held
    // then (the X state mask: 0x100 is the left button); the next move is
    // announced again.
    QPoint takeMove(int *buttons = nullptr);

    // The X state mask bit of the left button.
    static constexpr int LeftButtonMask = 0x100;

Q_SIGNALS:
    void moved();
    // Press and Release: button 1 left, 2 middle, 3 right. Wheel: button +1
    // for a step up, -1 for a step down. pos: root-window pixels. time: the
    // server's time of the event in milliseconds (it wraps after 49 days).
    void pointerEvent(vt::x11::GlobalMouseHook::Kind kind, QPoint pos, int button, quint32 time);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vt::x11
