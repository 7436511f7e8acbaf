// The quillmark program in a private X session: "quillmark editTheme:Default"
// opens its window with the default theme on the canvas, and the text that
// Vantora's "Edit Theme" sends (through SendToDesigner, as the tray item
// does) reaches a running designer or starts one.
#include "foundation/Paths.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/os/Launcher.h"
#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"

#include <QImage>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString run(const QString &program, const QStringList &arguments, QByteArray *bytes = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    const QByteArray out = p.readAllStandardOutput();
    if (bytes)
        *bytes = out;
    return QString::fromLocal8Bit(out).trimmed();
}

// The id of the first window whose title matches the pattern, 0 when none.
unsigned long windowNamed(const QString &pattern)
{
    const QString ids = run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", pattern});
    return ids.isEmpty() ? 0 : ids.split(QLatin1Char('\n')).first().toULong();
}

// Starts programs as children of the test, so that none outlives it.
class ChildLauncher : public RecordingLauncher
{
public:
    ~ChildLauncher() override
    {
        for (auto &p : children)
            stop(*p);
    }
    bool startProgram(const QString &program, const QStringList &arguments, const QString &folder) override
    {
        RecordingLauncher::startProgram(program, arguments, folder);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->setWorkingDirectory(folder);
        p->start(program, arguments);
        const bool ok = p->waitForStarted(5000);
        children.push_back(std::move(p));
        return ok;
    }
    static void stop(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
    std::vector<std::unique_ptr<QProcess>> children;
};

class DesignerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.useRuntimeFolder();
        InitPaths();
        SetExePath(QStringLiteral(VT_BIN_DIR "/"));
        LoadCfg(); // the shipped default theme lands in the private data root
        ASSERT_TRUE(QFileInfo(ThemesPath() + QStringLiteral("Default/theme.vnt")).isFile());
        SetLauncher(&launcher);
    }
    void TearDown() override { SetLauncher(nullptr); }

    bool designerAnswers()
    {
        return TextCommandClient::send(QString::fromLatin1(DesignerWindowClass), QStringLiteral("ping:1"), 2000).status
               == TextCommandClient::Status::Answered;
    }

    PrivateHome home;
    ChildLauncher launcher;
};

TEST_F(DesignerWindowTest, EditThemeStartsTheDesignerWithTheThemeOnItsCanvas)
{
    // Nothing runs yet: the text starts "quillmark edittheme:Default" beside
    // the program.
    ASSERT_TRUE(SendToDesigner(QStringLiteral("edittheme:Default"), true));
    ASSERT_EQ(launcher.calls().size(), 1);
    EXPECT_TRUE(launcher.calls().first().startsWith(QStringLiteral("start " VT_BIN_DIR "/quillmark [edittheme:Default]")))
        << launcher.calls().first().toStdString();
    ASSERT_TRUE(vt_test::waitUntil([&] { return designerAnswers(); }, 60000));
    unsigned long window = 0;
    ASSERT_TRUE(vt_test::waitUntil([&] { return (window = windowNamed(QStringLiteral("^Quillmark - Default"))) != 0; },
                                   30000));
    vt_test::pump(1500); // the canvas paints

    // The canvas shows the theme: many colours where an empty canvas has one.
    QByteArray png;
    run(QStringLiteral("import"), {"-window", QString::number(window), "png:-"}, &png);
    QImage shot = QImage::fromData(png, "PNG");
    ASSERT_FALSE(shot.isNull());
    const QRect middle(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2);
    QSet<QRgb> colours;
    for (int y = middle.top(); y < middle.bottom(); y += 3)
        for (int x = middle.left(); x < middle.right(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 50) << "the canvas looks empty";

    // Now it runs: the same text reaches it instead of starting another.
    // (The theme is open already, so it asks whether to save first.)
    ASSERT_TRUE(SendToDesigner(QStringLiteral("edittheme:Default"), true));
    EXPECT_EQ(launcher.calls().size(), 1);
    unsigned long box = 0;
    EXPECT_TRUE(vt_test::waitUntil([&] { return (box = windowNamed(QStringLiteral("^Quillmark$"))) != 0; }, 15000));
    if (box) {
        run(QStringLiteral("xdotool"), {"key", "--window", QString::number(box), "Escape"});
        EXPECT_TRUE(vt_test::waitUntil([&] { return windowNamed(QStringLiteral("^Quillmark$")) == 0; }, 10000));
    }
    EXPECT_NE(windowNamed(QStringLiteral("^Quillmark - Default")), 0u);
}

} // namespace
