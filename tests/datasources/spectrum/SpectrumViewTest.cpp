// The spectrum view and the two spectrum kinds: binding by source name, the
// four styles painted from the source's heights, and the layout members
// read and written.
#include "datasources/DataSourceKinds.h"
#include "datasources/Spectrum.h"

#include "platform/audio/AudioCapture.h"
#include "platform/json/JsonNode.h"
#include "support/SceneHostFake.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace vt::scene;
using vt::audio::SignalCapture;
using vt::ui::BrushKind;

namespace {

// Every capture made meanwhile is a silent test capture.
struct NoSoundServer
{
    NoSoundServer()
    {
        vt::audio::SetLoopbackCaptureFactory([] { return std::make_unique<SignalCapture>(); });
        RegisterDataSourceKinds();
    }
    ~NoSoundServer() { vt::audio::SetLoopbackCaptureFactory({}); }
};

// The view painted into a picture of its own size plus a margin, with the
// source's heights set by hand.
QImage render(TVtSpectrum &view, int margin = 0)
{
    QImage image(int(view.width()) + 2 * margin, int(view.height()) + 2 * margin, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(margin, margin);
    view.paint(&p, nullptr, nullptr);
    p.end();
    return image;
}

// Hands the region of every paint event of the watched widget on.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<void(const QRegion &)> seen) : m_seen(std::move(seen)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            m_seen(static_cast<QPaintEvent *>(e)->region());
        return false;
    }

private:
    std::function<void(const QRegion &)> m_seen;
};

bool green(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.green() > 200 && c.red() < 60 && c.alpha() > 200;
}

} // namespace

TEST(SpectrumView, BindsByNameOnlyToASpectrumSourceAndForgetsItWhenItGoes)
{
    NoSoundServer quiet;
    FakeSceneHost host;
    auto spectrum = std::unique_ptr<QObject>(KindRegistry::Create(QStringLiteral("spectrumData"), &host));
    auto clock = std::unique_ptr<QObject>(KindRegistry::Create(QStringLiteral("DateTimeData"), &host));
    auto *source = qobject_cast<TVtSpectrumData *>(spectrum.get());
    ASSERT_TRUE(source);
    source->SetName(QStringLiteral("music"));
    host.sources.insert(QStringLiteral("music"), source);
    host.sources.insert(QStringLiteral("clock"), clock.get());

    auto viewObject = std::unique_ptr<QObject>(KindRegistry::Create(QStringLiteral("Spectrum"), &host));
    auto *view = qobject_cast<TVtSpectrum *>(viewObject.get());
    ASSERT_TRUE(view);
    view->SetDataSourceName(QStringLiteral("clock"));
    EXPECT_EQ(view->DataSource(), nullptr);
    view->SetDataSourceName(QStringLiteral(" Music "));
    EXPECT_EQ(view->DataSource(), source);
    EXPECT_EQ(view->DataSourceName(), QStringLiteral("music"));
    EXPECT_EQ(source->Views(), QList<TVtSpectrum *>{view});
    view->SetDataSourceName(QStringLiteral("clock")); // unchanged
    EXPECT_EQ(view->DataSource(), source);

    viewObject.reset();
    EXPECT_TRUE(source->Views().isEmpty());

    viewObject.reset(KindRegistry::Create(QStringLiteral("Spectrum"), &host));
    view = qobject_cast<TVtSpectrum *>(viewObject.get());
    view->SetDataSourceName(QStringLiteral("music"));
    spectrum.reset();
    EXPECT_EQ(view->DataSource(), nullptr);
    EXPECT_TRUE(view->DataSourceName().isEmpty());
    render(*view); // nothing to draw, nothing freed used
}

