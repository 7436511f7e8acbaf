#include "datasources/SettingPageBase.h"

#include "datasources/DataSource.h"

#include <QLabel>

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
    // A row's switch or box has no words of its own: screen readers name it
    // after the caption beside it, in the page's language.
    for (QLabel *label : findChildren<QLabel *>())
        if (QWidget *control = label->buddy(); control && control->accessibleName().isEmpty())
            control->setAccessibleName(label->text());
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
