/*
 * Sends each request for a file, folder or text to one process-wide chooser, falling back to real
 * dialogs when none is set. The Choose... helpers at the end pack their arguments into a
 * ChooseRequest, wait for choose() and unpack the answer. DialogChooser answers from Qt dialogs,
 * either inside a nested event loop or from the dialog's finished signal; ScriptedChooser answers
 * from a queue filled beforehand, guarded by a mutex.
 */
#include "platform/os/Chooser.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMutexLocker>
#include <QPointer>

#include <atomic>

namespace {

// A borrowed pointer: being atomic makes the swap visible to other threads but does not keep the
// chooser alive, so it must be reset before that object is destroyed.
std::atomic<Chooser *> currentChooser{nullptr};

// Text requests branch off before either caller gets here, so the default case serves single
// files.
QFileDialog::FileMode fileModeOf(ChooseRequest::Kind kind)
{
    switch (kind) {
    case ChooseRequest::Kind::OpenFiles: return QFileDialog::ExistingFiles;
    case ChooseRequest::Kind::Folder: return QFileDialog::Directory;
    default: return QFileDialog::ExistingFile;
    }
}

// Leaves label and text empty; ChooseText fills them in afterwards. The parent is held as a
// QPointer, so a request kept for later reads null once the widget is gone.
ChooseRequest request(ChooseRequest::Kind kind, QWidget *parent, const QString &title, const QString &folder,
                      const QString &filter)
{
    ChooseRequest r;
    r.kind = kind;
    r.parent = parent;
    r.title = title;
    r.folder = folder;
    r.filter = filter;
    return r;
}

} // namespace

// Here done runs on the calling thread before this returns, and also for a cancel, with chosen
// false.
void Chooser::chooseLater(const ChooseRequest &request, std::function<void(const ChooseAnswer &)> done)
{
    const ChooseAnswer answer = choose(request);
    if (done)
        done(answer);
}

Chooser &CurrentChooser()
{
    static DialogChooser dialogs;
    Chooser *c = currentChooser.load();
    return c ? *c : dialogs;
}

void SetChooser(Chooser *chooser)
{
    currentChooser.store(chooser);
}

// Each dialog is modal to the window it was opened from and nothing else:
// the static QFileDialog and QInputDialog helpers block the whole program
// (the tray menu too), while the theme and the text commands must go on.
ChooseAnswer DialogChooser::choose(const ChooseRequest &r)
{
    ChooseAnswer a;
    if (r.kind == ChooseRequest::Kind::Text) {
        // exec() runs a nested event loop in which the parent can be destroyed; the QPointer then
        // turns null, where a plain pointer would dangle.
        QPointer<QInputDialog> dialog = new QInputDialog(r.parent);
        dialog->setWindowTitle(r.title);
        dialog->setLabelText(r.label);
        dialog->setTextValue(r.text);
        // Must come before exec(), which makes a dialog without a modality application-modal.
        dialog->setWindowModality(Qt::WindowModal);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        // Its parent may have gone meanwhile, taking it along.
        if (!dialog)
            return a;
        a.chosen = accepted;
        // The text is filled in even after a cancel, so callers have to look at chosen first.
        a.text = dialog->textValue();
        delete dialog.data();
        return a;
    }
    QPointer<QFileDialog> dialog = new QFileDialog(r.parent, r.title, r.folder, r.filter);
    dialog->setFileMode(fileModeOf(r.kind));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (r.kind == ChooseRequest::Kind::Folder)
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setWindowModality(Qt::WindowModal);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return a;
    if (accepted)
        a.files = dialog->selectedFiles();
    delete dialog.data();
    // Empty names go before chosen is worked out: an accepted dialog that returns one empty name
    // ends with no files and counts as cancelled.
    a.files.removeAll(QString());
    a.chosen = !a.files.isEmpty();
    return a;
}

// The dialog is the context of its own connection and outlives this call; the lambda holds copies
// of done and the dialog pointer, not references to locals.
void DialogChooser::chooseLater(const ChooseRequest &r, std::function<void(const ChooseAnswer &)> done)
{
    if (r.kind == ChooseRequest::Kind::Text) {
        auto *dialog = new QInputDialog(r.parent);
        // Nothing deletes the dialog by hand here. Qt defers this deletion, so the finished
        // handler can still read from it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(r.title);
        dialog->setLabelText(r.label);
        dialog->setTextValue(r.text);
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
            ChooseAnswer a;
            a.chosen = result == QDialog::Accepted;
            a.text = dialog->textValue();
            if (done)
                done(a);
        });
        // open() makes the dialog window-modal by itself and returns at once.
        dialog->open();
        return;
    }
    auto *dialog = new QFileDialog(r.parent, r.title, r.folder, r.filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(fileModeOf(r.kind));
    if (r.kind == ChooseRequest::Kind::Folder)
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        ChooseAnswer a;
        if (result == QDialog::Accepted)
            a.files = dialog->selectedFiles();
        a.chosen = !a.files.isEmpty();
        if (done)
            done(a);
    });
    dialog->open();
}

// The request is recorded before the queue is looked at, so one that finds no answer still shows
// up in requests().
ChooseAnswer ScriptedChooser::choose(const ChooseRequest &r)
{
    QMutexLocker lock(&mutex_);
    requests_ << r;
    return queued_.isEmpty() ? ChooseAnswer() : queued_.takeFirst();
}

// Fills files and text alike, so one queued entry serves either kind of request: queue("a.txt")
// gives files ["a.txt"] and text "a.txt".
void ScriptedChooser::queue(const QString &choice)
{
    ChooseAnswer a;
    a.chosen = !choice.isEmpty();
    if (a.chosen) {
        a.files = QStringList{choice};
        a.text = choice;
    }
    QMutexLocker lock(&mutex_);
    queued_ << a;
}

void ScriptedChooser::queueFiles(const QStringList &files)
{
    ChooseAnswer a;
    a.files = files;
    a.chosen = !files.isEmpty();
    QMutexLocker lock(&mutex_);
    queued_ << a;
}

// Returns a copy taken under the lock, which later requests do not change.
QList<ChooseRequest> ScriptedChooser::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

QString ChooseOpenFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return CurrentChooser().choose(request(ChooseRequest::Kind::OpenFile, parent, title, folder, filter)).file();
}

QStringList ChooseOpenFiles(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return CurrentChooser().choose(request(ChooseRequest::Kind::OpenFiles, parent, title, folder, filter)).files;
}

QString ChooseFolder(QWidget *parent, const QString &title, const QString &folder)
{
    return CurrentChooser().choose(request(ChooseRequest::Kind::Folder, parent, title, folder, QString())).file();
}

// text is read for the start value and overwritten only on acceptance; after a cancel the caller's
// string is untouched, whatever the answer's text holds.
bool ChooseText(QWidget *parent, const QString &title, const QString &label, QString &text)
{
    ChooseRequest r = request(ChooseRequest::Kind::Text, parent, title, QString(), QString());
    r.label = label;
    r.text = text;
    const ChooseAnswer a = CurrentChooser().choose(r);
    if (a.chosen)
        text = a.text;
    return a.chosen;
}
