// The date-and-time source as a theme object: made by its type name, its
// labels at the host under its name, bound objects told at each tick, the
// calendar labels rewritten only when the date changes, its members through
// the layout and config.ini, and its settings page.
#include "datasources/DataSourceKinds.h"
#include "datasources/SettingPageDateTime.h"
#include "datasources/SettingsDialog.h"

#include "foundation/DateUtils.h"
#include "foundation/IniStore.h"
#include "scene/timers/YTimer.h"
#include "support/SceneHostFake.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// A theme object whose binding text shows what it was last told.
class BoundText : public YObjectBase
{
public:
    BoundText(QObject *owner, QObject *obj) : YObjectBase(owner, obj) {}
    QString shown;
    // Counts calls, not changes of text, so that two updates with the same text in one tick would
    // still show.
    int told = 0;

protected:
    void SetBindingValue(const QString &s) override
    {
        shown = s;
        ++told;
    }
};

// A "DateTimeData" object made by the registry, on a hand-moved clock and
// ticker, named "clock" at a fake host, in UTC with English names.
struct Clock
{
    // Members are destroyed in reverse order, so the source held by object goes first, while the
    // host and the ticker it uses are still alive. Keep object below them.
    FakeSceneHost host;
    ManualTickClock ticks;
    TAniThread ticker{&ticks};
    QDateTime now;
    std::unique_ptr<QObject> object;
    // Points into object without owning it. It stays null when the registry creates nothing, which
    // is why the tests assert it before use, and it dangles once object is reset.
    TvtDateTimeData *source = nullptr;

