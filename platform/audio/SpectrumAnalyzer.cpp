/*
 * Computes a windowed FFT through FFTW, which is fetched at run time rather than linked. The
 * constructor builds the window, the two buffers and a plan tied to those buffers; analyze then
 * only fills the input, executes the plan and scales the result. The function table and the
 * planner lock are shared by all analysers, while buffers and plan belong to one object, so a
 * single analyser must not run analyze on two threads at once.
 */
#include "platform/audio/SpectrumAnalyzer.h"

#include "platform/os/LazyLibrary.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>
#include <numbers>

namespace vt::audio {

namespace {

// The planner is not reentrant.
std::mutex plannerMutex;

// FFTW, loaded with the first analyser (only the spectrum source uses it).
struct FftwApi
{
    // decltype takes the exact signatures from fftw3.h without creating a link-time reference to
    // the library.
    decltype(&::fftwf_malloc) malloc = nullptr;
    decltype(&::fftwf_free) free = nullptr;
    decltype(&::fftwf_plan_dft_r2c_1d) plan_dft_r2c_1d = nullptr;
    decltype(&::fftwf_execute) execute = nullptr;
    decltype(&::fftwf_destroy_plan) destroy_plan = nullptr;
};

// The table, or null when the library cannot be loaded.
const FftwApi *fftw()
{
    static vt::os::LazyLibrary library(QStringLiteral("fftw3f"), 3);
    static FftwApi api;
    const bool ok = library.ensure([](vt::os::LazyLibrary &l) {
        l.take(api.malloc, "fftwf_malloc");
        l.take(api.free, "fftwf_free");
        l.take(api.plan_dft_r2c_1d, "fftwf_plan_dft_r2c_1d");
        l.take(api.execute, "fftwf_execute");
        l.take(api.destroy_plan, "fftwf_destroy_plan");
    });
    return ok ? &api : nullptr;
}

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
{
    // Dividing by kFrames, not kFrames - 1, gives the periodic Hann window: 0 at i = 0, 0.5 at
    // 512, 1 at 1024.
    for (int i = 0; i < kFrames; ++i)
        m_window[size_t(i)] = float(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / kFrames)));
    // Without the library every spectrum reads silence.
    const FftwApi *api = fftw();
    if (!api)
        return;
    std::lock_guard<std::mutex> lock(plannerMutex);
    m_in = static_cast<float *>(api->malloc(sizeof(float) * kFrames));
    // A real transform of 2048 samples yields 1025 complex values; analyze leaves out the last
    // one, at half the sample rate.
    auto *out = static_cast<fftwf_complex *>(api->malloc(sizeof(fftwf_complex) * (kFrames / 2 + 1)));
    m_out = out;
    if (m_in && out)
        m_plan = api->plan_dft_r2c_1d(kFrames, m_in, out, FFTW_ESTIMATE);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    const FftwApi *api = fftw();
    if (!api)
        return;
    std::lock_guard<std::mutex> lock(plannerMutex);
    if (m_plan)
        api->destroy_plan(static_cast<fftwf_plan>(m_plan));
    api->free(m_out);
    api->free(m_in);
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
    // A non-null plan implies that the table was loaded. Executing needs no planner lock.
    fftw()->execute(static_cast<fftwf_plan>(m_plan));
    const auto *out = static_cast<const fftwf_complex *>(m_out);
    for (int k = 0; k < kBins; ++k)
        magnitudes[k] = std::hypot(out[k][0], out[k][1]) / float(kFrames);
}

} // namespace vt::audio
