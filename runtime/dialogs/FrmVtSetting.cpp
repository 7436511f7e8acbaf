/*
 * Lets the user edit five on/off settings and a volume that live in program-wide variables. The
 * constructor builds the widgets and then calls FormCreate, which copies the variables into them.
 * While the dialog is open only the widgets change. btOKClick copies them back, updates the
 * autostart entry, writes and saves the settings, and then tells the full-screen watcher and the
 * listeners of RuntimeSettings, in that order, so that both find the new values in place.
 */
#include "runtime/dialogs/FrmVtSetting.h"

#include "runtime/desktop/FullScreenWatcher.h"
#include "runtime/dialogs/SwitchButton.h"

#include "foundation/AutoRun.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "themes/ProgramConfig.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The English wording of each label, its language key.
const char *const LabelKeys[] = {
    "AutoRun With Windows",
    "DoubleClick Desktop to Show/Hide Icon",
    "HighPerformance Mode (Uses More Memory)",
    "Auto Pause When Exists FullScreen Window(Save CPU usage)",
    "Global Mute",
};

} // namespace

RuntimeSettings &RuntimeSettings::instance()
{
    // Created on the first call and shared from then on, so a listener can connect before any
    // settings dialog exists.
    static RuntimeSettings settings;
    return settings;
}

TFrmVtSetting::TFrmVtSetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmVtSetting"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(494, 540);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(22);
    grid->setHorizontalSpacing(16);
    // The index i ties together this array, names, LabelKeys and the label order, so a new switch
    // must take the same place in all of them. For i = 3 the row is swAutoPause with the text
    // about full-screen windows.
    SwitchButton **switches[] = {&swautorun, &swDblClickShowHide, &swHighPerformanceMode, &swAutoPause, &swMute};
    const char *names[] = {"swautorun", "swDblClickShowHide", "swHighPerformanceMode", "swAutoPause", "swMute"};
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setWordWrap(true);
        *switches[i] = new SwitchButton(this);
        (*switches[i])->setObjectName(QString::fromLatin1(names[i]));
        // The buddy lets a shortcut key marked with & in the label's text move the focus to the
        // switch.
        m_labels[i]->setBuddy(*switches[i]);
        grid->addWidget(m_labels[i], i, 0);
        grid->addWidget(*switches[i], i, 1, Qt::AlignRight);
    }
    grid->setColumnStretch(0, 1);

    // Index 5 is the volume's label. It stays outside the loops over the five switches because its
    // text also carries a number.
    m_labels[5] = new QLabel(this);
    tbV = new QSlider(Qt::Horizontal, this);
    tbV->setObjectName(QStringLiteral("tbV"));
    // This range is what guarantees that the -1 used as the default when saving can't be a real
    // volume.
    tbV->setRange(0, 100);
    m_labels[5]->setBuddy(tbV);
    connect(tbV, &QSlider::valueChanged, this, &TFrmVtSetting::refreshVolumeLabel);

    btOK = new QPushButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOK, &QPushButton::clicked, this, &TFrmVtSetting::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &TFrmVtSetting::btCancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btCancel);
    buttons->addWidget(btOK);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(32, 32, 32, 24);
    root->addLayout(grid);
    root->addSpacing(24);
    root->addWidget(m_labels[5]);
    root->addWidget(tbV);
    root->addStretch(1);
    root->addLayout(buttons);

    // Has to come last, as it sets every switch, the slider, both buttons and all six labels.
    FormCreate();
}

void TFrmVtSetting::FormCreate()
{
    swautorun->setChecked(AutoRun);
    swDblClickShowHide->setChecked(IsDblClickShowHideDeskIcon);
    swHighPerformanceMode->setChecked(IsHighPerformanceMode);
    swAutoPause->setChecked(IsAutoPauseWhenHaveFullScreenWin);
    swMute->setChecked(IsGlobalMute);
    // The slider clamps to its range: a stored volume of 130 shows as 100, and OK would then save
    // 100. If the value is already 0 no valueChanged comes, so the label relies on refreshlang
    // below.
    tbV->setValue(DefaultVolume);
    refreshlang();
}

void TFrmVtSetting::refreshlang()
{
    setWindowTitle(Lang(QStringLiteral("Settings")));
    for (int i = 0; i < 5; ++i)
        m_labels[i]->setText(Lang(QString::fromLatin1(LabelKeys[i])));
    refreshVolumeLabel();
    btCancel->setText(Lang(QStringLiteral("Cancel")));
    btOK->setText(Lang(QStringLiteral("OK")));
    for (SwitchButton *sw : {swautorun, swDblClickShowHide, swHighPerformanceMode, swAutoPause, swMute})
        sw->setStateTexts(Lang(QStringLiteral("On")), Lang(QStringLiteral("Off")));
}

// Runs on each slider move and on each language refresh. At 35 the label is the translated wording
// followed by " (35%)".
void TFrmVtSetting::refreshVolumeLabel()
{
    m_labels[5]->setText(Lang(QStringLiteral("Default Volume")) + QStringLiteral(" (")
                         + QString::number(tbV->value()) + QStringLiteral("%)"));
}

void TFrmVtSetting::btOKClick()
{
    // The variables are set before anything is written or announced, because the calls below take
    // their values from them and not from the widgets.
    IsHighPerformanceMode = swHighPerformanceMode->isChecked();
    AutoRun = swautorun->isChecked();
    IsDblClickShowHideDeskIcon = swDblClickShowHide->isChecked();
    IsAutoPauseWhenHaveFullScreenWin = swAutoPause->isChecked();
    IsGlobalMute = swMute->isChecked();
    DefaultVolume = tbV->value();

    // Called for both states, since switching autostart off has to reach the system's entry just
    // as switching it on does.
    SetAutoRun(QStringLiteral("Vantora"), QCoreApplication::applicationFilePath(), AutoRun);

    const QString root = QString::fromLatin1(RootSection);
    WriteSettingBool(root, QStringLiteral("IsHighPerformanceMode"), IsHighPerformanceMode, false);
    WriteSettingBool(root, QStringLiteral("AutoRun"), AutoRun, false);
    WriteSettingBool(root, QStringLiteral("IsDblClickShowHideDeskIcon"), IsDblClickShowHideDeskIcon, false);
    WriteSettingBool(root, QStringLiteral("IsAutoPauseWhenHaveFullScreenWin"), IsAutoPauseWhenHaveFullScreenWin,
                     false);
    WriteSettingBool(root, QStringLiteral("IsGlobalMute"), IsGlobalMute, false);
    // Written whatever its value: no volume equals this default.
    WriteSettingInt(root, QStringLiteral("DefaultVolume"), DefaultVolume, -1, false);
    // A single save after the six writes puts them into the file together.
    SaveSettingIni();

    // The watcher stops reporting full-screen windows at once when pausing
    // was turned off.
    if (FullScreenWatcher *watcher = FullScreenWatcher::instance())
        watcher->settingsChanged();
    // Sent after the variables hold the new values, so a receiver can read them directly.
    Q_EMIT RuntimeSettings::instance().applied();
    accept();
}

// Nothing has to be undone here, because the widgets' states reach the program's variables only in
// btOKClick.
void TFrmVtSetting::btCancelClick()
{
    reject();
}
