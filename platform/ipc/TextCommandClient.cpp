/*
 * Delivers one text as a single frame over a fresh connection and turns the outcome into a Reply.
 * sendTo() encodes, connects through connectChecked(), sends, waits for one byte and closes the
 * descriptor; send() only adds the path lookup, and isRunning() stops after the connect. No state
 * is kept between calls.
 */
#include "platform/ipc/TextCommandClient.h"

#include "platform/ipc/LocalSocket.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/TextCommandWire.h"

#include <algorithm>

#include <unistd.h>

namespace TextCommandClient {

namespace {

// Connects and checks that the listening process is this user's: the
// descriptor, -1 when nobody listens, -2 when another user's process does.
constexpr int NotRunning = -1;
// Both codes are negative, so a plain "fd < 0" test covers them; a peer whose user cannot be read
// counts as Refused too.
constexpr int Refused = -2;

int connectChecked(const QString &socketPath)
{
    const int fd = LocalSocket::connectTo(socketPath, ConnectTimeoutMs);
    if (fd < 0)
        return NotRunning;
    uint uid = 0;
    if (!TextCommandWire::peerUid(fd, &uid) || uid != ::geteuid()) {
        ::close(fd);
        return Refused;
    }
    return fd;
}

} // namespace

Reply sendTo(const QString &socketPath, const QString &text, int replyTimeoutMs)
{
    Reply reply;
    if (socketPath.isEmpty())
        return reply;
    // Encoding comes before connecting, so a text that does not fit a frame never disturbs the
    // receiver.
    const QByteArray frame = TextCommandWire::encodeFrame(text);
    if (frame.isEmpty()) {
        reply.status = Status::Refused;
        return reply;
    }
    const int fd = connectChecked(socketPath);
    if (fd == NotRunning)
        return reply;
    if (fd == Refused) {
        reply.status = Status::Refused;
        return reply;
    }
    reply.status = Status::NoAnswer;
    // One deadline covers sending and waiting together. It starts after the connect, which has its
    // own limit, so a call with the defaults may block for about 1000 + 30000 ms.
    const QDeadlineTimer deadline(std::max(0, replyTimeoutMs)); // a negative time waits for nothing
    char answer = 0;
    const bool answered =
        LocalSocket::sendAll(fd, frame, deadline) && LocalSocket::receiveByte(fd, &answer, deadline);
    ::close(fd);
    if (!answered)
        return reply;
    reply.status = Status::Answered;
    reply.result = answer != 0;
    return reply;
}

Reply send(const QString &windowClass, const QString &text, int replyTimeoutMs)
{
    return sendTo(RuntimeFolder::socketPath(windowClass), text, replyTimeoutMs);
}

bool isRunning(const QString &windowClass)
{
    const QString path = RuntimeFolder::socketPath(windowClass);
    if (path.isEmpty())
        return false;
    const int fd = connectChecked(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace TextCommandClient
