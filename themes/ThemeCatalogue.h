// The installed themes, the screen-ratio variants of the current theme's
// layout, theme packages, and text commands to the peer program (the runtime
// to the designer and back), starting the peer when it does not run.
//
// Everything here belongs to the user-interface thread.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TvtThemeInfo;

// One screen-ratio variant of a layout: "layout_<w>x<h>.jui".
struct TSubLayoutInfo
{
    QString path;     // full path of the layout file
    QString fileName; // its file name; empty when the name did not parse
    QString strRatio; // "<w>:<h>"
    int w = 0;
    int h = 0;
    float ratio = 0; // w / h
};

// Newest theme.vnt first.
struct TThemeComparer
{
    // -1 when left is newer, 0 when both have the same date, 1 when older.
    static int Compare(const TvtThemeInfo &left, const TvtThemeInfo &right);
};

// ---- program-wide state -------------------------------------------------

// The installed themes, as LoadThemeList last found them.
std::vector<std::unique_ptr<TvtThemeInfo>> &ThemeList();
// The current theme's sub-layouts, as LoadSubLayoutList last found them.
QList<TSubLayoutInfo> &SubLayoutList();
// The current theme's information, filled by the loader and the main form.
TvtThemeInfo &CurThemeInfo();

// ---- themes and layouts -------------------------------------------------

// Every folder under ThemesPath that holds theme.vnt, newest first.
void LoadThemeList();

// Every "*.jui" of the folder except "layout.jui" whose name holds "_" and
// parses, larger ratios first; equal ratios keep their name order.
void LoadSubLayoutList(const QString &themeFolder);
// Fills info from "layout_<w>x<h>.jui" (path in folder, CurThemePath by
// default). fileName stays empty for "layout.jui", a blank name, or a name
// whose width or height is not a number other than 0.
void ParseSubLayoutFileName(const QString &name, TSubLayoutInfo &info,
                            const QString &folder = QString());
// The layout for the screen: "layout.jui" (ratio themeRatio) unless a
// sub-layout of SubLayoutList lies strictly nearer to the screen ratio; the
// earlier entry wins a tie, the main layout every tie with it.
void GetBestSubLayout(TSubLayoutInfo &info, float themeRatio, float screenRatio);

// ---- packages -----------------------------------------------------------

// Packs ThemesPath/<name> into PackagedPath/<name>.vnp (unique) and shows it
// in the file manager. packageFile: the package, empty when nothing was
// packed. A missing folder or theme.vnt, or a package that could not be
// written whole, is told in a message box.
bool ExportThemePackage(const QString &themeFolderName, QString &packageFile);
// Installs a package into the data root, asking "Replace Theme?" before an
// installed theme is replaced. themeFolderName: the installed theme's
// folder, empty when nothing was installed.
bool ImportThemePackage(const QString &packageFile, QString &themeFolderName);

// Shows a file selected in the user's file manager
// (org.freedesktop.FileManager1 on the given bus), else opens its folder.
// Returns at once; the fallback runs when the bus call fails, and notShown
// when the folder could not be opened either.
void ShowInFileManager(const QString &file, const QDBusConnection &bus = QDBusConnection::sessionBus(),
                       const std::function<void()> &notShown = {});

// ---- peers --------------------------------------------------------------

inline constexpr char RuntimeWindowClass[] = "TFrmVTMain";
inline constexpr char DesignerWindowClass[] = "FMTFrmQuillmark";
// The lock a running runtime holds in the runtime folder, and how long a
// command waits for a runtime that holds it without listening (one that is
// starting, or ending to start afresh) to take it or to end.
inline constexpr char RuntimeInstanceLock[] = "VantoraMutexFlag";
inline constexpr int RuntimeInstanceWaitMs = 10000;

// At runtime start: a first argument (after the program) that starts with
// "unpack:" is handed to a running runtime. Always false, so start-up goes
// on to the single-instance test. *handedOver: whether a running runtime took
// the command; *declined: a running runtime answered that it installed
// nothing (the package was refused, the user kept the installed theme).
bool ForwardUnpackCmdLine(const QStringList &arguments, bool *handedOver = nullptr, bool *declined = nullptr);
// The text command to the designer; when it does not run and startWhenAbsent
// is set, starts "quillmark" from the program folder with the text as its one
// argument. True when the text was delivered or the designer started.
bool SendToDesigner(const QString &text, bool startWhenAbsent);
// The same towards the runtime ("vantora"); "disabled_debug" is not passed to
// a runtime that has to be started.
bool SendToRuntime(const QString &text, bool startWhenAbsent);

// ---- web and resources --------------------------------------------------

// The product's pages in the default browser: the addresses are settings
// (settings.ini, section "Web": "HomePage", "HomePageZh", "ThemeDownloadPage",
// "ThemeDownloadPageZh"), the "Zh" ones for a Chinese user interface. Nothing
// happens without an http(s) address.
void OpenHomePage();
// The address OpenHomePage opens; empty when none is set.
QString HomePageAddress();
void OpenThemeDownloadPage();
// The address OpenThemeDownloadPage opens; empty when none is set.
QString ThemeDownloadPageAddress();

// The value of the trimmed name in section "root" of ResPath/strings/apps.ini
// (opened on the first lookup and kept); empty for a blank name.
QString GetAppsIniValue(const QString &name);
// Forgets the apps.ini document (unit end, tests).
void FreeAppsIni();

// Equality after lower-casing both texts (letters A to Z), without trimming.
bool IsSameText(const QString &a, const QString &b);
