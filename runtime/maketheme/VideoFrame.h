#pragma once
// One picture of a local video file, read through libmpv with the same
// limits as the video wallpaper (local files only, no configuration, no
// scripts, no sound): the frame a tenth into the video, at most 1280 pixels
// wide. Null when the file cannot be played within the time.
#include <QImage>
#include <QString>

QImage GrabVideoFrame(const QString &file, int timeoutMs = 5000);
