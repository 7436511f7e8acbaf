// Preview, Back and sending: the texts Vantora gets, the log of a send to
// several receivers, the package's entries and the outbox folders.
#include "designer/DesignerTestFixture.h"
#include "designer/dialogs/ThemeSender.h"
#include "foundation/IniStore.h"
#include "platform/os/Launcher.h"
#include "support/PrivateHome.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

#include <gtest/gtest.h>

#include <zip.h>

using namespace designer;

namespace {

// Answers from lists that the test fills in and notes what it was asked. An id in refusing fails
// at the connection, and one in failing only once the content has been handed over.
class FakeTransport : public IThemeReceiverTransport
{
public:
    QList<RemoteDevice> devices() const override { return list; }
    void search() override { ++searches; }
    bool connectTo(const RemoteDevice &d) override
    {
        calls << QStringLiteral("connect ") + d.id;
        return !refusing.contains(d.id);
    }
    bool sendStream(const RemoteDevice &d, const QString &description, const QByteArray &content,
                    QString *error) override
    {
        calls << QStringLiteral("send %1 %2 %3").arg(d.id, description).arg(content.size());
        // Kept before the failure check, so sent also holds what a failing receiver was given.
        sent << content;
        if (failing.contains(d.id)) {
            *error = QStringLiteral("gone");
            return false;
        }
        return true;
    }
    QList<RemoteDevice> list;
    QStringList refusing, failing, calls;
    QList<QByteArray> sent;
    int searches = 0;
};

// The sender's callbacks all write to the one list of events, so a test can compare the order of
// saving, logging, message boxes and commands to Vantora as a whole.
class SendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The launcher is a member of the fixture, so TearDown has to take it out again before it
        // is destroyed.
        SetLauncher(&launcher);
        ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Clock/theme.vnt"), "{\"name\": \"Clock\"}"));
        ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Clock/layout.jui"), "{}"));
        ASSERT_TRUE(WriteTestFile(ThemesPath() + QStringLiteral("Clock/Fonts/Thin.ttf"), "font"));
        SetCurThemeFolder(QStringLiteral("Clock"));
        sender.themeName = [] { return QStringLiteral("Clock"); };
        sender.save = [this] {
            events << QStringLiteral("save");
            return true;
        };
        sender.log = [this](const QString &t) { events << QStringLiteral("log ") + t; };
        sender.showLog = [this](bool on) { events << (on ? QStringLiteral("show log") : QStringLiteral("hide log")); };
        sender.message = [this](const QString &t) { events << QStringLiteral("box ") + t; };
        // Notes the command even when running is false. The returned value tells the sender
        // whether a Vantora took it.
        sender.sendToRuntime = [this](const QString &text, bool start) {
            events << QStringLiteral("runtime %1%2").arg(text, start ? QStringLiteral(" (may start)") : QString());
            return running;
        };
        // Plays the user in the device list: it fills the two globals that the sender reads next.
        // A false listOk stands for a cancelled list.
        sender.showDeviceList = [this](IDeviceDirectory *) {
            events << QStringLiteral("device list");
            ReceiverList = chosen;
            IsTestThemeWithLocal = local;
            return listOk;
        };
        fake = std::make_shared<FakeTransport>();
        sender.transport = fake;
        // ReceiverList is global and outlives a test. Receivers left in it would make the next
        // test's first click skip the device list, so it's emptied before and after.
        ReceiverList.clear();
    }
    void TearDown() override
    {
        SetLauncher(nullptr);
        ReceiverList.clear();
    }

    DesignerFixture env;
    RecordingLauncher launcher;
    TThemeSender sender;
    std::shared_ptr<FakeTransport> fake;
    QStringList events;
    QStringList chosen;
    bool local = false;
    bool listOk = true;
    bool running = true;
};

