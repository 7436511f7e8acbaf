#include "themes/ProgramConfig.h"

#include "datasources/WeatherData.h"
#include "foundation/AutoRun.h"
#include "foundation/DebugLog.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "platform/os/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

bool isFirstRun = true;
QString AppTitle;
QString ThemeName;
bool AutoRun = false;
bool IsShowDeskIcons = false;
bool IsDblClickShowHideDeskIcon = false;
bool IsHighPerformanceMode = false;
bool IsAutoPauseWhenHaveFullScreenWin = false;
bool IsGlobalMute = false;
int DefaultVolume = 0;
bool IsShowBgGrid = false;
bool IsTestThemeWithLocal = false;
QString CurLayoutFileName;
QString CurLayoutFile;
QStringList ReceiverList;
std::atomic<bool> AppClosing{false};
std::atomic<bool> FullScreenActive{false};
bool DeskMouseDown = false;
int DeskClickCount = 0;

namespace {

struct Folders
{
    QString app, dataRoot, lib, designerRes, designerImages, designerStrings;
    QString themes, cache, data, packaged, backup;
    QString curTheme, curThemeInfo, widgets;
};

QReadWriteLock g_lock;
Folders g_folders;

QString read(QString Folders::*member)
{
    QReadLocker lock(&g_lock);
    return g_folders.*member;
}

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// Resources beside the program (build tree, portable copy), else where an
// installation puts them.
QString chooseAppPath(const QString &exePath)
{
    if (QFileInfo(exePath + QStringLiteral("Res")).isDir())
        return exePath;
    const QString shared =
        withSlash(QDir::cleanPath(exePath + QStringLiteral("../share/vantora")));
    if (QFileInfo(shared + QStringLiteral("Res")).isDir())
        return shared;
    return exePath;
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        const QString target = to + QDir(from).relativeFilePath(source);
        if (info.isDir())
            ok = QDir().mkpath(target) && ok;
        else
            ok = vt::os::CopyFileAtomic(source, target) && ok;
    }
    return ok;
}

// The shipped default theme is written in English; a folder beside it named
// after a language file ("Default.zh_CN") holds its files with the theme's
// words in that language. Without a language file the interface is English.
QString defaultThemeVariant()
{
    const QFileInfo langFile(LangIniFilePath());
    if (!langFile.isFile())
        return QString();
    const QString variant =
        AppPath() + QStringLiteral("Themes/Default.") + langFile.completeBaseName() + QLatin1Char('/');
    return QFileInfo(variant).isDir() ? variant : QString();
}

// Puts the plain files of a language variant over the theme's copy; nothing
// but the copy's own top folder is written.
bool applyVariant(const QString &variant, const QString &theme)
{
    const QFileInfoList files = QDir(variant).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files) {
        if (file.isSymLink())
            continue;
        QString error;
        if (!vt::os::CopyFileAtomic(file.filePath(), theme + file.fileName(), &error)) {
            DebugLog(QStringLiteral("cannot install %1 into the default theme: %2").arg(file.filePath(), error));
            return false;
        }
    }
    return true;
}

} // namespace

QString AppPath() { return read(&Folders::app); }
QString DataRootPath() { return read(&Folders::dataRoot); }
QString LibPath() { return read(&Folders::lib); }
QString DesignerResPath() { return read(&Folders::designerRes); }
QString DesignerImagesPath() { return read(&Folders::designerImages); }
QString DesignerStringsPath() { return read(&Folders::designerStrings); }
QString ThemesPath() { return read(&Folders::themes); }
QString CachePath() { return read(&Folders::cache); }
QString DataPath() { return read(&Folders::data); }
QString PackagedPath() { return read(&Folders::packaged); }
QString BackupPath() { return read(&Folders::backup); }
QString CurThemePath() { return read(&Folders::curTheme); }
QString CurThemeInfoFile() { return ResolvePathCase(read(&Folders::curThemeInfo)); }
QString WidgetsPath() { return ResolvePathCase(read(&Folders::widgets)); }

QString CurThemeFile(const QString &name)
{
    const QString folder = CurThemePath();
    return folder.isEmpty() ? name : ResolvePathCase(folder + name);
}

QString ThemeFileOf(const QString &themeName, const QString &name)
{
    const QString themes = ThemesPath();
    return themes.isEmpty() ? name : ResolvePathCase(themes + themeName + QLatin1Char('/') + name);
}

void SetCurThemeFolder(const QString &themeName)
{
    QWriteLocker lock(&g_lock);
    g_folders.curTheme = g_folders.themes + themeName + QLatin1Char('/');
    g_folders.curThemeInfo = g_folders.curTheme + QStringLiteral("theme.vnt");
    g_folders.widgets = g_folders.curTheme + QStringLiteral("Widgets/");
}

QString ChooseDataRootPath()
{
    const QString exe = ExePath();
    // Portable beside the program, else in the documents folder (never the
    // temporary folder, which other users share).
    if (QFileInfo(exe + QStringLiteral("AppData")).isDir())
        return exe + QStringLiteral("AppData/");
    return GetSpecialFolder(QStandardPaths::DocumentsLocation) + QStringLiteral("Vantora/");
}

