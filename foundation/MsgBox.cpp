/*
 * Turns a kind number into an icon, buttons and, for some kinds, a default button, then returns
 * the current asker's answer unchanged. The caption and button labels go through the language
 * table, while the message text is passed on as given, so callers translate it beforehand. The
 * title is the only state kept here, guarded by a mutex.
 */
#include "foundation/MsgBox.h"

#include "foundation/Lang.h"
#include "foundation/ModalWait.h"
#include "platform/os/Asker.h"

#include <QGuiApplication>
#include <QMutex>

namespace {

QMutex titleLock;
QString title;

} // namespace

QString ApplicationTitle()
{
    {
        QMutexLocker lock(&titleLock);
        if (!title.isEmpty())
            return title;
    }
    QString name = QGuiApplication::applicationDisplayName();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

void SetApplicationTitle(const QString &value)
{
    QMutexLocker lock(&titleLock);
    // A blank value trims to empty, which brings back the display name as title.
    title = value.trimmed();
}

int ShowMsgBox(const QString &text, int kind)
{
    if (kind < 0 || kind > 4)
        return 0;
    AskRequest request;
    request.caption = GetLangText(ApplicationTitle());
    request.text = text;
    const QPair<int, QString> ok{AskRequest::Ok, GetLangText(QStringLiteral("OK"))};
    const QPair<int, QString> cancel{AskRequest::Cancel, GetLangText(QStringLiteral("Cancel"))};
    const QPair<int, QString> yes{AskRequest::Yes, GetLangText(QStringLiteral("Yes"))};
    const QPair<int, QString> no{AskRequest::No, GetLangText(QStringLiteral("No"))};
    switch (kind) {
    case 0:
        request.icon = AskRequest::Icon::Information;
        request.buttons = {ok};
        break;
    case 1:
        request.icon = AskRequest::Icon::Error;
        request.buttons = {ok};
        break;
    case 2:
        request.icon = AskRequest::Icon::Question;
        request.buttons = {ok, cancel};
        break;
    case 3:
        request.icon = AskRequest::Icon::Question;
        request.buttons = {yes, no, cancel};
        request.defaultButton = AskRequest::Cancel;
        break;
    case 4:
        request.icon = AskRequest::Icon::Question;
        request.buttons = {ok, cancel};
        request.defaultButton = AskRequest::Cancel;
        break;
    }
    // A box is a wait of the user-interface thread (see ModalWait.h).
    const ModalWaitScope wait;
    // The scope ends only after ask returns, so the whole time the box is open counts as waiting;
    // on another thread the scope counts nothing.
    return CurrentAsker().ask(request);
}
