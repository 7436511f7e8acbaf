// The load report: a theme with several problems loads to the end, every
// problem reaches the debug log, and the user sees one message naming the
// theme, the number of problems and the first few; a sound theme shows none.
#include "foundation/DebugLog.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/os/Asker.h"
#include "scene/controls/VtViewPager.h"
#include "support/EventLoopWait.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeLoader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char kVnt[] = "{\"name\":\"Broken\",\"width\":400,\"height\":300}";

// Six problems: an unknown kind, two missing pictures, an unknown data
// source, an object without a name, and a script that does not compile.
const char kBrokenLayout[] = R"({
  "dataSource": [{"type": "weatherStation", "name": "Sky"}],
  "layout": {"pages": {"p": {"controls": [
    {"type": "gizmo", "name": "G"},
    {"type": "image", "name": "Missing", "src": "images/none.png"},
    {"type": "text", "name": "Fine", "text": "still here"},
    {"type": "text"},
    {"type": "image", "name": "Gone", "src": "nope.png"}
  ]}}}
})";

class LoadReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log window listens in the test program's own runtime folder.
        SetAsker(&asker);
        SetDebugLogToStderr(false);
        ASSERT_TRUE(server.listen(QStringLiteral("TfrmNubrickLog"), nullptr));
        root = new vt::ui::Layout;
        root->setWidth(400);
        root->setHeight(300);
        scene.addItem(root);
        // The runtime's loader: no sinks, so the summary is a message box.
        loader = std::make_unique<TThemeLoader>(nullptr, QString(), root, false, 400, 300);
    }
    void TearDown() override
    {
        loader.reset();
        delete root;
        FlushDebugLog(5000);
        SetDebugLogToStderr(true);
        SetAsker(nullptr);
    }
    // Lets the deferred message box and the log lines arrive.
    void settle(int logLines)
    {
        vt_test::waitUntil([&] { return lines.size() >= logLines && !asker.requests().isEmpty(); }, 3000);
        FlushDebugLog(3000);
        QCoreApplication::processEvents();
    }

    ThemeFixture env;
    ScriptedAsker asker;
    QStringList lines;
    TextCommandServer server{[this](const QString &text) {
        lines << text;
        return true;
    }};
    vt::ui::Scene scene;
    vt::ui::Layout *root = nullptr;
    std::unique_ptr<TThemeLoader> loader;
};

TEST_F(LoadReport, SixProblemsMakeOneMessageAndSixLogLines)
{
    ASSERT_TRUE(env.write(QStringLiteral("Broken"), {{"theme.vnt", kVnt},
                                                     {"layout.jui", kBrokenLayout},
                                                     {"script.lua", "function broken( end"}}));
    loader->loadTheme(QStringLiteral("Broken"));
    // Nothing was shown while loading, and the load ran to the end.
    EXPECT_TRUE(asker.requests().isEmpty());
    EXPECT_NE(loader->FindObject(QStringLiteral("fine")), nullptr);
    ASSERT_EQ(loader->LoadProblems().size(), 6) << loader->LoadMessages().join('\n').toStdString();
    settle(6);

    const QList<AskRequest> shown = asker.requests();
    ASSERT_EQ(shown.size(), 1);
    const QString text = shown.first().text;
    EXPECT_TRUE(text.contains(QStringLiteral("\"Broken\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("6 problems"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("and 3 more"))) << text.toStdString();
    // The first few, with paths relative to the theme folder.
    for (int i = 0; i < TThemeLoader::SummaryProblemCount; ++i) {
        const TThemeProblem &p = loader->LoadProblems().at(i);
        EXPECT_TRUE(text.contains(p.text)) << p.text.toStdString();
    }
    EXPECT_FALSE(text.contains(CurThemePath()));

    // Every problem is in the log window, with the file and the object.
    const QStringList expected = {
        "unknown data source type \"weatherStation\"", "Lua Script Error", "object \"Gone\": picture \"nope.png\"",
        "an object without type or name", "object \"Missing\": picture \"images/none.png\"",
        "object \"G\": unknown type \"gizmo\"",
    };
    for (const QString &e : expected) {
        bool found = false;
        for (const QString &line : std::as_const(lines))
            found = found || line.contains(e);
        EXPECT_TRUE(found) << e.toStdString() << "\n" << lines.join('\n').toStdString();
    }
    for (const TThemeProblem &p : loader->LoadProblems()) {
        if (!p.object.isEmpty()) {
            EXPECT_TRUE(p.file.endsWith(QStringLiteral("layout.jui"))) << p.file.toStdString();
        }
    }
}

TEST_F(LoadReport, ASoundThemeShowsNothingAndTheNextLoadStartsAfresh)
{
    ASSERT_TRUE(env.install(QStringLiteral("Fixture")));
    ASSERT_TRUE(env.write(QStringLiteral("Broken"), {{"theme.vnt", kVnt}, {"layout.jui", kBrokenLayout}}));
    loader->loadTheme(QStringLiteral("Broken"));
    settle(5);
    ASSERT_EQ(asker.requests().size(), 1);
    EXPECT_TRUE(asker.requests().first().text.contains(QStringLiteral("5 problems")));
    asker.clear();

    loader->loadTheme(QStringLiteral("Fixture"));
    EXPECT_TRUE(loader->LoadProblems().isEmpty()) << loader->LoadMessages().join('\n').toStdString();
    EXPECT_TRUE(loader->LoadSummary().isEmpty());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(asker.requests().isEmpty());
}

TEST_F(LoadReport, OneProblemReadsInTheSingular)
{
    ASSERT_TRUE(env.write(QStringLiteral("One"),
                          {{"theme.vnt", kVnt},
                           {"layout.jui", R"({"layout":{"pages":{"p":{"controls":[{"type":"gizmo","name":"G"}]}}}})"}}));
    loader->summarySink = [](const QString &) {};
    loader->loadTheme(QStringLiteral("One"));
    const QString summary = loader->LoadSummary();
    EXPECT_TRUE(summary.contains(QStringLiteral("The theme \"One\" has a problem:"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("layout.jui: object \"G\": unknown type \"gizmo\"")))
        << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("more")));
}

} // namespace

namespace {

TEST_F(LoadReport, EachProblemNamesItsFileOnce)
{
    // No theme.vnt and a layout that is no JSON: both problems name their
    // file once, in the file field.
    ASSERT_TRUE(env.write(QStringLiteral("Bare"), {{"layout.jui", "{\"layout\": [1, 2"}}));
    loader->summarySink = [](const QString &) {};
    loader->loadTheme(QStringLiteral("Bare"));
    ASSERT_EQ(loader->LoadProblems().size(), 2) << loader->LoadMessages().join('\n').toStdString();
    for (const TThemeProblem &p : loader->LoadProblems()) {
        const QString name = QFileInfo(p.file).fileName();
        EXPECT_TRUE(name == QStringLiteral("theme.vnt") || name == QStringLiteral("layout.jui")) << name.toStdString();
        EXPECT_FALSE(p.text.contains(name)) << p.text.toStdString();
        EXPECT_EQ(p.toText().count(name), 1) << p.toText().toStdString();
    }
}

} // namespace