TEST_F(SendTest, PreviewSavesAndHasVantoraShowTheThemeUntilBack)
{
    // The user's own theme differs from the one being designed, so the return to Autumn can't be
    // mistaken for a reload of Clock.
    WriteSettingStr(QString::fromLatin1(RootSection), QStringLiteral("ThemeName"), QStringLiteral("Autumn"),
                    QString(), true);
    QDir().mkpath(ThemesPath() + QStringLiteral("Autumn"));
    sender.sbtPreviewClick();
    // Saving comes before the command, because Vantora loads the theme from its folder and would
    // otherwise show the state before the last edits.
    EXPECT_EQ(events, (QStringList{QStringLiteral("show log"), QStringLiteral("log Launching Vantora to Preview..."),
                                   QStringLiteral("save"), QStringLiteral("log Loading Theme \"Clock\"..."),
                                   QStringLiteral("runtime debugtheme:Clock (may start)")}));
    // The launcher keeps its own list, so this call isn't among the events. Nothing was started,
    // as the running Vantora took the command.
    EXPECT_EQ(launcher.calls(), QStringList{QStringLiteral("toggle desktop")});
    EXPECT_TRUE(sender.isPreviewing());
    // The sender is never shown here, so isVisible() would be false for both bars. isVisibleTo()
    // asks whether a bar would show along with its parent.
    EXPECT_FALSE(sender.layTopCenterDesign()->isVisibleTo(&sender));
    EXPECT_TRUE(sender.layTopCenterPrev()->isVisibleTo(&sender));

    events.clear();
    sender.sbtBackToDesignerClick();
    // A running Vantora ends the preview with the user's theme, read from the
    // settings when the preview began.
    EXPECT_EQ(events, (QStringList{QStringLiteral("log Preview finished"), QStringLiteral("runtime disabled_debug"),
                                   QStringLiteral("runtime loadtheme:Autumn"), QStringLiteral("hide log")}));
    EXPECT_TRUE(sender.layTopCenterDesign()->isVisibleTo(&sender));
    EXPECT_FALSE(sender.layTopCenterPrev()->isVisibleTo(&sender));

    // A Vantora that no longer runs is neither told nor started.
    sender.sbtPreviewClick();
    events.clear();
    // Set only after the preview has begun, as if Vantora had ended meanwhile. The first command
    // still gets tried and noted. Its false answer keeps loadtheme from following, and neither
    // command may start a program.
    running = false;
    sender.sbtBackToDesignerClick();
    EXPECT_EQ(events, (QStringList{QStringLiteral("log Preview finished"), QStringLiteral("runtime disabled_debug"),
                                   QStringLiteral("hide log")}));
}

TEST_F(SendTest, BackReturnsToTheThemeTheUserHadOrToTheDefaultWhenTheyHadNone)
{
    const struct
    {
        const char *storedTheme; // settings.ini's theme when the preview began; null: a fresh data folder
        const char *after;
    } cases[] = {{"Autumn", "runtime loadtheme:Autumn"}, {nullptr, "runtime loadtheme:Default"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.storedTheme ? c.storedTheme : "fresh data folder");
        // Each round begins without a settings file. Otherwise the second would still find Autumn
        // from the first and never reach the default.
        QFile::remove(SettingIni().path());
        if (c.storedTheme) {
            WriteSettingStr(QString::fromLatin1(RootSection), QStringLiteral("ThemeName"),
                            QString::fromLatin1(c.storedTheme), QString(), true);
            // The stored theme gets a folder as well, so its name points to something that exists.
            QDir().mkpath(ThemesPath() + QString::fromLatin1(c.storedTheme));
        }
        sender.sbtPreviewClick();
        events.clear();
        sender.sbtBackToDesignerClick();
        EXPECT_TRUE(events.contains(QString::fromLatin1(c.after))) << events.join(QLatin1Char('|')).toStdString();
        // Exactly one theme is loaded, so Default can't be sent in addition to the user's own.
        EXPECT_EQ(events.filter(QStringLiteral("loadtheme:")).size(), 1);
    }
}

