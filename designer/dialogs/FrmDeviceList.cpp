/*
 * Lets the user tick the receivers for a theme and stores their identifiers in the shared
 * ReceiverList. Showing the dialog lists the receivers the directory already knows; when there are
 * none, the progress bar runs on until InitList is called. Refresh only starts a search, so the
 * refill has to come from outside, through InitList on the open dialog that Current() returns. OK
 * reads the ticks back, and the local program counts as a choice of its own.
 */
#include "designer/dialogs/FrmDeviceList.h"

#include "designer/dialogs/DeviceDirectory.h"
#include "foundation/IniStore.h"
#include "foundation/MsgBox.h"
#include "themes/ProgramConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace designer {

namespace {

// The list created last. A QPointer, so it does not keep the dialog alive and becomes null when
// the dialog is gone.
QPointer<TFrmDeviceList> g_current;

} // namespace

TFrmDeviceList::TFrmDeviceList(IDeviceDirectory *devices, QWidget *parent) : TfrmHudBase(parent), m_devices(devices)
{
    setObjectName(QStringLiteral("FrmDeviceList"));
    resize(454, 486);
    g_current = this;
    auto *box = new QVBoxLayout(layRoot());
    box->setContentsMargins(0, 0, 0, 0);
    m_lbLocal = new QLabel(layRoot());
    m_lbLocal->setObjectName(QStringLiteral("lbLocal"));
    m_lbLocal->setStyleSheet(QStringLiteral("background: rgba(0,0,0,50); border: 1px solid rgba(255,255,255,50);"));
    m_chbLocal = new QCheckBox(layRoot());
    m_chbLocal->setObjectName(QStringLiteral("chbLocal"));
    m_chbLocal->setChecked(true);
    m_lbOnline = new QLabel(layRoot());
    m_lbOnline->setObjectName(QStringLiteral("lbOnline"));
    m_lbOnline->setStyleSheet(m_lbLocal->styleSheet());
    m_lboxDevice = new QListWidget(layRoot());
    m_lboxDevice->setObjectName(QStringLiteral("lboxDevice"));
    m_aiLoading = new QProgressBar(layRoot());
    m_aiLoading->setObjectName(QStringLiteral("aiLoading"));
    m_aiLoading->setRange(0, 0); // running without an end
    m_aiLoading->setTextVisible(false);
    m_aiLoading->setVisible(false);
    auto *bottom = new QHBoxLayout;
    m_chbAll = new QCheckBox(layRoot());
    m_chbAll->setObjectName(QStringLiteral("chbAll"));
    m_btRefresh = new QPushButton(layRoot());
    m_btRefresh->setObjectName(QStringLiteral("btrefresh"));
    m_btOK = new QPushButton(layRoot());
    m_btOK->setObjectName(QStringLiteral("btOK"));
    bottom->addWidget(m_chbAll);
    bottom->addStretch(1);
    bottom->addWidget(m_btRefresh);
    bottom->addWidget(m_btOK);
    box->addWidget(m_lbLocal);
    box->addWidget(m_chbLocal);
    box->addWidget(m_lbOnline);
    box->addWidget(m_lboxDevice, 1);
    box->addWidget(m_aiLoading);
    box->addLayout(bottom);

    // The rows are not checkable by the user, so Qt does not flip the mark itself; this handler
    // does, for a click anywhere in the row. With the flag left on, a click on the mark would flip
    // it twice and change nothing.
    connect(m_lboxDevice, &QListWidget::itemClicked, this, [](QListWidgetItem *item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Works on the rows present at that moment; a refill by InitList sets the marks without regard
    // to this box.
    connect(m_chbAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < m_lboxDevice->count(); ++i)
            m_lboxDevice->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    connect(m_btRefresh, &QPushButton::clicked, this, &TFrmDeviceList::btRefreshClick);
    connect(m_btOK, &QPushButton::clicked, this, &TFrmDeviceList::btOKClick);
    RefreshLang();
}

TFrmDeviceList::~TFrmDeviceList()
{
    // Cleared before the base classes are torn down, so that Current() does not hand out a dialog
    // half destroyed. The test leaves a newer list's entry alone.
    if (g_current == this)
        g_current.clear();
}

TFrmDeviceList *TFrmDeviceList::Current()
{
    return g_current.data();
}

void TFrmDeviceList::RefreshLang()
{
    setCaption(QStringLiteral("Device List"));
    m_chbAll->setText(getlang(QStringLiteral("All/None")));
    m_btRefresh->setText(getlang(QStringLiteral("Refresh")));
    m_btOK->setText(getlang(QStringLiteral("OK")));
    m_lbLocal->setText(getlang(QStringLiteral("Local")));
    m_lbOnline->setText(getlang(QStringLiteral("Online devices")));
    m_chbLocal->setText(getlang(QStringLiteral("Local Vantora")));
}

void TFrmDeviceList::showEvent(QShowEvent *event)
{
    TfrmHudBase::showEvent(event);
    m_lboxDevice->clear();
    m_aiLoading->setVisible(true);
    // Gives the progress bar a chance to appear before the list is filled.
    QApplication::processEvents();
    if (m_devices && !m_devices->devices().isEmpty())
        InitList();
}

void TFrmDeviceList::InitList()
{
    m_aiLoading->setVisible(true);
    // Spares a repaint for each row; it must be turned on again below, or the list would stay
    // frozen on screen.
    m_lboxDevice->setUpdatesEnabled(false);
    m_lboxDevice->clear();
    if (m_devices)
        for (const RemoteDevice &d : m_devices->devices()) {
            // Naming the list as parent adds the row and hands it over; clear() deletes it.
            auto *item = new QListWidgetItem(d.text, m_lboxDevice);
            item->setData(Qt::UserRole, d.id);
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable); // a click toggles it
            // An empty ReceiverList means no choice yet and ticks every row. Otherwise earlier
            // choices are kept: with A chosen and A and B found, A is ticked and B is not.
            item->setCheckState(ReceiverList.isEmpty() || ReceiverList.contains(d.id) ? Qt::Checked
                                                                                      : Qt::Unchecked);
        }
    m_lboxDevice->setUpdatesEnabled(true);
    m_aiLoading->setVisible(false);
}

void TFrmDeviceList::btRefreshClick()
{
    m_aiLoading->setVisible(true);
    m_aiLoading->raise();
    if (m_devices)
        m_devices->search();
}

void TFrmDeviceList::btOKClick()
{
    // Rebuilt from the rows alone, so a receiver chosen earlier but no longer listed drops out.
    ReceiverList.clear();
    for (int i = 0; i < m_lboxDevice->count(); ++i)
        if (m_lboxDevice->item(i)->checkState() == Qt::Checked)
            ReceiverList << m_lboxDevice->item(i)->data(Qt::UserRole).toString();
    // The local program alone is enough; the message comes only when it is off too.
    if (ReceiverList.isEmpty() && !m_chbLocal->isChecked()) {
        ShowMsgBox(getlang(QStringLiteral("Please select device")), 0);
        return;
    }
    // Reached only with a valid choice. This flag is also written to the settings, while the
    // receivers are kept just in ReceiverList.
    IsTestThemeWithLocal = m_chbLocal->isChecked();
    // Section "Root", where the program reads it at start.
    WriteSettingBool(QString::fromLatin1(RootSection), QStringLiteral("IsTestThemeWithLocal"), IsTestThemeWithLocal,
                     true);
    isClosing = true;
    accept();
}

} // namespace designer
