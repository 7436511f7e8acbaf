#pragma once
// A root background picture for the desktop tests, as a wallpaper setter
// leaves one: a pixmap of the screen's size in _XROOTPMAP_ID and
// ESETROOT_PMAP_ID, for the life of the object. Xlib stays in the .cpp.
#include <QColor>
#include <QList>
#include <QRect>

#include <utility>

class RootPicture
{
public:
    // The screen in one colour, with rectangles of other colours.
    explicit RootPicture(QColor colour, const QList<std::pair<QRect, QColor>> &patches = {});
    ~RootPicture();
    RootPicture(const RootPicture &) = delete;
    RootPicture &operator=(const RootPicture &) = delete;

    bool isSet() const { return m_pixmap != 0; }

private:
    void *m_display = nullptr;
    unsigned long m_pixmap = 0;
};
