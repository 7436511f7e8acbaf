#pragma once
// The wire format of a text command between the programs: the client sends a
// 4-byte big-endian length and that many bytes of UTF-8 (at most 64 KiB) and
// waits for one reply byte, sent after the receiver has run the command (for
// the runtime: 1 when the command was known, 0 otherwise).
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace TextCommandWire {

constexpr qsizetype MaxTextBytes = 64 * 1024;
constexpr qsizetype HeaderBytes = 4;

// Header plus UTF-8 body; empty when the text is too long for one frame.
QByteArray encodeFrame(const QString &text);

// The length in a complete 4-byte header.
quint32 decodeLength(const char *header);

// The user id of the process at the other end of a connected local socket
// descriptor; false when the system does not tell.
bool peerUid(qintptr socketDescriptor, uint *uid);

} // namespace TextCommandWire
