// What a person sees of moving pictures in the real program: a theme with a
// long full-screen GIF and a theme of fifty turning pictures, switched to
// with the text command the designer sends, watched on the screen while a
// small client keeps sending commands.
#include "platform/ipc/TextCommandClient.h"
#include "scene/gif/GifEncoder.h"
#include "support/Journey.h"
#include "../hostile/ChildProgram.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using gif_test::Builder;


// Frame i of the GIF shows palette entry i + 1.
QRgb frameColour(int i)
{
    const int k = i + 1;
    return qRgb(k, 255 - k, (k * 37) & 0xFF);
}

QVector<QRgb> palette()
{
    QVector<QRgb> pal;
    for (int i = 0; i < 256; ++i)
        pal << (i == 0 ? qRgb(0, 0, 0) : frameColour(i - 1));
    return pal;
}

// More frames than the 64 of 1920 by 1080 that a cap on composed frames
// once let through: the frames past it show most of the time.
constexpr int kFrames = 128;

// The frame a screen colour belongs to; -1 for none.
int frameOf(QRgb c)
{
    for (int i = 0; i < kFrames; ++i)
        if ((c & 0xFFFFFF) == (frameColour(i) & 0xFFFFFF))
            return i;
    return -1;
}

// The program's home of the hostile tests, shown on the session's screen.
class MediaJourney : public VantoraChildTest
{
protected:
    void SetUp() override
    {
        VantoraChildTest::SetUp();
        settings(QStringLiteral("Default"));
    }
    bool theme(const QString &name, const QByteArray &controls, const QString &file = {}, const QByteArray &bytes = {})
    {
        const QString folder = m_dataRoot + "Themes/" + name + "/";
        if (!file.isEmpty() && !WriteTestFile(folder + file, bytes))
            return false;
        return WriteTestFile(folder + "theme.vnt", R"({"name":")" + name.toUtf8() + R"(","width":1920,"height":1080})") &&
               WriteTestFile(folder + "layout.jui", R"({"layout":{"pages":{"p":{"controls":[)" + controls + "]}}}}");
    }
    static qint64 ping()
    {
        QElapsedTimer t;
        t.start();
        const auto reply = TextCommandClient::send(MainClass(), QStringLiteral("action:ping"), 10000);
        return reply.status == TextCommandClient::Status::Answered ? t.elapsed() : -1;
    }
    static bool answered(int timeoutMs) { return answerTime(timeoutMs) >= 0; }
};

TEST_F(MediaJourney, ALongFullScreenGifPlaysEveryFrameWhileTheProgramAnswers)
{
    Builder b(1920, 1080, palette());
    for (int i = 0; i < kFrames; ++i)
        b.control(1, 10).solidFast(0, 0, 1920, 1080, quint8(i + 1));
    ASSERT_TRUE(theme(QStringLiteral("BigGif"),
                      R"({"type":"gif","name":"Movie","left":0,"top":0,"width":1920,"height":1080,)"
                      R"("src":"movie.gif","isPlay":true})",
                      QStringLiteral("movie.gif"), b.finish()));

    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, m_home.path());
    ASSERT_TRUE(answered(60000));
    // How slow a reply gets with nothing to show, on this machine now.
    qint64 baseline = 0;
    for (int i = 0; i < 20; ++i) {
        baseline = std::max(baseline, ping());
        vt_test::pump(100);
    }
    ASSERT_EQ(TextCommandClient::send(MainClass(), QStringLiteral("loadtheme:BigGif"), 30000).status,
              TextCommandClient::Status::Answered);

    // The screen is watched until frames past the 64th showed, with a few
    // before them (a screenshot takes seconds on a busy machine).
    QSet<int> seen;
    int last = -1;
    qint64 worst = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000 && (last < 64 || seen.size() < 5)) {
        worst = std::max(worst, ping());
        const QImage screen = journey::screenshot();
        ASSERT_FALSE(screen.isNull());
        const int f = frameOf(screen.pixel(960, 540));
        if (f >= 0) {
            seen.insert(f);
            last = std::max(last, f);
        }
    }
    EXPECT_GE(seen.size(), 5) << "frames seen: " << seen.size();
    EXPECT_GE(last, 64) << "the frames past the 64th play too";
    EXPECT_LT(worst, baseline + 1000) << "slowest reply " << worst << " ms, " << baseline << " ms without the GIF";
}

TEST_F(MediaJourney, FiftyTurningPicturesMoveOnTheScreen)
{
    QImage tile(128, 128, QImage::Format_RGB32);
    tile.fill(QColor(220, 40, 40));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(tile.save(&buffer, "PNG"));
    }
    QByteArray controls;
    for (int i = 0; i < 50; ++i)
        controls += QStringLiteral(R"(%1{"type":"image","name":"Tile%2","left":%3,"top":%4,"width":128,"height":128,)"
                                   R"("src":"tile.png","onLoad":"spin"})")
                        .arg(i ? "," : "")
                        .arg(i)
                        .arg(80 + (i % 10) * 170)
                        .arg(90 + (i / 10) * 190)
                        .toUtf8();
    const QString folder = m_dataRoot + "Themes/Turning/";
    ASSERT_TRUE(WriteTestFile(folder + "tile.png", png));
    ASSERT_TRUE(WriteTestFile(folder + "theme.vnt", R"({"name":"Turning","width":1920,"height":1080})"));
    ASSERT_TRUE(WriteTestFile(folder + "layout.jui",
                              R"({"layout":{"pages":{"p":{"controls":[)" + controls +
                                  R"(]}}},"actions":{"spin":{"enabled":true,"commands":[{"cmd":"rotation",)"
                                  R"("target":"sender","angle":360,"duration":2,"loop":true}]}}})"));

    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, m_home.path());
    ASSERT_TRUE(answered(60000));
    ASSERT_EQ(TextCommandClient::send(MainClass(), QStringLiteral("loadtheme:Turning"), 30000).status,
              TextCommandClient::Status::Answered);
    vt_test::pump(1500);
    const auto reds = [](const QImage &s, const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qRed(s.pixel(x, y)) > 180 && qGreen(s.pixel(x, y)) < 90;
        return n;
    };
    const QImage a = journey::screenshot();
    vt_test::pump(300);
    const QImage b = journey::screenshot();
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // Every tile shows, and turns: its square covers other pixels a moment later.
    for (int i = 0; i < 50; ++i) {
        const QRect cell(80 + (i % 10) * 170 - 30, 90 + (i / 10) * 190 - 30, 188, 188);
        EXPECT_GT(reds(a, cell), 128 * 128 * 9 / 10) << "tile " << i;
    }
    int changed = 0;
    for (int y = 60; y < 1000; y += 2)
        for (int x = 50; x < 1800; x += 2)
            changed += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_GT(changed, 5000) << "the pictures did not turn";
    EXPECT_GE(ping(), 0);
}

} // namespace
