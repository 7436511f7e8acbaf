#include "runtime/gallery/FileChoice.h"

#include "foundation/Lang.h"
#include "foundation/ModalWait.h"
#include "foundation/MsgBox.h"
#include "platform/os/Asker.h"
#include "platform/os/Chooser.h"

namespace {

FileChooser &chooser()
{
    static FileChooser c;
    return c;
}

} // namespace

QString ChooseFileToOpen(QWidget *parent, const QString &title, const QString &filter)
{
    if (chooser())
        return chooser()(parent, title, filter);
    // Modal to the dialog it was opened from only: the theme, the tray and
    // the text commands go on meanwhile.
    return ChooseOpenFile(parent, title, QString(), filter);
}

void SetFileChooser(FileChooser c)
{
    chooser() = std::move(c);
}

bool AskYesNo(const QString &text)
{
    AskRequest request;
    request.caption = GetLangText(ApplicationTitle());
    request.text = text;
    request.icon = AskRequest::Icon::Question;
    request.buttons = {{AskRequest::Yes, GetLangText(QStringLiteral("Yes"))},
                       {AskRequest::No, GetLangText(QStringLiteral("No"))}};
    request.defaultButton = AskRequest::No;
    const ModalWaitScope wait;
    return CurrentAsker().ask(request) == AskRequest::Yes;
}