void InitDirs()
{
    const QString exe = ExePath();
    Folders f;
    f.dataRoot = ChooseDataRootPath();
    f.app = chooseAppPath(exe);
    f.lib = f.app + QStringLiteral("Res/Lib/");
    f.designerRes = f.app + QStringLiteral("Designer/Res/");
    f.designerImages = f.designerRes + QStringLiteral("Images/");
    f.designerStrings = f.designerRes + QStringLiteral("Strings/");
    f.themes = f.dataRoot + QStringLiteral("Themes/");
    f.cache = f.dataRoot + QStringLiteral("Cache/");
    f.data = f.dataRoot + QStringLiteral("Data/");
    f.packaged = f.dataRoot + QStringLiteral("Packaged/");
    f.backup = f.dataRoot + QStringLiteral("Backup/");
    {
        QWriteLocker lock(&g_lock);
        f.curTheme = g_folders.curTheme;
        f.curThemeInfo = g_folders.curThemeInfo;
        f.widgets = g_folders.widgets;
        g_folders = f;
    }
    SetResPath(f.app + QStringLiteral("Res/"));
    SetLangPath(IsDesignerBuild() ? f.app + QStringLiteral("Designer/Lang/")
                                  : f.app + QStringLiteral("Lang/"));
    SetDeletableRoot(f.dataRoot);

    // The documents folder itself may be missing on a fresh account.
    if (!QDir().mkpath(f.dataRoot))
        DebugLog(QStringLiteral("error initdir:cannot create %1").arg(f.dataRoot));
    for (const QString &folder : {f.themes, f.data, f.cache}) {
        ForceFolder(folder);
        if (!QFileInfo(folder).isDir())
            DebugLog(QStringLiteral("error initdir:cannot create %1").arg(folder));
    }
}

bool IsThemeFolderName(const QString &name)
{
    if (name.isEmpty() || name != name.trimmed() || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')))
        return false;
    const QString themes = ThemesPath();
    // A link is no theme folder: it would bring in a folder from anywhere.
    const QFileInfo folder(themes + name);
    return !themes.isEmpty() && !folder.isSymLink() && folder.isDir();
}

bool EnsureDefaultTheme()
{
    const QString target = ThemesPath() + QStringLiteral("Default/");
    if (QFileInfo(target).isDir())
        return true;
    const QString shipped = AppPath() + QStringLiteral("Themes/Default/");
    if (!QFileInfo(shipped).isDir())
        return false;
    // Copied beside the target first, so a failed copy leaves no half theme.
    const QString staging = ThemesPath() + QStringLiteral(".Default.partial/");
    QDir(staging).removeRecursively();
    const QString variant = defaultThemeVariant();
    if (!copyFolder(shipped, staging) || (!variant.isEmpty() && !applyVariant(variant, staging))
        || !QDir().rename(staging, target)) {
        QDir(staging).removeRecursively();
        DebugLog(QStringLiteral("cannot copy the default theme to %1").arg(target));
        return false;
    }
    return true;
}

void LoadCfg()
{
    GetResolutionText();
    InitDirs();

    const QString root = QString::fromLatin1(RootSection);
    OpenSettingIni(DataRootPath() + QStringLiteral("settings.ini"));
    // The weather service key ("Weather", "ApiKey") is for the user's eyes only.
    ProtectSettingIniHoldingKey();
    isFirstRun = ReadSettingBool(root, QStringLiteral("isFirstRun"), true);
    AppClosing = false;
    AppTitle = ReadSettingStr(root, QStringLiteral("AppTitle"), QStringLiteral("Vantora"));
    ThemeName = ReadSettingStr(root, QStringLiteral("ThemeName"), QStringLiteral("Default"));
    SetCurThemeFolder(ThemeName);

    SetLangName(ReadSettingStr(root, QStringLiteral("LangName"), UserLocale()));
    // "C", en_GB, en_CA... read the English table; a language without its own
    // file reads the one of its language, else English.
    SetLangIniFilePath(ResolveLangFile(LangPath(), LangName()));
    // Opens the language file; its own name becomes LangDisplayName.
    GetLangText(QStringLiteral("LangName"));
    InstallToolkitTranslations();
    // After the language is known: the theme is installed in it.
    EnsureDefaultTheme();

    AutoRun = ReadSettingBool(root, QStringLiteral("AutoRun"), true);
    if (!IsDesignerBuild())
        SetAutoRun(QStringLiteral("Vantora"), QCoreApplication::applicationFilePath(), AutoRun);

    DeskClickCount = 0;
    DeskMouseDown = false;

    IsShowDeskIcons = ReadSettingBool(root, QStringLiteral("IsShowDeskIcons"), true);
    IsDblClickShowHideDeskIcon = ReadSettingBool(root, QStringLiteral("IsDblClickShowHideDeskIcon"), true);
    IsHighPerformanceMode = ReadSettingBool(root, QStringLiteral("IsHighPerformanceMode"), false);
    IsAutoPauseWhenHaveFullScreenWin =
        ReadSettingBool(root, QStringLiteral("IsAutoPauseWhenHaveFullScreenWin"), true);
    IsGlobalMute = ReadSettingBool(root, QStringLiteral("IsGlobalMute"), false);
    DefaultVolume = ReadSettingInt(root, QStringLiteral("DefaultVolume"), 40);
    IsShowBgGrid = ReadSettingBool(root, QStringLiteral("IsShowBgGrid"), true);
    // The device list once wrote this key into section "device": read there
    // when "Root" has none (both are written to "Root" now).
    const QString localKey = QStringLiteral("IsTestThemeWithLocal");
    IniDocument *settings = SettingIni().document();
    const bool localInRoot = !settings || settings->hasKey(root, localKey);
    IsTestThemeWithLocal = ReadSettingBool(localInRoot ? root : QStringLiteral("device"), localKey, true);

    SetStringsJsonPath(DesignerStringsPath() + QStringLiteral("strings.json"));
}
