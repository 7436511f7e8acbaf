#include "foundation/DebugLog.h"

#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/TextCommandClient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

// A log window answers at once; a slow one must not hold up the program's end.
constexpr int ReplyTimeoutMs = 2000;
// Lines waiting for a slow log window; older ones are dropped beyond this.
constexpr size_t MaxQueuedLines = 2000;
// How long the path of the log window's socket is taken as found: it moves
// only with the runtime folder's variable, which is watched on every call.
constexpr std::chrono::seconds SocketPathKeptFor{10};
// How long the answer whether the socket is there is kept: the sources ask
// it several times in each refresh, every second. A log window of another
// program is heard within this time; a server of this program that opens or
// closes a socket has it asked again at once.
constexpr std::chrono::seconds ListeningKeptFor{1};

class LogSender
{
public:
    ~LogSender()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable())
            worker_.join();
        closeFile();
    }

    // Hands a line over; `line` formats it, and is called only when the
    // line goes somewhere (stderr, or a log window that listens).
    template <class Format>
    void post(const Format &line, bool echo)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool toStderr = echo && toStderr_;
        // The one window search of a line: without a log window nothing is
        // handed over, so the sending thread is not woken for each line of a
        // program that logs every second.
        const bool toWindow = !stopping_ && logWindowListens();
        const bool toFile = echo && !file_.isEmpty();
        if (!toStderr && !toWindow && !toFile)
            return;
        const QString text = line();
        if (toFile)
            appendToFile(text);
        if (toStderr) {
            const QByteArray bytes = text.toUtf8();
            std::fprintf(stderr, "%s\n", bytes.constData());
        }
        if (!toWindow)
            return;
        if (queue_.size() >= MaxQueuedLines)
            queue_.pop_front();
        queue_.push_back(text);
        ++posted_;
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
        wake_.notify_all();
    }

    bool listening()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return !stopping_ && logWindowListens();
    }

    bool flush(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const quint64 target = posted_;
        return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return handled_ + dropped() >= target; });
    }

    QString windowClass()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return windowClass_;
    }
    void setWindowClass(const QString &name)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        windowClass_ = name;
        socketKnown_ = false;
        listeningKnown_ = false;
    }
    void setToStderr(bool enabled)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        toStderr_ = enabled;
    }
    void setFile(const QString &path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closeFile();
        file_ = path;
    }
    QString file()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return file_;
    }

private:
    // Under the lock. A line that cannot be written is lost quietly: the log
    // is no place to report the log.
    void appendToFile(const QString &text)
    {
        if (!out_) {
            const QString folder = QFileInfo(file_).absolutePath();
            if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            out_ = std::fopen(QFile::encodeName(file_).constData(), "ae");
            if (!out_)
                return;
        }
        const QByteArray bytes = text.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out_);
        std::fflush(out_);
        if (std::ftell(out_) >= DebugLogFileLimit) {
            closeFile();
            const QByteArray name = QFile::encodeName(file_);
            std::rename(name.constData(), (name + ".1").constData());
        }
    }
    void closeFile()
    {
        if (out_)
            std::fclose(out_);
        out_ = nullptr;
    }

    // Under the lock. Finding the socket checks (and makes) the runtime
    // folder, which is asked every second by the sources' events: the path
    // found is kept for a while, and found anew at once for another window
    // class or runtime folder. Whether the socket is there is one system
    // call, kept for a second, so that a log window is heard soon after it
    // opens.
    bool logWindowListens()
    {
        const auto now = std::chrono::steady_clock::now();
        const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
        if (!socketKnown_ || now - socketFoundAt_ >= SocketPathKeptFor || runtimeDir != socketRuntimeDir_) {
            const QString socket = RuntimeFolder::socketPath(windowClass_);
            socket_ = socket.isEmpty() ? QByteArray() : QFile::encodeName(socket);
            socketRuntimeDir_ = runtimeDir;
            socketFoundAt_ = now;
            socketKnown_ = true;
            listeningKnown_ = false;
        }
        const quint64 sockets = RuntimeFolder::socketsChanged();
        if (!listeningKnown_ || now - listeningAskedAt_ >= ListeningKeptFor || sockets != listeningSockets_) {
            listening_ = !socket_.isEmpty() && ::access(socket_.constData(), F_OK) == 0;
            listeningAskedAt_ = now;
            listeningSockets_ = sockets;
            listeningKnown_ = true;
        }
        return listening_;
    }

    quint64 dropped() const { return posted_ - handled_ - quint64(queue_.size()) - inFlight_; }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            const QString line = queue_.front();
            queue_.pop_front();
            const QString target = windowClass_;
            inFlight_ = 1;
            lock.unlock();
            TextCommandClient::send(target, line, ReplyTimeoutMs);
            lock.lock();
            inFlight_ = 0;
            ++handled_;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<QString> queue_;
    std::thread worker_;
    QString windowClass_ = QStringLiteral("TfrmNubrickLog");
    quint64 posted_ = 0;
    quint64 handled_ = 0;
    quint64 inFlight_ = 0;
    bool stopping_ = false;
    bool toStderr_ = true;
    QString file_;
    std::FILE *out_ = nullptr;
    // The socket path of windowClass_ as last found (logWindowListens).
    QByteArray socket_;
    QByteArray socketRuntimeDir_;
    std::chrono::steady_clock::time_point socketFoundAt_;
    bool socketKnown_ = false;
    std::chrono::steady_clock::time_point listeningAskedAt_;
    quint64 listeningSockets_ = 0;
    bool listening_ = false;
    bool listeningKnown_ = false;
};

LogSender &sender()
{
    static LogSender instance;
    return instance;
}

} // namespace

QString DebugLogLine(const QString &text)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return QStringLiteral("[%1 %2]: %3")
        .arg(locale.toString(now.date(), QLocale::ShortFormat), now.time().toString(QStringLiteral("HH:mm:ss")),
             text);
}

void DebugLog(const QString &text)
{
    sender().post([&text] { return DebugLogLine(text); }, true);
}

void DebugTrace(const QString &text)
{
    sender().post([&text] { return DebugLogLine(text); }, false);
}

bool DebugTraceWanted()
{
    return sender().listening();
}

bool FlushDebugLog(int timeoutMs)
{
    return sender().flush(timeoutMs);
}

QString DebugLogWindowClass()
{
    return sender().windowClass();
}

void SetDebugLogWindowClass(const QString &windowClass)
{
    sender().setWindowClass(windowClass);
}

void SetDebugLogToStderr(bool enabled)
{
    sender().setToStderr(enabled);
}

void SetDebugLogFile(const QString &path)
{
    sender().setFile(path);
}

QString DebugLogFile()
{
    return sender().file();
}

QString DefaultDebugLogFile(const QString &programName)
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/vantora/") + programName + QStringLiteral(".log");
}
