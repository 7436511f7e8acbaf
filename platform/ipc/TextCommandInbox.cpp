/*
 * Holds work in one queue and runs it from the event loop once the ready test allows it. post()
 * and keep() both end in add(), which starts the retry timer and asks for an early look through
 * wake(); timer and wake() lead to runWaiting(), which empties the queue from the front. Only
 * entries marked as commands count towards the bound.
 */
#include "platform/ipc/TextCommandInbox.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

TextCommandInbox::TextCommandInbox(ReadyTest ready, Log log, int retryMs, QObject *parent)
    : QObject(parent), m_ready(std::move(ready)), m_log(std::move(log)), m_retry(new QTimer(this))
{
    m_retry->setInterval(retryMs);
    connect(m_retry, &QTimer::timeout, this, &TextCommandInbox::runWaiting);
}

TextCommandInbox::~TextCommandInbox() = default;

int TextCommandInbox::waitingCommands() const
{
    return int(std::count_if(m_waiting.begin(), m_waiting.end(), [](const Kept &k) { return k.command; }));
}

bool TextCommandInbox::post(std::function<void()> work, const QString &what)
{
    if (waitingCommands() >= MaxWaiting) {
        // Only the first refusal is logged; the rest are counted and told as a sum once the queue
        // is empty.
        if (m_refused++ == 0 && m_log)
            m_log(QStringLiteral("%1 was refused: %2 commands wait already until the program may run them; "
                                 "later ones are refused too")
                      .arg(what)
                      .arg(MaxWaiting));
        return false;
    }
    add({std::move(work), true}, what);
    return true;
}

void TextCommandInbox::keep(std::function<void()> work, const QString &what)
{
    add({std::move(work), false}, what);
}

void TextCommandInbox::add(Kept kept, const QString &what)
{
    // A command taken while the program may run it is no news.
    if (m_log && (!kept.command || (m_ready && !m_ready())))
        m_log(QStringLiteral("%1 waits until the program may run it").arg(what));
    m_waiting.push_back(std::move(kept));
    // The timer covers the case where the early look finds the program busy and nobody calls
    // wake() later.
    if (!m_retry->isActive())
        m_retry->start();
    wake();
}

void TextCommandInbox::wake()
{
    if (m_waiting.empty())
        return;
    // From the event loop: never inside the caller's own step.
    QPointer<TextCommandInbox> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->runWaiting();
    });
}

// Drops the program's own kept work as well as commands. Work that is running goes on, and its
// loop in runWaiting() then finds the queue empty.
void TextCommandInbox::clear()
{
    m_waiting.clear();
    m_retry->stop();
    m_refused = 0;
}

void TextCommandInbox::runWaiting()
{
    // Work that waits (a dialog of its own) sees the next look as busy
    // anyway; this keeps it from running the rest from inside itself.
    if (m_running)
        return;
    m_running = true;
    QPointer<TextCommandInbox> self(this);
    // The ready test is asked again before each piece, since the one before may have made the
    // program busy.
    while (self && !m_waiting.empty() && (!m_ready || m_ready())) {
        // Work is taken out of the queue before it runs, so it may itself post, keep or clear, or
        // even delete the inbox, which self detects.
        const std::function<void()> work = std::move(m_waiting.front().work);
        m_waiting.pop_front();
        work();
    }
    if (!self)
        return;
    m_running = false;
    if (m_waiting.empty()) {
        m_retry->stop();
        if (m_refused > 0 && m_log)
            m_log(QStringLiteral("%1 text commands were refused while the inbox was full").arg(m_refused));
        m_refused = 0;
    }
}