TEST_F(SendTest, PreviewStartsVantoraWithTheCommandAndBackStartsNothing)
{
    // The real runtime path: nobody listens on the runtime's socket here.
    sender.sendToRuntime = nullptr;
    sender.sbtPreviewClick();
    sender.sbtBackToDesignerClick();
    const QStringList calls = launcher.calls();
    // Both calls come from the preview: the start, with the command as its argument, and then the
    // desktop. Back adds none, even though its commands reach nobody.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("start ") + ExePath() + QStringLiteral("vantora [debugtheme:Clock]")))
        << calls[0].toStdString();
    EXPECT_EQ(calls[1], QStringLiteral("toggle desktop"));
}

TEST_F(SendTest, EachChosenReceiverIsTriedAndFailuresMoveOn)
{
    // Each receiver has its own fate: m1 refuses the connection, m2 gets the theme, m3 breaks off
    // while sending and m4 is known but not chosen.
    fake->list = {{QStringLiteral("Hall wall"), QStringLiteral("m1")},
                  {QStringLiteral("Desk"), QStringLiteral("m2")},
                  {QStringLiteral("Lobby"), QStringLiteral("m3")},
                  {QStringLiteral("Not chosen"), QStringLiteral("m4")}};
    fake->refusing = {QStringLiteral("m1")};
    fake->failing = {QStringLiteral("m3")};
    chosen = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")};
    sender.sbtRemoteRunClick(true);
    // A refused connection leaves just its "Connecting" line and the loop goes on. A failed
    // transfer adds the reason to the log and opens a message box. The texts are compared letter
    // for letter.
    const QStringList expected{
        QStringLiteral("device list"),
        QStringLiteral("show log"),
        QStringLiteral("save"),
        QStringLiteral("log Connecting the device \"Hall wall\" ..."),
        QStringLiteral("log Connecting the device \"Desk\" ..."),
        QStringLiteral("log Sending theme \"Clock\" to device \"Desk\" ..."),
        QStringLiteral("log Send theme \"Clock\" to device \"Desk\" Success"),
        QStringLiteral("log Connecting the device \"Lobby\" ..."),
        QStringLiteral("log Sending theme \"Clock\" to device \"Lobby\" ..."),
        QStringLiteral("log Connect device \"Lobby\" faild: gone"),
        QStringLiteral("box Send theme to device \"Lobby\" faild"),
    };
    EXPECT_EQ(events, expected);
    // Desk and Lobby were given content, while Hall wall never got that far. Both got the same
    // bytes, those of the package in the cache folder, so one package serves all receivers.
    ASSERT_EQ(fake->sent.size(), 2);
    EXPECT_EQ(fake->sent[0], fake->sent[1]);
    EXPECT_EQ(fake->sent[0], ReadTestFile(CachePath() + QStringLiteral("designing_theme.zip")));
    // Receivers were already known, so no search was needed.
    EXPECT_EQ(fake->searches, 0);

    // The next click uses the receivers chosen before; a right click asks.
    events.clear();
    // The argument tells the buttons apart: true is the plain click, which reuses ReceiverList,
    // and false is the right click, which opens the list even though receivers are chosen.
    sender.sbtRemoteRunClick(true);
    EXPECT_FALSE(events.contains(QStringLiteral("device list")));
    events.clear();
    listOk = false;
    sender.sbtRemoteRunClick(false);
    // A cancelled list ends the click there, with no log, no save and no sending.
    EXPECT_EQ(events, QStringList{QStringLiteral("device list")});
}

