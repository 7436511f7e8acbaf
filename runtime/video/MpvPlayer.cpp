#include "runtime/video/MpvPlayer.h"

#include "foundation/DebugLog.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <mpv/client.h>
#include <mpv/render.h>

#include <clocale>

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

struct MpvPlayer::Impl
{
    mpv_handle *mpv = nullptr;
    mpv_render_context *render = nullptr;
    // Usually reparented into the wallpaper window, which may free it first.
    QPointer<MpvSurface> surface;
    QImage frame;
    QString file;
    bool stopped = true;
    bool awaitingStart = false;

    double doubleProperty(const char *name) const
    {
        double v = 0;
        if (!mpv || mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &v) < 0)
            return 0;
        return v;
    }
    bool flagProperty(const char *name) const
    {
        int v = 0;
        if (!mpv || mpv_get_property(mpv, name, MPV_FORMAT_FLAG, &v) < 0)
            return false;
        return v != 0;
    }
    void setDouble(const char *name, double v)
    {
        if (mpv)
            mpv_set_property(mpv, name, MPV_FORMAT_DOUBLE, &v);
    }
    void setFlag(const char *name, bool on)
    {
        int v = on ? 1 : 0;
        if (mpv)
            mpv_set_property(mpv, name, MPV_FORMAT_FLAG, &v);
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
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sw},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("bgr0")}, // QImage::Format_RGB32 in memory
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(render, params);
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
    // libmpv refuses to start under a locale that writes numbers otherwise.
    std::setlocale(LC_NUMERIC, "C");
    d->mpv = mpv_create();
    if (!d->mpv) {
        DebugLog(QStringLiteral("the video player could not be created"));
        return;
    }
    const struct
    {
        const char *name;
        const char *value;
    } options[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"input-cursor", "no"},
        {"terminal", "no"},
        {"vo", "libmpv"},
        {"hwdec", "no"},
        {"access-references", "no"},
        {"demuxer-lavf-o", "protocol_whitelist=file"},
        {"audio-display", "no"},
        {"sub-auto", "no"},
        {"idle", "yes"},
        // The wallpaper loops by seeking just before the end; should a tick
        // come late, mpv starts the file again itself instead of stopping.
        {"loop-file", "inf"},
        {"keepaspect", "yes"},
    };
    for (const auto &o : options)
        mpv_set_option_string(d->mpv, o.name, o.value);
    if (!audioOutput().isEmpty())
        mpv_set_option_string(d->mpv, "ao", audioOutput().toUtf8().constData());
    if (mpv_initialize(d->mpv) < 0) {
        DebugLog(QStringLiteral("the video player could not be started"));
        mpv_terminate_destroy(d->mpv);
        d->mpv = nullptr;
        return;
    }
    mpv_set_wakeup_callback(
        d->mpv,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<MpvPlayer *>(self), &MpvPlayer::onEvents, Qt::QueuedConnection);
        },
        this);

    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&d->render, d->mpv, params) < 0) {
        DebugLog(QStringLiteral("the video player has no renderer"));
        d->render = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(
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
        mpv_render_context_set_update_callback(d->render, nullptr, nullptr);
        mpv_render_context_free(d->render);
    }
    if (d->mpv) {
        mpv_set_wakeup_callback(d->mpv, nullptr, nullptr);
        mpv_terminate_destroy(d->mpv);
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
        mpv_event *e = mpv_wait_event(d->mpv, 0);
        if (e->event_id == MPV_EVENT_NONE)
            break;
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART && d->awaitingStart) {
            d->awaitingStart = false;
            Q_EMIT started();
        }
    }
}

void MpvPlayer::onRenderUpdate()
{
    if (d->render && (mpv_render_context_update(d->render) & MPV_RENDER_UPDATE_FRAME))
        d->renderFrame();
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
    mpv_command(d->mpv, command);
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
    d->setFlag("pause", false);
}

void MpvPlayer::pause()
{
    d->setFlag("pause", true);
}

void MpvPlayer::stop()
{
    if (!d->mpv)
        return;
    const char *command[] = {"stop", nullptr};
    mpv_command(d->mpv, command);
    d->stopped = true;
    d->awaitingStart = false;
}

VideoPlayer::State MpvPlayer::state() const
{
    if (!d->mpv || d->stopped || d->flagProperty("idle-active"))
        return Stopped;
    return d->flagProperty("pause") ? Paused : Playing;
}

double MpvPlayer::duration() const
{
    return d->doubleProperty("duration");
}

double MpvPlayer::position() const
{
    return d->doubleProperty("time-pos");
}

void MpvPlayer::setPosition(double seconds)
{
    d->setDouble("time-pos", seconds);
}

QSize MpvPlayer::videoSize() const
{
    if (!d->mpv)
        return {};
    int64_t w = 0;
    int64_t h = 0;
    mpv_get_property(d->mpv, "dwidth", MPV_FORMAT_INT64, &w);
    mpv_get_property(d->mpv, "dheight", MPV_FORMAT_INT64, &h);
    return QSize(int(w), int(h));
}

void MpvPlayer::setMute(bool on)
{
    d->setFlag("mute", on);
}

bool MpvPlayer::mute() const
{
    return d->flagProperty("mute");
}

void MpvPlayer::setVolume(int volume)
{
    d->setDouble("volume", qBound(0, volume, 100));
}

int MpvPlayer::volume() const
{
    return qRound(d->doubleProperty("volume"));
}

void MpvPlayer::setRate(double rate)
{
    d->setDouble("speed", rate);
}

double MpvPlayer::rate() const
{
    return d->doubleProperty("speed");
}

QWidget *MpvPlayer::surface() const
{
    return d->surface;
}

QImage MpvPlayer::lastFrame() const
{
    return d->frame;
}
