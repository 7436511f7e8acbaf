#pragma once
// Loopback capture through the PulseAudio client library: the monitor of the
// default sink (PipeWire's PulseAudio server serves it as well), recorded as
// 32-bit floats at the server's own rate and channel count on the library's
// threaded main loop, mixed to mono into the ring buffer.
//
// Nothing here waits on the server: construction only starts the loop, and
// a server that is missing or refuses shows as State::Failed with the
// library's reason. Destruction stops the loop thread.
#include "platform/audio/AudioCapture.h"

struct pa_context;
struct pa_server_info;
struct pa_stream;
struct pa_threaded_mainloop;

namespace vt::audio {

class PulseLoopbackCapture : public AudioCapture
{
public:
    // The source to record; the default sink's monitor unless given.
    explicit PulseLoopbackCapture(const QString &device = QStringLiteral("@DEFAULT_MONITOR@"));
    ~PulseLoopbackCapture() override;
    PulseLoopbackCapture(const PulseLoopbackCapture &) = delete;
    PulseLoopbackCapture &operator=(const PulseLoopbackCapture &) = delete;

    State state() const override { return m_state.load(); }
    QString error() const override;
    int sampleRate() const override { return m_rate.load(); }
    void readNewest(float *out, int frames) const override { m_ring.readNewest(out, frames); }
    // Frames captured so far.
    qint64 framesCaptured() const { return m_ring.framesWritten(); }

private:
    static void contextState(pa_context *c, void *self);
    static void serverInfo(pa_context *c, const pa_server_info *info, void *self);
    static void streamState(pa_stream *s, void *self);
    static void streamRead(pa_stream *s, size_t bytes, void *self);
    void fail(const QString &why);
    void openStream(unsigned rate, int channels);

    QByteArray m_device;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    std::atomic<State> m_state{State::Starting};
    std::atomic<int> m_rate{48000};
    int m_channels = 2;
    mutable std::mutex m_errorMutex;
    QString m_error;
    MonoRingBuffer m_ring{96000};
};

} // namespace vt::audio
