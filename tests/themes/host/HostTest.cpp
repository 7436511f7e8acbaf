// The loader as host: command targets, actions by name, weak targets,
// delayed commands, labels and their cache files, theme paths.
#include "foundation/Paths.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/Actions.h"
#include "scene/controls/VtViewPager.h"
#include "scene/timers/DelayCmd.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// Writes small themes to disk, loads them by name and calls the loader directly, then checks what
// happened. Command tests read the pager's page index or look an object up; label tests read the
// loader's label store and the files in the cache folder. The delay test also has to turn the
// event loop, because its command runs after DoAction has returned. The label test is one sequence
// in which later steps depend on the file saved earlier.
const QByteArray kVnt = "{\"width\":400,\"height\":300}";

// An action "go" with one GoPage command aimed at the given target.
QByteArray goPageLayout(const QString &target, const char *delay = "0")
{
    // The delay lands unquoted in the JSON, so it must be a valid number. The pager starts on page
    // 0, so pageIndex 1 makes a command that ran visible as a move to "b". Duration 0 lets a test
    // check the hidden label straight after DoAction.
    return QStringLiteral("{\"layout\":{\"pages\":{\"a\":{\"controls\":[{\"type\":\"text\",\"name\":\"Label1\"}]},"
                          "\"b\":{}}},\"actions\":{\"Go\":{\"enabled\":true,\"commands\":[{\"cmd\":\"GoPage\","
                          "\"target\":\"%1\",\"pageIndex\":1,\"animate\":false,\"delay\":%2}]},"
                          "\"hide\":{\"enabled\":true,\"commands\":[{\"cmd\":\"changeVisible\",\"target\":\"Label1\","
                          "\"mode\":\"hide\",\"duration\":0}]}}}")
        .arg(target, QString::fromLatin1(delay))
        .toUtf8();
}

class HostTest : public ::testing::Test
{
protected:
    // ASSERT_TRUE leaves this helper, not the calling test: after a failed write the load is
    // skipped and the test goes on with the loader as it was.
    void loadLayout(const char *theme, const QByteArray &layout)
    {
        ASSERT_TRUE(env.write(theme, {{"theme.vnt", kVnt}, {"layout.jui", layout}}));
        loader->loadTheme(QString::fromLatin1(theme));
    }

    // Declared before the stage, so the stage and its loader are destroyed first, while the
    // fixture still exists.
    ThemeFixture env;
    ThemeStage stage;
    vt::ui::Scene &scene = stage.scene;
    vt::ui::Layout *&root = stage.root;
    std::unique_ptr<TThemeLoader> &loader = stage.loader;
    QStringList &messages = stage.messages;
};

TEST_F(HostTest, ThemeTargetsAndActionNames)
{
    struct Case {
        const char *target;
        const char *actionName;
        bool runs;
    };
    // Targets and action names match in any case, and "globel" is accepted like "global". A blank
    // target means the theme itself. Action names are not trimmed, so " Go" finds nothing, and
    // "nobody" names no object.
    const Case cases[] = {
        {"global", "Go", true}, {"Global", "go", true}, {"globel", "GO", true},
        {"  ", "Go", true},     {"", "Go", true},       {"global", " Go", false},
        {"nobody", "Go", false},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target) + "/" + c.actionName);
        // A theme of its own for each case, Targets0 to Targets6, so the pager is back on page 0
        // before the action.
        const QByteArray theme = "Targets" + QByteArray::number(i++);
        const QString target = QString::fromLatin1(c.target);
        // A file's command without a target is dropped when read, so blank
        // targets are set on the loaded command.
        loadLayout(theme.constData(), goPageLayout(target.trimmed().isEmpty() ? QStringLiteral("global") : target));
        // Relies on "Go" being the loader's first action. For targets that are not blank this
        // writes the same value again.
        loader->actions().front()->commands.front()->target = target;
        ASSERT_EQ(loader->pager()->PageIndex(), 0);
        loader->DoAction(nullptr, QString::fromLatin1(c.actionName));
        EXPECT_EQ(loader->pager()->PageIndex(), c.runs ? 1 : 0);
    }
    // The loader is cast to the interface so that both sides compare the same kind of pointer.
    EXPECT_EQ(loader->GetCmdIntfObj(QStringLiteral("GLOBEL")), static_cast<IYCMDIntf *>(loader.get()));
    EXPECT_EQ(loader->GetCmdList(), QStringLiteral("ChangeTheme\r\nGoPage"));
}

TEST_F(HostTest, AFreedTargetIsSkipped)
{
    loadLayout("Weak", goPageLayout(QStringLiteral("global")));
    QPointer<QObject> label = loader->FindObject(QStringLiteral("label1"));
    ASSERT_TRUE(label);
    loader->DoAction(nullptr, QStringLiteral("hide")); // remembers the target
    EXPECT_FALSE(qobject_cast<vt::ui::Control *>(label.data())->isControlVisible());
    // Deleted behind the loader's back, after the first run has remembered it. The second run must
    // notice that the object is gone instead of using the old pointer.
    delete label.data();
    loader->DoAction(nullptr, QStringLiteral("hide"));
    EXPECT_EQ(loader->GetCmdIntfObj(QStringLiteral("label1")), nullptr);
}

