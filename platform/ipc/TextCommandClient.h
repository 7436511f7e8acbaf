#pragma once
// Sends one text command to the program that owns a window class, in the wire
// format of TextCommandWire, and waits for its one reply byte. The call blocks
// the calling thread (never its event loop, so nothing re-enters the caller)
// and may be made from any thread. A program never sends to a server of its
// own thread: it would only time out.
#include <QString>

namespace TextCommandClient {

enum class Status {
    NotRunning, // nobody listens: the window does not exist
    Answered,   // the receiver ran the command; see Reply::result
    NoAnswer,   // connected and sent, but no reply came in time
    Refused,    // the text is too long for one frame, or the socket
                // belongs to another user
};

struct Reply
{
    Status status = Status::NotRunning;
    bool result = false; // the receiver's answer when Answered
};

// Default time the receiver may take to run the command: the runtime may show
// a question ("Replace Theme?") before it answers.
constexpr int DefaultReplyTimeoutMs = 30000;
constexpr int ConnectTimeoutMs = 1000;

// To the socket of a window class in this user's runtime folder.
Reply send(const QString &windowClass, const QString &text,
           int replyTimeoutMs = DefaultReplyTimeoutMs);
// To an explicit socket path.
Reply sendTo(const QString &socketPath, const QString &text,
             int replyTimeoutMs = DefaultReplyTimeoutMs);

// True when a server answers the connect on that window class's socket.
bool isRunning(const QString &windowClass);

} // namespace TextCommandClient