TEST(SpectrumView, StylesPaintTheHeights)
{
    NoSoundServer quiet;
    FakeSceneHost host;
    auto capture = std::make_unique<SignalCapture>();
    TVtSpectrumData source(&host, std::move(capture));
    source.SetItemCount(4);
    // 1 kHz into 4 bands: bins 1, 2..10, 11..101, 102..1023 at 48 kHz.
    static_cast<SignalCapture *>(source.capture())->feedSine(1.0, 1000, 4096);
    source.UpdateLabels();
    const QVector<int> v = source.Values();
    ASSERT_EQ(v.size(), 4);
    ASSERT_EQ(v[2], 100);
    for (int i : {0, 1, 3})
        ASSERT_LT(v[i], 20) << i;

    TVtSpectrum view;
    view.setSize({200, 100});
    EXPECT_EQ(view.LineSize(), 10);
    EXPECT_EQ(view.DotSize(), 2.5);
    EXPECT_EQ(view.ItemStroke()->color(), QColor::fromRgba(0xFF00FF00u));
    EXPECT_EQ(view.Style(), TVtSpectrum::HorzLine);
    EXPECT_FALSE(green(render(view), 105, 94)); // no source: no bars

    view.SetDataSource(&source);
    // Bars: band i at x = i * 50 + 5, rising from y = 95 by its height.
    QImage bars = render(view);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int x = i * 50 + 5;
        const int top = 95 - v[i];
        if (v[i] > 3) {
            EXPECT_TRUE(green(bars, x, 94));
            EXPECT_TRUE(green(bars, x, std::max(0, top + 2)));
        }
        if (top - 3 >= 0) {
            EXPECT_FALSE(green(bars, x, top - 3));
        }
        EXPECT_FALSE(green(bars, x + 20, 94));
    }

    // A ring of 200 x 100 lies around (50, 50) with radius 50.
    EXPECT_EQ(view.RingCentre(), QPointF(50, 50));
    EXPECT_EQ(view.RingRadius(), 50);
    view.SetStyle(TVtSpectrum::RingLine);
    view.SetLineSize(2);
    const int m = 120; // rays reach out past the control
    QImage ring = render(view, m);
    // Band 2 points straight down from (50, 100); band 1 to the right of
    // (100, 50), band 3 to the left of (0, 50).
    EXPECT_TRUE(green(ring, m + 50, m + 100 + v[2] / 2));
    EXPECT_TRUE(green(ring, m + 50, m + 101));
    EXPECT_FALSE(green(ring, m + 50, m + 100 + v[2] + 4));
    EXPECT_FALSE(green(ring, m + 50, m + 50)); // the centre stays empty
    EXPECT_FALSE(green(ring, m + 150, m + 50)); // the right half of the control too

    view.SetStyle(TVtSpectrum::RingLineDot);
    view.SetDotSize(6);
    QImage dots = render(view, m);
    // The dot at the tip of band 2 is wider than its ray.
    EXPECT_TRUE(green(dots, m + 50 + 4, m + 100 + v[2]));
    EXPECT_FALSE(green(ring, m + 50 + 4, m + 100 + v[2]));

    view.SetStyle(TVtSpectrum::Wave);
    QImage wave = render(view, m);
    EXPECT_FALSE(green(wave, m + 50, m + 100 + v[2] / 2));
}

TEST(SpectrumView, RepaintsOnlyWhenABarChangesOnScreen)
{
    // The source reads every 50 ms; a view that repainted each time kept a
    // theme busy while nothing played. One reading is 2048 frames fed, then
    // a refresh; it repainted when the scene reports a change afterwards.
    enum Signal { Silence, Tone };
    struct Phase
    {
        Signal signal;
        int readings;
        int repaints;
    };
    struct Case
    {
        const char *name;
        TVtSpectrum::TSpectrumStyle style;
        std::vector<Phase> phases;
    };
    const std::vector<Case> cases = {
        {"silence", TVtSpectrum::HorzLine, {{Silence, 1, 1}, {Silence, 20, 0}}},
        {"a steady tone", TVtSpectrum::HorzLine, {{Silence, 1, 1}, {Tone, 1, 1}, {Tone, 20, 0}}},
        {"a tone that stops", TVtSpectrum::RingLineDot, {{Tone, 3, 1}, {Silence, 1, 1}, {Silence, 20, 0}}},
        {"a tone drawn as nothing", TVtSpectrum::Wave, {{Silence, 1, 0}, {Tone, 20, 0}}},
    };
    NoSoundServer quiet;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSceneHost host;
        TVtSpectrumData source(&host, std::make_unique<SignalCapture>(48000));
        auto *capture = static_cast<SignalCapture *>(source.capture());
        QGraphicsScene scene;
        auto *view = new TVtSpectrum;
        scene.addItem(view);
        view->setSize({200, 100});
        view->SetStyle(c.style);
        view->SetDataSource(&source);
        bool changed = false;
        QObject::connect(&scene, &QGraphicsScene::changed, [&changed] { changed = true; });
        // The scene gathers the updates in one posted event and reports them
        // in the next.
        const auto deliver = [] {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        };
        deliver();
        for (const Phase &phase : c.phases) {
            int repaints = 0;
            for (int i = 0; i < phase.readings; ++i) {
                changed = false;
                // On a bin's centre (bin 40 at 48 kHz), so that a steady tone
                // reads the same each time.
                if (phase.signal == Tone)
                    capture->feedSine(0.3, 937.5, 2048);
                else
                    capture->feedSilence(2048);
                source.UpdateLabels();
                deliver();
                repaints += changed ? 1 : 0;
            }
            EXPECT_EQ(repaints, phase.repaints) << (phase.signal == Tone ? "tone" : "silence") << " x"
                                                << phase.readings;
        }
    }
}

