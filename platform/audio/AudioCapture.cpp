/*
 * Mixes captured sound to mono in a ring buffer, copies the newest part of it out on request, and
 * decides which capture a caller gets. Pushes and reads take the same mutex, so the writer and the
 * readers may be on different threads. A factory that has been set takes the place of the sound
 * server's capture. SignalCapture fills the same kind of buffer with samples handed to it or
 * computed from a running phase.
 */
#include "platform/audio/AudioCapture.h"

#include "platform/audio/PulseLoopbackCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt::audio {

namespace {

std::mutex factoryMutex;
AudioCaptureFactory &factory()
{
    static AudioCaptureFactory f;
    return f;
}

} // namespace

// ---- ring buffer --------------------------------------------------------------

MonoRingBuffer::MonoRingBuffer(int capacityFrames) : m_data(size_t(std::max(1, capacityFrames)), 0.0f)
{
}

void MonoRingBuffer::push(const float *interleaved, int frames, int channels)
{
    if (!interleaved || frames <= 0 || channels <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const float scale = 1.0f / float(channels);
    for (int f = 0; f < frames; ++f) {
        float sum = 0;
        const float *frame = interleaved + size_t(f) * size_t(channels);
        for (int c = 0; c < channels; ++c)
            sum += frame[c];
        // A NaN or infinite sum is stored as silence, so that it does not reach the readers.
        // Stereo samples 0.5 and 0.1 are stored as 0.3.
        m_data[m_next] = std::isfinite(sum) ? sum * scale : 0.0f;
        m_next = (m_next + 1) % m_data.size();
    }
    m_written += frames;
}

void MonoRingBuffer::readNewest(float *out, int frames) const
{
    if (!out || frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 capacity = qint64(m_data.size());
    const qint64 wanted = std::min<qint64>(frames, capacity);
    const qint64 available = std::min<qint64>(wanted, m_written);
    // Leading zeros for what was never captured (or lies past the capacity).
    const qint64 zeros = frames - available;
    std::fill(out, out + zeros, 0.0f);
    // m_next is the slot after the newest frame. With capacity 4 and 6 frames pushed it is 2, so
    // reading 3 starts at (2 + 4 - 3) % 4 = 3 and goes on to 0 and 1.
    size_t at = (m_next + m_data.size() - size_t(available)) % m_data.size();
    for (qint64 i = 0; i < available; ++i) {
        out[zeros + i] = m_data[at];
        at = (at + 1) % m_data.size();
    }
}

void MonoRingBuffer::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fill(m_data.begin(), m_data.end(), 0.0f);
    m_next = 0;
    m_written = 0;
}

qint64 MonoRingBuffer::framesWritten() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

// ---- factory ------------------------------------------------------------------

std::unique_ptr<AudioCapture> CreateLoopbackCapture()
{
    AudioCaptureFactory f;
    {
        // Only the copy is made under the lock, so the factory may itself call
        // SetLoopbackCaptureFactory without deadlock.
        std::lock_guard<std::mutex> lock(factoryMutex);
        f = factory();
    }
    if (f)
        return f();
    return std::make_unique<PulseLoopbackCapture>();
}

void SetLoopbackCaptureFactory(AudioCaptureFactory f)
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    factory() = std::move(f);
}

// ---- test capture -------------------------------------------------------------

SignalCapture::SignalCapture(int sampleRate, State state)
    : m_state(state), m_rate(std::max(1, sampleRate)), m_ring(std::max(2048, m_rate))
{
}

QString SignalCapture::error() const
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

void SignalCapture::setState(State state, const QString &error)
{
    {
        // The text is set before the state, so a reader that sees the new state finds its error.
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_error = error;
    }
    m_state.store(state);
}

void SignalCapture::feed(const std::vector<float> &frames)
{
    m_ring.push(frames.data(), int(frames.size()), 1);
}

void SignalCapture::feedSine(double amplitude, double hz, int frames)
{
    std::vector<float> samples(size_t(std::max(0, frames)));
    for (float &s : samples) {
        // The phase carries on between calls, so sines of one frequency fed in pieces join without
        // a jump.
        s = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(m_phase) / double(m_rate)));
        ++m_phase;
    }
    feed(samples);
}

void SignalCapture::feedSilence(int frames)
{
    feed(std::vector<float>(size_t(std::max(0, frames)), 0.0f));
    m_phase += std::max(0, frames);
}

} // namespace vt::audio
