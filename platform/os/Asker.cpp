#include "platform/os/Asker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QThread>

#include <atomic>

namespace {

std::atomic<Asker *> currentAsker{nullptr};

int closeAnswer(const AskRequest &request)
{
    for (const auto &button : request.buttons)
        if (button.first == AskRequest::Cancel)
            return AskRequest::Cancel;
    return request.buttons.isEmpty() ? AskRequest::Ok : request.buttons.first().first;
}

// A text taller or wider than half the screen (a long list of problems, a
// script's message of many lines, a path without a break) would make the
// box grow past the screen and hide its buttons: the box then shows the
// first line, and the whole text below it in a field that scrolls.
void fitToScreen(QMessageBox &box, const QString &text)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const int wrapWidth = qMax(200, room.width() / 2);
    const QFontMetrics metrics(box.font());
    const QRect needed = metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, text);
    if (needed.height() <= room.height() / 2 && needed.width() <= wrapWidth)
        return;
    const QString head = text.section(QLatin1Char('\n'), 0, 0);
    box.setText(metrics.elidedText(head, Qt::ElideRight, wrapWidth));
    box.setDetailedText(text);
    for (QAbstractButton *b : box.buttons())
        if (box.buttonRole(b) == QMessageBox::ActionRole)
            b->click(); // the details open at once
    if (auto *details = box.findChild<QTextEdit *>()) {
        details->setLineWrapMode(QTextEdit::WidgetWidth);
        details->setFixedSize(wrapWidth, qMax(100, room.height() / 3));
    }
}
// What a title bar holds beside its title (icon, buttons, margins), wide.
constexpr int TitleBarExtra = 180;

int showBox(const AskRequest &request)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.icon) {
    case AskRequest::Icon::Information: icon = QMessageBox::Information; break;
    case AskRequest::Icon::Error: icon = QMessageBox::Critical; break;
    case AskRequest::Icon::Question: icon = QMessageBox::Question; break;
    }
    QMessageBox box(icon, request.caption, request.text);
    // Texts come from themes, scripts and text commands ("showMsg"): they are
    // shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QHash<QAbstractButton *, int> codes;
    for (const auto &button : request.buttons) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (button.first == AskRequest::Cancel)
            role = QMessageBox::RejectRole;
        else if (button.first == AskRequest::No)
            role = QMessageBox::NoRole;
        else if (button.first == AskRequest::Yes)
            role = QMessageBox::YesRole;
        QPushButton *b = box.addButton(button.second, role);
        codes.insert(b, button.first);
        if (button.first == request.defaultButton)
            box.setDefaultButton(b);
    }
    fitToScreen(box, request.text);
    // A short text makes a box narrower than its title, which the window
    // manager then cuts to its first letter: the box is kept as wide as the
    // title with the title bar's buttons beside it.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int titleWidth = box.fontMetrics().horizontalAdvance(request.caption) + TitleBarExtra;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    return clicked && codes.contains(clicked) ? codes.value(clicked) : closeAnswer(request);
}

} // namespace

Asker &CurrentAsker()
{
    static MessageBoxAsker messageBox;
    Asker *asker = currentAsker.load();
    return asker ? *asker : messageBox;
}

void SetAsker(Asker *asker)
{
    currentAsker.store(asker);
}

int MessageBoxAsker::ask(const AskRequest &request)
{
    QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return closeAnswer(request); // no user interface to ask through
    if (QThread::currentThread() == app->thread())
        return showBox(request);
    int answer = closeAnswer(request);
    QMetaObject::invokeMethod(app, [&] { answer = showBox(request); }, Qt::BlockingQueuedConnection);
    return answer;
}

int ScriptedAsker::ask(const AskRequest &request)
{
    QMutexLocker lock(&mutex_);
    requests_.append(request);
    return queued_.isEmpty() ? answer_ : queued_.takeFirst();
}

void ScriptedAsker::queueAnswer(int answer)
{
    QMutexLocker lock(&mutex_);
    queued_.append(answer);
}

void ScriptedAsker::setAnswer(int answer)
{
    QMutexLocker lock(&mutex_);
    answer_ = answer;
}

QList<AskRequest> ScriptedAsker::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

void ScriptedAsker::clear()
{
    QMutexLocker lock(&mutex_);
    requests_.clear();
    queued_.clear();
}
