#pragma once
// A periodic timer of millisecond precision for the media wallpapers. Its
// ticks run on the thread that owns it (the user-interface thread); a tick
// that falls due while the previous one still runs is merged into it.
#include <QObject>

#include <functional>

class QTimer;

class TMMTimer : public QObject
{
    Q_OBJECT
public:
    explicit TMMTimer(QObject *parent = nullptr);
    ~TMMTimer() override;

    bool Enabled() const;
    // Starts or stops; setting the same state again does nothing.
    void SetEnabled(bool on);
    // The period in milliseconds (default 1000); a running timer restarts
    // with the new period. The name is the one the callers know.
    unsigned Internal() const;
    void SetInternal(unsigned ms);

    // Runs on every tick with the timer as sender.
    std::function<void(TMMTimer *sender)> OnTimer;

private:
    QTimer *m_timer = nullptr;
};
