#include "foundation/Shell.h"

#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/ini/IniDocument.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/os/Launcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <unistd.h>

namespace {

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
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > '9')
            return 0;
    bool ok = false;
    const int seconds = t.toInt(&ok);
    return ok ? seconds : 0;
}

bool confirmed(const char *question)
{
    return ShowMsgBox(GetLangText(QString::fromLatin1(question)), 2) == 1;
}

void openResolved(const QString &resolved, const QString &parameters, const QString &workFolder)
{
    Launcher &launcher = CurrentLauncher();
    if (resolved.contains(QLatin1String("://")) || isAddress(resolved)) {
        launcher.openUrl(QUrl::fromUserInput(resolved));
        return;
    }
    const QFileInfo info(resolved);
    if (info.isFile() && info.isExecutable()) {
        launcher.startProgram(info.absoluteFilePath(), parameters.isEmpty() ? QStringList() : QStringList{parameters},
                              workFolder);
        return;
    }
    launcher.openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace

QString ResolveShellTarget(const QString &target)
{
    const QString t = target.trimmed();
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
    // no dial-up window and no single control panel on this desktop
    if (isOneOf(t, {"RasLink", "OpenRasLink", "ControlPanel", "控制面板", "Control Panel"}))
        return {};
    if (isOneOf(t, {"Internet Explorer", "Browser", "IE"}))
        return IsChineseLang() ? QStringLiteral("https://www.baidu.com/") : QStringLiteral("https://www.bing.com/");
    if (isAddress(t))
        return t;
    const QString full = GetFullPath(t);
    if (!full.contains(QLatin1String("://")) && QFileInfo::exists(full))
        return full;
    return {};
}

void RunShellCommand(const QString &target, const QString &parameters, const QString &workFolder, int showCommand)
{
    Q_UNUSED(showCommand);
    const QString t = target.trimmed();
    const QString params = parameters.trimmed();
    QString folder = workFolder.trimmed();
    const QString resolved = ResolveShellTarget(t);
    if (folder.isEmpty() && !t.isEmpty()) {
        const QFileInfo file(GetFullPath(t));
        if (file.isFile())
            folder = file.absolutePath();
    }
    if (!resolved.isEmpty()) {
        openResolved(resolved, params, folder);
        return;
    }
    Launcher &launcher = CurrentLauncher();
    if (isOneOf(t, {"Run", "运行"})) {
        if (!params.isEmpty())
            RunWithWScript(params);
    } else if (isOneOf(t, {"Shutdown Dialog"})) {
        // no desktop-neutral shut-down dialog exists here
    } else if (isOneOf(t, {"ShowDesktop", "显示桌面"})) {
        launcher.toggleDesktop();
    } else if (isOneOf(t, {"Shutdown"})) {
        if (confirmed("Confirm Shutdown?"))
            launcher.power(PowerAction::PowerOff, delaySeconds(params));
    } else if (isOneOf(t, {"Restart"})) {
        if (confirmed("Confirm Restart?"))
            launcher.power(PowerAction::Reboot, delaySeconds(params));
    } else if (isOneOf(t, {"Logout"})) {
        if (confirmed("Confirm Logout?"))
            launcher.power(PowerAction::LogOut, 0);
    } else if (isOneOf(t, {"Sleep"})) {
        if (confirmed("Confirm Sleep?"))
            launcher.power(PowerAction::Suspend, 0);
    } else if (isOneOf(t, {"CloseMonitor", "Close Monitor"})) {
        double seconds = 0;
        if (!TryTextToFloat(params, seconds))
            seconds = 0;
        CloseMonitor(seconds);
    }
}

void CloseMonitor(double delaySeconds)
{
    const qint64 ms = std::isfinite(delaySeconds) && delaySeconds > 0 ? RoundHalfEven(delaySeconds * 1000) : 0;
    QCoreApplication *app = QCoreApplication::instance();
    if (ms <= 0 || !app) {
        CurrentLauncher().monitorOff();
        return;
    }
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
    SplitFirst(rest, separator, true, head);
    if (head.isEmpty() || rest.isEmpty())
        return;
    if (!TryTextToInt(head, first))
        first = 0;
    if (!TryTextToInt(rest, second))
        second = 0;
}

void FreeIniFile(std::unique_ptr<IniDocument> &document)
{
    document.reset();
}
