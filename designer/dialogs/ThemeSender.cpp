/*
 * Previews the edited theme in a local Vantora and delivers it as a zip to chosen receivers.
 * TThemeSender holds the buttons and reaches the form through function hooks, which
 * CreateThemeSender fills; the outbox transport lists receiver folders and writes packages into
 * them. A preview runs from saving, through a text command to the runtime, to Back, which restores
 * the user's theme. Sending goes from the device list to ReceiverList, then to one package that is
 * read once and handed to the receivers in turn. ReceiverList, ThemeName and IsTestThemeWithLocal
 * are shared state from outside the class.
 */
#include "designer/dialogs/ThemeSender.h"

#include "designer/FrmQuillmark.h"
#include "designer/dialogs/FrmDeviceList.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "foundation/ThemePackage.h"
#include "platform/ini/IniDocument.h"
#include "platform/os/AtomicFile.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeLoader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

namespace designer {

namespace {

// A receiver's identifier as a folder name: one plain path component.
bool isPlainName(const QString &name)
{
    // Folder paths are built by appending the name, so a separator or ".." would lead out of the
    // outbox. A name that SanitizeFileName would alter is refused rather than changed, because the
    // altered name would point to a different folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && SanitizeFileName(name) == name;
}

// Lets log lines and button changes appear during work that blocks the event loop. Other event
// handlers can run inside this call too.
void pumpEvents()
{
    QApplication::processEvents();
}

} // namespace

// ---- the outbox transport -------------------------------------------------------

TOutboxTransport::TOutboxTransport(const QString &folder)
    : m_folder(folder.isEmpty() ? DataRootPath() + QStringLiteral("Outbox/") : folder)
{
    // Paths are joined by plain appending, so the folder must end in a slash.
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

// Reads the disk on each call, so folders added or removed show up without a search. The folder
// name serves as both the id and the shown text; a missing outbox gives an empty list.
QList<RemoteDevice> TOutboxTransport::devices() const
{
    QList<RemoteDevice> out;
    const QStringList names = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names)
        if (isPlainName(name))
            out << RemoteDevice{name, name};
    return out;
}

// Only makes sure that the outbox exists. The search is over before this returns, so onSearchEnded
// runs inside the call.
void TOutboxTransport::search()
{
    QDir().mkpath(m_folder);
    if (onSearchEnded)
        onSearchEnded();
}

// An empty result marks an unusable id; callers must test for it before appending a file name, or
// the path would lose its folder.
QString TOutboxTransport::receiverFolder(const RemoteDevice &device) const
{
    return isPlainName(device.id) ? m_folder + device.id + QLatin1Char('/') : QString();
}

// No connection is opened or kept: the receiver counts as reachable when its folder exists and can
// be written to.
bool TOutboxTransport::connectTo(const RemoteDevice &device)
{
    const QString folder = receiverFolder(device);
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

bool TOutboxTransport::sendStream(const RemoteDevice &device, const QString &description, const QByteArray &content,
                                  QString *error)
{
    const QString folder = receiverFolder(device);
    // The theme name is cleaned before it becomes a file name, and a name that is still no plain
    // component after that is refused below.
    const QString name = SanitizeFileName(description.trimmed());
    if (folder.isEmpty() || !isPlainName(name)) {
        if (error)
            *error = QStringLiteral("No receiver folder for \"%1\"").arg(device.id);
        return false;
    }
    return vt::os::WriteFileAtomic(folder + name + QStringLiteral(".zip"), content, error);
}

// ---- the package ---------------------------------------------------------------------

bool MakeDesigningPackage(QString *packageFile, QString *error)
{
    // The path is handed out before anything can fail, so the caller has it on failure as well.
    const QString package = CachePath() + QStringLiteral("designing_theme.zip");
    *packageFile = package;
    // The previous package goes first, so that a failure further down does not leave an older
    // theme behind under this name.
    QFile::remove(package);
    QDir().mkpath(CachePath());
    const QString folder = CurThemePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("No theme folder: %1").arg(folder);
        return false;
    }
    return ZipFiles(package, {folder}, folder, ZipCompression::Deflate, error);
}

// A stored value that is no valid theme folder name gives the same empty result as no value;
// sbtBackToDesignerClick then falls back on "Default".
QString DesktopThemeName()
{
    // Read from the file: Vantora writes it while the designer runs.
    IniDocument settings;
    // Only the path comes from the settings already open; the values are loaded from disk into a
    // separate document.
    const QString path = SettingIni().path();
    if (path.isEmpty() || !settings.load(path))
        return QString();
    const QString name = settings.value(QString::fromLatin1(RootSection), QStringLiteral("ThemeName")).trimmed();
    return IsThemeFolderName(name) ? name : QString();
}

// ---- the commands ---------------------------------------------------------------------

TThemeSender::TThemeSender(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ThemeSender"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The Design and Prev containers share one row, and a preview swaps which of them is visible.
    // Prev starts hidden, matching m_previewing being false.
    m_design = new QWidget(this);
    m_design->setObjectName(QStringLiteral("layTopCenterDesign"));
    auto *designRow = new QHBoxLayout(m_design);
    designRow->setContentsMargins(0, 0, 0, 0);
    m_sbtPreview = new QToolButton(m_design);
    m_sbtPreview->setObjectName(QStringLiteral("sbtPreview"));
    m_sbtRemoteRun = new QToolButton(m_design);
    m_sbtRemoteRun->setObjectName(QStringLiteral("sbtRemoteRun"));
    // clicked comes from the left button only, so a right-button release has to be caught in
    // eventFilter.
    m_sbtRemoteRun->installEventFilter(this);
    designRow->addWidget(m_sbtPreview);
    designRow->addWidget(m_sbtRemoteRun);
    m_prev = new QWidget(this);
    m_prev->setObjectName(QStringLiteral("layTopCenterPrev"));
    auto *prevRow = new QHBoxLayout(m_prev);
    prevRow->setContentsMargins(0, 0, 0, 0);
    m_sbtBack = new QToolButton(m_prev);
    m_sbtBack->setObjectName(QStringLiteral("sbtBackToDesigner"));
    prevRow->addWidget(m_sbtBack);
    m_prev->hide();
    row->addWidget(m_design);
    row->addWidget(m_prev);

    connect(m_sbtPreview, &QToolButton::clicked, this, &TThemeSender::sbtPreviewClick);
    connect(m_sbtBack, &QToolButton::clicked, this, &TThemeSender::sbtBackToDesignerClick);
    connect(m_sbtRemoteRun, &QToolButton::clicked, this, [this] { sbtRemoteRunClick(true); });
    RefreshLang();
}

void TThemeSender::RefreshLang()
{
    m_sbtPreview->setText(Lang(QStringLiteral("Preview")));
    m_sbtBack->setText(Lang(QStringLiteral("Back")));
    m_sbtRemoteRun->setText(Lang(QStringLiteral("Send")));
    m_sbtRemoteRun->setToolTip(Lang(QStringLiteral("Send the theme to devices (right click: choose the devices)")));
}

bool TThemeSender::eventFilter(QObject *watched, QEvent *event)
{
    // A release of the right button chooses the devices anew.
    if (watched == m_sbtRemoteRun && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        sbtRemoteRunClick(false);
        // The release is consumed here and does not reach the button.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TThemeSender::say(const QString &text)
{
    if (message)
        message(text);
    else
        ShowMsgBox(text, 1);
}

// Without a log hook the line is dropped, whereas say falls back on a message box.
void TThemeSender::logLine(const QString &text)
{
    if (log)
        log(text);
}

// The hook, when set, replaces the real command channel entirely; both take the same text and
// start flag.
bool TThemeSender::runtime(const QString &text, bool start)
{
    return sendToRuntime ? sendToRuntime(text, start) : SendToRuntime(text, start);
}

void TThemeSender::sbtPreviewClick()
{
    const QString name = themeName ? themeName() : ThemeName;
    // Remembered only when no preview is running. During a preview Vantora already has the
    // previewed theme as its own, so asking again would store that one and Back could not restore
    // the user's theme.
    if (!m_previewing)
        m_userTheme = userTheme ? userTheme() : DesktopThemeName();
    if (showLog)
        showLog(true);
    pumpEvents();
    logLine(Lang(QStringLiteral("Launching Vantora to Preview...")));
    pumpEvents();
    // Painting is held back while the button groups change places and the theme is saved, so no
    // half-changed bar is drawn.
    setUpdatesEnabled(false);
    m_design->hide();
    m_prev->show();
    m_previewing = true;
    // Saving comes before the command below because Vantora shows the saved theme, not the
    // designer's state in memory. A missing hook counts as saved.
    const bool saved = save ? save() : true;
    setUpdatesEnabled(true);
    pumpEvents();
    if (!saved)
        // The saved theme would not be the one edited: say so in the log.
        logLine(Lang(QStringLiteral("The theme could not be saved; Vantora shows it as it was saved last.")));
    logLine(Lang(QStringLiteral("Loading Theme \"%1\"...")).arg(name));
    // The start flag is true here, so a Vantora that is not running is started; the commands sent
    // by Back pass false.
    if (!runtime(QStringLiteral("debugtheme:") + name, true))
        logLine(Lang(QStringLiteral("Vantora could not be reached or started.")));
    pumpEvents();
    ToggleDesktop();
}

void TThemeSender::sbtBackToDesignerClick()
{
    logLine(Lang(QStringLiteral("Preview finished")));
    // Vantora loaded the previewed theme as its own: the user's theme comes
    // back, or the default theme for a user who had chosen none yet (only to
    // a Vantora that runs).
    if (runtime(QStringLiteral("disabled_debug"), false) && m_previewing)
        runtime(QStringLiteral("loadtheme:") + (m_userTheme.isEmpty() ? QStringLiteral("Default") : m_userTheme),
                false);
    setUpdatesEnabled(false);
    m_design->show();
    m_prev->hide();
    // Cleared after the restore above, which depends on it. The next preview asks for the user's
    // theme afresh.
    m_previewing = false;
    if (showLog)
        showLog(false);
    setUpdatesEnabled(true);
}

// The old choice is dropped before the search, so an open device list refills with no receiver
// chosen.
void TThemeSender::FindWalls()
{
    ReceiverList.clear();
    if (transport)
        transport->search();
    if (TFrmDeviceList *list = TFrmDeviceList::Current())
        list->InitList();
}

void TThemeSender::sbtRemoteRunClick(bool fromButton)
{
    const bool known = transport && !transport->devices().isEmpty();
    // The device list is skipped only on a left click after the first send, with receivers chosen
    // and at least one device present. Emptying the outbox, for instance, brings the list back on
    // the next click.
    if (firstSend || ReceiverList.isEmpty() || !known || !fromButton) {
        firstSend = false;
        if (!known)
            FindWalls();
        // The list fills ReceiverList and IsTestThemeWithLocal. Without a hook to show it, the
        // command ends as if the user had cancelled.
        const bool ok = showDeviceList ? showDeviceList(transport.get()) : false;
        if (!ok)
            return;
        // Only the local Vantora chosen is a choice too.
        if (ReceiverList.isEmpty() && !IsTestThemeWithLocal)
            return;
    }
    if (showLog)
        showLog(true);
    pumpEvents();
    if (IsTestThemeWithLocal) {
        // Vantora loads the theme from its folder: the edits are saved first.
        if (save)
            save();
        const QString name = themeName ? themeName() : ThemeName;
        if (!runtime(QStringLiteral("loadtheme:") + name, true))
            logLine(Lang(QStringLiteral("Vantora could not be reached or started.")));
    }
    if (!ReceiverList.isEmpty())
        SendThemePackToDevice();
}

// Packs once and sends the same bytes to each chosen receiver. A receiver that fails does not stop
// the ones after it.
void TThemeSender::SendThemePackToDevice()
{
    const QList<RemoteDevice> devices = transport ? transport->devices() : QList<RemoteDevice>();
    if (devices.isEmpty() || ReceiverList.isEmpty()) {
        say(Lang(QStringLiteral("Can not found device")));
        return;
    }
    if (save)
        save();
    const QString name = themeName ? themeName() : ThemeName;
    QString package, error;
    if (!MakeDesigningPackage(&package, &error)) {
        logLine(error);
        say(Lang(QStringLiteral("The theme package could not be made:")) + QStringLiteral("\r\n") + error);
        return;
    }
    QFile file(package);
    if (!file.open(QIODevice::ReadOnly)) {
        say(Lang(QStringLiteral("The theme package could not be made:")) + QStringLiteral("\r\n") + package);
        return;
    }
    // The whole package is held in memory and the file closed before the loop, which pumps events
    // and could otherwise run other code while the file is open.
    const QByteArray content = file.readAll();
    file.close();
    for (const RemoteDevice &device : devices) {
        // Matching runs over the devices present now, so a chosen id whose folder has gone is
        // passed over.
        if (!ReceiverList.contains(device.id))
            continue;
        logLine(Lang(QStringLiteral("Connecting the device \"%1\"")).arg(device.text) + QStringLiteral(" ..."));
        pumpEvents();
        if (!transport->connectTo(device))
            continue;
        logLine(Lang(QStringLiteral("Sending theme \"%1\" to device \"%2\"")).arg(name, device.text) +
                QStringLiteral(" ..."));
        pumpEvents();
        QString why;
        // The reason goes to the log when the transport gives one; the message box names only the
        // device.
        if (!transport->sendStream(device, name, content, &why)) {
            if (!why.isEmpty())
                logLine(Lang(QStringLiteral("Connect device \"%1\" faild")).arg(device.text) + QStringLiteral(": ") +
                        why);
            say(Lang(QStringLiteral("Send theme to device \"%1\" faild")).arg(device.text));
            continue;
        }
        logLine(Lang(QStringLiteral("Send theme \"%1\" to device \"%2\" Success")).arg(name, device.text));
    }
}

TThemeSender *CreateThemeSender(TFrmQuillmark &form, QWidget *topBar)
{
    auto *sender = new TThemeSender(topBar);
    // The hooks hold a guarded pointer: once the form is gone they do nothing, save reports false
    // and themeName falls back on the global ThemeName.
    QPointer<TFrmQuillmark> f(&form);
    sender->save = [f] { return f && f->Save(); };
    sender->themeName = [f] {
        return f && f->ThemeLoader() ? f->ThemeLoader()->CurThemeName() : ThemeName;
    };
    sender->log = [f](const QString &text) {
        if (f)
            f->PrintLog(text);
    };
    sender->showLog = [f](bool show) {
        if (f)
            f->ShowLogPanel(show);
    };
    // One object shared by the form and the sender, so the device list and the send command see
    // the same receivers. It lives until both have let go of it.
    auto outbox = std::make_shared<TOutboxTransport>();
    outbox->onSearchEnded = [] {
        if (TFrmDeviceList *list = TFrmDeviceList::Current())
            list->InitList();
    };
    sender->transport = outbox;
    form.devices = outbox;
    sender->showDeviceList = [f](IDeviceDirectory *devices) {
        // The dialog is a child of the form and may be destroyed with it while exec runs. The
        // guarded pointer is then null and the delete does nothing.
        QPointer<TFrmDeviceList> list = new TFrmDeviceList(devices, f);
        const bool ok = list->exec() == QDialog::Accepted;
        delete list.data();
        return ok;
    };
    return sender;
}

} // namespace designer
