#pragma once
// The well-known folders of the machine and the user, theme-relative paths,
// and the file and folder routines every other unit uses.
//
// Folder values end with "/". Paths stored in themes made on Windows use "\"
// and may differ from the files on disk in letter case: GetFullPath turns "\"
// into "/" and, when the path does not exist as written, finds each part of it
// without regard to case, so "Images\Bg.PNG" reaches "images/bg.png".
// Windows absolute paths ("X:\...") and addresses ("://") are left alone.
//
// The folder values may be read from any thread.
#include <QString>
#include <QStringList>
#include <QStandardPaths>

#include <functional>

// ---- folder values ------------------------------------------------------

// Fills ExePath, TempPath, WinPath, SysDriveRoot, MyDocumentsPath,
// MyPicturesPath, MyMusicPath and DesktopPath (ResPath and BasePath are
// left alone). Runs by itself on the first read of any of them once the
// application object exists; call it again after changing HOME or the XDG
// variables.
void InitPaths();
// Clears every folder value of this unit.
void ClearPaths();

QString ExePath();        // folder of the program file
QString TempPath();       // the user's temporary folder
QString WinPath();        // no Windows folder here: empty
QString SysDriveRoot();   // "/"
QString MyDocumentsPath(); // the XDG documents folder (TempPath when it does not exist)
QString MyPicturesPath();  // the XDG pictures folder (TempPath when it does not exist)
QString MyMusicPath();     // the XDG music folder (TempPath when it does not exist)
QString DesktopPath();     // the XDG desktop folder (TempPath when it does not exist)
QString ResPath();        // the program's resource folder, set by the configuration
QString BasePath();       // the current theme folder, set whenever a theme becomes current

// Each setter stores the folder with a trailing "/" (empty stays empty).
void SetExePath(const QString &folder);
void SetTempPath(const QString &folder);
void SetMyDocumentsPath(const QString &folder);
void SetMyPicturesPath(const QString &folder);
void SetMyMusicPath(const QString &folder);
void SetDesktopPath(const QString &folder);
void SetResPath(const QString &folder);
void SetBasePath(const QString &folder);

// The only folder below which DeleteFolder deletes: the data root, set by
// the configuration when it chooses the data root. Empty: nothing is deleted.
QString DeletableRoot();
void SetDeletableRoot(const QString &folder);

// ---- paths --------------------------------------------------------------

// The path against BasePath; unchanged when BasePath is empty.
QString GetFullPath(const QString &path);
// The path relative to BasePath when it lies inside it; else unchanged.
QString GetShortPath(const QString &path);
QString ExpandPath(const QString &base, const QString &path);
// Expands %NAME% from the environment (USERPROFILE, TEMP and TMP also map to
// their Linux meanings); unknown names stay as written.
QString ExpandEnvVars(const QString &text);
// base + path with "." and ".." resolved and "\" as "/"; the path unchanged
// when it is absolute, a Windows drive path, an address, or either is blank.
QString CombinePath(const QString &base, const QString &path);
QString ShortenPath(const QString &base, const QString &path);
QString MakeRelativeToFile(const QString &baseFile, const QString &path);
QString MakeRelativePath(const QString &baseFolder, const QString &path);
// The path itself when it exists; else each missing part replaced by the
// one entry of its folder that matches it without regard to case (the first
// in name order when several do). Parts that match nothing stay as written.
QString ResolvePathCase(const QString &path);
// True for "/...", "X:\...", "X:/..." and addresses with "://".
bool IsAbsoluteOrAddress(const QString &path);

// Creates one folder level (not for blank paths or paths of three characters
// or less); errors are ignored.
void ForceFolder(const QString &path);
QString GetSpecialFolder(QStandardPaths::StandardLocation location);
QString GetDriveOfPath(const QString &path);

// ---- files and folders --------------------------------------------------

// Deletes a folder and everything in it. Refused (false, nothing deleted)
// for an empty or relative path, "/", the home folder, the deletable root
// itself and anything not inside it (links resolved). A link is removed
// as a link, never followed.
bool DeleteFolder(const QString &folder);
// Every entry of the folder but "." and ".." (files included), in name
// order; with a file name only the entries that hold such a file (found
// without regard to case). Full paths end with "/".
void ListSubFolders(const QString &folder, QStringList &list, const QString &fileName, bool fullPaths);
// Every entry matching "*." + ext without regard to case, in name order.
void ListFilesByExt(const QString &folder, QStringList &list, const QString &ext, bool fullPaths);
QString GetUniqueFolderName(const QString &parent, const QString &base);
// path, or name(1).ext, name(2).ext ... whichever does not exist.
QString GetUniqueFileName(const QString &path);
// "\" and "/" become "_"; ":", "*", "?", """, "<", ">" and "|" are removed.
QString SanitizeFileName(const QString &text);
QString GetFolderName(const QString &path);
QString TextAfterLastSlash(const QString &text);