TEST(SpectrumView, ARepaintCoversWhatChangedAndLittleMore)
{
    // A screen that, like the desktop window, paints again only the areas
    // the scene reports changed must show what a whole paint shows after
    // every reading; and with few bars moving, those areas stay a small part
    // of the control's reach, or each reading with sound repaints the
    // wallpaper under all of it.
    struct Case
    {
        const char *name;
        TVtSpectrum::TSpectrumStyle style;
        BrushKind stroke;
        double firstHz, secondHz;
        double atMostOfReach; // the part of the reach a reading may repaint
    };
    const std::vector<Case> cases = {
        {"bars, one tone to another", TVtSpectrum::HorzLine, BrushKind::Solid, 937.5, 3000, 0.35},
        {"bars, a tone that stops", TVtSpectrum::HorzLine, BrushKind::Solid, 937.5, 0, 0.35},
        // A gradient spans each bar: a bar that moves is painted whole.
        {"gradient bars", TVtSpectrum::HorzLine, BrushKind::Gradient, 937.5, 3000, 0.5},
        {"rays with dots", TVtSpectrum::RingLineDot, BrushKind::Solid, 937.5, 3000, 0.35},
    };
    NoSoundServer quiet;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSceneHost host;
        TVtSpectrumData source(&host, std::make_unique<SignalCapture>(48000));
        source.SetItemCount(12);
        auto *capture = static_cast<SignalCapture *>(source.capture());
        QGraphicsScene scene;
        auto *view = new TVtSpectrum;
        scene.addItem(view);
        view->setPos(40, 140);
        view->setSize({480, 120});
        view->SetStyle(c.style);
        view->ItemStroke()->setKind(c.stroke);
        view->ItemStroke()->gradient()->setPointColor(0, Qt::red);
        view->ItemStroke()->gradient()->setPointColor(1, Qt::blue);
        view->SetLineSize(20);
        view->SetDataSource(&source);
        const QRectF reach = view->sceneBoundingRect();
        scene.setSceneRect(reach.adjusted(-50, -50, 50, 50));
        const QRect screenRect = scene.sceneRect().toAlignedRect();
        const auto paintScene = [&](QImage &into, const QRectF &area) {
            QPainter p(&into);
            p.setClipRect(area.translated(-screenRect.topLeft()));
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(into.rect(), Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setRenderHint(QPainter::Antialiasing);
            scene.render(&p, QRectF(into.rect()), QRectF(screenRect));
        };
        QImage screen(screenRect.size(), QImage::Format_ARGB32_Premultiplied);
        // The view reports what it repaints; its viewport shows the scene
        // rectangle one to one.
        QGraphicsView window(&scene);
        window.setFrameShape(QFrame::NoFrame);
        window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
        window.setFixedSize(screenRect.size());
        QList<QRectF> changed;
        PaintWatch watch([&](const QRegion &region) {
            for (const QRect &r : region)
                changed << QRectF(r).translated(screenRect.topLeft());
        });
        window.viewport()->installEventFilter(&watch);
        window.show();
        const auto deliver = [] {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        };
        const auto read = [&](double hz) {
            if (hz > 0)
                capture->feedSine(0.5, hz, 2048);
            else
                capture->feedSilence(2048);
            source.UpdateLabels();
        };
        // The first paint of the shown window covers all of it.
        for (int i = 0; i < 200 && changed.isEmpty(); ++i)
            deliver();
        read(c.firstHz);
        deliver();
        paintScene(screen, screenRect);
        changed.clear();
        read(c.secondHz);
        deliver();
        ASSERT_FALSE(changed.isEmpty());

        double area = 0;
        for (const QRectF &r : std::as_const(changed)) {
            paintScene(screen, r);
            area += r.width() * r.height();
        }
        QImage whole(screenRect.size(), QImage::Format_ARGB32_Premultiplied);
        paintScene(whole, screenRect);
        EXPECT_TRUE(screen == whole) << "the repainted areas miss a change";
        EXPECT_LE(area, c.atMostOfReach * reach.width() * reach.height()) << changed.size() << " areas";
    }
}

