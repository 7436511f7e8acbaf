// The designer's main form: the theme it opens from its arguments, its text
// commands (also over the socket, and queued while a load or a dialog is
// under way), the save question, Open Theme, the state after a failed load,
// and the tree the edit-mode loader builds while it reads.
#include "designer/tree/DesignTree.h"
#include "designer/DesignerTestFixture.h"
#include "designer/FrmQuillmark.h"
#include "designer/actions/CmdFrames.h"
#include "designer/pickers/PickerItems.h"
#include "designer/canvas/ComponentBox.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/RatioBar.h"
#include "designer/dialogs/ThemeSender.h"
#include "designer/frames/Propertys.h"
#include "foundation/IniStore.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/json/JsonNode.h"
#include "platform/os/Launcher.h"
#include "platform/ui/Control.h"
#include "platform/ui/Shapes.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"
#include "support/EventLoopWait.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QUrl>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using designer::TDesignTreeItem;
using designer::TFrmQuillmark;

namespace {

// A form whose loader step can be made to fail or to run something
// half-way through a load.
class TestForm : public TFrmQuillmark
{
public:
    // Run once, after the scene has been read but before the form has finished its load.
    std::function<void()> duringLoad;
    // Stays set until a test clears it, so each load fails while it is true.
    bool failLoad = false;

protected:
    // The real load comes first, so both hooks find the new theme already in the loader. The
    // exception therefore stands for a failure after the scene was built, not for a theme that
    // could not be read.
    void loadIntoLoader(const QString &name, const QString &layout) override
    {
        TFrmQuillmark::loadIntoLoader(name, layout);
        // The exchange empties duringLoad before calling it, so a load that follows from the hook
        // does not run it a second time.
        if (duringLoad)
            std::exchange(duringLoad, nullptr)();
        if (failLoad)
            throw std::runtime_error("disk gone");
    }
};

class ShellTest : public ::testing::Test
{
protected:
    // Both themes are the shipped one under two names, so the tests tell them apart by the name
    // and not by the content. A failed installation ends the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(env.installDefault());
        ASSERT_TRUE(env.installDefault(QStringLiteral("Second")));
    }
    // Members are destroyed last to first, so newThemeAnswer would go before the form whose dialog
    // callback reads it. Resetting here ends the form while the whole fixture still stands.
    void TearDown() override { form.reset(); }

    // Makes the form without showing it. The new form is built before an old one is released, so a
    // test that needs a second form resets the first one beforehand.
    TestForm &make()
    {
        form = std::make_unique<TestForm>();
        // Stands in for the New Theme dialog. The answer is read at the time of the call, so a
        // test may set it after make(); an empty one means cancelled.
        form->newThemeDialog = [this](QWidget *) {
            ++newThemeDialogs;
            return newThemeAnswer;
        };
        return *form;
    }
    // Starts the form as the program would with an editTheme argument. The recorded questions are
    // dropped at the end, so a test counts only its own.
    TestForm &shown(const QString &theme = QStringLiteral("Default"))
    {
        make();
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(form->FormShow({QStringLiteral("quillmark"), QStringLiteral("editTheme:") + theme}));
        env.asker.clear();
        return *form;
    }
    QString current() const { return form->ThemeLoader()->CurThemeName(); }
    QStringList askedTexts() const
    {
        QStringList out;
        for (const AskRequest &r : env.asker.requests())
            out << r.text;
        return out;
    }

    DesignerFixture env;
    std::unique_ptr<TestForm> form;
    int newThemeDialogs = 0;
    QString newThemeAnswer;
};