TEST_F(HostTest, DelayedCommandsWaitOnTheQueueAndGoWithTheTheme)
{
    loadLayout("Delay", goPageLayout(QStringLiteral("global"), "0.05"));
    loader->DoAction(nullptr, QStringLiteral("Go"));
    EXPECT_EQ(loader->pager()->PageIndex(), 0);
    QElapsedTimer t;
    t.start();
    // Ends as soon as the page turns; the three seconds are a limit for failure, not a fixed wait.
    while (loader->pager()->PageIndex() == 0 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(loader->pager()->PageIndex(), 1);
    // A command still waiting when the theme closes never runs.
    loader->DoAction(nullptr, QStringLiteral("Go"));
    // The pager is already on page 1, so its index could not tell whether the second command ran.
    // The queue's count shows that it was dropped.
    loader->closeTheme();
    EXPECT_EQ(TDelayCmdThread::Instance()->Count(), 0);
}

TEST_F(HostTest, LabelsAndTheirCacheFiles)
{
    loadLayout("Labels", "{}");
    loader->SetLabel(QStringLiteral("Clock.Hour"), QStringLiteral("12"));
    // Holds a real line break, a backslash followed by the letter n, and a carriage return. Saving
    // must keep these apart for the value to come back unchanged.
    loader->SetLabel(QStringLiteral("clock.note"), QStringLiteral("two\nlines\\n and \r"));
    loader->SetLabel(QStringLiteral("weather.temp"), QStringLiteral("20"));
    EXPECT_EQ(loader->GetLabel(QStringLiteral("clock.hour")), QStringLiteral("12"));

    // Only the prefix's labels, into the cache folder whatever path is given.
    loader->SaveLabels(QStringLiteral("CLOCK."), QStringLiteral("../../escape.~tmp"));
    EXPECT_FALSE(QFile::exists(CachePath() + "../../escape.~tmp"));
    const QByteArray cache = ReadTestFile(CachePath() + "escape.~tmp");
    // Two labels give two line ends, so the break inside clock.note must not be written as a raw
    // one.
    EXPECT_EQ(cache.count('\n'), 2) << cache.toStdString();
    EXPECT_FALSE(cache.contains("weather"));

    loader->ClearLabels(QStringLiteral("Clock."));
    EXPECT_TRUE(loader->GetLabel(QStringLiteral("clock.hour")).isEmpty());
    EXPECT_EQ(loader->GetLabel(QStringLiteral("weather.temp")), QStringLiteral("20"));
    loader->LoadLabels(QString(), QStringLiteral("escape.~tmp"));
    EXPECT_EQ(loader->GetLabel(QStringLiteral("clock.hour")), QStringLiteral("12"));
    EXPECT_EQ(loader->GetLabel(QStringLiteral("clock.note")), QStringLiteral("two\nlines\\n and \r"));
    // A file of plain lines: a line without "=" is a key with no value.
    ASSERT_TRUE(WriteTestFile(CachePath() + "lbs.~tmp", "A.B = x=y\r\n\r\nlonely\n"));
    // An empty file name means lbs.~tmp, and an empty prefix takes labels of every prefix.
    loader->LoadLabels(QString(), QString());
    // The line is split at its first "=": the key loses its outer space, while the value keeps its
    // leading space and the second "=".
    EXPECT_EQ(loader->GetLabel(QStringLiteral("a.b")), QStringLiteral(" x=y"));
    EXPECT_TRUE(loader->labels().contains(QStringLiteral("lonely")));
    loader->ClearLabels(QString());
    EXPECT_TRUE(loader->labels().isEmpty());
}

TEST_F(HostTest, ThemePaths)
{
    loadLayout("Paths", "{}");
    // Needs the theme loaded first, since CurThemePath() points into the current theme.
    ASSERT_TRUE(WriteTestFile(CurThemePath() + "Images/Logo.png", "x"));
    struct Case {
        const char *in;
        QString out;
    };
    // A path found in the theme comes back absolute, with the spelling used on disk, even when
    // given with backslashes or other case. Missing files, absolute paths, drive paths and the
    // empty string come back unchanged.
    const Case cases[] = {
        {"images\\logo.PNG", CurThemePath() + "Images/Logo.png"},
        {"Images/Logo.png", CurThemePath() + "Images/Logo.png"},
        {"missing.png", "missing.png"},
        {"/etc/hostname", "/etc/hostname"},
        {"C:\\x\\y.png", "C:\\x\\y.png"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loader->FullPath(QString::fromLatin1(c.in)), c.out) << c.in;
    EXPECT_EQ(loader->ShortPath(CurThemePath() + "Images/Logo.png"), QStringLiteral("Images/Logo.png"));
    EXPECT_EQ(loader->GetRootPath(), CurThemePath());
}

} // namespace
