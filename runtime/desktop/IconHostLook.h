#pragma once
// What the icon host (the file manager's desktop window) lets through of a
// theme lying below it.
//
// Most hosts paint a background of their own over the whole screen: a theme
// behind their icons is hidden, and the only way to see it is in front of
// them. A host that is transparent under a compositor shows the theme
// through; a host that paints the root window's background picture shows
// that picture (and so the theme only once the root background is fed from
// it). Both decisions are plain functions of what was read, so that they
// are tested without a session.
#include <QImage>
#include <QString>

#include <optional>

struct IconHostFacts
{
    QString wmClass;           // the class part of the host's WM_CLASS
    bool coversScreen = false; // its shape covers the theme window's screen
    bool argb = false;         // a 32-bit (ARGB) visual
    bool compositor = false;   // a compositing manager runs
    // Whether the host's pixels at spots without icons are the root
    // window's background picture: 1 yes, 0 no, -1 not known (no picture,
    // or nothing read).
    int showsRootPicture = -1;
};

// True when the host hides a theme lying below it, everywhere: it covers
// the screen, is not seen through, and paints a background other than the
// root window's.
bool IconHostHidesTheme(const IconHostFacts &facts);

// Whether a click at a spot of the host's window hits the desktop (the host
// shows the background there) rather than an icon or its label: `host` is
// the host's pixels over a small area around the pointer, `root` the root
// background picture over the same area (null without one), `ours` what the
// theme drew there (null when not known). Transparent pixels of an ARGB
// host, or pixels matching the root picture or the theme, are background.
bool HostShowsBackground(const QImage &host, const QImage &root, const QImage &ours);

// The plain colour a host paints as its own background, from its pixels over
// the screen (`host`): the colour of most of a sparse grid of them, as icons
// cover little of a desktop. None when no colour holds most of them (a
// picture as its wallpaper).
std::optional<QRgb> HostPlainBackground(const QImage &host);
// Whether a click hits the desktop of a host that paints `plain` as its
// background: `box` is the host's pixels in a square of PlainBoxHalf pixels
// each side of the pointer (as wide as the gap between an icon's picture and
// its label, so that the gap counts as the icon).
constexpr int PlainBoxHalf = 6;
bool HostShowsPlainBackground(const QImage &box, QRgb plain);
