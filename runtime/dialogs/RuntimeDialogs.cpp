#include "runtime/dialogs/RuntimeDialogs.h"

#include "runtime/dialogs/FrmAbout.h"
#include "runtime/dialogs/FrmVtSetting.h"
#include "runtime/gallery/FrmChangeTheme.h"
#include "runtime/maketheme/FrmImportTheme.h"
#include "runtime/FrmVTMain.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

void centreOnScreen(QWidget *dialog)
{
    // At the size it will show with: before its first show a dialog not
    // sized by hand still has the default size, which its layout changes as
    // it maps.
    if (!dialog->isVisible() && !dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
}

// Shows the dialog and waits until it closes, then frees it (also when the
// program asked every dialog to close meanwhile).
template <class Dialog, class... Args>
void execAndFree(QPointer<Dialog> &slot, Args... args)
{
    auto *dialog = new Dialog(args...);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Modal to nothing but itself: an application-modal dialog would block
    // the tray icon (Exit could not be reached) and the theme window, whose
    // clicks and text commands run meanwhile, as no theme code waits here.
    dialog->setWindowModality(Qt::WindowModal);
    slot = dialog;
    centreOnScreen(dialog);
    dialog->exec();
    delete slot.data();
}

} // namespace

void RuntimeDialogs::execSettings()
{
    if (m_settings) {
        raiseSettings();
        return;
    }
    execAndFree(m_settings);
}

void RuntimeDialogs::raiseSettings()
{
    if (m_settings) {
        m_settings->raise();
        m_settings->activateWindow();
    }
}

void RuntimeDialogs::execAbout()
{
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    execAndFree(m_about);
}

TFrmChangeTheme *RuntimeDialogs::galleryDialog() const
{
    return m_gallery;
}

TFrmMakeTheme *RuntimeDialogs::makeThemeDialog() const
{
    return m_makeTheme;
}

void RuntimeDialogs::execGallery()
{
    if (m_gallery) {
        raiseGallery();
        return;
    }
    execAndFree(m_gallery, m_main, static_cast<QWidget *>(nullptr));
}

void RuntimeDialogs::raiseGallery()
{
    if (m_gallery) {
        m_gallery->raise();
        m_gallery->activateWindow();
    }
}

void RuntimeDialogs::execMakeTheme()
{
    if (m_makeTheme) {
        m_makeTheme->raise();
        m_makeTheme->activateWindow();
        return;
    }
    QPointer<TFrmVTMain> main(m_main);
    execAndFree(m_makeTheme, static_cast<QWidget *>(nullptr),
                std::function<void(const QString &)>([main](const QString &folderName) {
                    if (main)
                        main->LoadTheme(folderName, false);
                }));
}

void RuntimeDialogs::closeAll()
{
    if (m_gallery)
        m_gallery->reject();
    if (m_makeTheme)
        m_makeTheme->reject();
    if (m_settings)
        m_settings->reject();
    if (m_about)
        m_about->reject();
}
