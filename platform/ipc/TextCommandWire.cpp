/*
 * Builds and reads the length-prefixed frame of a text command and asks the system which user runs
 * the process at the other end of a socket.
 */
#include "platform/ipc/TextCommandWire.h"

#include <QtEndian>

#include <sys/socket.h>
#include <sys/types.h>

namespace TextCommandWire {

QByteArray encodeFrame(const QString &text)
{
    const QByteArray body = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 40000 two-byte letters make 80000 bytes and
    // give an empty frame.
    if (body.size() > MaxTextBytes)
        return {};
    QByteArray frame(HeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    return frame + body;
}

quint32 decodeLength(const char *header)
{
    return qFromBigEndian<quint32>(header);
}

bool peerUid(qintptr socketDescriptor, uint *uid)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (socketDescriptor < 0
        || ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0
        || len != sizeof(cred))
        return false;
    *uid = cred.uid;
    return true;
}

} // namespace TextCommandWire
