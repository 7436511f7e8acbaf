/*
 * Keeps the lists of installed themes and of layout variants as function-local statics, moves
 * themes in and out as packages, and passes text commands to the peer program. The lists are
 * rebuilt from disk by their load functions and otherwise just read, so LoadSubLayoutList has to
 * run for a theme before GetBestSubLayout can choose among its variants. Peer commands meet in
 * sendToPeer, which decides between delivering, waiting and starting a program. File and web
 * opening goes through the current launcher, with the D-Bus file manager tried first for packages.
 */
#include "themes/ThemeCatalogue.h"

#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/ThemePackage.h"
#include "foundation/ValueText.h"
#include "foundation/IniStore.h"
#include "platform/ini/IniDocument.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr char ThemeInfoFileName[] = "theme.vnt";
constexpr char MainLayoutFileName[] = "layout.jui";

// Null until GetAppsIniValue loads the document, and null again after FreeAppsIni, so the next
// lookup reads the file afresh.
std::unique_ptr<IniDocument> &appsIni()
{
    static std::unique_ptr<IniDocument> doc;
    return doc;
}

bool openFolderOf(const QString &file)
{
    return CurrentLauncher().openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

void informMissing(const QString &text, const QString &path)
{
    ShowMsgBox(Lang(text) + QStringLiteral(" \"") + path + QLatin1Char('"'), 1);
}

// Sends to the peer's socket; only a peer that is not there at all is
// started (one that is busy or refuses the text is left alone).
// instanceLock: the lock the peer holds while it runs (none: empty). A peer
// that holds it but does not listen yet is starting: the command waits for
// it rather than starting a second one, which would find it running and end
// without the command.
bool sendToPeer(const QString &windowClass, const QString &program, const QString &text,
                bool startWhenAbsent, bool dropWhenStarting, const QString &instanceLock = QString())
{
    auto reply = TextCommandClient::send(windowClass, text);
    // Waiting makes sense just for a caller that would otherwise start the peer and that named a
    // lock. SendToDesigner names none, so an absent designer is started without delay.
    if (reply.status == TextCommandClient::Status::NotRunning && startWhenAbsent && !instanceLock.isEmpty()) {
        // The wait blocks the calling thread: with 10000 ms and a sleep of 50 ms per round there
        // are at most about 200 further sends.
        const QDeadlineTimer waited(RuntimeInstanceWaitMs);
        bool held = false;
        // The lock is tested again in every round. The loop ends when the peer can be reached,
        // when the lock is released (held becomes false and the code goes on to start a new peer),
        // or when the time is up with held still true.
        while (reply.status == TextCommandClient::Status::NotRunning
               && (held = SingleInstance::heldElsewhere(instanceLock)) && !waited.hasExpired()) {
            QThread::msleep(50);
            reply = TextCommandClient::send(windowClass, text);
        }
        // Neither listening nor ending: a second one would only end.
        if (reply.status == TextCommandClient::Status::NotRunning && held)
            return false;
    }
    // The peer is there, so nothing is started. True means that it answered; reply.result, its
    // verdict on the command, is not passed on.
    if (reply.status != TextCommandClient::Status::NotRunning)
        return reply.status == TextCommandClient::Status::Answered;
    if (!startWhenAbsent)
        return false;
    // The command is one argument of its own: no shell ever reads it.
    const QStringList arguments = dropWhenStarting ? QStringList() : QStringList{text};
    // The program name is joined without a separator, so ExePath must end in one. With a dropped
    // text the result still tells whether the program started.
    return CurrentLauncher().startProgram(ExePath() + program, arguments, ExePath());
}

// A Chinese interface tries "HomePageZh" before "HomePage"; a blank value falls back to the plain
// key. A "Zh" value that is filled in but is no http(s) address gives an empty URL, without a
// second try.
QUrl webPageAddress(const QString &key)
{
    const QString zh = key + QStringLiteral("Zh");
    QString address = IsChineseLang() ? SettingIni().readStr(QStringLiteral("Web"), zh, QString())
                                      : QString();
    if (address.trimmed().isEmpty())
        address = SettingIni().readStr(QStringLiteral("Web"), key, QString());
    const QUrl url(address.trimmed());
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return url;
    return {};
}

void openWebPage(const QString &key)
{
    const QUrl url = webPageAddress(key);
    if (!url.isEmpty())
        CurrentLauncher().openUrl(url);
}

} // namespace

