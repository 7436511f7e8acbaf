#pragma once
// Writing a new video or web theme under Themes: its folder, theme.vnt, an
// optional preview picture and, for a video theme, a copy of the video.
// Every input is checked before anything is written.
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

struct NewThemeInput
{
    int themeType = 1;   // 1 video, 2 web
    QString source;      // the video file, or the web address
    QString title;
    QString folderName;  // one path component
    QString author;
    QString authorURL;
    QString description;
    QString picture;     // the chosen preview picture, empty when none
};

struct NewThemeResult
{
    enum class Field { None, Source, Title, Folder };
    bool ok = false;
    QString message; // translated, for the user; empty when ok
    Field field = Field::None;
    QString folderPath; // the new theme's folder, ending with "/"
};

// "NewTheme", else "NewTheme1", "NewTheme2"... whichever is no folder under
// Themes yet.
QString FirstFreeThemeName();
// Whether the text is one folder name: no "/" or "\", not "." or "..", no
// control character.
bool IsOneFolderName(const QString &name);
// A web address as a theme keeps it: an address typed without its scheme
// ("www.example.org") gets "http://"; a local page and an address with a
// scheme stay as they are.
QString NormalisedWebSource(const QString &address);

// The local page a web theme's address names (an absolute path or a file
// address of an existing file), empty for a web address.
QString LocalPageOf(const QString &address);
// Why a typed address can make no web theme (a web address without a host,
// or one with spaces): the text as the language table knows it, "%s" for
// the address; empty when it can.
QString WebAddressProblem(const QString &address);
// The folder inside a new web theme that receives a local page's folder.
inline constexpr const char *PageFolderName = "page";
// The most a local page's folder may hold to be copied into a theme is the
// theme budget's (platform/os/ThemeBudget.h): files and folders together.

// How far the slow part of making a theme has come: entries of a page's
// folder copied out of `total` (0 while the folder is being listed).
struct NewThemeProgress
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
};
// Runs `work` to its end and returns; a runner of the user interface runs it
// on a worker and shows the progress meanwhile. The work touches only files.
using NewThemeSlowWork = std::function<void(const std::function<void()> &work, const NewThemeProgress &progress)>;

// Checks the input (the first problem ends it with its message and the box
// concerned) and writes the theme. With grabFrame, a video theme is made
// only of a file of which it reads a picture (the player can show it). A
// web theme of a local page gets a copy
// of the page's folder (its files and sub-folders; links are not followed)
// in the folder "page" of the theme, and "src" names the page there, so
// that the theme works on another machine from its package. A chosen picture that cannot be read is
// left out; a video theme without a chosen picture gets that frame of its
// video (grabFrame: null takes none and checks nothing).
// Listing and copying a page's folder go through `run` when given.
NewThemeResult WriteNewTheme(const NewThemeInput &input, QImage (*grabFrame)(const QString &file) = nullptr,
                             const NewThemeSlowWork &run = {});
