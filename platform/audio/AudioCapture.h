#pragma once
// Loopback capture of what the computer plays: the interface the spectrum
// source reads from, a ring buffer of mono frames shared by the captures,
// and a capture that tests fill with signals of their own.
//
// A capture records on a thread of its own and keeps the newest second of
// sound, mixed to mono, in its ring buffer; readers take the newest frames
// from any thread.
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vt::audio {

// Frames mixed to mono, the newest kept; thread-safe.
class MonoRingBuffer
{
public:
    explicit MonoRingBuffer(int capacityFrames = 48000);

    // Interleaved frames of `channels` channels (1 or more); each frame is
    // the mean of its channels.
    void push(const float *interleaved, int frames, int channels);
    // The newest `frames` frames, oldest first, into out; zeros before the
    // first frame captured. More than the capacity is clamped to it and the
    // rest of out is zeroed.
    void readNewest(float *out, int frames) const;
    void clear();
    // Frames pushed since the buffer was made or cleared.
    qint64 framesWritten() const;

private:
    mutable std::mutex m_mutex;
    std::vector<float> m_data;
    size_t m_next = 0;
    qint64 m_written = 0;
};

class AudioCapture
{
public:
    enum class State { Starting, Running, Failed, Stopped };

    virtual ~AudioCapture() = default;
    virtual State state() const = 0;
    bool isStarted() const { return state() == State::Running; }
    // Why the capture failed; empty otherwise.
    virtual QString error() const = 0;
    // Frames per second of what is captured.
    virtual int sampleRate() const = 0;
    // The newest frames, mono, oldest first (zeros where none was captured).
    virtual void readNewest(float *out, int frames) const = 0;
};

using AudioCaptureFactory = std::function<std::unique_ptr<AudioCapture>()>;

// A new capture of the default output (its monitor): the sound server's,
// unless a factory was set. Never blocks: connecting happens on the
// capture's own thread, and a missing server shows as State::Failed.
std::unique_ptr<AudioCapture> CreateLoopbackCapture();
// Tests: every capture made afterwards comes from the factory (empty: the
// sound server's again).
void SetLoopbackCaptureFactory(AudioCaptureFactory factory);

// Tests: a capture whose state, rate and frames the test sets.
class SignalCapture : public AudioCapture
{
public:
    explicit SignalCapture(int sampleRate = 48000, State state = State::Running);

    State state() const override { return m_state.load(); }
    QString error() const override;
    int sampleRate() const override { return m_rate; }
    void readNewest(float *out, int frames) const override { m_ring.readNewest(out, frames); }

    void setState(State state, const QString &error = QString());
    // Mono frames appended as if they had just been captured.
    void feed(const std::vector<float> &frames);
    // A sine of the amplitude (1 is full scale) and frequency, `frames` long.
    void feedSine(double amplitude, double hz, int frames);
    void feedSilence(int frames);

private:
    std::atomic<State> m_state;
    int m_rate;
    mutable std::mutex m_errorMutex;
    QString m_error;
    MonoRingBuffer m_ring;
    qint64 m_phase = 0;
};

} // namespace vt::audio