TEST_F(ShellTest, TheArgumentsChooseTheThemeOrTheNewThemeDialog)
{
    const struct
    {
        QStringList arguments;
        QString dialogAnswer;
        QString opened; // empty: the program ends
        // How often the New Theme dialog came up; it is what the form falls back on when the
        // arguments name no usable theme.
        int dialogs;
        // Message boxes shown. A missing theme goes to the dialog without one, while a name with a
        // path in it is refused with one, even ../Themes/Default, which would lead to a real
        // theme.
        int messages;
    } cases[] = {
        {{"quillmark"}, "Second", "Second", 1, 0},
        {{"quillmark"}, "", "", 1, 0},
        {{"quillmark", "editTheme:Default"}, "", "Default", 0, 0},
        {{"quillmark", "  edittheme : Default "}, "", "Default", 0, 0},
        {{"quillmark", "loadTheme:Default"}, "Second", "Second", 1, 0},
        {{"quillmark", "editTheme:Missing"}, "Second", "Second", 1, 0},
        {{"quillmark", "editTheme:../Themes/Default"}, "Second", "Second", 1, 1},
        {{"quillmark", "editTheme:.."}, "", "", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        env.asker.clear();
        newThemeDialogs = 0;
        newThemeAnswer = c.dialogAnswer;
        // FormShow is the start of the program, so every row gets a form of its own, ended again
        // at the foot of the loop.
        make();
        const bool goesOn = form->FormShow(c.arguments);
        EXPECT_EQ(goesOn, !c.opened.isEmpty());
        EXPECT_EQ(newThemeDialogs, c.dialogs);
        EXPECT_EQ(env.asker.requests().size(), c.messages);
        if (goesOn) {
            EXPECT_EQ(current(), c.opened);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillmark - ") + c.opened);
        } else {
            EXPECT_FALSE(form->isVisible());
            EXPECT_TRUE(AppClosing.load());
        }
        form.reset();
    }
}

TEST_F(ShellTest, CancelAtStartWritesNothing)
{
    const QString settings = DataRootPath() + QStringLiteral("settings.ini");
    // Read before the form exists and compared after it is gone, so a write by the constructor or
    // the destructor would show as well.
    const QByteArray before = ReadTestFile(settings);
    make();
    // newThemeAnswer is still empty here, so the dialog counts as cancelled.
    EXPECT_FALSE(form->FormShow({QStringLiteral("quillmark")}));
    form.reset();
    EXPECT_EQ(ReadTestFile(settings), before);
    EXPECT_FALSE(QFileInfo::exists(ThemesPath() + QStringLiteral("Default/script.lua.tmp")));
}

// The rows run in order on one form, and each starts from the theme the row before it left: the
// row that opens Second is what gives the last row something to switch back from.
TEST_F(ShellTest, TheCommandTable)
{
    shown();
    const struct
    {
        QString command;
        QString parameter;
        // What DoCmd returns: whether the command exists, not whether it worked. editTheme with a
        // missing theme still gives true, loadTheme gives false.
        bool known;
        QString themeAfter;
        int questions; // boxes asked
    } cases[] = {
        {"showMsg", "hello there", true, "Default", 1},
        {"SHOWMSG", "again", true, "Default", 1},
        {"editTheme", "", true, "Default", 0},
        {"editTheme", "../Second", true, "Default", 1},
        {"editTheme", "Missing", true, "Default", 1},
        {"loadTheme", "Second", false, "Default", 0},
        {"editTheme", "Second", true, "Second", 1}, // the save question, answered No
        {"edittheme", "Default", true, "Default", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.command + QLatin1Char(':') + c.parameter).toStdString());
        env.asker.clear();
        // The switch is done by the time DoCmd returns, as no dialog or load is under way;
        // current() can be checked at once.
        EXPECT_EQ(form->DoCmd(c.command, c.parameter), c.known);
        EXPECT_EQ(current(), c.themeAfter);
        EXPECT_EQ(env.asker.requests().size(), c.questions);
    }
    env.asker.clear();
    form->DoCmd(QStringLiteral("showMsg"), QStringLiteral("hello there"));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("hello there")});
}

TEST_F(ShellTest, TheSaveQuestionBranches)
{
    shown();
    const QString script = ThemesPath() + QStringLiteral("Default/script.lua");
    const QByteArray original = ReadTestFile(script);
    ASSERT_FALSE(original.isEmpty());

    // Cancel: the theme stays, nothing is written.
    form->se()->editor()->setText(QStringLiteral("-- changed\n"));
    env.asker.setAnswer(AskRequest::Cancel);
    form->DoCmd(QStringLiteral("editTheme"), QStringLiteral("Second"));
    EXPECT_EQ(current(), QStringLiteral("Default"));
    EXPECT_EQ(ReadTestFile(script), original);
    // Fatal, because first() needs a list that is not empty.
    ASSERT_EQ(env.asker.requests().size(), 1);
    EXPECT_EQ(env.asker.requests().first().text, QStringLiteral("Save changes to theme \"Default\"?"));
    EXPECT_EQ(env.asker.requests().first().buttons.size(), 3);

    // No: the next theme opens, the change is dropped.
    env.asker.setAnswer(AskRequest::No);
    // The editor still holds the changed text from the cancelled switch, so this answer has an
    // edit to drop.
    form->DoCmd(QStringLiteral("editTheme"), QStringLiteral("Second"));
    EXPECT_EQ(current(), QStringLiteral("Second"));
    EXPECT_EQ(ReadTestFile(script), original);

    // Yes: saved first, then the next theme.
    form->se()->editor()->setText(QStringLiteral("-- saved\n"));
    // Second is the open theme now, so the text belongs to its script.lua and must not reach
    // Default, the theme being opened.
    env.asker.setAnswer(AskRequest::Yes);
    form->DoCmd(QStringLiteral("editTheme"), QStringLiteral("Default"));
    EXPECT_EQ(current(), QStringLiteral("Default"));
    EXPECT_EQ(ReadTestFile(ThemesPath() + QStringLiteral("Second/script.lua")), QByteArray("-- saved\n"));

    // Closing asks too: Cancel keeps the form open.
    env.asker.setAnswer(AskRequest::Cancel);
    // Default has just been loaded and nothing was edited since; the question comes all the same.
    // close() gives false when the form turns the close event down.
    form->show();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    env.asker.setAnswer(AskRequest::No);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(AppClosing.load());
}

