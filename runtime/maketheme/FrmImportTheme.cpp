/*
 * Dialogs that gather what a new theme needs from a video file or a web address, and a chooser
 * that opens them. The shared base builds the boxes, and its done() passes their contents to
 * WriteNewTheme, reports a failure beside the box concerned or remembers the folder written. The
 * derived dialogs call refreshLang() once the base has built the widgets, because the base
 * constructor leaves the captions empty. The chooser runs one of them modally and afterwards
 * offers to show the result on the desktop.
 */
#include "runtime/maketheme/FrmImportTheme.h"

#include "runtime/gallery/FileChoice.h"
#include "runtime/gallery/FrmChangeTheme.h"
#include "runtime/maketheme/VideoFrame.h"

#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "platform/os/Launcher.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <functional>

namespace {

constexpr QSize PictureBox(200, 150);
// Wide enough for a long address or path and for the whole title.
constexpr int SourceBoxWidth = 420;

// Keeps a dialog that grew whole on its screen: no taller than the screen's
// free area, and moved back inside it.
void keepOnScreen(QWidget *dialog)
{
    // The frame counts too: the title bar and borders are taken off the free area before the
    // dialog's own size is limited. The minimum size can still leave the frame larger than the
    // screen, so std::max keeps the upper bound of the clamp from falling below the lower one, and
    // the left and top edges win. With free rows 0 to 1079, a frame 700 high at 600 moves up to
    // 380.
    const QScreen *screen = dialog->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QSize frameExtra = dialog->frameGeometry().size() - dialog->size();
    const QSize most = free.size() - frameExtra;
    if (dialog->width() > most.width() || dialog->height() > most.height())
        dialog->resize(dialog->size().boundedTo(most));
    QRect frame = dialog->frameGeometry();
    frame.moveLeft(std::clamp(frame.left(), free.left(), std::max(free.left(), free.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), free.top(), std::max(free.top(), free.bottom() - frame.height() + 1)));
    dialog->move(frame.topLeft());
}

// The preview picture: a click chooses another.
class PictureLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // May be empty; a click then does nothing.
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && clicked)
            clicked();
    }
};

QString pictureFilter()
{
    return Lang(QStringLiteral("JPEG Image File")) + QStringLiteral(" (*.jpg *.jpeg)");
}

} // namespace

// Two filters in Qt's form, parted by ";;". The second admits any file, so the choice does not
// guarantee a video.
QString VideoFileFilter()
{
    // The containers the player opens that people keep videos in.
    return Lang(QStringLiteral("Video Files"))
           + QStringLiteral(" (*.mp4 *.m4v *.mkv *.webm *.mov *.avi *.wmv *.flv *.ogv *.mpg *.mpeg *.ts *.m2ts "
                            "*.3gp);;")
           + Lang(QStringLiteral("All Files")) + QStringLiteral(" (*)");
}

namespace {

} // namespace

// ---- both dialogs --------------------------------------------------------

TFrmImportTheme::TFrmImportTheme(int themeType, QWidget *parent) : QDialog(parent), m_themeType(themeType)
{
    // Builds the widgets without captions. The edit boxes and m_captions share one order, with the
    // preview's caption last at index 5; refreshLang() relies on the same order.
    auto *top = new QVBoxLayout(this);
    auto *source = new QFormLayout;
    lbURL = new QLabel(this);
    lbedtURL = new QLineEdit(this);
    lbedtURL->setObjectName(QStringLiteral("lbedtURL"));
    lbedtURL->setMinimumWidth(SourceBoxWidth);
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(lbedtURL, 1);
    // Only the video dialog gets this button, so other code has to test the pointer.
    if (themeType == 1) {
        m_select = new QPushButton(this);
        // An auto-default button would take over Enter when it gets the focus; this way Enter
        // stays with btNext.
        m_select->setAutoDefault(false);
        sourceRow->addWidget(m_select);
    }
    source->addRow(lbURL, sourceRow);
    top->addLayout(source);

    gbinfo = new QGroupBox(this);
    auto *info = new QFormLayout(gbinfo);
    // Addresses of the member pointers, so that the loop can create each box and store it in its
    // member.
    QLineEdit **edits[] = {&lbedtFolderName, &lbedtName, &lbedtAuthor, &lbedtAuthorURL, &lbedtDesc};
    const char *names[] = {"lbedtFolderName", "lbedtName", "lbedtAuthor", "lbedtAuthorURL", "lbedtDesc"};
    for (int i = 0; i < 5; ++i) {
        *edits[i] = new QLineEdit(gbinfo);
        (*edits[i])->setObjectName(QString::fromLatin1(names[i]));
        m_captions[i] = new QLabel(gbinfo);
        info->addRow(m_captions[i], *edits[i]);
    }
    auto *picture = new PictureLabel(gbinfo);
    picture->clicked = [this] { imgClick(); };
    picture->setFixedSize(PictureBox);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setCursor(Qt::PointingHandCursor);
    img = picture;
    m_captions[5] = new QLabel(gbinfo);
    info->addRow(m_captions[5], img);
    top->addWidget(gbinfo);

    // Room the dialog has beyond what its boxes need stays below them.
    top->addStretch(1);
    auto *buttons = new QHBoxLayout;
    btNext = new QPushButton(this);
    btNext->setObjectName(QStringLiteral("btNext"));
    btNext->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(btNext);
    top->addLayout(buttons);
    connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });

    setSizeGripEnabled(false);
    // The suggested names and author.
    const QString name = FirstFreeThemeName();
    // Title and folder name start out equal but are separate boxes, each read on its own by
    // done().
    lbedtName->setText(name);
    lbedtFolderName->setText(name);
    lbedtAuthor->setText(GetComputerNameText());
}

