#pragma once
// The browser engine's one road to the network: a small HTTP proxy on
// 127.0.0.1, on a thread of its own, through which the engine is told to send
// everything a theme's page asks for (the page, its frames, fetch, XHR,
// forms, WebSockets, pictures, fonts, scripts, and WebRTC's TURN over TCP and
// TLS; WebRTC's UDP is switched off in the engine). A page cannot reach it
// nor change it: it sits below every frame.
//
// It connects only to public addresses of the internet. A destination is
// judged on the address the proxy itself resolved and then connects to, so a
// name that resolves to 127.0.0.1 is refused like 127.0.0.1 itself: loopback,
// private (RFC 1918, unique local), link-local, shared (100.64/10),
// multicast, documentation and reserved addresses are refused with 403.
//
// Requests: "CONNECT host:port" (https, wss, TURN over TCP and TLS) is
// tunnelled; "METHOD http://host[:port]/path" is forwarded, one request per
// connection. Nothing else is accepted.
#include <QHostAddress>
#include <QString>
#include <QStringList>

class WebProxy
{
public:
    // The proxy of the program, listening from the first call on; null when
    // it could not listen (the browser must then not be made).
    static WebProxy *Instance();

    quint16 port() const { return m_port; }

    // Whether the proxy may connect to the address.
    static bool IsPublicAddress(const QHostAddress &address);

    // Tests only (the program has no setting, argument or variable that
    // reaches it): the host name stands for a server of the web at that
    // address, which is let through although it is not public, so that a
    // test can show what a page may still load without a network. The
    // address itself stays refused under any other name.
    void SetStandInHostForTests(const QString &name, const QHostAddress &address);

    // The destinations refused so far, "host:port", oldest first (any thread).
    QStringList refused() const;
    void clearRefused();

private:
    WebProxy() = default;
    quint16 m_port = 0;
};
