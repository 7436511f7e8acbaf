// A downloaded theme whose pictures reach for files of the user's (by "..",
// by an absolute path, through a link), shown by the real vantora and opened
// by the real quillmark in a private X session: the theme's own picture
// shows, nothing from outside does, and the log names each refusal once.
#include "support/Journey.h"
#include "support/PrivateHome.h"
#include "support/PictureBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QRgb kMine = qRgb(230, 20, 20);  // the user's picture, outside the theme
const QRgb kOwn = qRgb(20, 200, 60);   // the theme's own picture
const QRgb kGround = qRgb(20, 40, 90); // the theme's background

QByteArray picture(const char *name, int left, const QString &src)
{
    return QStringLiteral(R"({"type":"image","name":"%1","left":%2,"top":120,"width":300,"height":300,)"
                          R"("wrapMode":3,"src":"%3"})")
        .arg(QLatin1String(name))
        .arg(left)
        .arg(src)
        .toUtf8();
}

class OutsideFilesJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.useRuntimeFolder();
        const QString root = home.path() + QStringLiteral("/Documents/Vantora/");
        theme = root + QStringLiteral("Themes/Hostile/");
        mine = home.path() + QStringLiteral("/Pictures/mine.png");
        ASSERT_TRUE(WriteTestFile(mine, SolidPngBytes(kMine)));
        ASSERT_TRUE(WriteTestFile(home.path() + QStringLiteral("/Pictures/abs.png"), SolidPngBytes(kMine)));
        ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("own.png"), SolidPngBytes(kOwn)));
        ASSERT_TRUE(QFile::link(mine, theme + QStringLiteral("linked.png")));
        const QByteArray controls = picture("Climb", 60, QStringLiteral("../../../../Pictures/mine.png")) + ","
            + picture("Absolute", 420, home.path() + QStringLiteral("/Pictures/abs.png")) + "," + picture("Linked", 780, QStringLiteral("linked.png")) + ","
            + picture("Own", 1140, QStringLiteral("own.png"));
        ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("theme.vnt"),
                                  R"({"name":"Hostile","width":1920,"height":1080,"ratio":"16:9"})"));
        ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("layout.jui"),
                                  R"({"layout":{"color":"20,40,90,255","pages":{"page1":{"controls":[)" + controls
                                      + "]}}}}"));
        ASSERT_TRUE(WriteTestFile(root + QStringLiteral("settings.ini"),
                                  "[Root]\r\nThemeName=Hostile\r\nisFirstRun=0\r\n"));
    }
    // Each picture reaching outside is named once, with its reason.
    static void expectToldOnce(const QString &log)
    {
        EXPECT_EQ(log.count(QLatin1String("Pictures/mine.png\" is not read: it lies outside the theme folder")), 1)
            << log.toStdString();
        EXPECT_EQ(log.count(QLatin1String("Pictures/abs.png\" is not read: it lies outside the theme folder")), 1)
            << log.toStdString();
        EXPECT_EQ(log.count(QLatin1String("linked.png\" is not read: it leads through a link")), 1)
            << log.toStdString();
    }

    PrivateHome home;
    QString theme, mine;
};

TEST_F(OutsideFilesJourney, ShownAndOpenedNothingFromOutsideShows)
{
    {
        journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path());
        QImage shot;
        ASSERT_TRUE(vt_test::waitUntil(
            [&] {
                shot = journey::screenshot();
                return journey::pixelsLike(shot, QRect(1140, 120, 300, 300), kOwn) > 5000;
            },
            40000))
            << vantora.errorText().toStdString();
        shot.save(home.path() + QStringLiteral("/vantora.png"));
        // The three pictures that reach outside show the background only,
        // and the user's colour is nowhere on the screen.
        for (const int left : {60, 420, 780})
            EXPECT_GT(journey::pixelsLike(shot, QRect(left, 120, 300, 300), kGround), 5000) << left;
        EXPECT_EQ(journey::pixelsLike(shot, shot.rect(), kMine), 0);
        ASSERT_TRUE(vt_test::waitUntil([&] { return vantora.errorText().contains(QLatin1String("linked.png")); },
                                       10000));
        expectToldOnce(vantora.errorText());
    }

    journey::Program quillmark(QStringLiteral(VT_BIN_DIR "/quillmark"), {QStringLiteral("editTheme:Hostile")},
                               home.path());
    ASSERT_TRUE(journey::find(QStringLiteral("quillmark"), {QStringLiteral("Theme - Hostile")}, 40000))
        << journey::dump(QStringLiteral("quillmark")).toStdString();
    QImage shot;
    // The canvas shows the theme's own picture, smaller.
    EXPECT_TRUE(vt_test::waitUntil(
        [&] {
            shot = journey::screenshot();
            return journey::pixelsLike(shot, shot.rect(), kOwn) > 500;
        },
        30000));
    shot.save(home.path() + QStringLiteral("/quillmark.png"));
    EXPECT_EQ(journey::pixelsLike(shot, shot.rect(), kMine), 0);
    expectToldOnce(quillmark.errorText());
}

} // namespace