// Sets the texts that depend on the language and the theme type. The caption of btNext is left
// out, as it differs by dialog and step.
void TFrmImportTheme::refreshLang()
{
    const bool video = m_themeType == 1;
    setWindowTitle(Lang(video ? QStringLiteral("Import From Video") : QStringLiteral("Import From URL")));
    gbinfo->setTitle(Lang(QStringLiteral("Theme Information")));
    lbURL->setText(Lang(video ? QStringLiteral("Video File") : QStringLiteral("URL")));
    const char *captions[] = {"Folder Name", "Theme Name", "Author Name", "Author URL", "Description", "Preview"};
    for (int i = 0; i < 6; ++i)
        m_captions[i]->setText(Lang(QString::fromLatin1(captions[i])));
    // The boxes are found by their captions (accessibility, tests).
    lbedtURL->setAccessibleName(lbURL->text());
    QLineEdit *edits[] = {lbedtFolderName, lbedtName, lbedtAuthor, lbedtAuthorURL, lbedtDesc};
    for (int i = 0; i < 5; ++i)
        edits[i]->setAccessibleName(m_captions[i]->text());
    img->setAccessibleName(m_captions[5]->text());
    // Setting a text on a QLabel removes its pixmap, so a picture already chosen must not be
    // overwritten here.
    if (m_picture.isEmpty())
        img->setText(Lang(QStringLiteral("Select Picture...")));
    if (m_select)
        m_select->setText(Lang(QStringLiteral("Select")) + QStringLiteral("..."));
}

void TFrmImportTheme::imgClick()
{
    const QString file = ChooseFileToOpen(this, Lang(QStringLiteral("Select Picture...")), pictureFilter());
    if (!file.isEmpty() && QFileInfo(file).isFile())
        setPicture(file);
}

