// One budget bounds what a theme's inputs cost. Every road an input takes
// (pictures, strips, GIF frames, the copies kept for painting, JSON
// documents, ini files and a local page's folder copied into a theme) is a
// row of one table: under the figure the input is taken, past it it is
// refused with a reason, and nothing past the figure is held.
#include "scene/gif/GifEncoder.h"
#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"
#include "support/SceneHostFake.h"

#include "foundation/EditMode.h"
#include "foundation/Paths.h"
#include "platform/ini/IniDocument.h"
#include "platform/json/JsonNode.h"
#include "platform/os/ThemeBudget.h"
#include "platform/ui/PictureCache.h"
#include "runtime/maketheme/FrmImportTheme.h"
#include "runtime/maketheme/NewTheme.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtAnimateImage.h"
#include "scene/controls/VtGif.h"
#include "scene/controls/VtImage.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vt::scene;
using vt::ThemeLimits;
using vt::ui::PictureCache;

namespace {

class Host : public FakeSceneHost
{
public:
    QString FullPath(const QString &fn) override { return QFileInfo(fn).isAbsolute() ? fn : root + fn; }
};

// What one road made of an input.
struct Outcome
{
    bool taken = false;
    QString reason; // why it was refused; empty when taken
};

struct Road
{
    const char *name;
    // Lowers the one figure the road is bounded by.
    std::function<void(ThemeLimits &)> lower;
    // Feeds the road an input of `size` (small fits the lowered figure,
    // large does not).
    std::function<Outcome(bool large)> feed;
    // What the reason names.
    const char *says;
};

class ThemeBudgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterSceneClassesForTests(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        SetExePath(m_home.path() + QStringLiteral("/prog/"));
        SetDesignerBuild(false);
        LoadCfg();
        host.root = m_home.path() + QStringLiteral("/theme/");
        QDir().mkpath(host.root);
        PictureCache::instance().clear();
    }
    void TearDown() override
    {
        vt::SetThemeLimits(ThemeLimits());
        PictureCache::instance().clear();
    }

    QString picture(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(qRgb(40, 90, 160));
        const QString path = host.root + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = host.root + name;
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    static QImage rendered(vt::ui::Control &c)
    {
        QImage canvas(c.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0);
        QPainter p(&canvas);
        c.paint(&p, nullptr, nullptr);
        p.end();
        return canvas;
    }
    Outcome ofImage(TvtImage &image, const QString &src)
    {
        image.setSize({100, 100});
        image.SetSrc(src);
        EXPECT_TRUE(vt_test::waitUntil([&] { return !image.Bitmap()->isLoading(); }, 20000));
        return {TvtImage::hasBitmap(image.Bitmap()), image.LastError()};
    }
    // A page folder of `dirs` empty folders and `files` small files.
    Outcome ofPageFolder(const QString &name, int dirs, int files)
    {
        const QString site = m_home.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(WriteTestFile(site + "/index.html", "<html></html>"));
        for (int i = 0; i < dirs; ++i)
            EXPECT_TRUE(QDir().mkpath(site + QStringLiteral("/d%1").arg(i)));
        for (int i = 0; i < files; ++i)
            EXPECT_TRUE(WriteTestFile(site + QStringLiteral("/f%1.css").arg(i), "x"));
        NewThemeInput in;
        in.themeType = 2;
        in.source = site + "/index.html";
        in.title = in.folderName = name;
        const NewThemeResult r = WriteNewTheme(in);
        return {r.ok, r.message};
    }

    PrivateHome m_home;
    Host host;
};

QByteArray emptyObjects(int n)
{
    QByteArray doc = "[";
    for (int i = 0; i < n; ++i)
        doc += i ? ",{}" : "{}";
    return doc + "]";
}

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

Outcome ofDocument(const QByteArray &bytes)
{
    QString why;
    const auto doc = JsonNode::parse(bytes, &why);
    return {doc != nullptr, why};
}

} // namespace

