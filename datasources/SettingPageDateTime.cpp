/*
 * Builds the form that edits a date-and-time source's 12-hour switch, daylight-saving switch and
 * hour prefix style. The constructor lays out the rows; RefreshLang then fills the combo box,
 * which has to come before UpdateData, as an empty box has no item to select. SaveData carries the
 * values the other way. The combo index doubles as the stored TPrefixZeroStyle integer, so the
 * items must keep the enum's order.
 */
#include "datasources/SettingPageDateTime.h"

#include "foundation/Lang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One row: the caption fills the room left of the control.
QLabel *addRow(QVBoxLayout *rows, QWidget *page, const QString &caption, QWidget *control, int controlWidth)
{
    auto *row = new QWidget(page);
    row->setFixedHeight(30);
    auto *line = new QHBoxLayout(row);
    // As far from the dialog's right edge as the caption is from its left.
    line->setContentsMargins(20, 0, 20, 0);
    line->setSpacing(0);
    auto *label = new QLabel(caption, row);
    line->addWidget(label, 1);
    // InitPage follows this buddy link to give the control its caption as accessible name.
    label->setBuddy(control);
    control->setParent(row);
    control->setFixedWidth(controlWidth);
    line->addWidget(control);
    rows->addWidget(row);
    return label;
}

} // namespace

TFmSettingPageDateTime::TFmSettingPageDateTime(TvtDateTimeData *aDs) : TFmSettingPageBase(aDs)
{
    setObjectName(QStringLiteral("FmSettingPageDateTime"));
    resize(kWidth, kHeight);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    sw12 = new QCheckBox();
    sw12->setObjectName(QStringLiteral("sw12"));
    lb12 = addRow(rows, this, QStringLiteral("Use the 12-hour clock"), sw12, 75);
    swDST = new QCheckBox();
    swDST->setObjectName(QStringLiteral("swDST"));
    lbDST = addRow(rows, this, QStringLiteral("DST"), swDST, 75);
    cbbPrefixZeroStyle = new QComboBox();
    cbbPrefixZeroStyle->setObjectName(QStringLiteral("cbbPrefixZeroStyle"));
    lbPrefixZeroStyle = addRow(rows, this, QStringLiteral("Prefix with Zero"), cbbPrefixZeroStyle, 200);
    rows->addStretch(1);
}

void TFmSettingPageDateTime::RefreshLang()
{
    lb12->setText(Lang(QStringLiteral("Use 12-hour clock")));
    lbDST->setText(Lang(QStringLiteral("DST")));
    lbPrefixZeroStyle->setText(Lang(QStringLiteral("Prefix with Zero")));
    // Clearing the box loses the selection, so a language change restores it by index; on the
    // first fill this is -1, and UpdateData selects afterwards.
    const int index = cbbPrefixZeroStyle->currentIndex();
    cbbPrefixZeroStyle->clear();
    cbbPrefixZeroStyle->addItems(
        GetLangTextLines(QStringLiteral("Auto,No prefix with zero,Prefix with Zero")).split(QStringLiteral("\r\n")));
    cbbPrefixZeroStyle->setCurrentIndex(index);
}

void TFmSettingPageDateTime::UpdateData()
{
    TvtDateTimeData *source = dt();
    if (!source)
        return;
    sw12->setChecked(source->Is12hr());
    swDST->setChecked(source->DST());
    const int style = source->PrefixZeroStyle();
    // A style without a matching item shows the first one, Auto.
    cbbPrefixZeroStyle->setCurrentIndex(style >= 0 && style < cbbPrefixZeroStyle->count() ? style : 0);
}

void TFmSettingPageDateTime::SaveData()
{
    if (TvtDateTimeData *source = dt()) {
        source->SetIs12hr(sw12->isChecked());
        source->SetDST(swDST->isChecked());
        // With nothing selected the index is -1, which is stored as 0 (Auto).
        source->SetPrefixZeroStyle(std::max(0, cbbPrefixZeroStyle->currentIndex()));
    }
    // Comes last, because the base saves and refreshes the source with the values set above.
    TFmSettingPageBase::SaveData();
}
