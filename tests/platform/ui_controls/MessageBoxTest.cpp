// The message box shows its text as it is: texts come from themes, scripts
// and the "showMsg" text command, and markup in them is no markup.
#include "platform/os/Asker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MessageBox, TextIsPlainText)
{
    const QString text = QStringLiteral("<b>bold?</b> <img src=\"file:///etc/passwd\"> & <a href=\"x\">link</a>");
    // Starts as the one format the test must not find, so if the callback never meets the box the
    // check below fails.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    // Queued before ask() because control only comes back here once the box is closed. The event
    // loop that runs while the box is open fires the timer, and the callback leaves its findings
    // in the locals it holds by reference.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                format = box->textFormat();
                shown = box->text();
                // Nobody is there to press the button, so without this the box would stay open and
                // the test would hang.
                box->done(0);
            }
    });
    AskRequest request;
    request.text = text;
    request.buttons = {{AskRequest::Ok, QStringLiteral("OK")}};
    MessageBoxAsker().ask(request);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

// However long its text (a theme's many problems, a script's message of
// thousands of lines, a path without a break), a box stays on the screen
// with its button in reach, and its whole text can still be read.
TEST(MessageBox, ALongTextScrollsInsideABoxThatFitsTheScreen)
{
    QString problems = QStringLiteral("The theme \"Many\" has 40 problems:");
    for (int i = 0; i < 40; ++i)
        problems += QStringLiteral("\n- pictures/picture%1.png: object \"Image%1\": the file could not be read, "
                                   "it is not a picture this program knows")
                        .arg(i);
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // The last field says whether the whole text is expected in the details, with only its
    // beginning in the box. The path case is one unbroken run of 4010 characters, so it tests
    // width where the 3000 lines test height.
    const struct
    {
        const char *name;
        QString text;
        bool scrolls;
    } cases[] = {
        {"one short line", QStringLiteral("The theme could not be packed."), false},
        {"a few lines", QStringLiteral("first\nsecond\nthird"), false},
        {"forty problems", problems, true},
        {"three thousand lines", lines.join(QLatin1Char('\n')), true},
        {"a path without a break", QStringLiteral("/home/") + QString(4000, QLatin1Char('x')) + QStringLiteral(".png"),
         true},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QRect frame;
        QRect button;
        QString text;
        QString details;
        // Reset for each case, so a box seen in an earlier pass cannot stand in for one that was
        // never found.
        bool looked = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    looked = true;
                    frame = box->frameGeometry();
                    // The button is found by role, not by caption, and measured in global
                    // coordinates to compare with the screen. If none has the role the rectangle
                    // stays null, which contains() rejects.
                    for (QAbstractButton *b : box->buttons())
                        if (box->buttonRole(b) == QMessageBox::AcceptRole)
                            button = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
                    text = box->text();
                    details = box->detailedText();
                    box->done(0);
                }
        });
        AskRequest request;
        request.text = c.text;
        request.buttons = {{AskRequest::Ok, QStringLiteral("OK")}};
        MessageBoxAsker().ask(request);
        ASSERT_TRUE(looked);
        EXPECT_LE(frame.width(), screen.width()) << frame.width();
        EXPECT_LE(frame.height(), screen.height()) << frame.height();
        EXPECT_TRUE(screen.contains(button)) << button.x() << "," << button.y();
        if (c.scrolls) {
            EXPECT_EQ(details, c.text);
            // Only the first 20 characters shown are compared, so the way the shortened text ends
            // is left open.
            EXPECT_TRUE(c.text.startsWith(text.left(20))) << text.toStdString();
        } else {
            EXPECT_EQ(text, c.text);
            EXPECT_TRUE(details.isEmpty());
        }
    }
}
