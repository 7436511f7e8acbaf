// The shortcut source: its labels and settings, what "OpenShortcut" does
// for each kind of target when a click started it and when the theme did
// (its load, a timer, a nested wait), its layout members, its settings
// page and its tag catalogue.
#include "datasources/DataSourceKinds.h"
#include "datasources/SettingPageShortcut.h"
#include "datasources/ShortcutData.h"

#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "foundation/UserInput.h"
#include "platform/ini/IniDocument.h"
#include "platform/json/JsonNode.h"
#include "platform/os/Asker.h"
#include "platform/os/Chooser.h"
#include "platform/os/Launcher.h"
#include "platform/ui/Control.h"
#include "scene/kinds/SceneKinds.h"
#include "support/EventLoopWait.h"
#include "support/SceneHostFake.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// Counts how often the source tells its bindings. The tests compare the exact number, so a
// needless extra notification fails as surely as a lost one.
class Watcher : public QObject, public IYBindingIntf
{
public:
    int told = 0;
    void UpdateBindingValue(QObject *) override { ++told; }
    void RemoveBindDs(QObject *) override {}
};

// A host whose actions open the shortcut, the way an action holding the
// command "OpenShortcut" does.
class LauncherHost : public FakeSceneHost
{
public:
    // Borrowed: the fixture's "object" owns the source, and SetUp fills this in once the kind
    // registry has made it.
    TvtShortcutData *shortcut = nullptr;
    // When set, this runs instead of the plain open, not in addition to it, so a test decides when
    // the command is issued relative to the click.
    std::function<void()> duringAction;
    void DoAction(QObject *Sender, const QString &aActionName) override
    {
        // The base class comes first so that the action is on record, for actionNames(), before
        // anything it triggers can run a nested event loop.
        FakeSceneHost::DoAction(Sender, aActionName);
        if (duringAction)
            duringAction();
        else if (shortcut)
            shortcut->Cmd(QStringLiteral("OpenShortcut"));
    }
};

// Puts a recording launcher and a scripted asker in place of the real ones, so a row such as
// "Shutdown" leaves a line of text in calls() and never touches the machine. The host is declared
// before the source that points to it, and so outlives it.
class Shortcuts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kinds have to be registered before Create() can find "shortcutData" by name further
        // down.
        RegisterDataSourceKinds();
        SetLauncher(&launcher);
        SetAsker(&asker);
        ASSERT_TRUE(theme.isValid() && data.isValid());
        SetBasePath(theme.path());
        // Settings and theme live in two separate temporary folders; config.ini is part of the
        // theme, and SettingsAndLayoutMembers reads it back from there.
        OpenSettingIni(data.filePath(QStringLiteral("settings.ini")));
        OpenConfigIni(theme.filePath(QStringLiteral("config.ini")));
        host.root = theme.path() + QLatin1Char('/');
        object.reset(KindRegistry::Create(QStringLiteral("shortcutData"), &host));
        sd = qobject_cast<TvtShortcutData *>(object.get());
        ASSERT_TRUE(sd);
        sd->SetName(QStringLiteral("link"));
        host.shortcut = sd;
    }
    void TearDown() override
    {
        // The source goes first, while the launcher and asker it may use are still registered.
        // Only then are the process-wide pointers and paths put back, because they would otherwise
        // refer to members and folders that end with this test.
        object.reset();
        SetLauncher(nullptr);
        SetAsker(nullptr);
        SetBasePath(QString());
        InitPaths();
    }
    // Opens the shortcut and waits for its worker.
    void open(bool byTheUser)
    {
        // The counter is shared by the whole process and keeps growing, so only its change
        // matters. It is read before the command: a worker that finishes at once would otherwise
        // be missed and the wait would time out.
        const int before = TvtShortcutData::OpensFinished();
        if (byTheUser) {
            // Marks what happens in this block as the user's doing. The command has to be issued
            // while the scope is alive; the wait below is deliberately outside it.
            const UserInputScope click;
            // The spaces and lower case also show that Cmd() trims the command and ignores its
            // case.
            sd->Cmd(QStringLiteral(" openshortcut "));
        } else {
            sd->Cmd(QStringLiteral("OpenShortcut"));
        }
        // Refused opens raise the counter too, so this works for every row of the table, and an
        // empty calls() afterwards means "refused" and not "still running". A timeout ends only
        // this helper, not the calling test.
        ASSERT_TRUE(vt_test::waitUntil([&] { return TvtShortcutData::OpensFinished() > before; }, 5000));
    }
    QString label(const char *name) { return host.GetLabel(QStringLiteral("link.") + QLatin1String(name)); }

    RecordingLauncher launcher;
    ScriptedAsker asker{AskRequest::Ok};
    QTemporaryDir theme;
    QTemporaryDir data;
    LauncherHost host;
    std::unique_ptr<QObject> object;
    TvtShortcutData *sd = nullptr;
};