TEST_F(ShellTest, ATextCommandOverTheSocket)
{
    shown();
    // The form answers from the event loop of this thread, so the blocking client runs on another
    // one. Sending from here would hold up the loop that has to reply until the client timed out.
    auto send = [](const QString &text) {
        auto reply = std::async(std::launch::async, [text] {
            return TextCommandClient::send(QString::fromLatin1(DesignerWindowClass), text, 5000);
        });
        // Asking with a wait of 0 only looks whether the reply is there, and the events go on
        // between the looks. The 10 seconds exceed the client's own 5, so the client gives up
        // first.
        EXPECT_TRUE(vt_test::waitUntil(
            [&] { return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 10000));
        return reply.get();
    };
    const TextCommandClient::Reply unknown = send(QStringLiteral("loadtheme:Second"));
    // Answered together with a false result shows that the form refused the command; a form that
    // could not be reached would give another status.
    EXPECT_EQ(unknown.status, TextCommandClient::Status::Answered);
    EXPECT_FALSE(unknown.result);
    EXPECT_FALSE(send(QStringLiteral("no colon here")).result);

    // The answer comes before the save question and the load.
    const TextCommandClient::Reply edit = send(QStringLiteral("edittheme:Second"));
    EXPECT_EQ(edit.status, TextCommandClient::Status::Answered);
    EXPECT_TRUE(edit.result);
    // The reply says only that the command was taken, so the switch itself has to be waited for.
    EXPECT_TRUE(vt_test::waitUntil([&] { return current() == QLatin1String("Second"); }, 5000));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Save changes to theme \"Default\"?")});
}

TEST_F(ShellTest, EditThemeWaitsForAnOpenDialogAndARunningLoad)
{
    shown();
    // Under a modal dialog.
    QDialog dialog(form.get());
    int pendingWhileOpen = -1;
    QString themeWhileOpen;
    // Fires once exec() runs its event loop, so the command arrives while the dialog is open.
    QTimer::singleShot(0, &dialog, [&] {
        form->DoCmd(QStringLiteral("editTheme"), QStringLiteral("Second"));
        // Taken right after DoCmd, before any event could run the queued command.
        pendingWhileOpen = form->pendingCommandCount();
        // Gives a command that did not wait 150 ms to show itself by changing the theme.
        vt_test::pump(150);
        themeWhileOpen = current();
        dialog.accept();
    });
    dialog.exec();
    // Looked at after exec() has returned: a fatal check inside the callback would leave it before
    // accept(), and the dialog would stay open.
    EXPECT_EQ(pendingWhileOpen, 1);
    EXPECT_EQ(themeWhileOpen, QStringLiteral("Default"));
    EXPECT_TRUE(vt_test::waitUntil([&] { return current() == QLatin1String("Second"); }, 5000));

    // In the middle of a load: the scene is built whole first.
    int pendingDuringLoad = -1;
    // Goes off inside loadIntoLoader, when Default is in the loader but LoadTheme has not
    // returned.
    form->duringLoad = [&] {
        form->DoCmd(QStringLiteral("editTheme"), QStringLiteral("Second"));
        pendingDuringLoad = form->pendingCommandCount();
    };
    form->LoadTheme(QStringLiteral("Default"));
    EXPECT_EQ(pendingDuringLoad, 1);
    // LoadTheme returns with its own theme in place; the queued one is loaded from the event loop
    // afterwards, which is why the next check waits.
    EXPECT_EQ(current(), QStringLiteral("Default"));
    EXPECT_TRUE(vt_test::waitUntil([&] { return current() == QLatin1String("Second"); }, 5000));
    EXPECT_EQ(form->pendingCommandCount(), 0);
}

// The exception comes after Second was read, so the form keeps that theme and its title. What the
// load had hidden or switched off must be back, and the loading label gone.
TEST_F(ShellTest, TheFormComesBackAfterAFailedLoad)
{
    shown();
    form->failLoad = true;
    form->LoadTheme(QStringLiteral("Second"));
    // LoadTheme reports the failure in the log and lets no exception out, so the test goes on
    // here.
    EXPECT_TRUE(form->IsInitFinished());
    EXPECT_TRUE(form->layLeft()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->tcCenter()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->pnlRight()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->lbLoading()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->updatesEnabled());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillmark - Second"));
    // Guards the index of the last entry: with an empty log, count() - 1 would be -1 and item()
    // would give null.
    ASSERT_GT(form->lboxLog()->count(), 0);
    EXPECT_TRUE(form->lboxLog()->item(form->lboxLog()->count() - 1)->text().contains(QLatin1String("disk gone")));
    // And the next load works as usual.
    form->failLoad = false;
    form->LoadTheme(QStringLiteral("Default"));
    EXPECT_EQ(current(), QStringLiteral("Default"));
}

