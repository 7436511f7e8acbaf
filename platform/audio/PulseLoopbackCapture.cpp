/*
 * Records the sound output through the PulseAudio client library and feeds it to the mono ring
 * buffer. The constructor only loads the library, starts the connection and starts the main-loop
 * thread; the rest is a chain of callbacks on that thread. A ready context asks for the server's
 * format, the answer opens the record stream, a ready stream sets the state to Running, and
 * arriving data is pushed to the ring. A failure on the way ends in fail(), which keeps the first
 * message, and the destructor takes down whatever had been made by then.
 */
#include "platform/audio/PulseLoopbackCapture.h"

#include "platform/os/LazyLibrary.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace vt::audio {

namespace {

// The sound server's client library, loaded with the first capture: it and
// its own dependencies (codecs, D-Bus, systemd) stay out of a program whose
// themes show no spectrum.
struct PulseApi
{
    // The types come from the library's own declarations through decltype, which does not evaluate
    // its operand, so naming the functions here creates no link-time need for the library. The
    // pointers stay null until loadPulse() fills them.
    decltype(&::pa_context_connect) context_connect = nullptr;
    decltype(&::pa_context_disconnect) context_disconnect = nullptr;
    decltype(&::pa_context_errno) context_errno = nullptr;
    decltype(&::pa_context_get_server_info) context_get_server_info = nullptr;
    decltype(&::pa_context_get_state) context_get_state = nullptr;
    decltype(&::pa_context_new) context_new = nullptr;
    decltype(&::pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&::pa_context_unref) context_unref = nullptr;
    decltype(&::pa_operation_unref) operation_unref = nullptr;
    decltype(&::pa_sample_spec_valid) sample_spec_valid = nullptr;
    decltype(&::pa_stream_connect_record) stream_connect_record = nullptr;
    decltype(&::pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&::pa_stream_drop) stream_drop = nullptr;
    decltype(&::pa_stream_get_context) stream_get_context = nullptr;
    decltype(&::pa_stream_get_state) stream_get_state = nullptr;
    decltype(&::pa_stream_new) stream_new = nullptr;
    decltype(&::pa_stream_peek) stream_peek = nullptr;
    decltype(&::pa_stream_readable_size) stream_readable_size = nullptr;
    decltype(&::pa_stream_set_read_callback) stream_set_read_callback = nullptr;
    decltype(&::pa_stream_set_state_callback) stream_set_state_callback = nullptr;
    decltype(&::pa_stream_unref) stream_unref = nullptr;
    decltype(&::pa_strerror) strerror = nullptr;
    decltype(&::pa_threaded_mainloop_free) threaded_mainloop_free = nullptr;
    decltype(&::pa_threaded_mainloop_get_api) threaded_mainloop_get_api = nullptr;
    decltype(&::pa_threaded_mainloop_lock) threaded_mainloop_lock = nullptr;
    decltype(&::pa_threaded_mainloop_new) threaded_mainloop_new = nullptr;
    decltype(&::pa_threaded_mainloop_start) threaded_mainloop_start = nullptr;
    decltype(&::pa_threaded_mainloop_stop) threaded_mainloop_stop = nullptr;
    decltype(&::pa_threaded_mainloop_unlock) threaded_mainloop_unlock = nullptr;
    decltype(&::pa_usec_to_bytes) usec_to_bytes = nullptr;
};

vt::os::LazyLibrary &library()
{
    static vt::os::LazyLibrary instance(QStringLiteral("pulse"), 0);
    return instance;
}

PulseApi &table()
{
    static PulseApi api;
    return api;
}

bool loadPulse()
{
    // Each name must be that of the function whose type the field was declared with: the compiler
    // cannot check a symbol looked up by its text.
    return library().ensure([](vt::os::LazyLibrary &l) {
        PulseApi &api = table();
        l.take(api.context_connect, "pa_context_connect");
        l.take(api.context_disconnect, "pa_context_disconnect");
        l.take(api.context_errno, "pa_context_errno");
        l.take(api.context_get_server_info, "pa_context_get_server_info");
        l.take(api.context_get_state, "pa_context_get_state");
        l.take(api.context_new, "pa_context_new");
        l.take(api.context_set_state_callback, "pa_context_set_state_callback");
        l.take(api.context_unref, "pa_context_unref");
        l.take(api.operation_unref, "pa_operation_unref");
        l.take(api.sample_spec_valid, "pa_sample_spec_valid");
        l.take(api.stream_connect_record, "pa_stream_connect_record");
        l.take(api.stream_disconnect, "pa_stream_disconnect");
        l.take(api.stream_drop, "pa_stream_drop");
        l.take(api.stream_get_context, "pa_stream_get_context");
        l.take(api.stream_get_state, "pa_stream_get_state");
        l.take(api.stream_new, "pa_stream_new");
        l.take(api.stream_peek, "pa_stream_peek");
        l.take(api.stream_readable_size, "pa_stream_readable_size");
        l.take(api.stream_set_read_callback, "pa_stream_set_read_callback");
        l.take(api.stream_set_state_callback, "pa_stream_set_state_callback");
        l.take(api.stream_unref, "pa_stream_unref");
        l.take(api.strerror, "pa_strerror");
        l.take(api.threaded_mainloop_free, "pa_threaded_mainloop_free");
        l.take(api.threaded_mainloop_get_api, "pa_threaded_mainloop_get_api");
        l.take(api.threaded_mainloop_lock, "pa_threaded_mainloop_lock");
        l.take(api.threaded_mainloop_new, "pa_threaded_mainloop_new");
        l.take(api.threaded_mainloop_start, "pa_threaded_mainloop_start");
        l.take(api.threaded_mainloop_stop, "pa_threaded_mainloop_stop");
        l.take(api.threaded_mainloop_unlock, "pa_threaded_mainloop_unlock");
        l.take(api.usec_to_bytes, "pa_usec_to_bytes");
    });
}

// Only called once loadPulse() succeeded.
const PulseApi &pa()
{
    return table();
}

QString libraryError(pa_context *c, const char *what)
{
    // The error code belongs to the context and describes its last failed call, so this has to run
    // before another call on that context can replace it. Without a context the text is that of an
    // unknown error.
    const int code = c ? pa().context_errno(c) : PA_ERR_UNKNOWN;
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromUtf8(pa().strerror(code));
}

} // namespace

