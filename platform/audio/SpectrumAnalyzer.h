#pragma once
// The magnitude spectrum of 2048 frames: Hann-windowed, transformed with
// FFTW, 1024 bins of which bin k stands for k * rate / 2048 Hz. Bin values
// are |X[k]| / 2048, so a sine of amplitude A centred on a bin reads A / 4
// there (the window halves it, and the other half lies in the negative
// frequencies).
#include <array>

namespace vt::audio {

class SpectrumAnalyzer
{
public:
    static constexpr int kFrames = 2048;
    static constexpr int kBins = 1024;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer &) = delete;
    SpectrumAnalyzer &operator=(const SpectrumAnalyzer &) = delete;

    // frames: kFrames mono samples, oldest first; magnitudes: kBins values.
    void analyze(const float *frames, float *magnitudes);

private:
    float *m_in = nullptr;
    void *m_out = nullptr;
    void *m_plan = nullptr;
    std::array<float, kFrames> m_window{};
};

} // namespace vt::audio
