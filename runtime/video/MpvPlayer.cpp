#include "runtime/video/MpvPlayer.h"

#include "foundation/DebugLog.h"
#include "runtime/video/MpvLibrary.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>


namespace {

QString &audioOutput()
{
    static QString ao;
    return ao;
}

} // namespace

// Paints the frame mpv drew last, and asks for a new one at a new size.
class MpvSurface : public QWidget
{
public:
    explicit MpvSurface(MpvPlayer *player) : m_player(player)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QPointer<MpvPlayer> m_player;
};

// The properties the player reads, observed: mpv tells each change with an
// event, so that reading them (the wallpaper's tick asks every 10 ms) costs
// no round trip to mpv's core.
enum ObservedProperty : uint64_t { Pause = 1, IdleActive, Duration, TimePos, Mute, Volume, Speed, DWidth, DHeight };

struct MpvPlayer::Impl
{
    const MpvApi *api = nullptr;
    mpv_handle *mpv = nullptr;
    mpv_render_context *render = nullptr;
    // Usually reparented into the wallpaper window, which may free it first.
    QPointer<MpvSurface> surface;
    QImage frame;
    QString file;
    bool stopped = true;
    bool awaitingStart = false;
    qint64 framesDrawn = 0;

    // The observed values as mpv last told them (or as this player set them
    // since: a setter's value holds until mpv tells otherwise).
    bool paused = false;
    bool idleActive = true;
    double durationSeconds = 0;
    double timePos = 0;
    bool muted = false;
    double volumeLevel = 100;
    double speed = 1;
    qint64 dwidth = 0;
    qint64 dheight = 0;

    void observe()
    {
        const struct
        {
            ObservedProperty id;
            const char *name;
            mpv_format format;
        } props[] = {
            {Pause, "pause", MPV_FORMAT_FLAG},         {IdleActive, "idle-active", MPV_FORMAT_FLAG},
            {Duration, "duration", MPV_FORMAT_DOUBLE}, {TimePos, "time-pos", MPV_FORMAT_DOUBLE},
            {Mute, "mute", MPV_FORMAT_FLAG},           {Volume, "volume", MPV_FORMAT_DOUBLE},
            {Speed, "speed", MPV_FORMAT_DOUBLE},       {DWidth, "dwidth", MPV_FORMAT_INT64},
            {DHeight, "dheight", MPV_FORMAT_INT64},
        };
        for (const auto &p : props)
            api->observe_property(mpv, p.id, p.name, p.format);
    }
    void changed(const mpv_event &e)
    {
        const auto *p = static_cast<const mpv_event_property *>(e.data);
        const bool has = p && p->data;
        auto flag = [&] { return has && p->format == MPV_FORMAT_FLAG && *static_cast<int *>(p->data) != 0; };
        auto number = [&] { return has && p->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(p->data) : 0.0; };
        auto whole = [&] { return has && p->format == MPV_FORMAT_INT64 ? qint64(*static_cast<int64_t *>(p->data)) : 0; };
        switch (e.reply_userdata) {
        case Pause: paused = flag(); break;
        case IdleActive: idleActive = flag(); break;
        case Duration: durationSeconds = number(); break;
        case TimePos: timePos = number(); break;
        case Mute: muted = flag(); break;
        case Volume: volumeLevel = number(); break;
        case Speed: speed = has ? number() : speed; break;
        case DWidth: dwidth = whole(); break;
        case DHeight: dheight = whole(); break;
        default: break;
        }
    }

    void readStartFigures()
    {
        double v = 0;
        if (api->get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &v) >= 0)
            durationSeconds = v;
        int64_t w = 0;
        int64_t h = 0;
        if (api->get_property(mpv, "dwidth", MPV_FORMAT_INT64, &w) >= 0
            && api->get_property(mpv, "dheight", MPV_FORMAT_INT64, &h) >= 0) {
            dwidth = w;
            dheight = h;
        }
    }
    void setDouble(const char *name, double v)
    {
        if (mpv)
            api->set_property_async(mpv, 0, name, MPV_FORMAT_DOUBLE, &v);
    }
    void setFlag(const char *name, bool on)
    {
        int v = on ? 1 : 0;
        if (mpv)
            api->set_property_async(mpv, 0, name, MPV_FORMAT_FLAG, &v);
    }
    void renderFrame();
};

void MpvPlayer::Impl::renderFrame()
{
    if (!render || !surface)
        return;
    const QSize size = surface->size() * surface->devicePixelRatioF();
    if (size.isEmpty())
        return;
    if (frame.size() != size) {
        frame = QImage(size, QImage::Format_RGB32);
        frame.fill(Qt::black);
    }
    int sw[2] = {size.width(), size.height()};
    size_t stride = size_t(frame.bytesPerLine());
    // mpv's frame timing would hold this thread until the frame is due: it
    // is drawn as soon as mpv has it, and mpv hands it over when it is due.
    int noWait = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sw},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("bgr0")}, // QImage::Format_RGB32 in memory
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &noWait},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    api->render_context_render(render, params);
    surface->update();
}

void MpvSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_player && !m_player->d->frame.isNull())
        p.drawImage(rect(), m_player->d->frame);
    else
        p.fillRect(rect(), Qt::black);
}

void MpvSurface::resizeEvent(QResizeEvent *)
{
    if (m_player)
        m_player->d->renderFrame();
}

void MpvPlayer::setAudioOutput(const QString &ao)
{
    audioOutput() = ao;
}