    // Clock, locale, zone and layout are all in place before InitFinished ends the initialising
    // and lets the timer run, so the ticks work on the test's values alone.
    explicit Clock(const QDateTime &utcNow, const char *layout = nullptr) : now(utcNow)
    {
        RegisterDataSourceKinds();
        // The blanks and the small first letter show that the lookup ignores both; TypeNameOf
        // still answers "DateTimeData".
        object.reset(KindRegistry::Create(QStringLiteral(" dateTimeData "), &host));
        source = qobject_cast<TvtDateTimeData *>(object.get());
        if (!source)
            return;
        source->SetName(QStringLiteral("clock"));
        host.sources.insert(QStringLiteral("clock"), source);
        source->Timer()->SetTicker(&ticker);
        DateTimeLabels &l = source->labels();
        // The lambda reads now through this whenever the source asks for the time, so changing now
        // is enough to change the clock, and a Clock must stay at its address.
        l.setClock([this] { return now; });
        l.setUptime([] { return qint64(0); });
        l.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        l.setLocalZone(QTimeZone::utc());
        l.setTranslator([](const QString &text) { return text; });
        // Set before the layout is loaded, so that a "timeZoneOffset" member there replaces it.
        // Without one the wall time equals the UTC time of the test.
        source->SetTimeZoneOffset(0);
        if (layout)
            GetYDataSourceBase(source)->LoadAttr(ParseTestJson(layout).get());
        source->InitFinished();
    }
    // One refresh interval passes.
    void tick(qint64 ms = 1000)
    {
        // now has to move before the ticker runs: the refresh happens inside Tick() and reads it,
        // and in the other order the labels would lag one interval behind.
        now = now.addMSecs(ms);
        ticks.AdvanceMs(ms);
        ticker.Tick();
    }
    // The key is used as given, without folding its case, so callers pass lower-case names such as
    // "timesec" for the label a binding calls TimeSec.
    QString label(const char *name) const { return host.labels.value(QStringLiteral("clock.") + QLatin1String(name)); }
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

TEST(DateTimeSource, MadeByTypeNameAndToldAtEachTick)
{
    Clock c(utc(2024, 5, 15, 13, 5, 8));
    ASSERT_TRUE(c.source);
    EXPECT_EQ(KindRegistry::TypeNameOf(c.source), QStringLiteral("DateTimeData"));
    EXPECT_TRUE(TvtDateTimeData::AllDateTimeSources().contains(c.source));
    EXPECT_TRUE(c.source->GetEnabled()) << "a node without \"enabled\" starts";

    QObject textA, textB;
    BoundText a(&c.host, &textA), b(&c.host, &textB);
    a.SetBindingDataSource(QStringLiteral("${clock.TimeSec} ${clock.Week}"));
    b.SetBindingDataSource(QStringLiteral("${clock.second}"));
    // Binding may already have told the object, so the calls per tick are counted from here.
    const int toldAtBinding = a.told;

    c.tick(); // 13:05:09
    EXPECT_EQ(c.label("timesec"), QStringLiteral("13:05:09"));
    EXPECT_EQ(c.label("date"), QStringLiteral("Wednesday, May 15, 2024"));
    EXPECT_EQ(a.shown, QStringLiteral("13:05:09 Wednesday"));
    EXPECT_EQ(b.shown, QStringLiteral("9"));
    EXPECT_EQ(c.source->DateTime(), utc(2024, 5, 15, 13, 5, 9));
    EXPECT_EQ(c.source->dayOrNight(), QStringLiteral("d"));

    c.tick();
    EXPECT_EQ(b.shown, QStringLiteral("10"));
    EXPECT_EQ(a.told, toldAtBinding + 2) << "once per tick";

    // The commands reach the source through its behaviour.
    GetYDataSourceBase(c.source)->DoCmd(nullptr, QStringLiteral("stop"), {});
    EXPECT_FALSE(c.source->GetEnabled());
    // now still moves on to 13:05:11 while the label stays at 10. The 11 after "UpdateData"
    // therefore comes from the command's own refresh, which a stopped source carries out too.
    c.tick();
    EXPECT_EQ(b.shown, QStringLiteral("10")) << "a stopped source is not refreshed";
    GetYDataSourceBase(c.source)->DoCmd(nullptr, QStringLiteral("UpdateData"), {});
    EXPECT_EQ(b.shown, QStringLiteral("11"));

    // Kept for its address alone; after the reset it is compared with the live sources and not
    // dereferenced.
    TvtDateTimeData *gone = c.source;
    c.object.reset();
    EXPECT_FALSE(TvtDateTimeData::AllDateTimeSources().contains(gone));
}

TEST(DateTimeSource, CalendarLabelsOnlyWhenTheDateChanges)
{
    // The three ticks fall at 23:59:58.5, 23:59:59.5 and 00:00:00.5 of the next day.
    Clock c(utc(2024, 2, 9, 23, 59, 57, 500));
    ASSERT_TRUE(c.source);
    c.tick();
    EXPECT_EQ(c.label("day"), QStringLiteral("9"));
    EXPECT_EQ(c.label("daylunar"), QStringLiteral("三十"));

    // Within the day the calendar labels are left as they are.
    c.host.labels.remove(QStringLiteral("clock.day"));
    c.tick(); // 23:59:59.5 is still the 9th
    // The label was removed from the host, so its absence proves that the tick did not write it.
    // An unchanged value could not tell the two cases apart.
    EXPECT_FALSE(c.host.labels.contains(QStringLiteral("clock.day")));
    EXPECT_EQ(c.label("second"), QStringLiteral("59"));

    // Midnight: the lunar new year.
    c.tick();
    EXPECT_EQ(c.label("day"), QStringLiteral("10"));
    EXPECT_EQ(c.label("daylunar"), QStringLiteral("初一"));
    EXPECT_EQ(c.label("monthlunar"), QStringLiteral("正月"));
    EXPECT_EQ(c.label("yearlunar"), QStringLiteral("甲辰龙年"));
    EXPECT_EQ(c.source->LastDate(), QDate(2024, 2, 10));

    // Writing Date moves the day offset; the next refresh shows that day:
    // the last day of a leap year stays within 100 percent.
    c.source->SetDate(QDate(2024, 12, 31));
    // February 10th is day 41 of 2024 and December 31st is day 366, so the offset is 366 - 41 =
    // 325. No tick follows, so the labels below are the work of SetDate.
    EXPECT_EQ(c.source->OffsetDay(), 325);
    EXPECT_EQ(c.source->Date(), QDate(2024, 12, 31));
    EXPECT_EQ(c.label("dayoftheyear"), QStringLiteral("366"));
    EXPECT_EQ(c.label("daypercent"), QStringLiteral("100"));
    c.source->SetDate(QDate());
    EXPECT_EQ(c.source->OffsetDay(), 325) << "an invalid date is ignored";
}

TEST(DateTimeSource, MembersFromTheLayoutAndBack)
{
    Clock c(utc(2024, 5, 15, 13, 5, 8), R"({"type":"dateTimeData","name":"clock","is12hr":true,"DST":true,
        "timeZoneName":"Newfoundland","timeZoneOffset":-3.5,"offsetDay":2,"prefixZeroStyle":2,"interval":500})");
    ASSERT_TRUE(c.source);
    EXPECT_TRUE(c.source->Is12hr());
    EXPECT_TRUE(c.source->DST());
    EXPECT_EQ(c.source->TimeZoneName(), QStringLiteral("Newfoundland"));
    EXPECT_FLOAT_EQ(c.source->TimeZoneOffset(), -3.5f);
    EXPECT_EQ(c.source->OffsetDay(), 2);
    EXPECT_EQ(c.source->PrefixZeroStyle(), 2);

