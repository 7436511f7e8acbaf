#pragma once
// The base of a data source's settings page: a widget that shows the
// source's values in its controls and writes them back. The same page is
// shown by the source's "ShowSetting" command (in TFrmDsShowSetting) and
// embedded in a theme's own settings pages.
//
// Pages are made through Create<Page>(...), which runs the two virtual
// steps that a constructor cannot: RefreshLang, then UpdateData, with
// IsIniting set meanwhile so that the page's change handlers do nothing
// while it fills its controls.
#include "datasources/DataSource.h"

#include <QPointer>
#include <QWidget>

#include <utility>

class TFmSettingPageBase : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 257;

    // A new page of type Page (constructed with args, the source first),
    // filled from its source.
    template <class Page, class... Args>
    static Page *Create(Args &&...args)
    {
        auto *page = new Page(std::forward<Args>(args)...);
        page->InitPage();
        return page;
    }

    // The source the page edits (not owned; null once it is gone).
    TvtDataSource *ds() const { return m_ds; }
    // Set while the page fills its controls.
    bool IsIniting = false;

    // Copies the controls into the source (derived pages, before calling
    // this), then saves the source's configuration and refreshes it.
    virtual void SaveData();
    // Translates the page's captions (section "Lang" of the language file).
    virtual void RefreshLang() {}
    // Shows the source's values.
    virtual void UpdateData() {}
    // What the page sets, in English (looked up when shown): the title of
    // the dialog that shows it.
    virtual QString Caption() const { return QStringLiteral("Data Source Settings"); }

protected:
    // Made without a parent; the dialog or settings page that shows it
    // takes it over.
    explicit TFmSettingPageBase(TvtDataSource *aDs);
    // RefreshLang and UpdateData with IsIniting set; IsIniting is cleared
    // also when one of them throws.
    void InitPage();

private:
    QPointer<TvtDataSource> m_ds;
};
