#pragma once
// The audio-spectrum source ("SpectrumData"): what the computer plays,
// captured from the default output's monitor, read every 50 ms as a
// 2048-frame magnitude spectrum and folded into ItemCount bands on a
// logarithmic frequency scale. The band heights (1 to MaxHeight) are kept in
// Values for the spectrum views bound to the source and published as the
// labels Percent0, Percent1, ... (each height in percent of MaxHeight) while
// objects are bound.
//
// The capture runs from the source's creation to its destruction on a
// thread of its own; each tick reads its newest frames on the user-interface
// thread. Without a sound server the source logs why once and its bands stay
// empty.
#include "datasources/DataSource.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/SpectrumAnalyzer.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class TVtSpectrum;

class TVtSpectrumData : public TvtDataSource
{
    Q_OBJECT
    Q_PROPERTY(int MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(int ItemCount READ ItemCount WRITE SetItemCount)

public:
    static constexpr int kDefaultItemCount = 20;
    // The interval once the capture has failed (it does not come back).
    static constexpr int kIdleInterval = 1000;
    static constexpr int kMaxItemCount = 1023;
    static constexpr int kBins = vt::audio::SpectrumAnalyzer::kBins;
    // Calibration of the analyser's bin values (|X| / N) to the scale the
    // band formula expects: with it a sine's peak bin reads the sine's
    // amplitude, so that a full-scale sine lifts its band to the top.
    static constexpr double kMagnitudeScale = 4.0;

    // Captures the default output (CreateLoopbackCapture).
    explicit TVtSpectrumData(QObject *AOwner = nullptr);
    // Reads from the given capture instead (tests); null captures nothing.
    TVtSpectrumData(QObject *AOwner, std::unique_ptr<vt::audio::AudioCapture> capture);
    ~TVtSpectrumData() override;

    int MaxHeight() const { return m_maxHeight; }
    // Below 0 counts as 0 (every band then has height 1).
    void SetMaxHeight(int v);
    int ItemCount() const { return int(m_values.size()); }
    // Resizes the bands (new ones 0); 0 is ignored, anything else is
    // clamped to 1 .. 1023.
    void SetItemCount(int v);

    const QVector<int> &Values() const { return m_values; }
    const QVector<int> &Percents() const { return m_percents; }
    int DefaultInterval() const override { return 50; }

    vt::audio::AudioCapture *capture() const { return m_capture.get(); }

    // One tick: the newest frames' spectrum folded into the bands, the
    // labels set when objects are bound, the views repainted. Nothing while
    // the capture is not running.
    void UpdateLabels() override;

    // The labels the source publishes with its current item count.
    QStringList LabelNames() const;
    // The labels any spectrum source may publish (Percent0 .. Percent1022).
    static QStringList AllLabelNames();

    // ---- views ------------------------------------------------------------
    // Kept by TVtSpectrum when it binds and unbinds; not owned.
    void AddView(TVtSpectrum *view);
    void RemoveView(TVtSpectrum *view);
    QList<TVtSpectrum *> Views() const;

    // ---- the band formula -------------------------------------------------
    // The last bin of each of n bands: bin 2^(k * 10 / (n - 1)) truncated, at
    // most 1023, at least one past the band before (one band: 1023).
    static QVector<int> BandEnds(int n);
    // Sets each element of values (its size is the band count) from the
    // magnitudes of kBins bins (already calibrated).
    static void FoldBands(const float *magnitudes, int maxHeight, QVector<int> &values);
    // The same with the band ends of values' size already worked out.
    static void FoldBands(const float *magnitudes, int maxHeight, QVector<int> &values, const QVector<int> &ends);
    // A height in percent of maxHeight, rounded half to even; 0 without a
    // height to compare with.
    static int PercentOf(int height, int maxHeight);

private:
    std::unique_ptr<vt::audio::AudioCapture> m_capture;
    std::unique_ptr<vt::audio::SpectrumAnalyzer> m_analyzer;
    int m_maxHeight = 100;
    QVector<int> m_values;
    QVector<int> m_percents;
    QList<QPointer<TVtSpectrum>> m_views;
    // A reading's frames, its spectrum and the band ends of the item count.
    std::vector<float> m_frames;
    std::vector<float> m_magnitudes;
    QVector<int> m_bandEnds;
    bool m_failureLogged = false;
};