// Keeps the path for WriteNewTheme and shows a reduced copy: 800 by 400 becomes 200 by 100 in the
// box. A file that cannot be decoded returns false and leaves the earlier picture in place.
bool TFrmImportTheme::setPicture(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    m_picture = file;
    img->setPixmap(QPixmap::fromImage(picture.scaled(PictureBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

// Runs the work on a pool thread and returns only when it has ended, so what the work refers to in
// the caller stays alive. Meanwhile a nested event loop handles events, which means that other
// code, even the closing of the dialog, can run before this returns.
void TFrmImportTheme::runWithProgress(QWidget *parent, const std::function<void()> &work,
                                      const NewThemeProgress &progress)
{
    // A page's folder of many thousand entries takes seconds to list and to
    // copy: it is done on a worker, and the program goes on answering.
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    // Connected before the future is set, so the end cannot be missed.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // The range 0 to 0 shows a busy bar until the total is known.
    QProgressDialog box(Lang(QStringLiteral("Copying the folder of the page...")), QString(), 0, 0, parent);
    box.setObjectName(QStringLiteral("CopyProgress"));
    box.setAccessibleName(box.labelText());
    box.setWindowTitle(Lang(QStringLiteral("Vantora")));
    box.setWindowModality(Qt::WindowModal);
    box.setCancelButton(nullptr);
    // Otherwise the box would reset and hide itself on reaching the maximum, although the work may
    // not have returned yet.
    box.setAutoReset(false);
    box.setAutoClose(false);
    box.setMinimumDuration(std::numeric_limits<int>::max()); // shown below, not by its own guess
    QTimer tick;
    tick.setInterval(50);
    // The box is the context object here and for the single shot below, so neither can run after
    // it is destroyed.
    QObject::connect(&tick, &QTimer::timeout, &box, [&] {
        // Read once, so that the test and both uses see the same number while the worker may be
        // changing it. With a total of 12000 and 3000 done the bar stands at a quarter.
        const qint64 total = progress.total;
        if (total > 0) {
            box.setMaximum(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
            box.setValue(int(std::min<qint64>(progress.done, total)));
        }
    });
    // Work that ends at once shows nothing.
    QTimer::singleShot(200, &box, [&box] { box.show(); });
    watcher.setFuture(QtConcurrent::run(work));
    tick.start();
    if (!watcher.isFinished())
        loop.exec();
}

// The dialog stays open when done() fails. done() also returns false if the dialog was deleted
// meanwhile, so accept() is not called on a dead object.
void TFrmImportTheme::btNextClick()
{
    if (done())
        accept();
}

bool TFrmImportTheme::done()
{
    NewThemeInput in;
    in.themeType = m_themeType;
    in.source = lbedtURL->text();
    in.title = lbedtName->text();
    in.folderName = lbedtFolderName->text();
    in.author = lbedtAuthor->text();
    in.authorURL = lbedtAuthorURL->text();
    in.description = lbedtDesc->text();
    in.picture = m_picture;

    // WriteNewTheme can enter the event loop of runWithProgress, in which this dialog may be
    // deleted. After the call no member may be touched before this pointer is tested.
    QPointer<TFrmImportTheme> self(this);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const NewThemeResult r = WriteNewTheme(
        in, [](const QString &file) { return GrabVideoFrame(file); },
        [this](const std::function<void()> &work, const NewThemeProgress &progress) {
            runWithProgress(this, work, progress);
        });
    // The override cursor belongs to the whole application and has to be taken back even if the
    // dialog is gone, hence before the test.
    QGuiApplication::restoreOverrideCursor();
    if (!self)
        return false;
    if (!r.ok) {
        m_lastMessage = r.message;
        ShowMsgBox(r.message, 1);
        // Any field other than source and title puts the focus on the folder name.
        QLineEdit *box = r.field == NewThemeResult::Field::Source  ? lbedtURL
                         : r.field == NewThemeResult::Field::Title ? lbedtName
                                                                   : lbedtFolderName;
        box->setFocus();
        return false;
    }
    // Set on success only; a failed attempt returns above.
    m_written = r.folderPath;
    if (TFrmChangeTheme *gallery = TFrmChangeTheme::openGallery())
        gallery->UpdateList(QString());
    return true;
}

// ---- video ----------------------------------------------------------------

TFrmImportVideo::TFrmImportVideo(QWidget *parent, const QString &videoFile) : TFrmImportTheme(1, parent)
{
    setObjectName(QStringLiteral("FrmImportVideo"));
    btSelect = m_select;
    btSelect->setObjectName(QStringLiteral("btSelect"));
    connect(btSelect, &QPushButton::clicked, this, &TFrmImportVideo::btSelectClick);
    // Opens the file choice from the event loop a moment after the dialog is shown, instead of
    // from within showEvent().
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFrmImportVideo::btSelectClick);
    lbedtURL->setText(videoFile);
    refreshLang();
    btNext->setText(Lang(QStringLiteral("Done")));
}

void TFrmImportVideo::showEvent(QShowEvent *event)
{
    TFrmImportTheme::showEvent(event);
    // The file is chosen first, unless the gallery handed one over.
    if (lbedtURL->text().trimmed().isEmpty())
        Timer1->start();
}

void TFrmImportVideo::btSelectClick()
{
    // A click on the button before the timer fires would otherwise open the choice a second time.
    Timer1->stop();
    const QString file = ChooseFileToOpen(this, Lang(QStringLiteral("Select Video File")), VideoFileFilter());
    if (!file.isEmpty() && QFileInfo(file).isFile())
        lbedtURL->setText(file);
}

void TFrmImportVideo::btNextClick()
{
    TFrmImportTheme::btNextClick();
}

// ---- web ------------------------------------------------------------------

TFrmImportURL::TFrmImportURL(QWidget *parent) : TFrmImportTheme(2, parent)
{
    // The theme information stays hidden until the address has been accepted in the first step.
    setObjectName(QStringLiteral("FrmImportURL"));
    refreshLang();
    btNext->setText(Lang(QStringLiteral("Next")));
    gbinfo->setVisible(false);
}

void TFrmImportURL::showEvent(QShowEvent *event)
{
    TFrmImportTheme::showEvent(event);
    lbedtURL->setFocus();
}

// Two steps on one button: the first click checks the address and reveals the theme information,
// later clicks write the theme. A refused address leaves the step at 0.
void TFrmImportURL::btNextClick()
{
    if (m_step == 0) {
        const QString address = lbedtURL->text().trimmed();
        const QString problem = address.isEmpty() ? QStringLiteral("Please input URL") : WebAddressProblem(address);
        if (!problem.isEmpty()) {
            // Translated first, then filled in: the text with "%s" is the key that Lang() looks
            // up.
            m_lastMessage = Lang(problem).replace(QStringLiteral("%s"), address);
            ShowMsgBox(m_lastMessage, 1);
            lbedtURL->setFocus();
            return;
        }
        // The dialog grows about its middle, as it was placed.
        const QPoint middle = frameGeometry().center();
        gbinfo->setVisible(true);
        adjustSize();
        resize(width(), std::max(height(), 600));
        // Shifts by the difference between the old and the new middle. A frame 200 high at 300 has
        // its middle at 399; grown to 600 the middle is 599, so the dialog moves up by 200 to 100.
        move(pos() + middle - frameGeometry().center());
        // Comes last, because growing about the middle can push the frame past the edge of the
        // screen.
        keepOnScreen(this);
        btNext->setText(Lang(QStringLiteral("Done")));
        m_step = 1;
        return;
    }
    TFrmImportTheme::btNextClick();
}

// ---- the choice -------------------------------------------------------------

TFrmMakeTheme::TFrmMakeTheme(QWidget *parent, std::function<void(const QString &)> apply)
    : QDialog(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("FrmMakeTheme"));
    setWindowTitle(Lang(QStringLiteral("Make Theme")));
    auto *top = new QVBoxLayout(this);
    // One row per button: the member to fill, its object name, its caption and its click handler.
    const struct
    {
        QPushButton **button;
        const char *name;
        const char *text;
        void (TFrmMakeTheme::*handler)();
    } buttons[] = {
        {&Button1, "Button1", "Make Video Theme", &TFrmMakeTheme::Button1Click},
        {&Button2, "Button2", "Make Web Theme", &TFrmMakeTheme::Button2Click},
        {&Button3, "Button3", "Make Active Desktop Theme", &TFrmMakeTheme::Button3Click},
    };
    for (const auto &b : buttons) {
        *b.button = new QPushButton(Lang(QString::fromLatin1(b.text)), this);
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        (*b.button)->setMinimumSize(320, 56);
        (*b.button)->setAutoDefault(false);
        top->addWidget(*b.button);
        connect(*b.button, &QPushButton::clicked, this, b.handler);
    }
    // The designer is a program of its own beside this one.
    Button3->setEnabled(QFileInfo(ExePath() + QStringLiteral("quillmark")).isExecutable());
}

void TFrmMakeTheme::Button1Click()
{
    // Hidden, not closed: the chooser is still needed after the inner dialog ends, which therefore
    // gets the chooser's parent as its own.
    hide();
    TFrmImportVideo dialog(parentWidget());
    dialog.exec();
    // Called whatever exec() returned, since offerToApply() itself checks whether a folder was
    // written. The chooser then ends as accepted even after a cancelled import.
    offerToApply(dialog);
    accept();
}

void TFrmMakeTheme::Button2Click()
{
    hide();
    TFrmImportURL dialog(parentWidget());
    dialog.exec();
    offerToApply(dialog);
    accept();
}

// Asks only if a theme was written, no gallery is open and a callback was given.
void TFrmMakeTheme::offerToApply(const TFrmImportTheme &made)
{
    // With the gallery open the new theme shows up there; otherwise the
    // user would not hear of it at all.
    if (made.writtenFolder().isEmpty() || TFrmChangeTheme::openGallery() || !m_apply)
        return;
    // cleanPath() drops a trailing slash, without which fileName() would be empty: "themes/Sea/"
    // gives "Sea".
    const QString folderName = QFileInfo(QDir::cleanPath(made.writtenFolder())).fileName();
    QString title = made.lbedtName->text().trimmed();
    if (title.isEmpty())
        title = folderName;
    if (AskYesNo(Lang(QStringLiteral("The theme \"%1\" was made. Show it on the desktop now?")).arg(title)))
        m_apply(folderName);
}

void TFrmMakeTheme::Button3Click()
{
    // No offer to apply follows, as no theme has been written at this point.
    CurrentLauncher().startProgram(ExePath() + QStringLiteral("quillmark"), {}, ExePath());
    accept();
}
