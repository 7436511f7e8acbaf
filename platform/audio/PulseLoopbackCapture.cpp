#include "platform/audio/PulseLoopbackCapture.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace vt::audio {

namespace {

QString libraryError(pa_context *c, const char *what)
{
    const int code = c ? pa_context_errno(c) : PA_ERR_UNKNOWN;
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromUtf8(pa_strerror(code));
}

} // namespace

PulseLoopbackCapture::PulseLoopbackCapture(const QString &device) : m_device(device.toUtf8())
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        fail(QStringLiteral("no sound-server main loop"));
        return;
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Vantora spectrum");
    if (!m_context) {
        fail(QStringLiteral("no sound-server context"));
        return;
    }
    pa_context_set_state_callback(m_context, &PulseLoopbackCapture::contextState, this);
    // Never start a server of our own: without one the spectrum stays empty.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        fail(libraryError(m_context, "cannot reach the sound server"));
        return;
    }
    if (pa_threaded_mainloop_start(m_loop) < 0)
        fail(QStringLiteral("cannot start the sound-server thread"));
}

PulseLoopbackCapture::~PulseLoopbackCapture()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    if (m_stream)
        pa_stream_unref(m_stream);
    if (m_context)
        pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
}

QString PulseLoopbackCapture::error() const
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

void PulseLoopbackCapture::fail(const QString &why)
{
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        if (m_error.isEmpty())
            m_error = why;
    }
    m_state.store(State::Failed);
}

// The callbacks run on the main-loop thread.

void PulseLoopbackCapture::contextState(pa_context *c, void *userdata)
{
    auto *self = static_cast<PulseLoopbackCapture *>(userdata);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        // The server's own sample rate and channel count, so that it need
        // not convert what it plays.
        if (pa_operation *op = pa_context_get_server_info(c, &PulseLoopbackCapture::serverInfo, self))
            pa_operation_unref(op);
        else
            self->fail(libraryError(c, "cannot ask the sound server"));
        break;
    case PA_CONTEXT_FAILED: self->fail(libraryError(c, "no sound server")); break;
    case PA_CONTEXT_TERMINATED:
        if (self->m_state.load() != State::Failed)
            self->m_state.store(State::Stopped);
        break;
    default: break;
    }
}

void PulseLoopbackCapture::serverInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *self = static_cast<PulseLoopbackCapture *>(userdata);
    unsigned rate = 48000;
    int channels = 2;
    if (info && pa_sample_spec_valid(&info->sample_spec)) {
        rate = info->sample_spec.rate;
        channels = std::clamp<int>(info->sample_spec.channels, 1, 8);
    }
    self->openStream(rate, channels);
}

void PulseLoopbackCapture::openStream(unsigned rate, int channels)
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = rate;
    spec.channels = uint8_t(channels);
    m_stream = pa_stream_new(m_context, "Spectrum", &spec, nullptr);
    if (!m_stream) {
        fail(libraryError(m_context, "cannot make a record stream"));
        return;
    }
    m_rate.store(int(rate));
    m_channels = channels;
    pa_stream_set_state_callback(m_stream, &PulseLoopbackCapture::streamState, this);
    pa_stream_set_read_callback(m_stream, &PulseLoopbackCapture::streamRead, this);
    // Small fragments: the spectrum is read every 50 ms and should show
    // what plays now.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(20 * 1000, &spec));
    if (pa_stream_connect_record(m_stream, m_device.constData(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
        fail(libraryError(m_context, "cannot record the sound output"));
}

void PulseLoopbackCapture::streamState(pa_stream *s, void *userdata)
{
    auto *self = static_cast<PulseLoopbackCapture *>(userdata);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY: self->m_state.store(State::Running); break;
    case PA_STREAM_FAILED:
        self->fail(libraryError(pa_stream_get_context(s), "the sound output cannot be recorded"));
        break;
    case PA_STREAM_TERMINATED:
        if (self->m_state.load() != State::Failed)
            self->m_state.store(State::Stopped);
        break;
    default: break;
    }
}

void PulseLoopbackCapture::streamRead(pa_stream *s, size_t, void *userdata)
{
    auto *self = static_cast<PulseLoopbackCapture *>(userdata);
    const size_t frameBytes = sizeof(float) * size_t(self->m_channels);
    while (pa_stream_readable_size(s) > 0) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
            return;
        // A hole (data null) is silence the server did not send.
        if (data)
            self->m_ring.push(static_cast<const float *>(data), int(bytes / frameBytes), self->m_channels);
        pa_stream_drop(s);
    }
}

} // namespace vt::audio
