#pragma once
// The settings page of the date-and-time source: the 12-hour clock, the
// daylight-saving switch and the leading-zero style of the hour texts.
#include "datasources/DateTimeData.h"
#include "datasources/SettingPageBase.h"

class QCheckBox;
class QComboBox;
class QLabel;

class TFmSettingPageDateTime : public TFmSettingPageBase
{
    Q_OBJECT

public:
    static constexpr int kHeight = 152;

    // Made through TFmSettingPageBase::Create<TFmSettingPageDateTime>(source).
    explicit TFmSettingPageDateTime(TvtDateTimeData *aDs);

    void SaveData() override;
    void RefreshLang() override;
    QString Caption() const override { return QStringLiteral("Date and Time"); }
    void UpdateData() override;

    QLabel *lb12 = nullptr;
    QCheckBox *sw12 = nullptr;
    QLabel *lbDST = nullptr;
    QCheckBox *swDST = nullptr;
    QLabel *lbPrefixZeroStyle = nullptr;
    QComboBox *cbbPrefixZeroStyle = nullptr;

private:
    // The page's source as the date-and-time source it was made with.
    TvtDateTimeData *dt() const { return static_cast<TvtDateTimeData *>(ds()); }
};
