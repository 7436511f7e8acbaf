#include "runtime/dialogs/RuntimeDialogs.h"

#include "runtime/dialogs/FrmAbout.h"
#include "runtime/dialogs/FrmVtSetting.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

void centreOnScreen(QWidget *dialog)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
}

// Shows the dialog modally and frees it when it closes (also when the
// program asked every dialog to close meanwhile).
template <class Dialog>
void execAndFree(QPointer<Dialog> &slot)
{
    auto *dialog = new Dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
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

void RuntimeDialogs::closeAll()
{
    if (m_settings)
        m_settings->reject();
    if (m_about)
        m_about->reject();
}
