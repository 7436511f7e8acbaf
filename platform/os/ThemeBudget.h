#pragma once
// What one loaded theme may cost.
//
// A theme is a downloaded file: a few small, highly compressed pictures can
// decode to gigabytes, a layout of a few megabytes can hold millions of
// values, and a local page's folder can hold any number of entries. These
// figures bound every road a theme's inputs take: the picture cache holds
// the decoded pictures, picture strips, GIF frames and the copies kept for
// painting against `pictureBytes` (and the theme loader empties it of what
// the closed theme showed, so the figure holds per theme); every JSON
// document is read against the node, depth and size figures; every ini file
// against `iniBytes`; and a page folder copied into a theme against the
// folder figures. Past a figure the input is refused with a reason naming it.
//
// Readable from any thread; tests lower the figures to reach them cheaply.
#include <QtGlobal>

namespace vt {

struct ThemeLimits
{
    // Decoded pixels: two 4K screens' worth of frames a dozen times over,
    // and a third of the memory of a small 2 GB machine.
    qint64 pictureBytes = qint64(768) << 20;
    // Values of one JSON document (members, elements and the root): the
    // default theme's layout has about 1,600; a node costs some 150 bytes
    // and a few hundred nanoseconds to read, so this stays near 30 MB and a
    // tenth of a second.
    int documentNodes = 200000;
    int documentDepth = 256;
    qint64 documentBytes = qint64(64) << 20;
    // An ini file (config.ini, settings.ini): a section per object is a few
    // kilobytes.
    qint64 iniBytes = qint64(4) << 20;
    // A local page's folder copied into a new theme: files and folders
    // together, and the bytes of its files.
    int folderEntries = 20000;
    qint64 folderBytes = qint64(512) << 20;
};

// The figures in force.
ThemeLimits CurrentThemeLimits();
// Replaces them (tests); the picture cache takes its share at once.
void SetThemeLimits(const ThemeLimits &limits);

} // namespace vt