TEST_F(ThemeBudgetTest, EveryRoadTakesWhatFitsAndRefusesWhatDoesNot)
{
    constexpr qint64 MB = 1024 * 1024;
    const auto pictures = [](ThemeLimits &l) { l.pictureBytes = 2 * MB; };
    const QVector<QRgb> palette = {qRgb(0, 0, 0), qRgb(255, 0, 0)};
    const Road roads[] = {
        {"picture", pictures,
         [&](bool large) {
             TvtImage image(&host);
             return ofImage(image, picture(large ? "big.png" : "small.png", large ? QSize(1000, 1000) : QSize(300, 300)));
         },
         "MB"},
        {"wallpaper", pictures,
         [&](bool large) {
             TvtWallpaperImage wall(&host);
             return ofImage(wall, picture(large ? "wbig.png" : "wsmall.png", large ? QSize(1000, 1000) : QSize(300, 300)));
         },
         "MB"},
        {"nine-slice picture", pictures,
         [&](bool large) {
             TvtImage image(&host);
             image.BitmapMargins()->set(10, 10, 10, 10);
             return ofImage(image, picture(large ? "nbig.png" : "nsmall.png", large ? QSize(1000, 1000) : QSize(300, 300)));
         },
         "MB"},
        // A strip's frames are copies of it: both count while it is cut, and
        // the frames while they are shown.
        {"picture strip", pictures,
         [&](bool large) {
             TvtAnimateImage strip(&host);
             strip.SetFrameCount(4);
             strip.SetSrc(picture(large ? "sbig.png" : "ssmall.png", large ? QSize(1200, 300) : QSize(400, 100)));
             EXPECT_TRUE(vt_test::waitUntil([&] { return !strip.Frames().isEmpty() || !strip.LastLoadError().isEmpty(); },
                                            20000));
             return Outcome{strip.Frames().size() == 4, strip.LastLoadError()};
         },
         "MB"},
        {"GIF frames", pictures,
         [&](bool large) {
             const int side = large ? 1000 : 300;
             gif_test::Builder b(side, side, palette);
             b.control(1, 10).solidFast(0, 0, side, side, 1);
             TvtGif gif(&host);
             gif.setSize({100, 100});
             gif.SetSrc(file(large ? "big.gif" : "small.gif", b.finish()));
             EXPECT_TRUE(vt_test::waitUntil([&] { return gif.FrameCount() > 0 || !gif.LastLoadError().isEmpty(); },
                                            20000));
             return Outcome{gif.FrameCount() == 1, gif.LastLoadError()};
         },
         "MB"},
        // The copy of a picture kept for painting it at another size: past
        // the figure the picture is drawn from itself, each time.
        {"kept copy for painting",
         [](ThemeLimits &l) { l.pictureBytes = 700 * 500 * 4 + 200 * 1024; },
         [&](bool large) {
             TvtImage image(&host);
             image.SetWrapMode(TvtImage::Stretch);
             EXPECT_TRUE(ofImage(image, picture("kept.png", QSize(700, 500))).taken);
             image.setSize(large ? QSize(400, 300) : QSize(200, 150));
             const QImage shown = rendered(image);
             EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(40, 90, 160));
             EXPECT_LE(PictureCache::instance().usedBytes(), PictureCache::instance().budgetBytes());
             const bool kept = image.ScaledCopiesMade() == 1;
             return Outcome{kept, kept ? QString() : QStringLiteral("no room: MB")};
         },
         "MB"},
        // A turned picture is an object's own copy, no longer the shared one.
        {"turned copy of a picture", pictures,
         [&](bool large) {
             TvtImage image(&host);
             EXPECT_TRUE(ofImage(image, picture(large ? "tbig.png" : "tsmall.png", large ? QSize(600, 600) : QSize(300, 300)))
                             .taken);
             const bool turned = image.Bitmap()->flipHorizontal();
             return Outcome{turned, turned ? QString() : image.Bitmap()->errorString()};
         },
         "MB"},
        {"JSON document values", [](ThemeLimits &l) { l.documentNodes = 1000; },
         [&](bool large) { return ofDocument(emptyObjects(large ? 1000 : 998)); }, "1000 values"},
        {"JSON layout file", [](ThemeLimits &l) { l.documentNodes = 1000; },
         [&](bool large) {
             QString why;
             const auto doc = JsonNode::loadFile(file("layout.jui", emptyObjects(large ? 5000 : 10)), &why);
             return Outcome{doc != nullptr, why};
         },
         "1000 values"},
        {"JSON depth", [](ThemeLimits &l) { l.documentDepth = 40; },
         [&](bool large) { return ofDocument(nested(large ? 41 : 40)); }, "40 levels"},
        {"ini file", [](ThemeLimits &l) { l.iniBytes = 4096; },
         [&](bool large) {
             QByteArray text = "[Theme]\r\n";
             while (text.size() < (large ? 5000 : 3000))
                 text += "key=value\r\n";
             IniDocument ini;
             QString why;
             const bool read = ini.load(file("config.ini", text), &why);
             EXPECT_EQ(ini.value("Theme", "key"), read ? "value" : "");
             return Outcome{read, why};
         },
         "4 KiB"},
        // Folders cost as much to make as small files: both count.
        {"page folder's folders", [](ThemeLimits &l) { l.folderEntries = 30; },
         [&](bool large) { return ofPageFolder(large ? "ManyDirs" : "FewDirs", large ? 40 : 20, 0); }, "too large"},
        {"page folder's files", [](ThemeLimits &l) { l.folderEntries = 30; },
         [&](bool large) { return ofPageFolder(large ? "ManyFiles" : "FewFiles", 0, large ? 40 : 20); }, "too large"},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        ThemeLimits limits;
        road.lower(limits);
        vt::SetThemeLimits(limits);
        for (const bool large : {false, true}) {
            SCOPED_TRACE(large ? "past the figure" : "within the figure");
            PictureCache::instance().clear();
            const Outcome out = road.feed(large);
            EXPECT_EQ(out.taken, !large) << out.reason.toStdString();
            if (large) {
                EXPECT_TRUE(out.reason.contains(QLatin1String(road.says))) << out.reason.toStdString();
            } else {
                EXPECT_TRUE(out.reason.isEmpty()) << out.reason.toStdString();
            }
        }
        vt::SetThemeLimits(ThemeLimits());
    }
    // A refused page folder leaves no theme behind.
    EXPECT_FALSE(QFileInfo::exists(ThemesPath() + "ManyDirs"));
    EXPECT_TRUE(QFileInfo::exists(ThemesPath() + "FewDirs/page/d19"));
}

