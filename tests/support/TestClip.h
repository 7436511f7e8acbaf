// A short video for the video tests: ffmpeg's moving test picture, encoded
// as H.264 in an MP4 file, quickly.
#pragma once

#include <QDir>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace vt_test {

// Writes `clip.mp4` into `folder` and answers its path (the file is missing
// when ffmpeg could not make it).
inline QString MakeTestClip(const QString &folder, int seconds, QSize size)
{
    const QString clip = QDir(folder).filePath(QStringLiteral("clip.mp4"));
    const QString source = QStringLiteral("testsrc=duration=%1:size=%2x%3:rate=25")
                               .arg(seconds)
                               .arg(size.width())
                               .arg(size.height());
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                                            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                            QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                            QStringLiteral("-preset"), QStringLiteral("ultrafast"), clip});
    ffmpeg.waitForFinished(60000);
    return clip;
}

} // namespace vt_test
