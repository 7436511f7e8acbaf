// The dialog bases (Esc, the close button, one owner), the options dialog
// and the device list with the settings they write.
#include "designer/DesignerTestFixture.h"
#include "designer/dialogs/DeviceDirectory.h"
#include "designer/dialogs/FrmDesigOption.h"
#include "designer/dialogs/FrmDeviceList.h"
#include "designer/dialogs/HudBase.h"
#include "designer/dialogs/FrmCreateTheme.h"
#include "support/EventLoopWait.h"
#include "themes/ThemeInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace designer;

namespace {

// Input arrives as events, as the window system delivers it.
void pressEsc(QWidget *w)
{
    // Only the press is sent, and sendEvent delivers it before it returns, so the caller can check
    // the dialog's state on its next line.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Presses and releases the left button at the widget's centre, so a button of 80 by 20 is hit at
// (40, 10). Both halves are needed, as a Qt button reports a click on release. The widget is not
// touched after the release, which may start its dialog closing.
void clickOn(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The second button argument lists what is still held after the event, so the release passes
    // NoButton where the press passed LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Answers with whatever the test put in list; a search is only counted and leaves the list alone.
// The dialogs get a plain pointer to it, so each test declares it before the dialog and keeps it
// until the dialog is gone.
class FakeDevices : public IDeviceDirectory
{
public:
    QList<RemoteDevice> devices() const override { return list; }
    void search() override { ++searches; }
    QList<RemoteDevice> list;
    int searches = 0;
};

class DialogsTest : public ::testing::Test
{
protected:
    DesignerFixture env;
};

TEST_F(DialogsTest, EscAndTheCloseButtonCloseADialogThatFreesItself)
{
    // Round 0 closes with Esc, round 1 with the close button; the round number is printed if the
    // dialog is not freed in time.
    for (int way = 0; way < 2; ++way) {
        // The test never deletes the dialog. QPointer turns null when the object is destroyed,
        // which is how the self-freeing is seen.
        QPointer<TfrmHudBase> dialog = new TfrmHudBase;
        dialog->setCaption(QStringLiteral("Device List"));
        dialog->show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog->IsShowing);
        EXPECT_FALSE(dialog->isClosing);
        EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Device List"));
        EXPECT_TRUE(dialog->sizeGrip()->isVisibleTo(dialog));
        if (way == 0) {
            pressEsc(dialog);
            // Reading the flag here needs the dialog to outlive the key press, so closing is
            // marked first and the freeing follows later.
            EXPECT_TRUE(dialog->isClosing);
            // A second Esc while it closes does nothing.
            if (dialog)
                pressEsc(dialog);
        } else {
            clickOn(dialog->closeButton());
        }
        EXPECT_TRUE(vt_test::waitUntil([&] { return dialog.isNull(); }, 2000)) << way;
    }
}

TEST_F(DialogsTest, AModalDialogIsFreedOnceByItself)
{
    QPointer<TfrmHudBase> dialog = new TfrmHudBase;
    // Queued before exec, which blocks in its own event loop; the zero timer fires inside that
    // loop and ends it. With the dialog as context, the timer is dropped if the dialog dies first.
    QTimer::singleShot(0, dialog, [&] { pressEsc(dialog); });
    const int result = dialog->exec();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(vt_test::waitUntil([&] { return dialog.isNull(); }, 2000));
}

TEST_F(DialogsTest, APopupClosesWhenItLosesActivation)
{
    QPointer<TFrmPopupHudBase> popup = new TFrmPopupHudBase;
    popup->show();
    QApplication::processEvents();
    EXPECT_TRUE(popup->IsShowing);
    popup->activateWindow();
    QApplication::processEvents();
    // Another window becomes the active one.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(vt_test::waitUntil([&] { return popup.isNull(); }, 2000));
}

TEST_F(DialogsTest, TheGridOptionIsAppliedAndKept)
{
    // Set before the dialog is built, since the box is filled from it, and set to true so that
    // unticking is a real change.
    IsShowBgGrid = true;
    QList<bool> applied;
    QPointer<TFrmDesigOption> dialog = new TFrmDesigOption(nullptr, [&](bool on) { applied << on; });
    EXPECT_TRUE(dialog->chbShowBgGrid()->isChecked());
    EXPECT_TRUE(applied.isEmpty()); // filling the box changes nothing
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Designer Options"));
    dialog->chbShowBgGrid()->setChecked(false);
    EXPECT_FALSE(IsShowBgGrid);
    // One toggle gives exactly one call, with the new value.
    EXPECT_EQ(applied, QList<bool>{false});
    dialog->close();
    // Found again at the next start.
    SettingIni().close();
    LoadCfg();
    EXPECT_FALSE(IsShowBgGrid);
}


TEST_F(DialogsTest, TheDeviceListKeepsTheChoice)
{
    FakeDevices devices;
    devices.list = {{"Wall A", "id-a"}, {"Wall B", "id-b"}, {"Wall C", "id-c"}};
    // An empty list stands for no choice made yet, which is why all three devices come up checked
    // below.
    ReceiverList.clear();

    QPointer<TFrmDeviceList> list = new TFrmDeviceList(&devices);
    EXPECT_EQ(TFrmDeviceList::Current(), list.data());
    list->show();
    QApplication::processEvents();
    ASSERT_EQ(list->lboxDevice()->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->lboxDevice()->item(i)->checkState(), Qt::Checked); // none chosen yet: all
    EXPECT_FALSE(list->aiLoading()->isVisibleTo(list));
    // A click toggles an item.
    list->lboxDevice()->itemClicked(list->lboxDevice()->item(2));
    // The signal is emitted directly, without a mouse, and the dialog's own handler flips the
    // check. This leaves Wall C out of what OK stores.
    EXPECT_EQ(list->lboxDevice()->item(2)->checkState(), Qt::Unchecked);
    list->chbLocal()->setChecked(false);
    clickOn(list->btOK());
    // The ids are stored, not the shown names, in the order of the list.
    EXPECT_EQ(ReceiverList, (QStringList{"id-a", "id-b"}));
    EXPECT_FALSE(IsTestThemeWithLocal);
    EXPECT_TRUE(vt_test::waitUntil([&] { return list.isNull(); }, 2000));
    EXPECT_EQ(TFrmDeviceList::Current(), nullptr);

    // The next opening checks those two only; Refresh asks for a search.
    list = new TFrmDeviceList(&devices);
    list->show();
    QApplication::processEvents();
    EXPECT_EQ(list->lboxDevice()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->lboxDevice()->item(2)->checkState(), Qt::Unchecked);
    list->btRefreshClick();
    EXPECT_EQ(devices.searches, 1);

    // Nothing chosen: a message, and nothing changes.
    list->chbAll()->setChecked(true);
    // Ticked first because setChecked does nothing on a box already in that state; the change to
    // unticked is what clears the devices.
    list->chbAll()->setChecked(false);
    list->chbLocal()->setChecked(false);
    list->btOKClick();
    ASSERT_EQ(env.asker.requests().size(), 1);
    EXPECT_EQ(env.asker.requests().first().text, QStringLiteral("Please select device"));
    EXPECT_FALSE(list.isNull());
    // The ids stored by the first round, id-a and id-b, are gone by now, though the dialog stays
    // open.
    EXPECT_TRUE(ReceiverList.isEmpty());
    // Only the local Vantora is a choice too.
    list->chbLocal()->setChecked(true);
    clickOn(list->btOK());
    EXPECT_TRUE(IsTestThemeWithLocal);
    EXPECT_TRUE(vt_test::waitUntil([&] { return list.isNull(); }, 2000));
}

TEST_F(DialogsTest, TheLocalChoiceIsReadWhereItIsWritten)
{
    // Each case replaces the whole settings file and loads it afresh. "Root" wins over "device"
    // when both hold the key, "device" counts when it stands alone, and an empty file gives true.
    const QString settings = DataRootPath() + QStringLiteral("settings.ini");
    const struct
    {
        QByteArray file;
        bool expected;
    } cases[] = {
        {"[Root]\r\nIsTestThemeWithLocal=0\r\n", false},
        // Files written before: the key in section "device" only.
        {"[device]\r\nIsTestThemeWithLocal=0\r\n", false},
        {"[Root]\r\nIsTestThemeWithLocal=1\r\n[device]\r\nIsTestThemeWithLocal=0\r\n", true},
        {"", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Closed before the file is replaced, so that LoadCfg starts from the new text and not
        // from the previous case.
        SettingIni().close();
        ASSERT_TRUE(WriteTestFile(settings, c.file));
        LoadCfg();
        EXPECT_EQ(IsTestThemeWithLocal, c.expected);
    }
    // The device list writes "Root".
    SettingIni().close();
    // The old section says 1 and the dialog will store 0. Reading false after the reload shows
    // that the new value is the one that counts.
    ASSERT_TRUE(WriteTestFile(settings, "[device]\r\nIsTestThemeWithLocal=1\r\n"));
    LoadCfg();
    FakeDevices devices;
    devices.list = {{"Wall", "id"}};
    auto *list = new TFrmDeviceList(&devices);
    list->show();
    QApplication::processEvents();
    list->chbLocal()->setChecked(false);
    // Taken before the click, because the raw pointer may dangle once OK has closed the dialog.
    QPointer<TFrmDeviceList> guard(list);
    clickOn(list->btOK());
    EXPECT_TRUE(vt_test::waitUntil([&] { return guard.isNull(); }, 2000));
    SettingIni().close();
    LoadCfg();
    EXPECT_FALSE(IsTestThemeWithLocal);
    EXPECT_TRUE(ReadTestFile(settings).contains("[Root]"));
}

TEST_F(DialogsTest, ANewThemeFolder)
{
    // Collects the messages of both rounds, so the single entry checked in round 1 also shows that
    // round 0 added none.
    QStringList said;
    for (int round = 0; round < 2; ++round) {
        QPointer<TFrmCreateTheme> dialog = new TFrmCreateTheme;
        dialog->message = [&said](const QString &text) { said << text; };
        dialog->edtName()->setText(QStringLiteral("Fresh"));
        dialog->btOKClick();
        if (round == 0) {
            EXPECT_EQ(dialog->ThemeName, QStringLiteral("Fresh"));
            EXPECT_TRUE(said.isEmpty());
        } else {
            // The second time the name is taken: nothing is made.
            EXPECT_EQ(said, QStringList{QStringLiteral("Theme name already exists")});
        }
        // Works whether or not OK has freed the dialog: the QPointer is then null, and deleting
        // null does nothing.
        delete dialog.data();
    }
    // Reads the theme back from disk, so the name is checked in the written file and not just in
    // the dialog.
    TvtThemeInfo info;
    ASSERT_TRUE(info.Init(ThemesPath() + QStringLiteral("Fresh/theme.vnt")));
    EXPECT_EQ(info.name, QStringLiteral("Fresh"));
}

} // namespace