TEST_F(ShellTest, OpenThemeTakesOnlyAThemeOfTheThemesFolder)
{
    shown();
    // The folder is called Second like an installed theme, so going by the folder name alone would
    // open the installed one instead of refusing.
    const QString outside = env.home() + QStringLiteral("/elsewhere/Second/");
    ASSERT_TRUE(WriteTestFile(outside + QStringLiteral("theme.vnt"), "{}"));

    env.chooser.queue(outside + QStringLiteral("theme.vnt"));
    form->miOpenClick();
    EXPECT_EQ(current(), QStringLiteral("Default"));
    ASSERT_EQ(env.asker.requests().size(), 1);
    EXPECT_TRUE(env.asker.requests().first().text.contains(QLatin1String("elsewhere")));

    env.asker.clear();
    // A file that lies in a proper theme but is not its theme.vnt is passed over without a
    // message, unlike the one outside.
    env.chooser.queue(ThemesPath() + QStringLiteral("Second/layout.jui"));
    form->miOpenClick();
    EXPECT_EQ(current(), QStringLiteral("Default"));
    EXPECT_TRUE(env.asker.requests().isEmpty());

    // The file name is matched without regard to letter case.
    env.chooser.queue(ThemesPath() + QStringLiteral("Second/Theme.VNT"));
    form->miOpenClick();
    EXPECT_EQ(current(), QStringLiteral("Second"));
}

TEST_F(ShellTest, TheSystemMenu)
{
    shown();
    QStringList names;
    // Separators have no name to compare, so they are written as a dash to keep their places in
    // the order.
    for (QAction *a : form->pmSys()->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, (QStringList{"miNew", "miOpen", "miOpenFolder", "-", "miSave", "miSaveAs", "-", "miExit"}));

    RecordingLauncher launcher;
    SetLauncher(&launcher);
    form->miOpenFolderClick();
    // The recorder is a local of this test, so it is taken out as soon as the one call is made.
    SetLauncher(nullptr);
    EXPECT_EQ(launcher.calls(), QStringList{QStringLiteral("open ") +
                                            QUrl::fromLocalFile(ThemesPath() + QStringLiteral("Default/")).toString()});

    // New Theme: the question, then the dialog's theme.
    newThemeAnswer = QStringLiteral("Second");
    env.asker.setAnswer(AskRequest::Cancel);
    // Cancel at the save question ends the command before the dialog, hence the count of 0; with
    // No the dialog comes up and its answer is opened.
    form->miNewClick();
    EXPECT_EQ(newThemeDialogs, 0);
    env.asker.setAnswer(AskRequest::No);
    form->miNewClick();
    EXPECT_EQ(newThemeDialogs, 1);
    EXPECT_EQ(current(), QStringLiteral("Second"));
}

// ---- the tree the loader builds -------------------------------------------------

QStringList childKinds(QTreeWidgetItem *node)
{
    // The node must not be null and its children must be design items, as kind is read from each
    // without a check.
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << designer::asDesignItem(node->child(i))->kind;
    return out;
}