    c.tick(500); // 13:05:08.5 UTC - 4:30 (an hour off for DST) = 08:35, two days on
    // Style 2 keeps the zero before the 8 even on the 12-hour clock, where style 0 gives texts
    // such as "1:05".
    EXPECT_EQ(c.label("time"), QStringLiteral("08:35"));
    EXPECT_EQ(c.label("day"), QStringLiteral("17"));
    EXPECT_EQ(c.label("timezonename"), QStringLiteral("Newfoundland"));

    auto saved = ParseTestJson("{}");
    GetYDataSourceBase(c.source)->SavePropertys(saved.get());
    // The "type" member of the layout is not among the saved ones, so the expected text leaves it
    // out.
    EXPECT_EQ(saved->toText(), ParseTestJson(R"({"name":"clock","interval":500,"is12hr":true,"DST":true,
        "timeZoneName":"Newfoundland","timeZoneOffset":-3.5,"offsetDay":2,"prefixZeroStyle":2})")
                                   ->toText());

    // Values left at their defaults are not written.
    Clock plain(utc(2024, 5, 15, 13, 5, 8));
    ASSERT_TRUE(plain.source);
    // The default offset is that of the machine. The 0 set by the constructor would be saved
    // wherever the machine is not at UTC.
    plain.source->SetTimeZoneOffset(float(GetUtcOffsetHours()));
    plain.source->SetPrefixZeroStyle(7);
    EXPECT_EQ(plain.source->PrefixZeroStyle(), 0) << "out of range gives Auto";
    auto bare = ParseTestJson("{}");
    GetYDataSourceBase(plain.source)->SavePropertys(bare.get());
    EXPECT_EQ(bare->toText(), ParseTestJson(R"({"name":"clock"})")->toText());
}

TEST(DateTimeSource, SettingsInConfigIni)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    // Opened before the source is made, because a source takes its settings from the ini while it
    // initialises.
    OpenConfigIni(ini);
    {
        Clock c(utc(2024, 5, 15, 13, 5, 8));
        ASSERT_TRUE(c.source);
        c.source->SetIs12hr(true);
        c.source->SetDST(true);
        c.source->SetPrefixZeroStyle(1);
        c.source->SaveConfig();
        // "enabled" is written at its default as well; the other three appear because they differ
        // from theirs, and the interval of 1000 is left out.
        EXPECT_EQ(ReadConfigSection(QStringLiteral("clock")),
                  QStringLiteral("enabled=1\r\nDST=1\r\nIs12hr=1\r\nPrefixZeroStyle=1\r\n"));
        EXPECT_TRUE(QFile::exists(ini)) << "the file is saved";

        // In edit mode nothing is written.
        c.source->SetPrefixZeroStyle(2);
        c.source->IsEditMode = true;
        c.source->SaveConfig();
        EXPECT_EQ(ReadConfigInt(QStringLiteral("clock"), QStringLiteral("PrefixZeroStyle"), 0), 1);
    }
    // Closing and opening again makes the next source read what reached the disk, not values still
    // held in memory.
    ConfigIni().close();
    OpenConfigIni(ini);
    {
        Clock again(utc(2024, 5, 15, 13, 5, 8));
        ASSERT_TRUE(again.source);
        EXPECT_TRUE(again.source->Is12hr());
        EXPECT_TRUE(again.source->DST());
        EXPECT_EQ(again.source->PrefixZeroStyle(), 1);
    }
    ConfigIni().close();
}

