#include "runtime/gallery/FileChoice.h"

#include "foundation/Lang.h"
#include "foundation/ModalWait.h"
#include "foundation/MsgBox.h"
#include "platform/os/Asker.h"

#include <QFileDialog>
#include <QPointer>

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
    // Modal to the dialog it was opened from and nothing else: the static
    // QFileDialog helpers block the whole program (the tray menu too), and
    // no theme code waits under a choice of the program's own, so the
    // theme and the text commands go on meanwhile.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title, QString(), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Its parent may have gone meanwhile, taking it along.
    if (!dialog)
        return {};
    const QStringList files = dialog->selectedFiles();
    delete dialog.data();
    return accepted && !files.isEmpty() ? files.first() : QString();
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