int TThemeComparer::Compare(const TvtThemeInfo &left, const TvtThemeInfo &right)
{
    if (left.dt > right.dt)
        return -1;
    if (left.dt < right.dt)
        return 1;
    return 0;
}

std::vector<std::unique_ptr<TvtThemeInfo>> &ThemeList()
{
    static std::vector<std::unique_ptr<TvtThemeInfo>> list;
    return list;
}

QList<TSubLayoutInfo> &SubLayoutList()
{
    static QList<TSubLayoutInfo> list;
    return list;
}

TvtThemeInfo &CurThemeInfo()
{
    static TvtThemeInfo info;
    return info;
}

void LoadThemeList()
{
    auto &list = ThemeList();
    // Destroys the TvtThemeInfo objects of the previous load: pointers taken from the list must
    // not be kept across a call.
    list.clear();
    QStringList folders;
    ListSubFolders(ThemesPath(), folders, QString::fromLatin1(ThemeInfoFileName), true);
    // The folder names end in a slash, since the file name is appended directly. cleanPath removes
    // it, because with a trailing slash the link's target would be examined instead of the link.
    for (const QString &folder : std::as_const(folders)) {
        // Only real folders are themes (a link would bring in, and run, a
        // folder from anywhere); the loader and Remove refuse links too.
        if (QFileInfo(QDir::cleanPath(folder)).isSymLink())
            continue;
        auto info = std::make_unique<TvtThemeInfo>();
        // Themes made on Windows may spell the file "Theme.vnt".
        info->Init(ResolvePathCase(folder + QLatin1String(ThemeInfoFileName)));
        list.push_back(std::move(info));
    }
    // Themes with equal dates compare as 0 and so stay in the order in which ListSubFolders gave
    // them.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return TThemeComparer::Compare(*a, *b) < 0;
    });
}

// "layout_1920x1080.jui" gives w 1920, h 1080, ratio about 1.778 and strRatio "1920:1080". A
// refused name clears fileName and leaves the other fields as they were, so callers must test
// fileName first.
void ParseSubLayoutFileName(const QString &name, TSubLayoutInfo &info, const QString &folder)
{
    info.fileName.clear();
    if (name.trimmed().isEmpty() || IsSameText(name, QString::fromLatin1(MainLayoutFileName)))
        return;
    // The size starts after the first underscore: "my_layout_16x9.jui" yields "layout_16x9", whose
    // left part is no number, and is refused.
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return;
    QString size = name.mid(underscore + 1).trimmed();
    const qsizetype dot = size.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        size = size.left(dot).trimmed();
    const qsizetype x = size.indexOf(QLatin1Char('x'), 0, Qt::CaseInsensitive);
    int w = 0, h = 0;
    if (x >= 0) {
        if (!TryTextToInt(size.left(x).trimmed(), w))
            w = 0;
        if (!TryTextToInt(size.mid(x + 1).trimmed(), h))
            h = 0;
    }
    // Covers a missing "x" and unreadable numbers, which both leave 0 here, and keeps the division
    // below from a zero height.
    if (w == 0 || h == 0)
        return;
    QString base = folder.isEmpty() ? CurThemePath() : folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    info.ratio = float(w) / float(h);
    info.path = base + name;
    info.fileName = name;
    info.strRatio = QString(size).replace(QLatin1Char('x'), QLatin1Char(':'), Qt::CaseInsensitive);
    info.w = w;
    info.h = h;
}