// ---- reading the files a theme names ----------------------------------------

// What a theme file is read as: it names the road in the log and in the
// table at ThemeFileToRead.
enum class ThemeRead {
    Picture,      // a picture's Src and OverlaySrc, a shape's background bitmap
    Wallpaper,    // the theme background and the page backgrounds
    Strip,        // an animated picture's strip or list of frame files
    Gif,          // a GIF object's Src
    Font,         // a *.ttf of the theme's Fonts folder
    Layout,       // layout.jui and the sub-layouts layout_WxH.jui
    ThemeInfo,    // theme.vnt
    Script,       // the script file named by the layout (script.lua)
    Require,      // a module a script asks for with require
    ShortcutIcon, // a launcher's icon picture on its settings page
    WebPage,      // the local page of a web theme
    Preview,      // preview.jpg, shown by the gallery
    Config,       // config.ini, the theme's stored settings
};
// The word the log uses for a road ("picture", "font" ...).
QString ThemeReadName(ThemeRead use);

// The path `name` stands for in the theme folder `themeFolder` (BasePath
// when empty), as found on disk: "\" read as "/", each part that is not
// there as written found without regard to case ("Images\Bg.PNG" reaches
// "images/bg.png"). Parts that match nothing stay as written. An absolute
// path is looked up the same way, a web address is returned unchanged. It
// judges nothing: ThemeFileToRead does, and every reader asks that.
QString ThemePathOf(const QString &name, const QString &themeFolder = QString());

// The one gate for reading a file a theme names: the existing file to read,
// or empty. A theme is a downloaded folder, so what it names is read only
// inside it, or inside the program's own resources (ResPath, which the
// pictures of the weather source come from): a name with "..", an absolute
// path elsewhere, a web address, and a file or folder on the way that is a
// link leading outside are refused; links that stay inside are followed.
// A refusal is logged once per theme folder and file, and told in *reason;
// a file that does not exist is no refusal (empty, nothing logged).
// Without a theme folder (no theme is current) nothing confines the name.
QString ThemeFileToRead(ThemeRead use, const QString &name, const QString &themeFolder = QString(),
                        QString *reason = nullptr);
// Who hears a refusal (on the user-interface thread) in place of the debug
// log: the theme loader while it loads, so that the refusal is one of the
// load's problems, logged and told once. Gives the listener there was.
using ThemeReadListener = std::function<void(const QString &line)>;
ThemeReadListener SetThemeReadListener(ThemeReadListener listener);

// ---- writing inside a theme folder -----------------------------------------

// Whether a program may write `file` in the theme folder `folder`. A theme is
// a downloaded folder, and its files may be links: a write through one would
// replace a file of the user's (a config.ini linked to ~/.profile). So the
// folder must be a real folder (no link), the file must lie below it (no ".."
// on the way), and neither the file nor any folder between them may be a
// link; an existing file must be a plain file. Reading through links is left
// alone. A refusal is logged and told in *reason, naming the file and why.
// Every writer of theme files asks this one routine just before it writes.
bool MayWriteInThemeFolder(const QString &folder, const QString &file, QString *reason = nullptr);
// Whether `path`, with every link resolved, lies inside `folder` (resolved
// too); false for a path that does not exist.
bool ResolvesInsideFolder(const QString &path, const QString &folder);

// The one road by which a file the author picked enters a theme folder, so
// a theme stays self-contained and every stored path is relative to it.
// A file that already lies inside the theme folder is used where it is
// ("inside" compares canonical paths, links resolved, case-sensitively,
// with a trailing separator: "/themes/Clock2/a.png" is not inside
// "/themes/Clock"). Any other file is copied into the theme folder, or the
// sub-folder given (made when missing), under its own name; when a file of
// that name is there, it is reused when it holds the same bytes, otherwise
// the copy takes a free name ("name(1).ext" ...). A file of the theme is
// never replaced: other objects may show it. Every write passes
// MayWriteInThemeFolder.
struct RImportedFile
{
    QString path;  // relative to the theme folder, "/" separated; empty on failure
    QString error; // why it failed, naming the file
    bool ok() const { return !path.isEmpty(); }
};
RImportedFile CopyFileIntoTheme(const QString &file, const QString &themeFolder,
                                const QString &subFolder = QString());
// Whether a file lies inside a folder by the rule above.
bool IsInsideFolder(const QString &file, const QString &folder);
