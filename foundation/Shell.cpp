/*
 * Turns a target text into an action in two steps: a plan is made first, without starting
 * anything, and is then carried out through the current launcher. Planning tries folder words,
 * addresses and existing files before command words, and refuses what must come from the user's
 * input but does not. Carrying out a plan asks the user where its kind calls for it, on the
 * user-interface thread, and reports failure as false. The remaining functions are small helpers
 * around the launcher, the text command client, waiting and parsing.
 */
#include "foundation/Shell.h"

#include "foundation/DebugLog.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/ini/IniDocument.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/os/Launcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <unistd.h>

namespace {

// The words are decoded as UTF-8 because the lists hold Chinese spellings too.
bool isOneOf(const QString &target, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (SameTextTrim(target, QString::fromUtf8(word)))
            return true;
    return false;
}

bool isAddress(const QString &target)
{
    return StartsTextTrim(target, QStringLiteral("http://")) || StartsTextTrim(target, QStringLiteral("https://"))
        || StartsTextTrim(target, QStringLiteral("ftp://")) || StartsTextTrim(target, QStringLiteral("www."));
}

// Power-off and reboot delays: whole non-negative seconds, else none.
int delaySeconds(const QString &parameters)
{
    const QString t = parameters.trimmed();
    if (t.isEmpty())
        return 0;
    // isDigit also accepts the digits of other scripts, so the second test keeps only 0 to 9. A
    // sign or a point fails here: "-5" and "1.5" both give 0.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > '9')
            return 0;
    bool ok = false;
    const int seconds = t.toInt(&ok);
    // Too large a number for an int, such as "3000000000", gives 0 as well.
    return ok ? seconds : 0;
}

// File types that run code when their handler opens them.
bool runsCode(const QFileInfo &file)
{
    // Folders usually carry the execute permission too, hence the isFile test.
    if (file.isFile() && file.isExecutable())
        return true;
    static const char *const kinds[] = {
        "application/x-executable", "application/x-sharedlib", "application/x-pie-executable",
        "application/x-shellscript", "application/x-desktop", "application/x-ms-dos-executable",
        "application/x-msdownload", "application/x-msi", "application/vnd.microsoft.portable-executable",
        "application/x-ms-shortcut", "application/x-bat", "application/java-archive", "application/x-java-jnlp-file",
        "text/x-python", "text/x-python3", "application/x-perl", "application/x-ruby", "application/x-php",
        "application/x-appimage", "application/vnd.appimage", "application/vnd.flatpak", "application/vnd.flatpak.ref",
        "application/vnd.debian.binary-package", "application/x-rpm", "application/x-csh",
    };
    // The type is compared with inherits, so a type derived from a listed one counts as well.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    for (const char *kind : kinds)
        if (type.inherits(QString::fromLatin1(kind)))
            return true;
    return false;
}

// Text for people to read, in the question and in the remembered line; the quotes show where each
// argument ends. The launcher is given the list itself.
QString quotedArguments(const QStringList &arguments)
{
    QStringList out;
    for (const QString &a : arguments)
        out << QLatin1Char('"') + a + QLatin1Char('"');
    return out.join(QLatin1Char(' '));
}

// Runs on the user-interface thread when there is one: the question is
// asked there and settings.ini belongs to it.
template <class F>
auto onUserInterfaceThread(F work) -> decltype(work())
{
    // On the user-interface thread itself the work must run directly, since a blocking queued call
    // to the own thread would deadlock. Without an application there is no thread to hand it to.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return work();
    decltype(work()) result{};
    // Capturing by reference holds because the caller waits here until the work is done. The
    // user-interface thread must be running its event loop, or the wait does not end.
    QMetaObject::invokeMethod(app, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

// The text is looked up in the current language inside the call, so lookup and question both
// happen on the user-interface thread. Nothing is stored, so each call asks again.
bool confirmed(const char *question)
{
    return onUserInterfaceThread([question] { return ShowMsgBox(GetLangText(QString::fromLatin1(question)), 2) == 1; });
}

// A program or command line asks once per theme and target.
bool confirmedProgram(const ShellPlan &plan, const ShellContext &context)
{
    return onUserInterfaceThread([&plan, &context] {
        const QString section = ShellConfirmSection();
        const QString key = ShellConfirmKey(context.themeId, plan);
        // Any non-empty value counts as an earlier Yes. A No is not written, so the same target
        // asks again next time.
        if (!ReadSettingStr(section, key, QString()).isEmpty())
            return true;
        // A file that its handler will run has no program in the plan, only a URL, so its path is
        // shown instead.
        const QString what = plan.program.isEmpty() ? plan.url.toLocalFile() : plan.program;
        QString text = GetLangText(QStringLiteral("This theme wants to start a program:")) + QStringLiteral("\n\n")
            + what;
        if (!plan.arguments.isEmpty())
            text += QStringLiteral("\n") + GetLangText(QStringLiteral("Arguments:")) + QLatin1Char(' ')
                + quotedArguments(plan.arguments);
        if (!plan.workFolder.isEmpty())
            text += QStringLiteral("\n") + GetLangText(QStringLiteral("Folder:")) + QLatin1Char(' ') + plan.workFolder;
        text += QStringLiteral("\n\n") + GetLangText(QStringLiteral("Allow it? The answer is remembered for this theme."));
        if (ShowMsgBox(text, 4) != 1)
            return false;
        // One line, readable by whoever looks at the file.
        QString remembered = (context.themeId + QStringLiteral(": ") + what + QLatin1Char(' ')
                              + quotedArguments(plan.arguments))
                                 .simplified();
        // The value must not be empty, because an empty one reads as not yet answered.
        WriteSettingStr(section, key, remembered.isEmpty() ? QStringLiteral("1") : remembered, QString(), true);
        return true;
    });
}

// The kind is kept beside the refusal, so a caller of the plan can still see what sort of target
// it was.
ShellPlan refused(ShellTargetKind kind, const QString &reason)
{
    ShellPlan plan;
    plan.kind = kind;
    plan.decision = ShellDecision::Refuse;
    plan.reason = reason;
    return plan;
}

// Programs, command lines and power and session words: only from the
// user's input; the session words need no question.
void gate(ShellPlan &plan, const ShellContext &context, ShellDecision allowed)
{
    // Only the decision and the reason change on refusal; the kind, program and arguments already
    // filled in stay in the plan.
    if (!context.fromUserInput) {
        plan.decision = ShellDecision::Refuse;
        plan.reason = QStringLiteral("not started by the user's input");
        return;
    }
    plan.decision = allowed;
}

} // namespace

QString ResolveShellTarget(const QString &target)
{
    const QString t = target.trimmed();
    // An empty target opens the computer view, so it never reaches the file lookup below.
    if (t.isEmpty() || isOneOf(t, {"My Computer", "Computer", "我的电脑", "电脑"}))
        return QStringLiteral("computer:///");
    if (isOneOf(t, {"My Music", "Music"}))
        return MyMusicPath();
    if (isOneOf(t, {"My Pictures", "Pictures", "Picture"}))
        return MyPicturesPath();
    if (isOneOf(t, {"My Document", "Document", "我的文档", "文档"}))
        return MyDocumentsPath();
    if (isOneOf(t, {"RecycleBin", "回收站", "Recycle Bin"}))
        return QStringLiteral("trash:///");
    if (isOneOf(t, {"Network", "网络", "网上邻居"}))
        return QStringLiteral("network:///");
    if (isOneOf(t, {"Desktop", "桌面"}))
        return DesktopPath();
    // Answered before the file lookup, so a file with one of these names is not opened in their
    // place.
    if (isOneOf(t, {"RasLink", "OpenRasLink", "ControlPanel", "控制面板", "Control Panel"}))
        return {};
    if (isOneOf(t, {"Internet Explorer", "Browser", "IE"}))
        return IsChineseLang() ? QStringLiteral("https://www.baidu.com/") : QStringLiteral("https://www.bing.com/");
    if (isAddress(t))
        return t;
    const QString full = GetFullPath(t);
    // QFileInfo understands local paths only, so a result that still looks like a URL is not
    // tested as a file.
    if (!full.contains(QLatin1String("://")) && QFileInfo::exists(full))
        return full;
    return {};
}

ShellPlan PlanShellCommand(const QString &target, const QString &parameters, const QString &workFolder,
                           const ShellContext &context)
{
    const QString t = target.trimmed();
    const QString params = parameters.trimmed();
    QString folder = workFolder.trimmed();
    // These words are refused before resolving, so the log gets a specific reason instead of the
    // general one at the end.
    if (isOneOf(t, {"RasLink", "OpenRasLink"}))
        return refused(ShellTargetKind::None, QStringLiteral("there is no dial-up window on this desktop"));
    if (isOneOf(t, {"ControlPanel", "控制面板", "Control Panel"}))
        return refused(ShellTargetKind::None, QStringLiteral("there is no single control panel on this desktop"));
    if (isOneOf(t, {"Shutdown Dialog"}))
        return refused(ShellTargetKind::None, QStringLiteral("there is no desktop-neutral shut-down dialog"));

    const QString resolved = ResolveShellTarget(t);
    // A target that resolves is settled in this block; the command words further down are reached
    // only when nothing was found.
    if (!resolved.isEmpty()) {
        ShellPlan plan;
        plan.decision = ShellDecision::Open;
        if (resolved.contains(QLatin1String("://")) || isAddress(resolved)) {
            plan.kind = isAddress(resolved) ? ShellTargetKind::Address : ShellTargetKind::Folder;
            plan.url = QUrl::fromUserInput(resolved);
            return plan;
        }
        const QFileInfo info(resolved);
        plan.url = QUrl::fromLocalFile(info.absoluteFilePath());
        if (info.isDir()) {
            plan.kind = ShellTargetKind::Folder;
            return plan;
        }
        // Documents and folders skip the gate, so they open whether or not the user's input
        // started the action. The parameters are not used for them.
        if (!runsCode(info)) {
            plan.kind = ShellTargetKind::Document;
            return plan;
        }
        plan.kind = ShellTargetKind::Program;
        // An executable is started directly: the URL is cleared and the program set. A file that
        // only its handler can run keeps the URL and an empty program, which is how
        // RunShellCommand and the confirmation tell the two apart.
        if (info.isExecutable()) {
            plan.program = info.absoluteFilePath();
            // The whole text is one argument: "-a -b" arrives as a single "-a -b", unlike after
            // "Run", where the line is split.
            plan.arguments = params.isEmpty() ? QStringList() : QStringList{params};
            // Without a given folder the program starts in its own.
            plan.workFolder = folder.isEmpty() ? info.absolutePath() : folder;
            plan.url = QUrl();
        }
        gate(plan, context, ShellDecision::Ask);
        return plan;
    }

    ShellPlan plan;
    if (isOneOf(t, {"Run", "运行"})) {
        plan.kind = ShellTargetKind::RunLine;
        // Quotes group words: "my tool" -x 1, with the quotes typed, gives the program my tool and
        // the arguments -x and 1.
        const QStringList parts = QProcess::splitCommand(params);
        if (parts.isEmpty())
            return refused(ShellTargetKind::RunLine, QStringLiteral("\"Run\" without a command line"));
        plan.program = parts.first();
        plan.arguments = parts.mid(1);
        plan.workFolder = folder;
        gate(plan, context, ShellDecision::Ask);
        return plan;
    }
    struct Word {
        const char *spelling;
        const char *otherSpelling; // or null
        const char *command;
        ShellTargetKind kind;
    };
    // The third column is the spelling that RunShellCommand compares, so a new word needs a branch
    // there as well as a row here.
    static const Word words[] = {
        {"ShowDesktop", "显示桌面", "ShowDesktop", ShellTargetKind::Session},
        {"CloseMonitor", "Close Monitor", "CloseMonitor", ShellTargetKind::Session},
        {"Shutdown", nullptr, "Shutdown", ShellTargetKind::Power},
        {"Restart", nullptr, "Restart", ShellTargetKind::Power},
        {"Logout", nullptr, "Logout", ShellTargetKind::Power},
        {"Sleep", nullptr, "Sleep", ShellTargetKind::Power},
    };
    for (const Word &w : words)
        if (isOneOf(t, {w.spelling}) || (w.otherSpelling && isOneOf(t, {w.otherSpelling}))) {
            plan.kind = w.kind;
            plan.command = QString::fromLatin1(w.command);
            if (plan.command == QLatin1String("CloseMonitor")) {
                // This delay may have a fraction, unlike the whole seconds of the two power words
                // below. Text that is not a number means no delay.
                if (!TryTextToFloat(params, plan.delaySeconds))
                    plan.delaySeconds = 0;
            } else if (plan.command == QLatin1String("Shutdown") || plan.command == QLatin1String("Restart")) {
                plan.delaySeconds = delaySeconds(params);
            }
            // Both kinds need the user's input, but only the power words are then marked as
            // needing a question.
            gate(plan, context, w.kind == ShellTargetKind::Power ? ShellDecision::Ask : ShellDecision::Open);
            return plan;
        }
    return refused(ShellTargetKind::None, QStringLiteral("it names no file, folder, address or command"));
}

QString ShellConfirmSection()
{
    return QStringLiteral("ShortcutPrograms");
}

// The key covers the theme, the program or URL, the arguments and the work folder, so changing one
// of them makes the question appear again.
QString ShellConfirmKey(const QString &themeId, const ShellPlan &plan)
{
    // A digest: the key must hold no character an ini line cannot.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QString &part) {
        hash.addData(part.toUtf8());
        // The zero byte ends each part, so the arguments "ab", "c" and "a", "bc" give different
        // digests.
        hash.addData(QByteArrayView("\0", 1));
    };
    add(themeId);
    add(plan.program.isEmpty() ? plan.url.toString() : plan.program);
    add(QString::number(plan.arguments.size()));
    for (const QString &a : plan.arguments)
        add(a);
    add(plan.workFolder);
    // The first 32 hex digits are kept, half of the SHA-256 digest. Changing the length or the
    // order of the parts would orphan the answers already stored.
    return QString::fromLatin1(hash.result().toHex().left(32));
}

bool RunShellCommand(const QString &target, const QString &parameters, const QString &workFolder, int showCommand,
                     const ShellContext &context)
{
    Q_UNUSED(showCommand);
    // An exception from planning, asking or starting ends here and becomes false, so callers need
    // no handler.
    try {
        const ShellPlan plan = PlanShellCommand(target, parameters, workFolder, context);
        const QString shown = target.trimmed().isEmpty() ? QStringLiteral("(empty)") : target.trimmed();
        if (plan.decision == ShellDecision::Refuse) {
            DebugLog(QStringLiteral("Shortcut \"%1\" not opened: %2").arg(shown, plan.reason));
            return false;
        }
        Launcher &launcher = CurrentLauncher();
        // Past the refusal, the kind alone selects the action and whether a question comes first;
        // Ask and Open are not told apart here.
        switch (plan.kind) {
        case ShellTargetKind::Document:
        case ShellTargetKind::Folder:
        case ShellTargetKind::Address: return launcher.openUrl(plan.url);
        case ShellTargetKind::Program:
        case ShellTargetKind::RunLine:
            if (!confirmedProgram(plan, context)) {
                DebugLog(QStringLiteral("Shortcut \"%1\" not opened: the user did not allow it").arg(shown));
                return false;
            }
            if (plan.program.isEmpty())
                return launcher.openUrl(plan.url);
            return launcher.startProgram(plan.program, plan.arguments, plan.workFolder);
        case ShellTargetKind::Session:
            if (plan.command == QLatin1String("ShowDesktop"))
                return launcher.toggleDesktop();
            // CloseMonitor reports no result, so true means only that the request was made.
            CloseMonitor(plan.delaySeconds);
            return true;
        case ShellTargetKind::Power: {
            const QString &c = plan.command;
            // The question stands on the left of &&, so the launcher is not called unless the
            // answer was Yes.
            if (c == QLatin1String("Shutdown"))
                return confirmed("Confirm Shutdown?") && launcher.power(PowerAction::PowerOff, int(plan.delaySeconds));
            if (c == QLatin1String("Restart"))
                return confirmed("Confirm Restart?") && launcher.power(PowerAction::Reboot, int(plan.delaySeconds));
            if (c == QLatin1String("Logout"))
                return confirmed("Confirm Logout?") && launcher.power(PowerAction::LogOut, 0);
            if (c == QLatin1String("Sleep"))
                return confirmed("Confirm Sleep?") && launcher.power(PowerAction::Suspend, 0);
            return false;
        }
        case ShellTargetKind::None: return false;
        }
    } catch (...) {
    }
    return false;
}

void CloseMonitor(double delaySeconds)
{
    // Negative, infinite and NaN delays count as none. 2.5 seconds becomes 2500 ms, while 0.0004
    // seconds rounds to 0 and acts at once.
    const qint64 ms = std::isfinite(delaySeconds) && delaySeconds > 0 ? RoundHalfEven(delaySeconds * 1000) : 0;
    QCoreApplication *app = QCoreApplication::instance();
    if (ms <= 0 || !app) {
        CurrentLauncher().monitorOff();
        return;
    }
    // QTimer takes an int here, so longer waits are cut to its maximum, about 24.8 days.
    const int delay = int(qMin<qint64>(ms, std::numeric_limits<int>::max()));
    // a timer on the user-interface thread: the caller may be a worker
    // without an event loop, and nothing sleeps meanwhile
    QMetaObject::invokeMethod(
        app, [delay, app] { QTimer::singleShot(delay, app, [] { CurrentLauncher().monitorOff(); }); },
        Qt::QueuedConnection);
}

void RunWithWScript(const QString &commandLine)
{
    const QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return;
    // The empty text stands for no chosen work folder.
    CurrentLauncher().startProgram(parts.first(), parts.mid(1), QString());
}

void ToggleDesktop()
{
    CurrentLauncher().toggleDesktop();
}

void KillWindowProcess(QWidget *window)
{
    // Every window a widget names belongs to this process; anything that is
    // not one of its own top-level windows (a child, a freed pointer) ends
    // nothing. The pointer is compared before it is used.
    if (!window || !QApplication::topLevelWidgets().contains(window) || !window->isWindow())
        return;
    // _exit runs no destructors or exit handlers and flushes no stdio buffers, so pending output
    // is written first.
    std::fflush(nullptr);
    ::_exit(0);
}

QString GetComputerNameText()
{
    return QSysInfo::machineHostName();
}

bool SendTextToWindowClass(const QString &windowClass, const QString &text)
{
    if (windowClass.trimmed().isEmpty())
        return false;
    // Success needs an answer from the receiver; every other status of the client gives false.
    return TextCommandClient::send(windowClass, text).status == TextCommandClient::Status::Answered;
}

bool SendWindowText(const QString &socketPath, const QString &text)
{
    if (socketPath.isEmpty())
        return false;
    return TextCommandClient::sendTo(socketPath, text).status == TextCommandClient::Status::Answered;
}

void DelayMs(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // The nested loop delivers other events during the wait, so slots and timers may run before
    // this returns. A caller must expect its own state to have changed.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void ParseIntPair(const QString &text, int &first, int &second, const QString &separator)
{
    first = 0;
    second = 0;
    if (separator.isEmpty() || !text.contains(separator))
        return;
    QString rest = text;
    QString head;
    // After the split, head holds the part before the separator and rest what follows it.
    SplitFirst(rest, separator, true, head);
    if (head.isEmpty() || rest.isEmpty())
        return;
    // Each part is converted on its own: "12xab" gives 12 and 0, while "x34" has already returned
    // with both 0.
    if (!TryTextToInt(head, first))
        first = 0;
    if (!TryTextToInt(rest, second))
        second = 0;
}

void FreeIniFile(std::unique_ptr<IniDocument> &document)
{
    // Destroying the document needs its full type, which the header only declares; this
    // translation unit includes it. An empty pointer is fine.
    document.reset();
}