MpvPlayer::MpvPlayer(QObject *parent) : VideoPlayer(parent), d(std::make_unique<Impl>())
{
    d->surface = new MpvSurface(this);
    QString why;
    d->api = LoadMpv(&why);
    if (!d->api) {
        DebugLog(QStringLiteral("the video player cannot load libmpv: ") + why);
        return;
    }
    const MpvApi &mpv = *d->api;
    d->mpv = CreateMpvHandle(mpv);
    if (!d->mpv) {
        DebugLog(QStringLiteral("the video player could not be created"));
        return;
    }
    const struct
    {
        const char *name;
        const char *value;
    } options[] = {
        {"input-vo-keyboard", "no"},
        {"input-cursor", "no"},
        {"audio-display", "no"},
        // The wallpaper loops by seeking just before the end; should a tick
        // come late, mpv starts the file again itself instead of stopping.
        {"loop-file", "inf"},
        {"keepaspect", "yes"},
    };
    for (const auto &o : options)
        mpv.set_option_string(d->mpv, o.name, o.value);
    if (!audioOutput().isEmpty())
        mpv.set_option_string(d->mpv, "ao", audioOutput().toUtf8().constData());
    if (mpv.initialize(d->mpv) < 0) {
        DebugLog(QStringLiteral("the video player could not be started"));
        mpv.terminate_destroy(d->mpv);
        d->mpv = nullptr;
        return;
    }
    d->observe();
    mpv.set_wakeup_callback(
        d->mpv,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<MpvPlayer *>(self), &MpvPlayer::onEvents, Qt::QueuedConnection);
        },
        this);

    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv.render_context_create(&d->render, d->mpv, params) < 0) {
        DebugLog(QStringLiteral("the video player has no renderer"));
        d->render = nullptr;
        return;
    }
    mpv.render_context_set_update_callback(
        d->render,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<MpvPlayer *>(self), &MpvPlayer::onRenderUpdate,
                                      Qt::QueuedConnection);
        },
        this);
}

MpvPlayer::~MpvPlayer()
{
    // No callback may reach this object once it goes: both are cleared and
    // mpv's threads ended before the QObject part is destroyed (which drops
    // the calls already queued).
    if (d->render) {
        d->api->render_context_set_update_callback(d->render, nullptr, nullptr);
        d->api->render_context_free(d->render);
    }
    if (d->mpv) {
        d->api->set_wakeup_callback(d->mpv, nullptr, nullptr);
        d->api->terminate_destroy(d->mpv);
    }
    delete d->surface.data();
}

bool MpvPlayer::isValid() const
{
    return d->mpv && d->render;
}

void MpvPlayer::onEvents()
{
    while (d->mpv) {
        mpv_event *e = d->api->wait_event(d->mpv, 0);
        if (e->event_id == MPV_EVENT_NONE)
            break;
        if (e->event_id == MPV_EVENT_PROPERTY_CHANGE)
            d->changed(*e);
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART && d->awaitingStart) {
            d->awaitingStart = false;
            // What the start's listeners read, as it is now: its change
            // events may still be on their way.
            d->readStartFigures();
            Q_EMIT started();
        }
    }
}

void MpvPlayer::onRenderUpdate()
{
    if (d->render && (d->api->render_context_update(d->render) & MPV_RENDER_UPDATE_FRAME)) {
        d->renderFrame();
        ++d->framesDrawn;
    }
}

void MpvPlayer::open(const QString &file)
{
    if (!d->mpv)
        return;
    d->file = file;
    d->stopped = false;
    d->awaitingStart = true;
    const QByteArray path = file.toUtf8();
    const char *command[] = {"loadfile", path.constData(), "replace", nullptr};
    d->api->command(d->mpv, command);
    d->idleActive = false;
    d->timePos = 0;
    d->paused = false;
    d->setFlag("pause", false);
}

void MpvPlayer::play()
{
    if (!d->mpv)
        return;
    if (d->stopped && !d->file.isEmpty()) {
        open(d->file);
        return;
    }
    d->paused = false;
    d->setFlag("pause", false);
}

void MpvPlayer::pause()
{
    if (!d->mpv)
        return;
    d->paused = true;
    d->setFlag("pause", true);
}

void MpvPlayer::stop()
{
    if (!d->mpv)
        return;
    const char *command[] = {"stop", nullptr};
    d->api->command(d->mpv, command);
    d->stopped = true;
    d->awaitingStart = false;
}

VideoPlayer::State MpvPlayer::state() const
{
    if (!d->mpv || d->stopped || d->idleActive)
        return Stopped;
    return d->paused ? Paused : Playing;
}

double MpvPlayer::duration() const
{
    return d->durationSeconds;
}

double MpvPlayer::position() const
{
    return d->timePos;
}

void MpvPlayer::setPosition(double seconds)
{
    if (!d->mpv)
        return;
    d->timePos = seconds;
    d->setDouble("time-pos", seconds);
}

QSize MpvPlayer::videoSize() const
{
    return QSize(int(d->dwidth), int(d->dheight));
}

void MpvPlayer::setMute(bool on)
{
    if (!d->mpv)
        return;
    d->muted = on;
    d->setFlag("mute", on);
}

bool MpvPlayer::mute() const
{
    return d->mpv && d->muted;
}

void MpvPlayer::setVolume(int volume)
{
    if (!d->mpv)
        return;
    d->volumeLevel = qBound(0, volume, 100);
    d->setDouble("volume", d->volumeLevel);
}

int MpvPlayer::volume() const
{
    return d->mpv ? qRound(d->volumeLevel) : 0;
}

void MpvPlayer::setRate(double rate)
{
    if (!d->mpv)
        return;
    d->speed = rate;
    d->setDouble("speed", rate);
}

double MpvPlayer::rate() const
{
    return d->mpv ? d->speed : 0;
}

QWidget *MpvPlayer::surface() const
{
    return d->surface;
}

QImage MpvPlayer::lastFrame() const
{
    return d->frame;
}

qint64 MpvPlayer::framesDrawn() const
{
    return d->framesDrawn;
}
