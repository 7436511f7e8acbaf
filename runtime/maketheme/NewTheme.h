#pragma once
// Writing a new video or web theme under Themes: its folder, theme.vnt, an
// optional preview picture and, for a video theme, a copy of the video.
// Every input is checked before anything is written.
#include <QImage>
#include <QString>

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

// Checks the input (the first problem ends it with its message and the box
// concerned) and writes the theme. A chosen picture that cannot be read is
// left out; a video theme without a chosen picture gets a frame of its video
// when one can be read (grabFrame: null takes none).
NewThemeResult WriteNewTheme(const NewThemeInput &input, QImage (*grabFrame)(const QString &file) = nullptr);
