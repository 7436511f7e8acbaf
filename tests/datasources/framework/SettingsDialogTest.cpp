// A source's settings page in the modal settings dialog: filling, Apply,
// OK and Cancel, the dialog's size, and a source that goes away while its
// dialog is open.
#include "datasources/DataSource.h"
#include "datasources/SettingPageBase.h"
#include "datasources/SettingsDialog.h"

#include "foundation/IniStore.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Runs a settings page through its life inside the modal dialog, with a source that counts its
// refreshes and a page that edits one string. The city travels from the source into the page's
// edit field when the page is filled, and back into the source and its config when the page is
// saved. Tests that open the dialog queue their step first, because the opening call returns only
// after the dialog has closed. The step then plays the user from inside the dialog's event loop,
// and the checks after the call see what was left behind.
class CountingSource : public TvtDataSource
{
public:
    using TvtDataSource::TvtDataSource;
    int refreshes = 0;
    QString city = QStringLiteral("Oslo");
    int pageHeight = 152;
    QPointer<TFmSettingPageBase> lastPage;

    void UpdateLabels() override
    {
        TvtDataSource::UpdateLabels();
        ++refreshes;
    }
    void SaveConfig() override
    {
        TvtDataSource::SaveConfig();
        setcfg(QStringLiteral("city"), city, QString());
    }
    TFmSettingPageBase *InitSettingPage() override;
};

class CityPage : public TFmSettingPageBase
{
public:
    CityPage(CountingSource *source, int height, bool failToFill = false)
        : TFmSettingPageBase(source), m_source(source), m_fail(failToFill)
    {
        resize(width(), height);
    }
    QString edit;
    // IsIniting is false again once Create returns, so each hook keeps the value it saw for the
    // test to check later.
    bool initingDuringLang = false, initingDuringData = false;

    void RefreshLang() override { initingDuringLang = IsIniting; }
    void UpdateData() override
    {
        initingDuringData = IsIniting;
        if (m_fail)
            throw std::runtime_error("no values");
        edit = m_source->city;
    }
    void SaveData() override
    {
        // The city goes into the source first, so that a save made by the base call already writes
        // the new value.
        m_source->city = edit;
        TFmSettingPageBase::SaveData();
    }

private:
    // A plain pointer that is not reset when the source is deleted. The override of SaveData must
    // not run after that, so the last test calls the base version by name.
    CountingSource *m_source;
    bool m_fail;
};

TFmSettingPageBase *CountingSource::InitSettingPage()
{
    lastPage = TFmSettingPageBase::Create<CityPage>(this, pageHeight);
    return lastPage;
}

// Runs `step` on the modal dialog once it is shown.
void onModal(std::function<void(TFrmDsShowSetting *)> step)
{
    // A zero timer fires only when an event loop runs, here the dialog's own, so onModal must come
    // before the call that opens the dialog.
    QTimer::singleShot(0, [step] {
        auto *dialog = qobject_cast<TFrmDsShowSetting *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda: the step is skipped while the test body goes
        // on.
        ASSERT_NE(dialog, nullptr);
        step(dialog);
    });
}

struct Config
{
    QTemporaryDir dir;
    Config() { OpenConfigIni(dir.filePath(QStringLiteral("config.ini"))); }
    // The destructor body runs before the members are destroyed, so the store is closed while its
    // folder still exists.
    ~Config() { ConfigIni().close(); }
};

} // namespace

TEST(SettingsPage, FilledWhileInitialising)
{
    CountingSource source;
    std::unique_ptr<CityPage> page(TFmSettingPageBase::Create<CityPage>(&source, 200));
    EXPECT_EQ(page->ds(), &source);
    EXPECT_TRUE(page->initingDuringLang);
    EXPECT_TRUE(page->initingDuringData);
    EXPECT_FALSE(page->IsIniting);
    EXPECT_EQ(page->edit, QStringLiteral("Oslo"));
    EXPECT_EQ(page->width(), TFmSettingPageBase::kWidth);

    std::unique_ptr<CityPage> failing(TFmSettingPageBase::Create<CityPage>(&source, 200, true));
    EXPECT_FALSE(failing->IsIniting) << "cleared although filling failed";
}