void LoadSubLayoutList(const QString &themeFolder)
{
    auto &list = SubLayoutList();
    list.clear();
    QStringList files;
    ListFilesByExt(themeFolder, files, QStringLiteral("jui"), false);
    for (const QString &name : std::as_const(files)) {
        if (IsSameText(name, QString::fromLatin1(MainLayoutFileName)) || !name.contains(QLatin1Char('_')))
            continue;
        // A fresh entry per file, as the parser does not reset all fields.
        TSubLayoutInfo info;
        ParseSubLayoutFileName(name, info, themeFolder);
        if (!info.fileName.isEmpty())
            list.append(info);
    }
    // Exact ratios, larger first; a stable sort keeps ties in name order, so
    // the choice among equally near variants does not depend on chance.
    std::stable_sort(list.begin(), list.end(),
                     [](const TSubLayoutInfo &a, const TSubLayoutInfo &b) { return a.ratio > b.ratio; });
}

void GetBestSubLayout(TSubLayoutInfo &info, float themeRatio, float screenRatio)
{
    // Also clears path, w and h. They stay empty when the main layout wins, so the caller has to
    // build that path from fileName itself.
    info = TSubLayoutInfo();
    info.fileName = QString::fromLatin1(MainLayoutFileName);
    info.ratio = themeRatio;
    if (themeRatio == screenRatio)
        return;
    // The main layout sets the distance to beat. For a 1.778 theme on a 1.6 screen that is 0.178:
    // a 1.333 variant (0.267) loses, a 1.6 variant (0) wins.
    float best = std::fabs(screenRatio - themeRatio);
    for (const TSubLayoutInfo &entry : std::as_const(SubLayoutList())) {
        const float distance = std::fabs(screenRatio - entry.ratio);
        if (distance < best) {
            info = entry;
            best = distance;
        }
    }
}

bool ExportThemePackage(const QString &themeFolderName, QString &packageFile)
{
    packageFile.clear();
    if (themeFolderName.trimmed().isEmpty())
        return false;
    const QString folder = ThemesPath() + themeFolderName + QLatin1Char('/');
    if (!QFileInfo(folder).isDir()) {
        informMissing(QStringLiteral("Folder not Exists"), folder);
        return false;
    }
    const QString infoFile = ResolvePathCase(folder + QLatin1String(ThemeInfoFileName));
    if (!QFileInfo(infoFile).isFile()) {
        informMissing(QStringLiteral("Theme not Exists"), infoFile);
        return false;
    }
    QString error;
    // Kept apart from packageFile until packing has succeeded, so a failure leaves the caller's
    // value empty.
    QString archive;
    if (!MakeThemePackage(DataRootPath(), ThemesPath(), PackagedPath(), archive, QString(), QStringList(),
                          QStringLiteral(".vnp"), themeFolderName, &error)) {
        ShowMsgBox(Lang(QStringLiteral("The theme could not be packed:")) + QStringLiteral("\r\n") + GetLangDetail(error), 1);
        return false;
    }
    packageFile = archive;
    // Without a file manager the user would not learn where it went.
    ShowInFileManager(packageFile, QDBusConnection::sessionBus(), [archive] {
        ShowMsgBox(Lang(QStringLiteral("The theme was packed into")) + QStringLiteral(" \"") + archive
                       + QLatin1Char('"'),
                   0);
    });
    return true;
}