PulseLoopbackCapture::PulseLoopbackCapture(const QString &device) : m_device(device.toUtf8())
{
    // Nothing below may run when loading fails, as the table's pointers cannot be relied on.
    // m_loop is then never assigned here, and the destructor returns at once on a null loop
    // without calling into the library.
    if (!loadPulse()) {
        fail(QStringLiteral("no sound-server client library: ") + library().error());
        return;
    }
    m_loop = pa().threaded_mainloop_new();
    if (!m_loop) {
        fail(QStringLiteral("no sound-server main loop"));
        return;
    }
    m_context = pa().context_new(pa().threaded_mainloop_get_api(m_loop), "Vantora spectrum");
    if (!m_context) {
        fail(QStringLiteral("no sound-server context"));
        return;
    }
    // The callback is set before connecting so that no state change is missed. No lock is needed
    // up to the start of the loop, because its thread does not run yet.
    pa().context_set_state_callback(m_context, &PulseLoopbackCapture::contextState, this);
    // Never start a server of our own: without one the spectrum stays empty.
    if (pa().context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        fail(libraryError(m_context, "cannot reach the sound server"));
        return;
    }
    // From here on the context belongs to the loop's thread as well, and code on other threads
    // must hold the loop's lock to touch it. The constructor returns without waiting for the
    // connection; its outcome shows later in the state.
    if (pa().threaded_mainloop_start(m_loop) < 0)
        fail(QStringLiteral("cannot start the sound-server thread"));
}

PulseLoopbackCapture::~PulseLoopbackCapture()
{
    if (!m_loop)
        return;
    // The lock keeps the loop's thread out of the callbacks while they are being removed.
    pa().threaded_mainloop_lock(m_loop);
    if (m_stream) {
        // Disconnecting changes the state, which would call back into an object that is being
        // destroyed, so the callbacks are removed first. The same order holds for the context
        // below.
        pa().stream_set_state_callback(m_stream, nullptr, nullptr);
        pa().stream_set_read_callback(m_stream, nullptr, nullptr);
        pa().stream_disconnect(m_stream);
    }
    if (m_context) {
        pa().context_set_state_callback(m_context, nullptr, nullptr);
        pa().context_disconnect(m_context);
    }
    // The lock must be released before stopping: stop waits for the loop's thread to end, and that
    // thread needs the lock to get there.
    pa().threaded_mainloop_unlock(m_loop);
    pa().threaded_mainloop_stop(m_loop);
    // With the thread gone the last references can be dropped without the lock. The loop is freed
    // last, since the stream and the context use its API.
    if (m_stream)
        pa().stream_unref(m_stream);
    if (m_context)
        pa().context_unref(m_context);
    pa().threaded_mainloop_free(m_loop);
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
        // The first reason is kept, because later failures are often consequences of it. The text
        // is stored before the state, so a reader that sees Failed also finds a message.
        if (m_error.isEmpty())
            m_error = why;
    }
    m_state.store(State::Failed);
}

