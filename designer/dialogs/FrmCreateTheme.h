// The New Theme dialog: makes the folder and theme.vnt of a new theme (a
// free "NewTheme<n>" name proposed, the screen size from a device preset or
// typed), or picks an existing theme to open. Modal; OK leaves the theme's
// folder name in ThemeName.
//
// The new-screen-ratio dialog: copies the theme's layout.jui into the layout
// of another ratio, layout_<w>x<h>.jui; one that exists already is kept and
// opened as it is.
#pragma once

#include "designer/dialogs/HudBase.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace designer {

// The presets of the designer's strings folder (device.json): one object per
// device with "name", "w", "h" and "ratio"; empty when the file is missing
// or no array.
QList<QByteArray> ReadDevicePresets();

class TFrmCreateTheme : public TfrmHudBase
{
    Q_OBJECT
public:
    explicit TFrmCreateTheme(QWidget *parent = nullptr);

    QString ThemeName;
    bool IsIniting = false;

    // Tests answer instead of the user: the message shown.
    std::function<void(const QString &text)> message;

    void RefreshLang() override;
    void InitDevice();
    // The size from the settings (section "device") or the screen.
    void FormShow();
    void cbbDeviceChange();
    void nbSizeChange();
    void btOKClick();
    void btOpenClick();
    void btCancelClick();

    QLineEdit *edtName() const { return m_edtName; }
    QLineEdit *edtAuthor() const { return m_edtAuthor; }
    QComboBox *cbbDevice() const { return m_cbbDevice; }
    QSpinBox *nbw() const { return m_nbw; }
    QSpinBox *nbH() const { return m_nbH; }
    QLineEdit *edtRatio() const { return m_edtRatio; }
    QPushButton *btOK() const { return m_btOK; }
    QPushButton *btCancel() const { return m_btCancel; }
    QPushButton *btOpen() const { return m_btOpen; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void say(const QString &text);
    QLineEdit *m_edtName = nullptr;
    QLineEdit *m_edtAuthor = nullptr;
    QComboBox *m_cbbDevice = nullptr;
    QSpinBox *m_nbw = nullptr;
    QSpinBox *m_nbH = nullptr;
    QLineEdit *m_edtRatio = nullptr;
    QPushButton *m_btOK = nullptr;
    QPushButton *m_btCancel = nullptr;
    QPushButton *m_btOpen = nullptr;
    QList<QWidget *> m_labels;
};

class TFrmNewRatio : public TfrmHudBase
{
    Q_OBJECT
public:
    explicit TFrmNewRatio(QWidget *parent = nullptr);

    bool IsIniting = false;

    void RefreshLang() override;
    void InitDevices();
    void cbbDeviceChange();
    // Sets CurLayoutFileName and CurLayoutFile and writes the file unless it
    // exists; then OK.
    void btOKClick();

    QComboBox *cbbDevice() const { return m_cbbDevice; }
    QSpinBox *nbw() const { return m_nbw; }
    QSpinBox *nbh() const { return m_nbh; }
    QPushButton *btOK() const { return m_btOK; }
    QPushButton *btCancel() const { return m_btCancel; }

private:
    QComboBox *m_cbbDevice = nullptr;
    QSpinBox *m_nbw = nullptr;
    QSpinBox *m_nbh = nullptr;
    QPushButton *m_btOK = nullptr;
    QPushButton *m_btCancel = nullptr;
    QWidget *m_lbRatio = nullptr;
};

// The New Theme dialog run modally: the theme's folder name, empty on Cancel.
QString AskNewTheme(QWidget *parent);
// The new-ratio dialog run modally: true when it ended with OK
// (CurLayoutFile then names the layout to open).
bool AskNewRatio(QWidget *parent);

} // namespace designer
