#include "platform/ipc/TextCommandClient.h"

#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/TextCommandWire.h"

#include <QElapsedTimer>
#include <QLocalSocket>

#include <unistd.h>

namespace TextCommandClient {

namespace {

// Connects and checks that the listening process is this user's.
enum class ConnectResult { Connected, NotRunning, Refused };

ConnectResult connectChecked(QLocalSocket &socket, const QString &socketPath)
{
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return ConnectResult::NotRunning;
    uint uid = 0;
    if (!TextCommandWire::peerUid(socket.socketDescriptor(), &uid) || uid != ::geteuid()) {
        socket.abort();
        return ConnectResult::Refused;
    }
    return ConnectResult::Connected;
}

} // namespace

Reply sendTo(const QString &socketPath, const QString &text, int replyTimeoutMs)
{
    Reply reply;
    if (socketPath.isEmpty())
        return reply;
    const QByteArray frame = TextCommandWire::encodeFrame(text);
    if (frame.isEmpty()) {
        reply.status = Status::Refused;
        return reply;
    }
    QLocalSocket socket;
    switch (connectChecked(socket, socketPath)) {
    case ConnectResult::NotRunning:
        return reply;
    case ConnectResult::Refused:
        reply.status = Status::Refused;
        return reply;
    case ConnectResult::Connected:
        break;
    }

    reply.status = Status::NoAnswer;
    QElapsedTimer clock;
    clock.start();
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        const int left = replyTimeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0 || !socket.waitForBytesWritten(left)) {
            socket.abort();
            return reply;
        }
    }
    while (socket.bytesAvailable() < 1) {
        const int left = replyTimeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left)) {
            socket.abort();
            return reply;
        }
    }
    char answer = 0;
    socket.read(&answer, 1);
    socket.disconnectFromServer();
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
    QLocalSocket socket;
    const bool running = connectChecked(socket, path) == ConnectResult::Connected;
    socket.abort();
    return running;
}

} // namespace TextCommandClient
