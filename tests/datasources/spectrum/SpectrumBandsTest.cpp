// The spectrum source's bands: where they start and end, what a sine and
// silence give, the calibration against a full-scale sine, the item count
// and height limits, the labels only while objects are bound, and a source
// without a sound server.
#include "datasources/DataSourceKinds.h"
#include "datasources/SpectrumData.h"

#include "foundation/DebugLog.h"
#include "platform/audio/AudioCapture.h"
#include "platform/ini/IniDocument.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/os/Asker.h"
#include "support/EventLoopWait.h"
#include "support/SceneHostFake.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using vt::audio::AudioCapture;
using vt::audio::SignalCapture;

namespace {

constexpr int kRate = 48000;

// A bound object, so that the source sets its labels.
class Watcher : public QObject, public vt::scene::IYBindingIntf
{
public:
    int told = 0;
    void UpdateBindingValue(QObject *) override { ++told; }
    void RemoveBindDs(QObject *) override {}
};

struct Source
{
    FakeSceneHost host;
    SignalCapture *signal = nullptr;
    std::unique_ptr<TVtSpectrumData> ds;
    Watcher watcher;

    explicit Source(AudioCapture::State state = AudioCapture::State::Running)
    {
        auto capture = std::make_unique<SignalCapture>(kRate, state);
        signal = capture.get();
        ds = std::make_unique<TVtSpectrumData>(&host, std::move(capture));
        ds->SetName(QStringLiteral("spec"));
        ds->AddBinding(&watcher);
    }
    // The band that holds a frequency: its first bin is past the previous
    // band's end.
    int bandOf(double hz) const
    {
        const int bin = int(hz * 2048 / kRate + 0.5);
        const QVector<int> ends = TVtSpectrumData::BandEnds(ds->ItemCount());
        for (int k = 0; k < ends.size(); ++k)
            if (bin <= ends[k])
                return k;
        return -1;
    }
    QString label(int k) { return host.GetLabel(QStringLiteral("spec.Percent%1").arg(k)); }
};

int maxIndex(const QVector<int> &v)
{
    return int(std::max_element(v.begin(), v.end()) - v.begin());
}

} // namespace

TEST(SpectrumBands, EdgesOfTwentyBandsAndOfTheLimits)
{
    EXPECT_EQ(TVtSpectrumData::BandEnds(20),
              (QVector<int>{1, 2, 3, 4, 5, 6, 8, 12, 18, 26, 38, 55, 79, 114, 165, 237, 342, 493, 710, 1023}));
    // One band: the whole spectrum, no division by zero.
    EXPECT_EQ(TVtSpectrumData::BandEnds(1), QVector<int>{1023});
    // As many bands as bins: one bin each, none past the last.
    const QVector<int> all = TVtSpectrumData::BandEnds(1023);
    for (int k = 0; k < all.size(); ++k)
        ASSERT_EQ(all[k], k + 1) << k;
}

TEST(SpectrumBands, AOneKilohertzSineLightsItsBandAndSilenceGivesTheMinimum)
{
    Source s;
    const int band = s.bandOf(1000);
    ASSERT_EQ(band, 11); // bins 39 to 55 at 48 kHz
    s.signal->feedSine(0.5, 1000, 4096);
    s.ds->UpdateLabels();
    const QVector<int> v = s.ds->Values();
    EXPECT_EQ(maxIndex(v), band);
    EXPECT_GE(v[band], 80);
    for (int k = 0; k < v.size(); ++k)
        if (std::abs(k - band) > 1) {
            EXPECT_LT(v[k], v[band] / 2) << k;
        }
    EXPECT_EQ(s.label(band), QString::number(v[band]));

    s.signal->feedSilence(4096);
    s.ds->UpdateLabels();
    EXPECT_EQ(s.ds->Values(), QVector<int>(20, 1));
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(s.label(k), QStringLiteral("1")) << k;
}

TEST(SpectrumBands, AFullScaleSineReachesTheTopOfEveryBandAndAQuietOneDoesNot)
{
    Source s;
    const QVector<int> ends = TVtSpectrumData::BandEnds(20);
    int b0 = 0;
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        const double bin = (b0 + 1 + ends[k]) / 2.0;
        b0 = ends[k];
        s.signal->feedSine(1.0, bin * kRate / 2048, 4096);
        s.ds->UpdateLabels();
        EXPECT_EQ(s.ds->Values()[k], 100);
        EXPECT_EQ(s.label(k), QStringLiteral("100"));
    }
    // 40 dB down stays well inside the bar.
    s.signal->feedSine(0.01, 1000, 4096);
    s.ds->UpdateLabels();
    EXPECT_GT(s.ds->Values()[11], 1);
    EXPECT_LT(s.ds->Values()[11], 60);
}

