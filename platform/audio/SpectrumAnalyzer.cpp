#include "platform/audio/SpectrumAnalyzer.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>
#include <numbers>

namespace vt::audio {

namespace {

// The planner is not reentrant.
std::mutex plannerMutex;

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
{
    for (int i = 0; i < kFrames; ++i)
        m_window[size_t(i)] = float(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / kFrames)));
    std::lock_guard<std::mutex> lock(plannerMutex);
    m_in = static_cast<float *>(fftwf_malloc(sizeof(float) * kFrames));
    auto *out = static_cast<fftwf_complex *>(fftwf_malloc(sizeof(fftwf_complex) * (kFrames / 2 + 1)));
    m_out = out;
    if (m_in && out)
        m_plan = fftwf_plan_dft_r2c_1d(kFrames, m_in, out, FFTW_ESTIMATE);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    std::lock_guard<std::mutex> lock(plannerMutex);
    if (m_plan)
        fftwf_destroy_plan(static_cast<fftwf_plan>(m_plan));
    fftwf_free(m_out);
    fftwf_free(m_in);
}

void SpectrumAnalyzer::analyze(const float *frames, float *magnitudes)
{
    if (!magnitudes)
        return;
    if (!frames || !m_plan) {
        for (int k = 0; k < kBins; ++k)
            magnitudes[k] = 0;
        return;
    }
    for (int i = 0; i < kFrames; ++i)
        m_in[i] = frames[i] * m_window[size_t(i)];
    fftwf_execute(static_cast<fftwf_plan>(m_plan));
    const auto *out = static_cast<const fftwf_complex *>(m_out);
    for (int k = 0; k < kBins; ++k)
        magnitudes[k] = std::hypot(out[k][0], out[k][1]) / float(kFrames);
}

} // namespace vt::audio