TEST(DateTimeSource, SettingsPage)
{
    QTemporaryDir dir;
    OpenConfigIni(dir.filePath(QStringLiteral("config.ini")));
    Clock c(utc(2024, 5, 15, 13, 5, 8));
    ASSERT_TRUE(c.source);
    c.source->SetDST(true);
    c.source->SetPrefixZeroStyle(2);

    std::unique_ptr<TFmSettingPageBase> base(c.source->InitSettingPage());
    auto *page = dynamic_cast<TFmSettingPageDateTime *>(base.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->height(), 152);
    EXPECT_FALSE(page->sw12->isChecked());
    EXPECT_TRUE(page->swDST->isChecked());
    ASSERT_EQ(page->cbbPrefixZeroStyle->count(), 3);
    EXPECT_EQ(page->cbbPrefixZeroStyle->itemText(1), QStringLiteral("No prefix with zero"));
    EXPECT_EQ(page->cbbPrefixZeroStyle->currentIndex(), 2);

    page->sw12->setChecked(true);
    page->swDST->setChecked(false);
    page->cbbPrefixZeroStyle->setCurrentIndex(0);
    page->SaveData();
    EXPECT_TRUE(c.source->Is12hr());
    EXPECT_FALSE(c.source->DST());
    EXPECT_EQ(c.source->PrefixZeroStyle(), 0);
    // With DST off again, 13:05 on the 12-hour clock in style 0 reads 1:05. No tick has passed, so
    // the text can only come from SaveData.
    EXPECT_EQ(c.label("time"), QStringLiteral("1:05")) << "saving refreshes the source";
    EXPECT_TRUE(ReadConfigBool(QStringLiteral("clock"), QStringLiteral("Is12hr"), false));

    // The dialog grows to the page's height.
    TFrmDsShowSetting dialog;
    dialog.InitFramePage(page);
    // The dialog has the page now. base must let go of it, or the page would be deleted twice.
    base.release();
    // The page's 152 plus 100 for the rest of the dialog.
    EXPECT_EQ(dialog.height(), 252);
    ConfigIni().close();
}

TEST(DateTimeSource, OffsetsBeyondAnyClockAreClamped)
{
    // Before, 1e30 hours overflowed the conversion and two thousand million
    // days showed the year 5477840.
    struct Case
    {
        const char *layout;
        float offset;
        int offsetDay;
        const char *year;
    } cases[] = {
        {R"({"timeZoneOffset":1e30,"offsetDay":2000000000})", 24, 36525, "2124"},
        {R"({"timeZoneOffset":-1e30,"offsetDay":-2000000000})", -24, -36525, "1924"},
        {R"({"timeZoneOffset":"NaN","offsetDay":0})", 0, 0, "2024"},
    };
    for (const Case &k : cases) {
        Clock c(utc(2024, 5, 15, 13, 5, 8), k.layout);
        ASSERT_TRUE(c.source);
        EXPECT_FLOAT_EQ(c.source->TimeZoneOffset(), k.offset) << k.layout;
        EXPECT_EQ(c.source->OffsetDay(), k.offsetDay) << k.layout;
        c.tick();
        // From May 15th 2024, 36525 days and 24 hours ahead is May 17th 2124, and the same span
        // back is May 14th 1924, so the year is fixed by the clamped values.
        EXPECT_EQ(c.label("year"), QLatin1String(k.year)) << k.layout;
    }
}
