#pragma once
// A pipe that wakes a thread blocked in poll() on its X connection: the
// thread polls readFd() beside the connection, others call wake().
namespace vt::x11 {

class WakePipe
{
public:
    WakePipe() = default;
    ~WakePipe() { close(); }
    WakePipe(const WakePipe &) = delete;
    WakePipe &operator=(const WakePipe &) = delete;

    // False when no pipe could be made.
    bool open();
    void close();
    bool isOpen() const { return m_fds[0] >= 0; }
    int readFd() const { return m_fds[0]; }
    // Safe from any thread; wakes at most one poll.
    void wake();
    // Reads what the wakes left, so the next poll blocks again.
    void drain();

private:
    int m_fds[2] = {-1, -1};
};

} // namespace vt::x11