TEST(SpectrumBands, ItemCountAndHeightLimits)
{
    Source s;
    struct Case {
        int set;
        int count;
    };
    for (const Case c : {Case{30, 30}, Case{0, 30}, Case{5000, 1023}, Case{-3, 1}, Case{20, 20}}) {
        SCOPED_TRACE(c.set);
        s.ds->SetItemCount(c.set);
        EXPECT_EQ(s.ds->ItemCount(), c.count);
        EXPECT_EQ(s.ds->Percents().size(), c.count);
        EXPECT_EQ(s.ds->LabelNames().size(), c.count);
    }
    s.ds->SetItemCount(30);
    s.signal->feedSine(0.5, 1000, 4096);
    s.ds->UpdateLabels();
    EXPECT_FALSE(s.label(29).isEmpty());
    EXPECT_TRUE(s.label(30).isEmpty());

    // One band holds everything: a full-scale sine fills it.
    s.ds->SetItemCount(1);
    s.signal->feedSine(1.0, 1000, 4096);
    s.ds->UpdateLabels();
    EXPECT_EQ(s.ds->Values()[0], 100);

    // No height to scale to: every band 1, and the percentages 0, not a
    // division by zero.
    s.ds->SetItemCount(20);
    s.ds->SetMaxHeight(0);
    s.ds->UpdateLabels();
    EXPECT_EQ(s.ds->Values(), QVector<int>(20, 1));
    EXPECT_EQ(s.label(11), QStringLiteral("0"));
    s.ds->SetMaxHeight(-5);
    EXPECT_EQ(s.ds->MaxHeight(), 0);

    s.ds->SetMaxHeight(200);
    s.signal->feedSilence(4096);
    s.ds->UpdateLabels();
    EXPECT_EQ(s.label(0), QStringLiteral("0")); // 1 of 200 is 0.5 %, rounded to even
}

TEST(SpectrumBands, WithoutBoundObjectsTheValuesMoveButNoLabelIsSet)
{
    Source s;
    s.ds->RemoveBinding(&s.watcher);
    s.signal->feedSine(0.5, 1000, 4096);
    s.ds->UpdateLabels();
    EXPECT_GE(s.ds->Values()[11], 80);
    EXPECT_TRUE(s.host.labels.isEmpty());
}

TEST(SpectrumBands, NoSoundServerLogsOnceLeavesTheBandsEmptyAndSlowsTheTicks)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QStringList lines;
    TextCommandServer server([&](const QString &text) {
        lines << text;
        return true;
    });
    ASSERT_TRUE(server.listen(QStringLiteral("TfrmNubrickLog")));
    ScriptedAsker asker;
    SetAsker(&asker);

    Source s(AudioCapture::State::Starting);
    s.ds->UpdateLabels(); // still connecting: nothing yet
    EXPECT_EQ(s.ds->Interval(), 50);
    s.signal->setState(AudioCapture::State::Failed, QStringLiteral("no sound server: Connection refused"));
    for (int i = 0; i < 5; ++i)
        s.ds->UpdateLabels();
    // Nothing comes any more: the source stops reading 20 times a second,
    // while the interval the author chose is what the panel shows and the
    // layout keeps.
    EXPECT_EQ(s.ds->Timer()->Interval(), TVtSpectrumData::kIdleInterval);
    EXPECT_EQ(s.ds->Interval(), 50);
    s.ds->SetInterval(2000);
    EXPECT_EQ(s.ds->Timer()->Interval(), 2000);
    s.ds->SetInterval(30);
    EXPECT_EQ(s.ds->Timer()->Interval(), TVtSpectrumData::kIdleInterval);
    EXPECT_EQ(s.ds->Interval(), 30);
    // The log server answers on this thread: wait while its events run.
    EXPECT_TRUE(vt_test::waitUntil([&] { return !lines.isEmpty(); }, 5000));
    vt_test::pump(200);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("spec"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("Connection refused")));
    EXPECT_EQ(s.ds->Values(), QVector<int>(20, 0));
    EXPECT_TRUE(s.host.labels.isEmpty());
    EXPECT_TRUE(asker.requests().isEmpty()); // never a box
    SetAsker(nullptr);
}

TEST(SpectrumCatalogue, TheDesignersTagCatalogueNamesTheSourcesLabels)
{
    IniDocument catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(VT_BIN_DIR "/Designer/Res/Strings/SpectrumData.ini")));
    QStringList tags;
    for (const QString &section : catalogue.sectionNames())
        for (const QString &key : catalogue.keys(section))
            if (!key.trimmed().startsWith(QStringLiteral("//")))
                tags << key.trimmed();
    // Every label of a source of the default band count, and nothing a
    // source could not publish.
    TVtSpectrumData source(nullptr, std::make_unique<SignalCapture>());
    EXPECT_EQ(tags, source.LabelNames());
    const QStringList all = TVtSpectrumData::AllLabelNames();
    for (const QString &tag : tags)
        EXPECT_TRUE(all.contains(tag)) << tag.toStdString();
}