TEST_F(ShellTest, TheTreeFollowsTheLayoutAsItIsRead)
{
    shown();
    TThemeLoader *loader = form->ThemeLoader();
    ASSERT_NE(form->themeNode(), nullptr);
    EXPECT_EQ(form->tvObj()->topLevelItemCount(), 1);
    EXPECT_EQ(childKinds(form->themeNode()), (QStringList{"layout", "datasources", "settings"}));
    // The same node that childKinds calls layout carries the wallpaper as its object.
    EXPECT_EQ(form->WindowNode()->object.data(), loader->wallpaper());

    // Pages under the layout node, in order, the first remembered.
    const QList<vt::scene::TvtPage *> pages = loader->pager()->Pages();
    // Fatal, so that child(i) below is there for every page.
    ASSERT_EQ(form->WindowNode()->childCount(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(designer::asDesignItem(form->WindowNode()->child(i))->object.data(), pages[i]);
    EXPECT_EQ(form->FirstPageNode(), form->WindowNode()->child(0));

    // Every object has one node, under its parent's, the front-most first.
    int objectNodes = 0;
    // Walks the whole tree, nested nodes included; the nodes of other kinds are skipped by the
    // test on kind.
    for (QTreeWidgetItemIterator it(form->tvObj()); *it; ++it) {
        TDesignTreeItem *node = designer::asDesignItem(*it);
        if (node->kind != QLatin1String("yobj"))
            continue;
        ++objectNodes;
        auto *c = qobject_cast<vt::ui::Control *>(node->object.data());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(node->text(0), c->name());
        EXPECT_EQ(node->checkState(0) == Qt::Checked, c->isControlVisible());
        // The children in the tree are the control's, front-most first.
        QList<vt::ui::Control *> kids;
        vt::ui::Control *host = c;
        // The objects in a TVtLayer3D are the children of its Content(), not of the layer itself,
        // yet in the tree they hang under the layer's own node.
        if (auto *l3d = qobject_cast<vt::scene::TVtLayer3D *>(c))
            host = static_cast<vt::ui::Control *>(l3d->Content());
        // controls() runs from back to front and prepend turns it round: a, b, c becomes c, b, a.
        // A control without a YObjectBase has no node, so it is left out.
        for (vt::ui::Control *k : host->controls())
            if (vt::scene::GetYObjectBase(k))
                kids.prepend(k);
        ASSERT_EQ(node->childCount(), kids.size()) << c->name().toStdString();
        for (int i = 0; i < kids.size(); ++i)
            EXPECT_EQ(designer::asDesignItem(node->child(i))->object.data(), kids[i]);
    }
    // The same number on both sides, after each node was matched with its control, shows that no
    // object is without a node.
    int controls = 0;
    for (QObject *o : loader->Objects())
        if (qobject_cast<vt::ui::Control *>(o))
            ++controls;
    EXPECT_EQ(objectNodes, controls);
    // Keeps the loop above from passing on a tree with hardly any objects.
    EXPECT_GT(objectNodes, 10);

    // The data sources: one node and one strip item each; setting pages.
    EXPECT_EQ(form->dataSourcesNode()->childCount(), loader->DataSources().size());
    EXPECT_EQ(form->lboxDS()->count(), loader->DataSources().size());
    EXPECT_EQ(form->settingsNode()->childCount(), int(SettingPageList().size()));

    // Edit mode: the script's top level ran in its sandbox, the objects are
    // not registered with it, no action ran.
    ASSERT_NE(loader->lua(), nullptr);
    EXPECT_FALSE(loader->lua()->GetValue(QStringLiteral("io")).isValid());
    for (int i = 0; i < form->lboxLog()->count(); ++i)
        EXPECT_FALSE(form->lboxLog()->item(i)->text().contains(QLatin1String("Lua Script Error")))
            << form->lboxLog()->item(i)->text().toStdString();
    // The canvas has the theme's design size.
    EXPECT_EQ(form->canvas()->screenW(), CurThemeInfo().defWidth);
    EXPECT_EQ(form->canvas()->screenH(), CurThemeInfo().curHeight);
}

TEST_F(ShellTest, CloneModeGivesEveryObjectAFreeName)
{
    shown();
    TThemeLoader *loader = form->ThemeLoader();
    vt::scene::TvtPage *page = loader->pager()->Pages().first();
    // doc owns the entry used below, so it has to live as long as the loads do. Group and label
    // give the outer and the nested object names that clone mode must replace.
    auto doc = JsonNode::parse(R"({"controls":[
        {"type":"Layer","name":"group","left":5,"controls":[{"type":"Text","name":"label","text":"a"}]}]})");
    ASSERT_TRUE(doc);
    JsonNode *entry = doc->find(QStringLiteral("controls"))->at(0);
    // The last argument is clone mode. The same entry is loaded twice on the same page, so a name
    // kept from the file would clash.
    vt::ui::Control *first = loader->LoadYObjectEntry(entry, page, true);
    vt::ui::Control *second = loader->LoadYObjectEntry(entry, page, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const QString a = first->name();
    const QString b = second->name();
    // The new name is built on the type, Layer, and not on the name group in the entry.
    EXPECT_TRUE(a.startsWith(QLatin1String("Layer"))) << a.toStdString();
    EXPECT_NE(a, b);
    // The loader finds each copy under its new name, so renaming has also reached its list of
    // objects.
    EXPECT_EQ(loader->FindObject(a), first);
    EXPECT_EQ(loader->FindObject(b), second);
    TDesignTreeItem *node = form->nodeOf(second);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), form->nodeOf(page));
    // The copy added last lies in front of the others, and the tree lists the front-most first.
    EXPECT_EQ(node->parent()->child(0), node); // in front
    ASSERT_EQ(node->childCount(), 1);
    EXPECT_NE(node->child(0)->text(0), QStringLiteral("label"));
    // The nested texts get names of their own too, different from label and from each other.
    EXPECT_NE(node->child(0)->text(0), form->nodeOf(first)->child(0)->text(0));
    // Without clone mode the names are kept.
    vt::ui::Control *plain = loader->LoadYObjectEntry(entry, page, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name(), QStringLiteral("group"));
}