TEST(SettingsDialog, SizedToThePage)
{
    CountingSource source;
    TFrmDsShowSetting empty;
    EXPECT_EQ(empty.size(), QSize(550, 308));
    empty.InitFramePage(nullptr);
    EXPECT_EQ(empty.size(), QSize(550, 308));

    // One page makes the dialog taller than the empty 308 (420 + 100 = 520), the other shorter
    // (152 + 100 = 252).
    for (int h : {420, 152}) {
        TFrmDsShowSetting dialog;
        auto *page = TFmSettingPageBase::Create<CityPage>(&source, h);
        dialog.InitFramePage(page);
        EXPECT_EQ(dialog.height(), h + 100);
        EXPECT_EQ(dialog.fm(), page);
        EXPECT_EQ(page->parentWidget(), dialog.layRoot());
        dialog.show();
        EXPECT_EQ(page->height(), h);
        EXPECT_EQ(page->y(), 0) << "at the top";
        // OK, Apply and Cancel from left to right at the bottom right.
        EXPECT_EQ(dialog.btOK()->size(), QSize(90, 32));
        EXPECT_LT(dialog.btOK()->x(), dialog.btApply()->x());
        EXPECT_LT(dialog.btApply()->x(), dialog.btCancel()->x());
        // QRect::right() is left + width - 1, so width - 9 leaves 8 free pixels beside Cancel;
        // likewise height - 11 leaves 10 below it.
        EXPECT_EQ(dialog.btCancel()->geometry().right(), dialog.width() - 9);
        EXPECT_EQ(dialog.btCancel()->geometry().bottom(), dialog.height() - 11);
        EXPECT_EQ(dialog.btApply()->text(), QStringLiteral("Apply"));
    }
}

TEST(SettingsDialog, ApplyThenCancelKeepsWhatWasApplied)
{
    Config config;
    CountingSource source;
    source.SetName(QStringLiteral("wx"));
    onModal([&](TFrmDsShowSetting *dialog) {
        auto *page = static_cast<CityPage *>(dialog->fm());
        page->edit = QStringLiteral("Bergen");
        dialog->btApply()->click();
        dialog->btApply()->click();
        // This text reaches only the page's field; with no Apply after it, Cancel drops it and
        // Bergen stays.
        page->edit = QStringLiteral("Tromsø");
        dialog->btCancel()->click();
    });
    source.Cmd(QStringLiteral("ShowSetting"));
    EXPECT_EQ(source.city, QStringLiteral("Bergen"));
    EXPECT_EQ(ReadConfigStr(QStringLiteral("wx"), QStringLiteral("city"), QString()), QStringLiteral("Bergen"));
    EXPECT_EQ(source.refreshes, 2) << "each Apply saves and refreshes";
    QApplication::processEvents();
    EXPECT_TRUE(source.lastPage.isNull()) << "the page went with the dialog";
}

TEST(SettingsDialog, OkAppliesAndCloses)
{
    Config config;
    CountingSource source;
    source.SetName(QStringLiteral("wx"));
    // Set before ShowSetting, since InitSettingPage reads it when the page is made.
    source.pageHeight = 420;
    int shownHeight = 0;
    onModal([&](TFrmDsShowSetting *dialog) {
        shownHeight = dialog->height();
        static_cast<CityPage *>(dialog->fm())->edit = QStringLiteral("Bergen");
        dialog->btOK()->click();
    });
    source.ShowSetting();
    EXPECT_EQ(shownHeight, 520);
    EXPECT_EQ(source.city, QStringLiteral("Bergen"));
    EXPECT_EQ(source.refreshes, 1);
}

TEST(SettingsDialog, SourceGoingAwayClosesItsDialog)
{
    // On the heap because the step deletes it while its own ShowSetting is still running, which
    // must then return without touching the object.
    auto *source = new CountingSource;
    QPointer<CountingSource> alive(source);
    onModal([&](TFrmDsShowSetting *dialog) {
        // Deleting the source may take the page with it; the QPointer then turns null and the late
        // save is skipped.
        QPointer<TFmSettingPageBase> page = dialog->fm();
        delete source;
        EXPECT_FALSE(dialog->isVisible());
        // A press that still arrives finds no source to save into.
        if (page)
            page->TFmSettingPageBase::SaveData();
    });
    source->ShowSetting();
    EXPECT_TRUE(alive.isNull());
}
