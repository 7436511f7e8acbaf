// The device list: which receivers get the theme when the designer sends it,
// and whether the local Vantora shows it too. OK stores the choice in the
// program settings; with nothing chosen it says so and stays open. It frees
// itself when closed.
#pragma once

#include "designer/dialogs/HudBase.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace designer {

class IDeviceDirectory;

class TFrmDeviceList : public TfrmHudBase
{
    Q_OBJECT
public:
    // devices may be null: no receiver is known then.
    explicit TFrmDeviceList(IDeviceDirectory *devices, QWidget *parent = nullptr);
    ~TFrmDeviceList() override;

    // The open device list, if any (the designer refills it when a search
    // ends).
    static TFrmDeviceList *Current();

    void RefreshLang() override;
    // One item per known receiver, checked when none was chosen before or
    // when it was chosen.
    void InitList();

    QCheckBox *chbLocal() const { return m_chbLocal; }
    QCheckBox *chbAll() const { return m_chbAll; }
    QListWidget *lboxDevice() const { return m_lboxDevice; }
    QPushButton *btOK() const { return m_btOK; }
    QPushButton *btRefresh() const { return m_btRefresh; }
    QProgressBar *aiLoading() const { return m_aiLoading; }

    void btOKClick();
    void btRefreshClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    IDeviceDirectory *m_devices;
    QLabel *m_lbLocal = nullptr;
    QLabel *m_lbOnline = nullptr;
    QCheckBox *m_chbLocal = nullptr;
    QListWidget *m_lboxDevice = nullptr;
    QProgressBar *m_aiLoading = nullptr;
    QCheckBox *m_chbAll = nullptr;
    QPushButton *m_btRefresh = nullptr;
    QPushButton *m_btOK = nullptr;
};

} // namespace designer