bool ImportThemePackage(const QString &packageFile, QString &themeFolderName)
{
    themeFolderName.clear();
    // The current theme's settings as the user left them are what a
    // reinstall carries over; once installed, the new copy's are read, and
    // the old ones are not written back over them.
    const QString configPath = ConfigIni().path();
    if (ConfigIni().isOpen() && QFileInfo(configPath).isFile())
        SaveConfigIni();
    QString found;
    if (!UnpackThemePackage(DataRootPath(), packageFile, QString::fromLatin1(ThemeInfoFileName), found, true,
                            true, Lang(QStringLiteral("Replace Theme?"))))
        return false;
    // found is the installed theme.vnt: ".../Clock/theme.vnt" gives the folder ".../Clock" and the
    // name "Clock".
    const QString installed = QFileInfo(found).absolutePath();
    themeFolderName = QFileInfo(installed).fileName();
    // True when the package replaced the theme whose settings are open. Closing and reopening
    // makes the store read the newly installed file.
    if (!configPath.isEmpty() && QFileInfo(configPath).absolutePath() == installed) {
        ConfigIni().close();
        ConfigIni().open(configPath);
    }
    return !themeFolderName.isEmpty();
}

void ShowInFileManager(const QString &file, const QDBusConnection &bus, const std::function<void()> &notShown)
{
    // Without a bus the fallback runs at once, so notShown may be called before this function
    // returns.
    if (!bus.isConnected()) {
        if (!openFolderOf(file) && notShown)
            notShown();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty.
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    // Asynchronous: a file manager that is slow to start must not freeze us.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), QCoreApplication::instance());
    // file and notShown are captured by value because the handler runs from the event loop, after
    // the caller's references may have ended.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [file, notShown](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError() && !openFolderOf(file) && notShown)
            notShown();
    });
}

bool ForwardUnpackCmdLine(const QStringList &arguments, bool *handedOver, bool *declined)
{
    // Both flags are reset first, so two false values mean that no running runtime answered, or
    // that there was no unpack command.
    if (handedOver)
        *handedOver = false;
    if (declined)
        *declined = false;
    // value(1) gives an empty string when the program has no arguments, which then fails the
    // prefix test.
    const QString first = arguments.value(1);
    if (StartsTextTrim(first, QStringLiteral("unpack:"))) {
        const auto reply = TextCommandClient::send(QString::fromLatin1(RuntimeWindowClass), first);
        const bool answered = reply.status == TextCommandClient::Status::Answered;
        if (handedOver)
            *handedOver = answered && reply.result;
        if (declined)
            *declined = answered && !reply.result;
    }
    return false;
}

bool SendToDesigner(const QString &text, bool startWhenAbsent)
{
    return sendToPeer(QString::fromLatin1(DesignerWindowClass), QStringLiteral("quillmark"), text,
                      startWhenAbsent, false);
}

bool SendToRuntime(const QString &text, bool startWhenAbsent)
{
    // Passing the lock makes a command wait for a runtime that is still starting. For
    // "disabled_debug" an absent runtime is started without arguments, and that counts as success.
    return sendToPeer(QString::fromLatin1(RuntimeWindowClass), QStringLiteral("vantora"), text, startWhenAbsent,
                      SameTextTrim(text, QStringLiteral("disabled_debug")), QString::fromLatin1(RuntimeInstanceLock));
}

QString HomePageAddress()
{
    return webPageAddress(QStringLiteral("HomePage")).toString();
}

void OpenHomePage()
{
    openWebPage(QStringLiteral("HomePage"));
}

QString ThemeDownloadPageAddress()
{
    return webPageAddress(QStringLiteral("ThemeDownloadPage")).toString();
}

void OpenThemeDownloadPage()
{
    openWebPage(QStringLiteral("ThemeDownloadPage"));
}

QString GetAppsIniValue(const QString &name)
{
    const QString key = name.trimmed();
    // A blank name returns before the file is loaded.
    if (key.isEmpty())
        return QString();
    auto &doc = appsIni();
    if (!doc) {
        doc = std::make_unique<IniDocument>();
        doc->load(ResolvePathCase(ResPath() + QStringLiteral("strings/apps.ini")));
    }
    return doc->value(QStringLiteral("root"), key);
}

void FreeAppsIni()
{
    appsIni().reset();
}

// Lets "Layout.JUI" count as the main layout in the sub-layout functions, whatever the locale.
bool IsSameText(const QString &a, const QString &b)
{
    return AsciiLower(a) == AsciiLower(b);
}