// The callbacks run on the main-loop thread.

void PulseLoopbackCapture::contextState(pa_context *c, void *userdata)
{
    auto *self = static_cast<PulseLoopbackCapture *>(userdata);
    // Dropping the operation's reference after the request does not cancel it; the answer still
    // arrives in serverInfo().
    switch (pa().context_get_state(c)) {
    case PA_CONTEXT_READY:
        // The server's own sample rate and channel count, so that it need
        // not convert what it plays.
        if (pa_operation *op = pa().context_get_server_info(c, &PulseLoopbackCapture::serverInfo, self))
            pa().operation_unref(op);
        else
            self->fail(libraryError(c, "cannot ask the sound server"));
        break;
    case PA_CONTEXT_FAILED: self->fail(libraryError(c, "no sound server")); break;
    case PA_CONTEXT_TERMINATED:
        // A connection that ends after a failure stays Failed, so that its error text keeps
        // matching the state.
        if (self->m_state.load() != State::Failed)
            self->m_state.store(State::Stopped);
        break;
    default: break;
    }
}

void PulseLoopbackCapture::serverInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *self = static_cast<PulseLoopbackCapture *>(userdata);
    // These values stand when the server gives no answer or an invalid format: 48000 frames per
    // second in stereo. A channel count above 8 is cut to 8, and the stream is then opened with 8.
    unsigned rate = 48000;
    int channels = 2;
    if (info && pa().sample_spec_valid(&info->sample_spec)) {
        rate = info->sample_spec.rate;
        channels = std::clamp<int>(info->sample_spec.channels, 1, 8);
    }
    self->openStream(rate, channels);
}

void PulseLoopbackCapture::openStream(unsigned rate, int channels)
{
    pa_sample_spec spec;
    // Floats in the machine's own byte order, which is what lets streamRead() cast the bytes to
    // float without converting them.
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = rate;
    spec.channels = uint8_t(channels);
    m_stream = pa().stream_new(m_context, "Spectrum", &spec, nullptr);
    if (!m_stream) {
        fail(libraryError(m_context, "cannot make a record stream"));
        return;
    }
    // Rate and channel count are set before the read callback is installed, since streamRead()
    // divides by a frame size made from m_channels. The rate is stored atomically because other
    // threads may ask for it.
    m_rate.store(int(rate));
    m_channels = channels;
    pa().stream_set_state_callback(m_stream, &PulseLoopbackCapture::streamState, this);
    pa().stream_set_read_callback(m_stream, &PulseLoopbackCapture::streamRead, this);
    // Small fragments: the spectrum is read every 50 ms and should show
    // what plays now.
    pa_buffer_attr attr;
    // The value -1 leaves a field to the server. Only maxlength and fragsize matter for recording;
    // the other three concern playback.
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // 20 ms of sound in bytes: at 48000 frames per second in stereo that is 960 frames of 8 bytes,
    // 7680 bytes.
    attr.fragsize = uint32_t(pa().usec_to_bytes(20 * 1000, &spec));
    // Recording the monitor must not keep an idle output awake: once nothing
    // has played for the server's idle time it suspends the output, the
    // monitor sends nothing and this thread sleeps until sound plays again
    // (the ring then holds the silence that came before).
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    if (pa().stream_connect_record(m_stream, m_device.constData(), &attr, flags) < 0)
        fail(libraryError(m_context, "cannot record the sound output"));
}

void PulseLoopbackCapture::streamState(pa_stream *s, void *userdata)
{
    auto *self = static_cast<PulseLoopbackCapture *>(userdata);
    switch (pa().stream_get_state(s)) {
    // Only here does the capture count as started; a ready context alone leaves the state as it
    // was.
    case PA_STREAM_READY: self->m_state.store(State::Running); break;
    case PA_STREAM_FAILED:
        self->fail(libraryError(pa().stream_get_context(s), "the sound output cannot be recorded"));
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
    // One callback may find several fragments waiting, so they are taken until none is left.
    while (pa().stream_readable_size(s) > 0) {
        const void *data = nullptr;
        size_t bytes = 0;
        // Zero bytes mean that there is nothing to read, and such a peek must not be followed by a
        // drop.
        if (pa().stream_peek(s, &data, &bytes) < 0 || bytes == 0)
            return;
        // A hole (data null) is silence the server did not send.
        if (data)
            self->m_ring.push(static_cast<const float *>(data), int(bytes / frameBytes), self->m_channels);
        // A hole is dropped too: without the drop the next peek would return the same fragment and
        // the loop would not end. Nothing is pushed for it, so the ring does not advance.
        pa().stream_drop(s);
    }
}

} // namespace vt::audio