TEST_F(ShellTest, ThePropertyPanelShowsTheChosenNode)
{
    shown();
    // Made once, after the first load has been drawn.
    ASSERT_TRUE(vt_test::waitUntil([&] { return form->propertyPanel() != nullptr; }, 5000));
    vt::frames::TFmPropertys *panel = form->propertyPanel();
    EXPECT_EQ(panel->parentWidget(), form->pnlRight());
    // With no object chosen the panel shows the theme itself. The addresses are compared, as
    // CurThemeInfo() hands out one shared object.
    EXPECT_EQ(panel->Shown().obj(), &CurThemeInfo());

    vt::ui::Control *object = nullptr;
    // The cast result is stored on every round, so object is null after a loop that found no
    // control, and the check that follows catches it.
    for (QObject *o : form->ThemeLoader()->Objects())
        if ((object = qobject_cast<vt::ui::Control *>(o)))
            break;
    ASSERT_NE(object, nullptr);
    form->tvObj()->setCurrentItem(form->nodeOf(object));
    EXPECT_EQ(panel->Shown().obj(), object);
    form->tvObj()->setCurrentItem(form->dataSourcesNode());
    // A group node stands for no object, so the panel is given the kind of the node instead.
    EXPECT_TRUE(panel->Shown().isTreeNode);
    EXPECT_EQ(panel->Shown().nodeKind, QStringLiteral("datasources"));

    // Hidden through its check box, renamed: the node follows.
    form->nodeOf(object)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(object->isControlVisible());
    // The rename changes the object; the node's text is brought up to date by the call after it.
    // nodeOf looks the node up by object, so it still finds it under the new name.
    ASSERT_TRUE(form->ThemeLoader()->RenameYObject(object, QStringLiteral("renamedOne")));
    form->UpdateTreeNodeByObj(object);
    EXPECT_EQ(form->nodeOf(object)->text(0), QStringLiteral("renamedOne"));

    // The next theme: the same panel, refilled.
    env.asker.setAnswer(AskRequest::No);
    form->DoCmd(QStringLiteral("editTheme"), QStringLiteral("Second"));
    // Lets the work that the load left to the event loop run before the panel is looked at.
    vt_test::pump(50);
    EXPECT_EQ(form->propertyPanel(), panel);
    EXPECT_EQ(panel->Shown().obj(), &CurThemeInfo());
}

} // namespace

namespace {

// The object nodes of the tree, in tree order.
QList<TDesignTreeItem *> objectNodes(QTreeWidget *tree)
{
    // The iterator goes from each node to its children before the next sibling. Items that are not
    // design items give null in the cast and are skipped.
    QList<TDesignTreeItem *> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (auto *d = dynamic_cast<TDesignTreeItem *>(*it); d && d->kind == QLatin1String("yobj"))
            out << d;
    return out;
}

} // namespace