TEST_F(SendTest, OnlyTheLocalVantoraOrNothingChosen)
{
    // No receiver known: a search first; only the local Vantora chosen loads
    // the saved theme there and sends nothing else.
    local = true;
    sender.sbtRemoteRunClick(true);
    EXPECT_EQ(fake->searches, 1);
    EXPECT_EQ(events, (QStringList{QStringLiteral("device list"), QStringLiteral("show log"), QStringLiteral("save"),
                                   QStringLiteral("runtime loadtheme:Clock (may start)")}));
    // Not even a connection is tried, so the transport was used for nothing but the search.
    EXPECT_TRUE(fake->calls.isEmpty());

    // Cancelled: nothing happens.
    events.clear();
    // The list comes up again on a plain click, because the earlier choice left ReceiverList
    // empty.
    listOk = false;
    sender.sbtRemoteRunClick(true);
    EXPECT_EQ(events, QStringList{QStringLiteral("device list")});

    // Sending with nobody chosen says so and packs nothing.
    events.clear();
    // Removed first, so that finding no file afterwards proves that this call didn't pack.
    QFile::remove(CachePath() + QStringLiteral("designing_theme.zip"));
    sender.SendThemePackToDevice();
    EXPECT_EQ(events, QStringList{QStringLiteral("box Can not found device")});
    EXPECT_FALSE(QFileInfo::exists(CachePath() + QStringLiteral("designing_theme.zip")));
}

TEST_F(SendTest, ThePackageHoldsTheThemeFolderWithoutATopFolder)
{
    QString package, error;
    // Packs the current theme, which SetUp made Clock, and gives back the path of the finished
    // file.
    ASSERT_TRUE(MakeDesigningPackage(&package, &error)) << error.toStdString();
    EXPECT_EQ(package, CachePath() + QStringLiteral("designing_theme.zip"));
    QStringList entries;
    int err = 0;
    zip_t *archive = zip_open(package.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    ASSERT_TRUE(archive);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        entries << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    // Closes an archive that was only read, without writing anything back.
    zip_discard(archive);
    // An entry for the folder itself may be there or not, as only the files matter. They are
    // sorted because the order inside the archive isn't part of the rule. The names must begin at
    // the theme's own level, so theme.vnt and not Clock/theme.vnt.
    entries.removeAll(QStringLiteral("Fonts/"));
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Fonts/Thin.ttf"), QStringLiteral("layout.jui"),
                                    QStringLiteral("theme.vnt")}));
}

TEST_F(SendTest, TheOutboxHasAFolderPerReceiver)
{
    TOutboxTransport outbox;
    EXPECT_EQ(outbox.folder(), DataRootPath() + QStringLiteral("Outbox/"));
    // Made in reverse order, so that Bedroom coming first below shows a sorted list. The plain
    // file beside them must not count as a receiver.
    QDir().mkpath(outbox.folder() + QStringLiteral("Kitchen"));
    QDir().mkpath(outbox.folder() + QStringLiteral("Bedroom"));
    ASSERT_TRUE(WriteTestFile(outbox.folder() + QStringLiteral("not-a-receiver.txt"), "x"));
    const QList<RemoteDevice> devices = outbox.devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].id, QStringLiteral("Bedroom"));
    EXPECT_EQ(devices[1].text, QStringLiteral("Kitchen"));

    QString error;
    ASSERT_TRUE(outbox.connectTo(devices[1]));
    // The description becomes the file name: Clock sent to Kitchen lands in Kitchen/Clock.zip,
    // with the content unchanged.
    ASSERT_TRUE(outbox.sendStream(devices[1], QStringLiteral("Clock"), "zip bytes", &error)) << error.toStdString();
    EXPECT_EQ(ReadTestFile(outbox.folder() + QStringLiteral("Kitchen/Clock.zip")), QByteArray("zip bytes"));

    // Names that would leave the receiver's folder are refused.
    const RemoteDevice escaping{QStringLiteral("x"), QStringLiteral("..")};
    EXPECT_FALSE(outbox.connectTo(escaping));
    EXPECT_FALSE(outbox.sendStream(escaping, QStringLiteral("Clock"), "x", &error));
    // The receiver is a proper one this time and the description is at fault, so both parts of the
    // path are checked.
    EXPECT_FALSE(outbox.sendStream(devices[1], QStringLiteral(".."), "x", &error));
    // A receiver whose folder doesn't exist can't be connected to.
    EXPECT_FALSE(outbox.connectTo({QStringLiteral("Gone"), QStringLiteral("Gone")}));
}

} // namespace