// A strip of many megapixels once held the program for a second per object
// while it was decoded and cut; it is cut on a worker, once for every object
// that shows it cut the same way.
TEST_F(ThemeBudgetTest, ALargeStripIsCutOnAWorkerOnceForAllWhoShowIt)
{
    const QString strip = picture("wide.png", QSize(4200, 1100));
    TvtAnimateImage first(&host), second(&host);
    for (TvtAnimateImage *a : {&first, &second}) {
        a->SetFrameCount(6);
        a->SetSrc(strip);
    }
    EXPECT_TRUE(first.Frames().isEmpty()) << "cut while the program goes on";
    ASSERT_TRUE(vt_test::waitUntil([&] { return first.Frames().size() == 6 && second.Frames().size() == 6; }, 30000))
        << first.LastLoadError().toStdString();
    EXPECT_EQ(first.Frames().first().size(), QSize(700, 1100));
    EXPECT_EQ(first.Frames().at(3).constBits(), second.Frames().at(3).constBits()) << "one copy of the frames";
    const qint64 frames = qint64(4200) * 1100 * 4;
    EXPECT_LE(PictureCache::instance().usedBytes(), frames + 1024);
    // Turning one object's frames makes copies of its own, counted too.
    first.FlipHorz();
    EXPECT_GE(PictureCache::instance().usedBytes(), 2 * frames);
    EXPECT_NE(first.Frames().at(3).constBits(), second.Frames().at(3).constBits());
}

// Listing and copying a page's folder of thousands of entries once held the
// program for seconds; it runs on a worker while the program goes on
// answering, and tells how far it has come.
TEST_F(ThemeBudgetTest, APageFolderIsCopiedWhileTheProgramAnswers)
{
    const QString site = m_home.path() + "/bigsite";
    ASSERT_TRUE(WriteTestFile(site + "/index.html", "<html></html>"));
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("/d%1/e").arg(i)));
    NewThemeInput in;
    in.themeType = 2;
    in.source = site + "/index.html";
    in.title = in.folderName = "BigSite";
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    const QThread *ui = QThread::currentThread();
    const QThread *ranOn = ui;
    qint64 lastTotal = -1, lastDone = -1;
    int runs = 0;
    const NewThemeResult r = WriteNewTheme(in, nullptr, [&](const std::function<void()> &work, const NewThemeProgress &progress) {
        ++runs;
        const int before = ticks;
        TFrmImportTheme::runWithProgress(nullptr, [&] { ranOn = QThread::currentThread(); work(); }, progress);
        lastTotal = progress.total;
        lastDone = progress.done;
        RecordProperty(runs == 1 ? "listTicks" : "copyTicks", ticks - before);
    });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(runs, 2) << "the listing and the copy";
    EXPECT_NE(ranOn, ui);
    EXPECT_EQ(lastTotal, 6001) << "every folder and file counted";
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_GT(ticks, 0) << "the program went on answering";
    EXPECT_TRUE(QFileInfo(ThemesPath() + "BigSite/page/d2999/e").isDir());
}
