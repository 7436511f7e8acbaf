// The vantora program showing large and hostile GIF files: it answers text
// commands within a second of what it answers with the default theme, stays
// within its cap of decoded pictures, and tells why it cut a file short.
#include "platform/ipc/TextCommandClient.h"
#include "scene/gif/GifEncoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "ChildProgram.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using gif_test::Builder;

// The program's cap of decoded pictures, with room for what the program
// holds besides.
constexpr qint64 PictureCapMb = 768;
constexpr qint64 SlackMb = 250;

QVector<QRgb> ramp()
{
    QVector<QRgb> pal;
    for (int i = 0; i < 256; ++i)
        pal << qRgb(i, 255 - i, (i * 37) & 0xFF);
    return pal;
}

QByteArray seventyFullScreenFrames()
{
    Builder b(1920, 1080, ramp());
    for (int i = 0; i < 70; ++i)
        b.control(1, 5).solidFast(0, 0, 1920, 1080, quint8(i + 1));
    return b.finish();
}

// A few dozen bytes: a screen of 4096 by 4096 and two frames of one pixel.
QByteArray tinyFileLargeScreen()
{
    const QVector<QRgb> pal = {qRgb(0, 0, 0), qRgb(255, 0, 0)};
    Builder b(4096, 4096, pal);
    b.control(1, 10).solidFast(0, 0, 1, 1, 1, 2).control(1, 10).solidFast(0, 0, 1, 1, 0, 2);
    return b.finish();
}

// One megabyte of frames that each declare 16384 by 8192 pixels on a
// screen of 1 by 1, with a few codes each.
QByteArray framesBeyondTheScreen()
{
    const QVector<QRgb> pal = {qRgb(0, 0, 0), qRgb(255, 0, 0)};
    Builder b(1, 1, pal);
    QByteArray one("\x2C\0\0\0\0", 5);
    gif_test::put16(one, 16384);
    gif_test::put16(one, 8192);
    one.append(char(0));
    one.append(char(2));
    one.append(gif_test::subBlocks(gif_test::solidLzw(2, 1, 4)));
    while (b.bytes.size() < 1024 * 1024 - one.size())
        b.raw(one);
    return b.finish();
}

// Two million frames of 1 by 1.
QByteArray twoMillionFrames()
{
    const QVector<QRgb> pal = {qRgb(0, 0, 0), qRgb(255, 0, 0)};
    Builder b(1, 1, pal);
    QByteArray one("\x2C\0\0\0\0\x01\0\x01\0\0\x02", 11);
    one.append(gif_test::subBlocks(gif_test::solidLzw(2, 1, 1)));
    QByteArray frames;
    frames.reserve(one.size() * 2000000);
    for (int i = 0; i < 2000000; ++i)
        frames.append(one);
    b.raw(frames);
    return b.finish();
}

struct Row
{
    const char *name;
    std::function<QByteArray()> make;
    int objects;
    const char *logged; // a reason the program gives, or null
};

using GifThemeTest = VantoraChildTest;

TEST_F(GifThemeTest, LargeAndHostileGifsLeaveTheProgramAnsweringWithinItsCap)
{
    const Answers base = baseline();
    const Row rows[] = {
        {"SeventyFullScreenFrames", seventyFullScreenFrames, 1, nullptr},
        {"TinyFileLargeScreen", tinyFileLargeScreen, 6, "MB"},
        {"FramesBeyondTheScreen", framesBeyondTheScreen, 1, "frames"},
        {"TwoMillionFrames", twoMillionFrames, 1, "frames"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto write = [&](const QString &folder) {
            QByteArray controls;
            for (int i = 0; i < row.objects; ++i)
                controls += QStringLiteral(R"(%1{"type":"gif","name":"G%2","left":%3,"top":10,"width":480,)"
                                           R"("height":270,"src":"a.gif","isPlay":true})")
                                .arg(i ? "," : "")
                                .arg(i)
                                .arg(i * 40)
                                .toUtf8();
            return WriteTestFile(folder + "a.gif", row.make()) &&
                   WriteTestFile(folder + "layout.jui", R"({"layout":{"pages":{"p":{"controls":[)" + controls + "]}}}}");
        };
        const QString log = expectAnswering(QString::fromLatin1(row.name), write, base, 6000, PictureCapMb + SlackMb);
        if (row.logged) {
            EXPECT_TRUE(log.contains(QStringLiteral("a.gif")) && log.contains(QLatin1String(row.logged)))
                << log.left(2000).toStdString();
        }
    }
}

} // namespace
