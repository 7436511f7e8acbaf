#pragma once
// Where a program keeps text commands (and the work they lead to) that came
// while it could not run them: inside a wait of the theme, a load or a modal
// dialog. Kept work runs in the order it came, on the thread of the inbox,
// as soon as the program may run it again.
//
// At most MaxWaiting text commands wait: a sender that keeps sending while
// the program waits grows neither memory nor, later, a box per command. A
// command beyond the bound is refused (post answers false), told once in the
// log until the inbox has emptied again. The program's own deferred work
// (a load it started, its Exit) is never refused.
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QTimer;

class TextCommandInbox : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxWaiting = 64;
    // True while kept work may run.
    using ReadyTest = std::function<bool()>;
    using Log = std::function<void(const QString &line)>;

    // Looks again every retryMs while work waits and the program is busy.
    explicit TextCommandInbox(ReadyTest ready, Log log = {}, int retryMs = 50, QObject *parent = nullptr);
    ~TextCommandInbox() override;

    // Keeps a text command's work; false (and nothing kept) when MaxWaiting
    // text commands wait already. what names the command for the log.
    bool post(std::function<void()> work, const QString &what);
    // Keeps the program's own work, whatever waits.
    void keep(std::function<void()> work, const QString &what);
    // Runs what waits now when the program may, else at the next look.
    void wake();
    void clear();

    int size() const { return int(m_waiting.size()); }
    bool isEmpty() const { return m_waiting.empty(); }

private:
    struct Kept
    {
        std::function<void()> work;
        bool command = false;
    };
    void add(Kept kept, const QString &what);
    void runWaiting();
    int waitingCommands() const;

    ReadyTest m_ready;
    Log m_log;
    QTimer *m_retry = nullptr;
    std::deque<Kept> m_waiting;
    int m_refused = 0;
    bool m_running = false;
};
