#include "datasources/SettingPageBase.h"

#include "datasources/DataSource.h"

TFmSettingPageBase::TFmSettingPageBase(TvtDataSource *aDs) : QWidget(nullptr), m_ds(aDs)
{
    resize(kWidth, kHeight);
}

void TFmSettingPageBase::InitPage()
{
    IsIniting = true;
    try {
        RefreshLang();
        UpdateData();
    } catch (...) {
    }
    IsIniting = false;
}

void TFmSettingPageBase::SaveData()
{
    if (!m_ds)
        return;
    QPointer<TvtDataSource> source = m_ds;
    source->SaveConfig();
    if (source)
        source->Refresh();
}
