/*
 * Keeps a non-blocking pipe whose bytes serve only as wake signals, so neither writing nor
 * draining can stall a thread.
 */
#include "platform/x11/WakePipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace vt::x11 {

bool WakePipe::open()
{
    close();
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    m_fds[0] = m_fds[1] = -1;
    return false;
}

void WakePipe::close()
{
    for (int &fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void WakePipe::wake()
{
    if (m_fds[1] < 0)
        return;
    const char byte = 1;
    // A full pipe refuses the byte, but its unread bytes already wake the poll.
    [[maybe_unused]] const ssize_t n = ::write(m_fds[1], &byte, 1);
}

void WakePipe::drain()
{
    char buffer[64];
    while (m_fds[0] >= 0 && ::read(m_fds[0], buffer, sizeof buffer) > 0) {
    }
}

} // namespace vt::x11
