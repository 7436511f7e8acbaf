#pragma once
// The runtime's settings dialog: the switches of section "Root" of
// settings.ini and the default video volume. OK makes them the program's
// values at once, matches the autostart entry to "AutoRun", writes all six
// and saves settings.ini; Cancel changes nothing.
#include <QDialog>
#include <QObject>

class QLabel;
class QPushButton;
class QSlider;
class SwitchButton;

// Told after the settings dialog applied new values (the video wallpaper
// re-applies its sound).
class RuntimeSettings : public QObject
{
    Q_OBJECT
public:
    static RuntimeSettings &instance();

Q_SIGNALS:
    void applied();
};

class TFrmVtSetting : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmVtSetting(QWidget *parent = nullptr);

    void refreshlang();
    void btOKClick();
    void btCancelClick();

    SwitchButton *swautorun = nullptr;
    SwitchButton *swDblClickShowHide = nullptr;
    SwitchButton *swHighPerformanceMode = nullptr;
    SwitchButton *swAutoPause = nullptr;
    SwitchButton *swMute = nullptr;
    QSlider *tbV = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

    // The label beside each switch, in the order above, and the volume's.
    QLabel *label(int index) const { return m_labels[index]; }
    QLabel *lbVolume() const { return m_labels[5]; }

private:
    void FormCreate();
    void refreshVolumeLabel();

    QLabel *m_labels[6] = {};
};