void makeFile(const QString &path, const QByteArray &text, bool executable = false)
{
    // Creates the parent folders, so callers can name "bin/tool" or "Icons/a.png" without making
    // the folder first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST_F(Shortcuts, LabelsAtTheFirstRefreshAndOnlyWhenTheSettingsChange)
{
    Watcher watcher;
    sd->AddBinding(&watcher);
    sd->InitFinished();
    // Before anything is set the labels already hold defaults: an empty path, 1 for ShowCmd and 0
    // for HotKey. Publishing them all counts as a single notification.
    EXPECT_EQ(label("Path"), QString());
    EXPECT_EQ(label("ShowCmd"), QStringLiteral("1"));
    EXPECT_EQ(label("HotKey"), QStringLiteral("0"));
    EXPECT_EQ(watcher.told, 1);
    for (const QString &name : TvtShortcutData::LabelNames())
        EXPECT_TRUE(host.labels.contains(QStringLiteral("link.") + name.toLower())) << name.toStdString();

    // A new path refreshes the labels at once, which takes the count from 1 to 2. Setting the same
    // path again changes nothing, and a new param waits for the next "UpdateData"; so the count
    // stays at 2 and the Param label stays empty until then.
    sd->SetPath(QStringLiteral("Readme.txt"));
    EXPECT_EQ(label("Path"), QStringLiteral("Readme.txt"));
    EXPECT_EQ(watcher.told, 2);
    sd->SetPath(QStringLiteral("Readme.txt"));
    sd->SetParam(QStringLiteral("-x"));
    EXPECT_EQ(watcher.told, 2);
    EXPECT_EQ(label("Param"), QString());
    sd->Cmd(QStringLiteral("UpdateData"));
    EXPECT_EQ(label("Param"), QStringLiteral("-x"));

    // There is nothing to poll, so "Start" leaves the timer off and "Stop" leaves the source
    // enabled.
    EXPECT_TRUE(sd->GetEnabled());
    sd->Cmd(QStringLiteral("Start"));
    EXPECT_FALSE(sd->Timer()->Enabled());
    sd->Cmd(QStringLiteral("Stop"));
    EXPECT_TRUE(sd->GetEnabled());
    EXPECT_TRUE(GetYDataSourceBase(sd)->GetCmdList().contains(QStringLiteral("OpenShortcut")));
}

TEST_F(Shortcuts, WhatOpensFromAClickAndFromTheThemeItself)
{
    makeFile(theme.filePath(QStringLiteral("notes.txt")), "words\n");
    makeFile(theme.filePath(QStringLiteral("bin/tool")), "#!/bin/sh\n", true);
    QDir(theme.path()).mkdir(QStringLiteral("Photos"));
    const QString bin = theme.filePath(QStringLiteral("bin"));
    // Open acts without a question, Ask acts once the question is answered OK, and Refuse does
    // nothing and asks nothing.
    enum Decision { Open, Ask, Refuse };
    struct Case {
        const char *path;
        const char *param;
        Decision click;
        Decision onLoad;
        QStringList calls; // from a click, the question answered OK
    };
    // The expected text shows how a target is taken apart. For "Run" the param tool "a b" c gives
    // the program tool and two arguments, a b and c, because the quotes hold the first together;
    // the folder stays empty. For "bin/tool" the folder is the program's own. "Restart" passes its
    // param 60 on, while an empty param becomes 0.
    const Case cases[] = {
        {"notes.txt", "", Open, Open, {QStringLiteral("open file://") + theme.filePath(QStringLiteral("notes.txt"))}},
        {"Photos", "", Open, Open, {QStringLiteral("open file://") + theme.filePath(QStringLiteral("Photos"))}},
        {"https://example.invalid/a?b=1", "", Open, Open, {QStringLiteral("open https://example.invalid/a?b=1")}},
        {"My Computer", "", Open, Open, {QStringLiteral("open computer:///")}},
        {"bin/tool", "--go now", Ask, Refuse,
         {QStringLiteral("start ") + bin + QStringLiteral("/tool [--go now] in ") + bin}},
        {"Run", "tool \"a b\" c", Ask, Refuse, {QStringLiteral("start tool [a b|c] in ")}},
        {"Shutdown", "", Ask, Refuse, {QStringLiteral("power poweroff 0")}},
        {"Restart", "60", Ask, Refuse, {QStringLiteral("power reboot 60")}},
        {"Logout", "", Ask, Refuse, {QStringLiteral("power logout 0")}},
        {"Sleep", "", Ask, Refuse, {QStringLiteral("power suspend 0")}},
        {"ShowDesktop", "", Open, Refuse, {QStringLiteral("toggle desktop")}},
        {"Control Panel", "", Refuse, Refuse, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        sd->SetPath(QString::fromUtf8(c.path));
        sd->SetParam(QString::fromUtf8(c.param));

        launcher.clear();
        asker.clear();
        // The theme's attempt comes before the click, so no answer given in this row can have
        // paved the way for it. Rows marked Refuse here must also stay silent: a theme may not
        // even raise the question.
        open(false);
        EXPECT_EQ(launcher.calls(), c.onLoad == Open ? c.calls : QStringList());
        EXPECT_TRUE(asker.requests().isEmpty());

        launcher.clear();
        open(true);
        // Ask expects the same calls as Open because the asker always answers OK; the two differ
        // only in the number of questions, 1 against 0.
        EXPECT_EQ(launcher.calls(), c.click == Refuse ? QStringList() : c.calls);
        EXPECT_EQ(asker.requests().size(), c.click == Ask ? 1 : 0);
    }
    // The program's answer was remembered for this theme: no second question.
    sd->SetPath(QStringLiteral("bin/tool"));
    // The same path and param as in the table row, whose click already got its OK.
    sd->SetParam(QStringLiteral("--go now"));
    asker.clear();
    open(true);
    EXPECT_TRUE(asker.requests().isEmpty());
    // The theme is identified by the last part of its folder path, so /tmp/abc would give "abc".
    EXPECT_EQ(sd->ThemeId(), QFileInfo(theme.path()).fileName());
}

TEST_F(Shortcuts, OnlyTheClickItselfCountsNotWhatRunsLaterOrWhileItWaits)
{
    RegisterSceneKinds();
    makeFile(theme.filePath(QStringLiteral("bin/tool")), "#!/bin/sh\n", true);
    sd->SetPath(QStringLiteral("bin/tool"));

    auto button = std::unique_ptr<QObject>(KindRegistry::Create(QStringLiteral("Text"), &host));
    auto *control = qobject_cast<vt::ui::Control *>(button.get());
    ASSERT_TRUE(control);
    // The object needs an area for the press and release at (10, 10) to land on.
    control->setSize({50, 50});
    // Links the whole chain: the click makes the host run the action "launch", and
    // LauncherHost::DoAction answers that with "OpenShortcut". No UserInputScope is opened here,
    // so the mark must come from the control's own click handling.
    GetYControlBase(control)->SetProperty(QStringLiteral("onClick"), QStringLiteral("launch"));
    const auto click = [&] {
        control->mouseDown(vt::ui::MouseButton::Left, {}, {10, 10});
        control->mouseUp(vt::ui::MouseButton::Left, {}, {10, 10});
    };

    // A real click on the object starts the program (after the question).
    int before = TvtShortcutData::OpensFinished();
    click();
    ASSERT_TRUE(vt_test::waitUntil([&] { return TvtShortcutData::OpensFinished() > before; }, 5000));
    EXPECT_EQ(host.actionNames(), QStringList{QStringLiteral("launch")});
    EXPECT_EQ(launcher.calls().size(), 1);

    // The click's action waits for an animation; a timer of the theme that
    // opens the shortcut meanwhile is not the user's doing.
    launcher.clear();
    // The 10 ms timer fires inside the nested loop, which runs until 100 ms. The command therefore
    // arrives while the click's handler is still on the call stack, and a mark that merely lasted
    // as long as the handler would wrongly let the program start.
    host.duringAction = [&] {
        QTimer::singleShot(10, [&] { sd->Cmd(QStringLiteral("OpenShortcut")); });
        QEventLoop wait;
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec();
    };
    before = TvtShortcutData::OpensFinished();
    click();
    ASSERT_TRUE(vt_test::waitUntil([&] { return TvtShortcutData::OpensFinished() > before; }, 5000));
    EXPECT_TRUE(launcher.calls().isEmpty());

    // Nor is a command delayed past the click.
    host.duringAction = [&] { QTimer::singleShot(10, [&] { sd->Cmd(QStringLiteral("OpenShortcut")); }); };
    // This time the handler returns at once and the timer fires only in the wait below, after the
    // click is over.
    before = TvtShortcutData::OpensFinished();
    click();
    ASSERT_TRUE(vt_test::waitUntil([&] { return TvtShortcutData::OpensFinished() > before; }, 5000));
    EXPECT_TRUE(launcher.calls().isEmpty());
}

TEST_F(Shortcuts, SettingsAndLayoutMembers)
{
    GetYDataSourceBase(sd)->LoadAttr(ParseTestJson(R"({"name":"link","path":"Run","param":"x y",
        "displayName":"Term","icon":"Icons/t.png","directory":"/tmp","showcmd":0,"hotKey":65})")
                                         .get());
    // Publishes the labels from the loaded members; the timer stays off after loading as well.
    sd->InitFinished();
    EXPECT_EQ(sd->Path(), QStringLiteral("Run"));
    EXPECT_EQ(sd->Showcmd(), 0);
    EXPECT_EQ(label("HotKey"), QStringLiteral("65"));
    EXPECT_FALSE(sd->Timer()->Enabled());

    // A member is written only when it differs from its default: showcmd 0 is saved, while 1 is
    // left out. If 0 were treated as "not set", a hidden window would come back as a normal one
    // after a reload.
    JsonNode saved;
    GetYDataSourceBase(sd)->SavePropertys(&saved);
    EXPECT_EQ(saved.find(QStringLiteral("path"))->toText(), QStringLiteral("Run"));
    EXPECT_EQ(saved.find(QStringLiteral("icon"))->toText(), QStringLiteral("Icons/t.png"));
    ASSERT_TRUE(saved.find(QStringLiteral("showcmd")));
    EXPECT_EQ(saved.find(QStringLiteral("showcmd"))->toInt(), 0); // hidden is kept, not lost
    sd->SetShowcmd(1);
    JsonNode normal;
    GetYDataSourceBase(sd)->SavePropertys(&normal);
    EXPECT_FALSE(normal.find(QStringLiteral("showcmd")));

    // An absolute path inside the theme is stored relative to it, here as "Icons/t.png", so the
    // theme folder can be moved.
    sd->SetIcon(theme.filePath(QStringLiteral("Icons/t.png")));
    sd->SetDirectory(QString());
    sd->SaveConfig();
    IniDocument config;
    ASSERT_TRUE(config.load(theme.filePath(QStringLiteral("config.ini"))));
    EXPECT_EQ(config.value(QStringLiteral("link"), QStringLiteral("enabled")), QStringLiteral("1"));
    EXPECT_EQ(config.value(QStringLiteral("link"), QStringLiteral("Path")), QStringLiteral("Run"));
    EXPECT_EQ(config.value(QStringLiteral("link"), QStringLiteral("Icon")), QStringLiteral("Icons/t.png"));
    // The empty directory and the default Showcmd are left out, and so is an interval. The search
    // ignores case so that another spelling of the key cannot slip through.
    EXPECT_FALSE(config.keys(QStringLiteral("link")).contains(QStringLiteral("interval"), Qt::CaseInsensitive));
    EXPECT_FALSE(config.keys(QStringLiteral("link")).contains(QStringLiteral("Directory"), Qt::CaseInsensitive));
    EXPECT_FALSE(config.keys(QStringLiteral("link")).contains(QStringLiteral("Showcmd"), Qt::CaseInsensitive));
}

TEST_F(Shortcuts, TheSettingsPageEditsTheTargetFromTheShippedMenuAndCopiesTheIcon)
{
    SetStringsJsonPath(QStringLiteral(VT_BIN_DIR "/Designer/Res/Strings/strings.json"));
    sd->SetPath(QStringLiteral("notes.txt"));
    // The value is the index in the list: 3 selects the last of the four entries.
    sd->SetShowcmd(3);
    std::unique_ptr<TFmSettingPageShortcut> page(TFmSettingPageBase::Create<TFmSettingPageShortcut>(sd));
    EXPECT_EQ(page->edtTarget->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(page->combRun->count(), 4);
    EXPECT_EQ(page->combRun->currentIndex(), 3);

    page->BuildTargetMenu();
    QStringList items;
    int separators = 0;
    for (QAction *a : page->pm->actions()) {
        // The word sits in the action's data, apart from the text shown, and it is what
        // ChooseTarget() is given below.
        if (a->isSeparator())
            ++separators;
        else
            items << a->data().toString();
    }
    EXPECT_EQ(separators, 2);
    EXPECT_TRUE(items.contains(QStringLiteral("Recycle Bin")));
    EXPECT_EQ(items.last(), QStringLiteral("Select Folder..."));
    // Every shell word of the menu means something to the shell routine.
    for (const QString &word : items)
        if (!word.startsWith(QStringLiteral("Select "))) {
            // The "Select ..." entries are skipped because they open a chooser and are not targets
            // themselves. A refused word would be a menu entry whose shortcut can never open.
            EXPECT_NE(PlanShellCommand(word, {}, {}, {true, {}}).decision, ShellDecision::Refuse)
                << word.toStdString();
        }

    page->ChooseTarget(QStringLiteral(" Network "));
    EXPECT_EQ(page->edtTarget->text(), QStringLiteral("Network"));
    ScriptedChooser chooser;
    SetChooser(&chooser);
    // Only one answer is queued. The file request takes it, and the folder request then finds none
    // and counts as cancelled, which leaves the field as it was. The picked file lies in the
    // theme, so its path is shortened.
    chooser.queue(theme.filePath(QStringLiteral("docs/a.pdf")));
    page->ChooseTarget(QStringLiteral("Select File..."));
    EXPECT_EQ(page->edtTarget->text(), QStringLiteral("docs/a.pdf"));
    page->ChooseTarget(QStringLiteral("Select Folder...")); // Cancel
    EXPECT_EQ(page->edtTarget->text(), QStringLiteral("docs/a.pdf"));
    ASSERT_EQ(chooser.requests().size(), 2);
    EXPECT_EQ(chooser.requests().last().kind, ChooseRequest::Kind::Folder);
    // The chooser is a local variable and must not stay registered beyond this test.
    SetChooser(nullptr);

    // An icon of the same name is kept; the new one takes the first free
    // name after it.
    QTemporaryDir pics;
    const QString picture = pics.filePath(QStringLiteral("a.png"));
    QImage(4, 4, QImage::Format_ARGB32).save(picture);
    // With a.png and a(1).png taken, the copy has to become a(2).png. Their contents are plain
    // text, so an overwrite would show when a(1).png is read back.
    makeFile(theme.filePath(QStringLiteral("Icons/a.png")), "old");
    makeFile(theme.filePath(QStringLiteral("Icons/a(1).png")), "older");
    EXPECT_FALSE(page->ChoosePicture(pics.filePath(QStringLiteral("missing.png"))));
    ASSERT_TRUE(page->ChoosePicture(picture));
    page->edtName->setText(QStringLiteral("Docs"));
    // Carries the page's fields over to the source and refreshes the labels too, as the Icon label
    // shows without an "UpdateData".
    page->SaveData();
    EXPECT_EQ(sd->Path(), QStringLiteral("docs/a.pdf"));
    EXPECT_EQ(sd->DisplayName(), QStringLiteral("Docs"));
    EXPECT_EQ(sd->Icon(), QStringLiteral("Icons/a(2).png"));
    QFile old(theme.filePath(QStringLiteral("Icons/a(1).png")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older"));
    EXPECT_EQ(label("Icon"), QStringLiteral("Icons/a(2).png"));

    // Without strings.json the menu stays empty.
    SetStringsJsonPath(theme.filePath(QStringLiteral("none.json")));
    // Rebuilding clears the entries of the earlier call first; otherwise the old menu would still
    // be there.
    page->BuildTargetMenu();
    EXPECT_TRUE(page->pm->actions().isEmpty());
    SetStringsJsonPath(QString());
}

TEST(ShortcutCatalogue, TheDesignersTagCatalogueListsExactlyTheSourcesLabels)
{
    IniDocument catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(VT_BIN_DIR "/Designer/Res/Strings/ShortcutData.ini")));
    QStringList tags;
    // Section names do not matter, only the keys do; a key that starts with two slashes is a
    // remark and not a tag.
    for (const QString &section : catalogue.sectionNames())
        for (const QString &key : catalogue.keys(section))
            if (!key.trimmed().startsWith(QStringLiteral("//")))
                tags << key.trimmed();
    QStringList labels = TvtShortcutData::LabelNames();
    // Both lists are sorted because the comparison depends on order. A missing, surplus, doubled
    // or differently cased tag still fails.
    tags.sort();
    labels.sort();
    EXPECT_EQ(tags, labels);
}
