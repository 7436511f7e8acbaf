// The message box shows its text as it is: texts come from themes, scripts
// and the "showMsg" text command, and markup in them is no markup.
#include "platform/os/Asker.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MessageBox, TextIsPlainText)
{
    const QString text = QStringLiteral("<b>bold?</b> <img src=\"file:///etc/passwd\"> & <a href=\"x\">link</a>");
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                format = box->textFormat();
                shown = box->text();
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
