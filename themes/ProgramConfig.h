#pragma once
// The program configuration: where the program's folders are, the data
// folders it creates, and the keys of section "Root" of settings.ini copied
// into globals that the rest of the system reads. Both programs share the data
// root and therefore one settings.ini.
//
// Data root: the folder "AppData" beside the program when it exists (a
// portable installation), else "Vantora" in the user's documents folder. A data
// root without "Themes/Default" gets the shipped default theme.
//
// Folder values end with "/" and may be read from any thread; the settings
// globals belong to the user-interface thread, except the two atomic flags.
#include <QString>
#include <QStringList>

#include <atomic>

// ---- folders ------------------------------------------------------------

// The folder of the program's resources: the program's folder in a build
// tree or a portable installation, else "../share/vantora/" beside it.
QString AppPath();
QString DataRootPath();
QString LibPath();            // AppPath + "Res/Lib/"
QString DesignerResPath();    // AppPath + "Designer/Res/"
QString DesignerImagesPath(); // DesignerResPath + "Images/"
QString DesignerStringsPath(); // DesignerResPath + "Strings/"
QString ThemesPath();         // DataRootPath + "Themes/"
QString CachePath();
QString DataPath();
QString PackagedPath();
QString BackupPath();
// The current theme's folder (ThemesPath + its name + "/"), its theme.vnt and
// its "Widgets" folder.
QString CurThemePath();
QString CurThemeInfoFile();
// A fixed file or folder of the current theme ("theme.vnt", "config.ini",
// "Fonts"): CurThemePath + name, found without regard to case when the name
// as written is absent (themes made on Windows); as written when neither is.
QString CurThemeFile(const QString &name);
// The same for the theme folder of that name under ThemesPath.
QString ThemeFileOf(const QString &themeName, const QString &name);
QString WidgetsPath();
// Makes a theme's folder the current one (the three values above); the
// caller also sets ThemeName when the theme becomes the current one.
void SetCurThemeFolder(const QString &themeName);

// The data root InitDirs chooses, computed without creating anything.
QString ChooseDataRootPath();

// Computes every folder above but the current theme's, hands ResPath to the
// path unit and LangPath to the language unit, and creates the data root and
// its Themes, Data and Cache folders (one level each, errors logged).
void InitDirs();

// True when the name, taken from a command, a command line or a script, is
// one path component (no "/", "\", "." or "..") naming an existing folder
// directly under ThemesPath, itself no link.
bool IsThemeFolderName(const QString &name);

// Copies the shipped default theme (AppPath + "Themes/Default") into a data
// root that has none, with the theme's own words in the interface language
// when the program ships them (AppPath + "Themes/Default.<language file's
// name>"); true when the data root has one afterwards. A theme already there
// is the user's and keeps its language.
bool EnsureDefaultTheme();

// ---- settings.ini, section "Root" ---------------------------------------

inline constexpr char RootSection[] = "Root";

extern bool isFirstRun;                        // "isFirstRun", default 1
extern QString AppTitle;                       // "AppTitle", default "Vantora"
extern QString ThemeName;                      // "ThemeName", default "Default"
extern bool AutoRun;                           // "AutoRun", default 1
extern bool IsShowDeskIcons;                   // "IsShowDeskIcons", default 1
extern bool IsDblClickShowHideDeskIcon;        // default 1
extern bool IsHighPerformanceMode;             // default 0
extern bool IsAutoPauseWhenHaveFullScreenWin;  // default 1
extern bool IsGlobalMute;                      // default 0
extern int DefaultVolume;                      // default 40
extern bool IsShowBgGrid;                      // default 1 (designer)
extern bool IsTestThemeWithLocal;              // default 1 (designer)
// Not read at start: the desktop theme window reads it when it is created.
inline constexpr char IsHighQualityRenderingKey[] = "IsHighQualityRendering";
inline constexpr bool IsHighQualityRenderingDefault = true;

// Files the theme loader opened last (the designer's new-ratio dialog too).
extern QString CurLayoutFileName;
extern QString CurLayoutFile;

// The designer's chosen receivers for sending a theme.
extern QStringList ReceiverList;

// ---- program flags ------------------------------------------------------

// The program is shutting down (read by worker threads).
extern std::atomic<bool> AppClosing;
// Another program covers the screen (written by the full-screen watcher).
extern std::atomic<bool> FullScreenActive;
// The double-click test on the desktop.
extern bool DeskMouseDown;
extern int DeskClickCount;

// The whole start-up configuration, once per process before any window:
// screen metrics, InitDirs, the default theme, settings.ini opened and every
// "Root" key above read in order (a key at its default is removed from the
// store), the language file chosen (LangName, default the user locale), and in
// the runtime the autostart entry made to match "AutoRun". Tests point HOME
// and XDG_CONFIG_HOME at temporary folders before calling it.
void LoadCfg();
