/*
 * Turns captured sound into band heights, percent labels and notices to the bound views. On each
 * tick UpdateLabels reads the newest frames, has the analyzer transform them, folds the magnitudes
 * into m_values by the band ends and then tells the views, which read the values back from here.
 * Values and percents have the same length throughout, while the cached band ends are rebuilt when
 * that length differs from theirs. Views are held weakly and are told to forget the source before
 * it goes.
 */
#include "datasources/SpectrumData.h"

#include "datasources/Spectrum.h"
#include "foundation/DebugLog.h"
#include "foundation/ValueText.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using vt::audio::AudioCapture;
using vt::audio::SpectrumAnalyzer;

TVtSpectrumData::TVtSpectrumData(QObject *AOwner) : TVtSpectrumData(AOwner, vt::audio::CreateLoopbackCapture())
{
}

TVtSpectrumData::TVtSpectrumData(QObject *AOwner, std::unique_ptr<AudioCapture> capture)
    : TvtDataSource(AOwner), m_capture(std::move(capture)), m_analyzer(std::make_unique<SpectrumAnalyzer>()),
      m_values(kDefaultItemCount, 0), m_percents(kDefaultItemCount, 0)
{
    // In milliseconds, so twenty readings a second.
    SetInterval(50);
}

TVtSpectrumData::~TVtSpectrumData()
{
    BeginFreeing();
    // The views forget the source before it goes.
    const auto views = std::exchange(m_views, {});
    for (const QPointer<TVtSpectrum> &v : views)
        if (v)
            v->SourceGone(this);
    m_capture.reset();
}

void TVtSpectrumData::SetMaxHeight(int v)
{
    m_maxHeight = std::max(0, v);
}

void TVtSpectrumData::SetItemCount(int v)
{
    // Zero keeps the present count, while other values are clamped: -5 gives 1. The band ends are
    // not touched here; the next reading with sound sees the new size and rebuilds them.
    if (v == 0)
        return;
    const int n = std::clamp(v, 1, kMaxItemCount);
    m_values.resize(n);
    m_percents.resize(n);
}

QStringList TVtSpectrumData::LabelNames() const
{
    QStringList names;
    for (int k = 0; k < ItemCount(); ++k)
        names << QStringLiteral("Percent%1").arg(k);
    return names;
}

QStringList TVtSpectrumData::AllLabelNames()
{
    QStringList names;
    for (int k = 0; k < kMaxItemCount; ++k)
        names << QStringLiteral("Percent%1").arg(k);
    return names;
}

// ---- views ------------------------------------------------------------------

void TVtSpectrumData::AddView(TVtSpectrum *view)
{
    if (view && !m_views.contains(view))
        m_views.append(view);
}

void TVtSpectrumData::RemoveView(TVtSpectrum *view)
{
    m_views.removeAll(view);
}

QList<TVtSpectrum *> TVtSpectrumData::Views() const
{
    QList<TVtSpectrum *> out;
    for (const QPointer<TVtSpectrum> &v : m_views)
        if (v)
            out << v.data();
    return out;
}

// ---- bands ------------------------------------------------------------------

QVector<int> TVtSpectrumData::BandEnds(int n)
{
    n = std::clamp(n, 1, kMaxItemCount);
    QVector<int> ends(n);
    int b0 = 0;
    for (int k = 0; k < n; ++k) {
        // One band spans the whole spectrum (the exponent's divisor is 0).
        const double exponent = n > 1 ? double(k) * 10.0 / double(n - 1) : 10.0;
        // The ends grow by powers of two: with 11 bands they are 1, 2, 4 and so on up to 512, and
        // the last, 1024, is cut to 1023.
        int b1 = int(std::min(1023.0, std::trunc(std::pow(2.0, exponent))));
        // With many bands the low powers truncate to the same bin, and each band must still get
        // one of its own. For 32 bands the first four powers all truncate to 1, and the ends
        // become 1, 2, 3, 4.
        if (b1 <= b0)
            b1 = std::min(b0 + 1, kBins - 1);
        ends[k] = b1;
        b0 = b1;
    }
    return ends;
}

void TVtSpectrumData::FoldBands(const float *magnitudes, int maxHeight, QVector<int> &values)
{
    FoldBands(magnitudes, maxHeight, values, BandEnds(int(values.size())));
}

