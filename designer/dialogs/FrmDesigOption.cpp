/*
 * Shows one check box for the canvas grid and applies each click at once, with no OK step: the
 * shared flag changes, the callback runs, and the setting is stored.
 */
#include "designer/dialogs/FrmDesigOption.h"

#include "foundation/IniStore.h"
#include "themes/ProgramConfig.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace designer {

TFrmDesigOption::TFrmDesigOption(QWidget *parent, std::function<void(bool)> onGridChanged)
    : TfrmHudBase(parent), m_onGridChanged(std::move(onGridChanged))
{
    setObjectName(QStringLiteral("FrmDesigOption"));
    IsIniting = true;
    auto *box = new QVBoxLayout(layRoot());
    box->setContentsMargins(0, 0, 0, 0);
    m_chbShowBgGrid = new QCheckBox(layRoot());
    m_chbShowBgGrid->setObjectName(QStringLiteral("chbShowBgGrid"));
    box->addWidget(m_chbShowBgGrid);
    box->addStretch(1);
    // Filled from the shared flag before the signal is connected, so opening the dialog neither
    // calls back nor writes the setting.
    m_chbShowBgGrid->setChecked(IsShowBgGrid);
    connect(m_chbShowBgGrid, &QCheckBox::toggled, this, &TFrmDesigOption::chbShowBgGridChange);
    RefreshLang();
    IsIniting = false;
}

void TFrmDesigOption::RefreshLang()
{
    setCaption(QStringLiteral("Designer Options"));
    if (m_chbShowBgGrid)
        m_chbShowBgGrid->setText(getlang(QStringLiteral("Display background grid")));
}

void TFrmDesigOption::chbShowBgGridChange(bool checked)
{
    if (IsIniting)
        return;
    // Set before the callback, so that a canvas redrawn from there already finds the new value.
    IsShowBgGrid = checked;
    if (m_onGridChanged)
        m_onGridChanged(checked);
    WriteSettingBool(QString::fromLatin1(RootSection), QStringLiteral("IsShowBgGrid"), checked, true);
}

} // namespace designer
