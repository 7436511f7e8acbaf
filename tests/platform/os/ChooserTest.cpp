// The chooser every file, folder and text dialog goes through: the scripted
// one answers in order and cancels when it has no answer left; the
// platform's dialogs also open without waiting and answer when they close.
#include "platform/os/Chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Finds the first visible top-level widget of the given type, or null. The visibility test matters
// because a closed dialog can stay in the list until it is deleted.
template <class Dialog>
Dialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

TEST(Chooser, TheCurrentChooserAnswersEveryKindOfQuestion)
{
    ScriptedChooser chooser;
    // The chooser is installed as a pointer to a local object, so it has to be taken out again
    // before the test returns, which the last line does.
    SetChooser(&chooser);
    // Answers are used up in the order they were queued, so these four have to match the order of
    // the questions below.
    chooser.queue(QStringLiteral("/themes/a.png"));
    chooser.queueFiles({QStringLiteral("/themes/b.png"), QStringLiteral("/themes/c.png")});
    chooser.queue(QStringLiteral("/themes"));
    chooser.queue(QStringLiteral("new words"));
    EXPECT_EQ(ChooseOpenFile(nullptr, QStringLiteral("Pick"), QStringLiteral("/start"), QStringLiteral("*.png")),
              QStringLiteral("/themes/a.png"));
    EXPECT_EQ(ChooseOpenFiles(nullptr, QStringLiteral("Pick")),
              (QStringList{QStringLiteral("/themes/b.png"), QStringLiteral("/themes/c.png")}));
    EXPECT_EQ(ChooseFolder(nullptr, QStringLiteral("Folder")), QStringLiteral("/themes"));
    // `text` goes both ways: its value is offered in the request, an answer replaces it, and a
    // cancelled question leaves it alone.
    QString text = QStringLiteral("old words");
    EXPECT_TRUE(ChooseText(nullptr, QStringLiteral("Rename"), QStringLiteral("Name"), text));
    EXPECT_EQ(text, QStringLiteral("new words"));
    // Nothing left: every question is cancelled and changes nothing.
    EXPECT_TRUE(ChooseOpenFile(nullptr, QStringLiteral("Pick")).isEmpty());
    EXPECT_FALSE(ChooseText(nullptr, QStringLiteral("Rename"), QStringLiteral("Name"), text));
    EXPECT_EQ(text, QStringLiteral("new words"));

    const QList<ChooseRequest> asked = chooser.requests();
    // Four answered questions and two cancelled ones: a request is recorded even when no answer is
    // left. ASSERT guards the indexing below.
    ASSERT_EQ(asked.size(), 6);
    EXPECT_EQ(asked[0].kind, ChooseRequest::Kind::OpenFile);
    EXPECT_EQ(asked[0].folder, QStringLiteral("/start"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("*.png"));
    EXPECT_EQ(asked[1].kind, ChooseRequest::Kind::OpenFiles);
    EXPECT_EQ(asked[2].kind, ChooseRequest::Kind::Folder);
    EXPECT_EQ(asked[3].kind, ChooseRequest::Kind::Text);
    EXPECT_EQ(asked[3].text, QStringLiteral("old words"));
    EXPECT_EQ(asked[3].label, QStringLiteral("Name"));
    SetChooser(nullptr);
}

TEST(Chooser, ThePlatformsDialogsOpenWithoutWaitingAndAnswerWhenClosed)
{
    QTemporaryDir dir;
    QWidget window;
    window.show();
    // `kind` is left at its default, which opens a file dialog.
    ChooseRequest file;
    file.parent = &window;
    file.folder = dir.path();
    // Empty means that no answer has come yet, which differs from an answer whose `chosen` is
    // false, a cancelled dialog.
    std::optional<ChooseAnswer> answer;
    DialogChooser dialogs;
    dialogs.chooseLater(file, [&](const ChooseAnswer &a) { answer = a; });
    EXPECT_FALSE(answer) << "the dialog is open";
    auto *fileDialog = openDialog<QFileDialog>();
    ASSERT_NE(fileDialog, nullptr);
    fileDialog->reject();
    // Lets the event loop deliver whatever closing the dialog has queued before the answer is
    // looked at.
    QApplication::processEvents();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->chosen);

    ChooseRequest text;
    text.kind = ChooseRequest::Kind::Text;
    text.parent = &window;
    text.text = QStringLiteral("Clock");
    // Without this the cancelled file dialog's answer would pass for that of the text dialog.
    answer.reset();
    dialogs.chooseLater(text, [&](const ChooseAnswer &a) { answer = a; });
    auto *textDialog = openDialog<QInputDialog>();
    ASSERT_NE(textDialog, nullptr);
    EXPECT_EQ(textDialog->textValue(), QStringLiteral("Clock"));
    textDialog->setTextValue(QStringLiteral("Clock 2"));
    textDialog->accept();
    QApplication::processEvents();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->chosen);
    EXPECT_EQ(answer->text, QStringLiteral("Clock 2"));
}

} // namespace