void TVtSpectrumData::FoldBands(const float *magnitudes, int maxHeight, QVector<int> &values,
                                const QVector<int> &ends)
{
    const int n = int(values.size());
    // Ends that do not match the number of values leave the values as they were.
    if (n <= 0 || !magnitudes || ends.size() != n)
        return;
    int b0 = 0;
    for (int k = 0; k < n; ++k) {
        const int b1 = ends[k];
        // The added 10 keeps the logarithm below at 1 or more for ascending ends, so the division
        // is never by zero.
        const int c = b1 - b0 + 10;
        double s = 0;
        // A band starts after the previous band's end and includes its own, so no bin counts twice
        // and bin 0 is left out.
        for (int bin = b0 + 1; bin <= b1; ++bin)
            s += double(magnitudes[bin]);
        b0 = b1;
        // For one bin with magnitude 0.1 and maxHeight 100, c is 11: 0.1 / 1.041 is 0.096, its
        // root 0.31, times 1.7 and 100 is 52.7, less 4 is 48.7, which truncates to 48.
        const double raw = std::sqrt(std::max(0.0, s) / std::log10(double(c))) * 1.7 * double(maxHeight) - 4.0;
        int y = std::isfinite(raw) ? int(std::clamp(std::trunc(raw), -1e9, 1e9)) : 1;
        y = std::min(y, maxHeight);
        // The floor comes after the cap, so a band is at least 1 high even when maxHeight is 0.
        values[k] = std::max(y, 1);
    }
}

int TVtSpectrumData::PercentOf(int height, int maxHeight)
{
    if (maxHeight <= 0)
        return 0;
    // A resting band need not show 0: height 1 of 60 is 1.67 and rounds to 2.
    return int(RoundHalfEven(double(height) / double(maxHeight) * 100.0));
}

// ---- a tick -----------------------------------------------------------------

void TVtSpectrumData::UpdateLabels()
{
    if (IsFreeing() || !m_capture)
        return;
    if (!m_capture->isStarted()) {
        // A capture that is neither started nor failed is simply asked again on the next tick. The
        // flag keeps a failure from being logged each time.
        if (m_capture->state() == AudioCapture::State::Failed && !m_failureLogged) {
            m_failureLogged = true;
            DebugLog(QStringLiteral("Audio spectrum %1: %2; its bands stay empty")
                         .arg(objectName(), m_capture->error()));
            // Nothing will come: no reading 20 times a second for it.
            SlowDownTo(kIdleInterval);
        }
        return;
    }
    try {
        // Twenty readings a second: the buffers are the source's own.
        m_frames.assign(SpectrumAnalyzer::kFrames, 0.0f);
        m_magnitudes.assign(kBins, 0.0f);
        m_capture->readNewest(m_frames.data(), SpectrumAnalyzer::kFrames);
        // What an idle output's monitor delivers: every band at rest, as the
        // band formula would give, without the transform.
        if (std::all_of(m_frames.begin(), m_frames.end(), [](float f) { return f == 0.0f; })) {
            // 1 is the floor that FoldBands applies.
            std::fill(m_values.begin(), m_values.end(), 1);
        } else {
            m_analyzer->analyze(m_frames.data(), m_magnitudes.data());
            for (float &m : m_magnitudes)
                m = float(double(m) * kMagnitudeScale);
            if (m_bandEnds.size() != m_values.size())
                m_bandEnds = BandEnds(int(m_values.size()));
            FoldBands(m_magnitudes.data(), m_maxHeight, m_values, m_bandEnds);
        }
        // The label texts are built only while something is bound to them; the views do not need
        // them.
        if (BindingCount() > 0)
            for (int k = 0; k < ItemCount(); ++k) {
                m_percents[k] = PercentOf(m_values[k], m_maxHeight);
                SetLabel(QStringLiteral("Percent%1").arg(k), QString::number(m_percents[k]));
            }
    } catch (...) {
    }
    // Outside the try block, so the views hear of the tick even when the reading threw. Views
    // returns a separate list, which stays intact if a view leaves during the loop.
    for (TVtSpectrum *view : Views())
        view->SourceChanged();
}