// The log folds under its header: folded at start, opened by a load with a
// problem, by the header and by ShowLogPanel(true), folded again by
// ShowLogPanel(false) (Back) without ever leaving the window.
TEST_F(ShellTest, TheLogFoldsUnderItsHeaderAndALoadWithAProblemOpensIt)
{
    // The open brackets are a syntax error. Only Second gets this script, so the start with
    // Default leaves the log folded.
    ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Second/script.lua"), "this is not lua ((\n"));
    shown();
    EXPECT_TRUE(form->layCenterBottom()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->logHeader()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->IsLogExpanded());
    EXPECT_FALSE(form->lboxLog()->isVisibleTo(form.get()));

    form->logHeader()->click();
    EXPECT_TRUE(form->IsLogExpanded());
    EXPECT_TRUE(form->lboxLog()->isVisibleTo(form.get()));
    // Folded again on purpose, so that the expanded state after the load can only come from the
    // load.
    form->logHeader()->click();
    EXPECT_FALSE(form->IsLogExpanded());

    form->LoadTheme(QStringLiteral("Second"));
    EXPECT_TRUE(form->IsLogExpanded()) << "a script error while loading left the log folded";
    EXPECT_TRUE(form->lboxLog()->isVisibleTo(form.get()));
    // An open log makes the area higher than its header alone.
    EXPECT_GT(form->layCenterBottom()->height(), form->logHeader()->height());

    form->ShowLogPanel(false);
    EXPECT_FALSE(form->IsLogExpanded());
    EXPECT_TRUE(form->layCenterBottom()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->logHeader()->isVisibleTo(form.get()));
    form->ShowLogPanel(true);
    EXPECT_TRUE(form->IsLogExpanded());
}

// The columns: at every usual screen size the property panel is as wide as
// its rows need; what the author sets is kept for the next start.
TEST_F(ShellTest, TheColumnsShowThePanelsRowsWholeAndAreRemembered)
{
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        shown();
        form->showNormal();
        form->resize(size);
        // The new size has to reach the layouts before the columns are placed by it.
        QApplication::processEvents();
        form->PlaceSplitters();
        ASSERT_TRUE(vt_test::waitUntil([&] { return form->propertyPanel() != nullptr; }, 5000));
        QApplication::processEvents();
        const QList<TDesignTreeItem *> objects = objectNodes(form->tvObj());
        ASSERT_FALSE(objects.isEmpty());
        for (TDesignTreeItem *node : objects) {
            // Each choice refills the panel with the rows of that object, so each kind of object
            // in the theme has its rows measured.
            form->tvObj()->setCurrentItem(node);
            QApplication::processEvents();
            for (QScrollArea *box : form->propertyPanel()->findChildren<QScrollArea *>()) {
                // An area that is not shown may never have been laid out, so its width says
                // nothing.
                if (!box->isVisibleTo(form.get()) || !box->widget())
                    continue;
                // A row area needing more than its viewport is wide would be cut off at the side
                // or scroll sideways.
                EXPECT_LE(box->widget()->minimumSizeHint().width(), box->viewport()->width())
                    << node->text(0).toStdString() << ": the rows are cut off";
            }
        }
        const QList<int> sizes = form->splMain()->sizes();
        ASSERT_EQ(sizes.size(), 3);
        // Whole-number division: the canvas must keep at least 455 of 1366 pixels and 640 of 1920.
        EXPECT_GE(sizes[1], size.width() / 3) << "the canvas is squeezed";
        // The widths of a form are in the settings once it is gone, as the second half of this
        // test relies on, so the entry is emptied after the form has ended and not before.
        form.reset();
        // The next size starts from the default widths again.
        WriteSettingStr(QStringLiteral("Designer"), QStringLiteral("Columns"), QString(), QString(), false);
    }

    shown();
    form->showNormal();
    form->resize(1366, 768);
    QApplication::processEvents();
    const QList<int> before = form->splMain()->sizes();
    // The changes add up to nothing, +40 - 100 + 60, so the splitter has no reason to share the
    // width out anew.
    const QList<int> chosen = {before[0] + 40, before[1] - 100, before[2] + 60};
    form->splMain()->setSizes(chosen);
    // Read back because the splitter may adjust a width to the limits of its panels; the next
    // start is held to what was really set.
    const QList<int> set = form->splMain()->sizes();
    form.reset();
    shown();
    form->showNormal();
    // The same window size as before, since the columns can come back unchanged only in the same
    // total width.
    form->resize(1366, 768);
    QApplication::processEvents();
    form->PlaceSplitters();
    EXPECT_EQ(form->splMain()->sizes(), set);
}

// Opening a theme to edit it leaves the theme Vantora shows the user as the
// settings file names it: Back after Preview brings that one back.
TEST_F(ShellTest, EditingAThemeLeavesTheUsersThemeInTheSettings)
{
    // Written before the form starts, so both the opening at the start and the later LoadTheme
    // have the chance to change it.
    WriteSettingStr(QStringLiteral("Root"), QStringLiteral("ThemeName"), QStringLiteral("Second"), QString(), true);
    shown(QStringLiteral("Default"));
    form->LoadTheme(QStringLiteral("Default"));
    EXPECT_EQ(current(), QStringLiteral("Default"));
    // The file is read afresh into a document of its own, so the check sees what is on disk and
    // not a value held in memory.
    IniDocument settings;
    ASSERT_TRUE(settings.load(SettingIni().path()));
    EXPECT_EQ(settings.value(QStringLiteral("Root"), QStringLiteral("ThemeName")), QStringLiteral("Second"));
    EXPECT_EQ(designer::DesktopThemeName(), QStringLiteral("Second"));
}

// The icons the designer ships, where the component box and the pickers look
// for them: every kind of the box and every command of every kind has its
// own picture (not the fallback), whatever the letter case of its key.
TEST(ShippedIcons, EveryKindAndCommandHasItsOwnPicture)
{
    DesignerFixture env;
    const QString shipped = QStringLiteral(VT_SOURCE_DIR "/resources/Designer/Res/Images/");
    for (const QString &folder : {QStringLiteral("Controls"), QStringLiteral("DataSources"), QStringLiteral("CMD"),
                                  QStringLiteral("Transitions")}) {
        // QFile::copy does not make folders, so the target has to be there first.
        QDir().mkpath(DesignerImagesPath() + folder);
        for (const QString &f : QDir(shipped + folder).entryList({QStringLiteral("*.png")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped + folder + QLatin1Char('/') + f, DesignerImagesPath() + folder + QLatin1Char('/') + f));
    }
    ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("default30.png"), DesignerImagesPath() + QStringLiteral("default30.png")));

    // The kinds are registered by the first theme loader of the program.
    { TThemeLoader registers(nullptr, QStringLiteral("Default"), nullptr, true, -1, -1); }
    designer::TComponentList controls(designer::ComponentControlBox), sources(designer::ComponentDataSourceBox);
    designer::InitComponentBox(&controls, &sources);
    // Keeps the loop over the icons from passing on boxes that were never filled.
    ASSERT_GE(controls.count(), 8);
    ASSERT_GE(sources.count(), 1);
    for (QListWidget *box : {static_cast<QListWidget *>(&controls), static_cast<QListWidget *>(&sources)})
        for (int i = 0; i < box->count(); ++i)
            EXPECT_FALSE(box->item(i)->icon().isNull()) << box->item(i)->text().toStdString();

    const QImage fallback(DesignerImagesPath() + QStringLiteral("default30.png"));
    ASSERT_FALSE(fallback.isNull());
    QListWidget list;
    // Added by hand because it does not depend on the command list of a kind.
    QStringList keys = {QStringLiteral("script")};
    for (const QString &type : vt::scene::KindRegistry::RegisteredNames()) {
        // Each kind is made without a parent, just to ask for its commands, and released by the
        // pointer at the end of the round. A null object or one without a YObjectBase adds
        // nothing.
        std::unique_ptr<QObject> made(vt::scene::KindRegistry::Create(type, nullptr));
        if (vt::scene::YObjectBase *yo = made ? vt::scene::GetYObjectBase(made.get()) : nullptr)
            keys << yo->GetCmdList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Kinds share commands, so each key is looked at once.
    keys.removeDuplicates();
    ASSERT_GE(keys.size(), 10);
    // Each transition effect of Change Visible beside its picture.
    for (const designer::actions::TCmdFrameClass &cls : designer::actions::CommandFrameClasses()) {
        if (cls.name != QLatin1String("TFmCmdChangeVisible"))
            continue;
        std::unique_ptr<vt::frames::TFmPropBase> frame(cls.create());
        frame->RefreshLang();
        auto *effects = frame->findChild<QComboBox *>(QStringLiteral("lboxTE"));
        ASSERT_NE(effects, nullptr);
        ASSERT_EQ(effects->count(), 16);
        for (int i = 0; i < effects->count(); ++i)
            EXPECT_FALSE(effects->itemIcon(i).isNull()) << effects->itemText(i).toStdString();
    }
    // Having an icon is not enough, since an unknown key would get the fallback picture; so each
    // one is also compared with it.
    for (const QString &key : keys) {
        QListWidgetItem *item = designer::actions::AddCmdItem(&list, key, key, nullptr);
        ASSERT_FALSE(item->icon().isNull()) << key.toStdString();
        // Both sides are brought to one format, because QImage takes pictures of different formats
        // as different even where they look the same.
        EXPECT_NE(item->icon().pixmap(30, 30).toImage().convertToFormat(QImage::Format_ARGB32),
                  fallback.convertToFormat(QImage::Format_ARGB32))
            << key.toStdString() << " shows the fallback picture";
    }
}

// Switching the screen ratio or removing one loads the theme again: the save
// question comes first. Cancel keeps the layout and the edit; Yes saves the
// edit into the layout it was made in, then switches.
TEST_F(ShellTest, ARatioSwitchOrRemovalAsksTheSaveQuestionFirst)
{
    shown();
    QComboBox *box = form->canvas()->cbbRatio();
    ASSERT_GE(box->count(), 3) << "the shipped theme has layouts for other ratios";
    auto *clock = qobject_cast<vt::ui::Control *>(form->ThemeLoader()->FindObject(QStringLiteral("Clock")));
    ASSERT_TRUE(clock);
    // The edit to follow: it shows up as "left": 77 in the saved layout.
    clock->setPosition(QPointF(77, 66));

    env.asker.setAnswer(AskRequest::Cancel);
    // Choosing another entry asks at once. After Cancel the box goes back to the entry of the
    // layout that is still shown.
    box->setCurrentIndex(1);
    EXPECT_EQ(box->currentIndex(), 0);
    // No delayed switch is left waiting that would load the layout after all.
    EXPECT_FALSE(form->ratio()->tmd()->isActive());
    ASSERT_EQ(askedTexts().size(), 1);
    EXPECT_TRUE(askedTexts().first().contains(QStringLiteral("Save changes")));
    // The same object as before, so the scene was not loaded anew and the moved clock is still in
    // it.
    EXPECT_EQ(form->ThemeLoader()->FindObject(QStringLiteral("Clock")), clock);

    env.asker.clear();
    env.asker.setAnswer(AskRequest::Yes);
    box->setCurrentIndex(1);
    // One question for one switch: setting the box must not ask twice.
    ASSERT_EQ(askedTexts().size(), 1);
    // Read before any events run: the save is finished when setCurrentIndex returns, while the
    // switch comes later and is waited for below.
    const QString layout = QString::fromUtf8(ReadTestFile(ThemesPath() + QStringLiteral("Default/layout.jui")));
    EXPECT_TRUE(layout.contains(QStringLiteral("\"left\": 77"))) << "the edit was not saved before the switch";
    // The entry carries the file name of its layout, which becomes CurLayoutFileName once the
    // switch is done.
    const QString wanted = box->itemData(1).toString();
    EXPECT_TRUE(vt_test::waitUntil([&] { return CurLayoutFileName.compare(wanted, Qt::CaseInsensitive) == 0; }, 3000));

    // Removing: the confirmation, then the save question; Cancel there keeps
    // the file and the layout.
    env.asker.clear();
    // The answers are used in the order they were queued: Yes to the removal, then Cancel to the
    // save question.
    env.asker.queueAnswer(AskRequest::Yes);
    env.asker.queueAnswer(AskRequest::Cancel);
    const QString shownFile = ThemesPath() + QStringLiteral("Default/") + wanted;
    // Must hold before the click, or the check that the file survives would mean nothing.
    ASSERT_TRUE(QFileInfo::exists(shownFile));
    form->canvas()->sbtRemoveRatio()->click();
    EXPECT_EQ(askedTexts().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(shownFile));
    EXPECT_EQ(CurLayoutFileName.compare(wanted, Qt::CaseInsensitive), 0);
}