TEST(SpectrumKinds, LayoutMembersAreReadAndWrittenBack)
{
    NoSoundServer quiet;
    FakeSceneHost host;
    auto spectrum = std::unique_ptr<QObject>(KindRegistry::Create(QStringLiteral("SpectrumData"), &host));
    auto *source = qobject_cast<TVtSpectrumData *>(spectrum.get());
    ASSERT_TRUE(source);
    source->SetName(QStringLiteral("music"));
    host.sources.insert(QStringLiteral("music"), source);
    EXPECT_EQ(source->Interval(), 50);
    GetYDataSourceBase(source)->LoadAttr(
        ParseTestJson(R"({"name":"music","maxHeight":80,"itemCount":32,"interval":40})").get());
    EXPECT_EQ(source->MaxHeight(), 80);
    EXPECT_EQ(source->ItemCount(), 32);
    EXPECT_EQ(source->Interval(), 40);
    JsonNode saved;
    GetYDataSourceBase(source)->SavePropertys(&saved);
    EXPECT_EQ(saved.find(QStringLiteral("maxHeight"))->toInt(), 80);
    EXPECT_EQ(saved.find(QStringLiteral("itemCount"))->toInt(), 32);
    EXPECT_EQ(saved.find(QStringLiteral("interval"))->toInt(), 40);

    auto viewObject = std::unique_ptr<QObject>(KindRegistry::Create(QStringLiteral("spectrum"), &host));
    auto *view = qobject_cast<TVtSpectrum *>(viewObject.get());
    ASSERT_TRUE(view);
    GetYObjectBase(view)->LoadAttr(ParseTestJson(R"({"name":"bars","width":300,"height":120,"style":2,
        "dataSourceName":"music","lineSize":4,"dotSize":3.5,"itemStroke.color":"255,0,0,255",
        "itemStroke.cap":1})")
                                       .get());
    EXPECT_EQ(view->Style(), TVtSpectrum::RingLineDot);
    EXPECT_EQ(view->DataSource(), source);
    EXPECT_EQ(view->LineSize(), 4);
    EXPECT_EQ(view->DotSize(), 3.5);
    EXPECT_EQ(view->ItemStroke()->color(), QColor(255, 0, 0));
    EXPECT_EQ(int(view->ItemStroke()->cap()), 1);

    JsonNode out;
    GetYObjectBase(view)->SavePropertys(&out);
    EXPECT_EQ(out.find(QStringLiteral("style"))->toInt(), 2);
    EXPECT_EQ(out.find(QStringLiteral("dataSourceName"))->toText(), QStringLiteral("music"));
    EXPECT_EQ(out.find(QStringLiteral("lineSize"))->toFloat(), 4.0);
    EXPECT_EQ(out.find(QStringLiteral("itemStroke.color"))->toText(), QStringLiteral("255,0,0,255"));
    EXPECT_EQ(out.find(QStringLiteral("itemStroke.cap"))->toInt(), 1);
}
