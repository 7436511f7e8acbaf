#include "runtime/video/MpvPlayer.h"

#include "foundation/DebugLog.h"
#include "runtime/video/MpvLibrary.h"

#include <QBackingStore>
#include <QMetaObject>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>


namespace {

// mpv's pixels as QImage::Format_RGB32 lays them out in memory, with the
// alpha byte set, so that they are opaque premultiplied ARGB as well (the
// backing store's format on X11).
constexpr QImage::Format PictureFormat = QImage::Format_RGB32;
constexpr const char *MpvPictureFormat = "bgra";

QString &audioOutput()
{
    static QString ao;
    return ao;
}

} // namespace

// Shows mpv's picture. A frame is drawn when Qt paints the widget, straight
// into the window's backing store where that is an image of mpv's pixel
// layout and the whole widget is painted, so that no copy of the picture
// is made on its way to the screen; otherwise it goes through an image of
// the player's own.
class MpvSurface : public QWidget
{
public:
    explicit MpvSurface(MpvPlayer *player) : m_player(player)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *e) override;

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
    // The picture when it is not drawn into the backing store.
    QImage frame;
    // frame holds the picture drawn last.
    bool frameCurrent = false;
    // Where the picture drawn last lies in the backing store's image, in
    // its pixels; null when it went into frame.
    QRect inStore;
    // mpv has a frame waiting and the surface was asked to paint it.
    bool paintPending = false;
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
    // Whether mpv's waiting frame is a new picture (not a redraw of the last).
    bool nextIsNewFrame() const;
    // Has mpv draw its waiting frame (or the last one again) into the
    // pixels given, or only take it when skip is set.
    void renderInto(uchar *bits, QSize size, qsizetype bytesPerLine, bool skip = false);
    void renderOwnFrame(QSize size);
    // The backing store's image of the surface's window; null when it has none.
    QImage *storeImage() const;
    // Whether mpv can draw the picture straight into target of image.
    static bool drawsInto(const QImage &image, const QRect &target);
    void paint(const QRegion &region);
};

bool MpvPlayer::Impl::nextIsNewFrame() const
{
    mpv_render_frame_info info{};
    mpv_render_param query{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    if (api->render_context_get_info(render, query) < 0)
        return true;
    return (info.flags & MPV_RENDER_FRAME_INFO_PRESENT)
        && !(info.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT));
}

void MpvPlayer::Impl::renderInto(uchar *bits, QSize size, qsizetype bytesPerLine, bool skip)
{
    if (!skip && nextIsNewFrame())
        ++framesDrawn;
    paintPending = false;
    frameCurrent = false;
    // Skipping needs no target; mpv is given a pixel all the same.
    static uint32_t nowhere = 0;
    if (skip) {
        bits = reinterpret_cast<uchar *>(&nowhere);
        size = QSize(1, 1);
        bytesPerLine = 4;
    }
    int sw[2] = {size.width(), size.height()};
    size_t stride = size_t(bytesPerLine);
    // mpv's frame timing would hold this thread until the frame is due: it
    // is drawn as soon as mpv has it, and mpv hands it over when it is due.
    int noWait = 0;
    int skipping = skip ? 1 : 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sw},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(MpvPictureFormat)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, bits},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &noWait},
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skipping},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    api->render_context_render(render, params);
}

void MpvPlayer::Impl::renderOwnFrame(QSize size)
{
    if (frame.size() != size) {
        // mpv draws into memory aligned to 64 bytes directly; into any other
        // it draws through a copy of the whole picture.
        const qsizetype bpl = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
        void *bits = std::aligned_alloc(64, size_t(bpl) * size_t(size.height()));
        if (!bits)
            return;
        frame = QImage(
            static_cast<uchar *>(bits), size.width(), size.height(), bpl, PictureFormat,
            [](void *memory) { std::free(memory); }, bits);
        frame.fill(Qt::black);
    }
    renderInto(frame.bits(), size, frame.bytesPerLine());
    frameCurrent = true;
    inStore = {};
}

QImage *MpvPlayer::Impl::storeImage() const
{
    QBackingStore *store = surface ? surface->backingStore() : nullptr;
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
}

bool MpvPlayer::Impl::drawsInto(const QImage &image, const QRect &target)
{
    // mpv may write a row's whole stride: only whole rows of the image are
    // given to it, at its alignment.
    const auto address = reinterpret_cast<quintptr>(image.constScanLine(0));
    return (image.format() == PictureFormat || image.format() == QImage::Format_ARGB32_Premultiplied)
        && target.x() == 0 && target.width() == image.width() && target.top() >= 0
        && target.bottom() <= image.height() - 1 && image.bytesPerLine() == qsizetype(image.width()) * 4
        && address % 64 == 0 && image.bytesPerLine() % 64 == 0;
}

void MpvPlayer::Impl::paint(const QRegion &region)
{
    QPainter painter(surface);
    const qreal dpr = surface->devicePixelRatioF();
    const QSize size = surface->size() * dpr;
    if (!render || size.isEmpty()) {
        painter.fillRect(surface->rect(), Qt::black);
        return;
    }
    // Drawn in place when this paint goes to the backing store (not to a
    // grab's pixmap), the whole widget is in it (no sibling covers a part)
    // and the store's image takes mpv's rows as they are.
    QImage *image = storeImage();
    const QTransform &toDevice = painter.deviceTransform();
    const QRect target(toDevice.map(QPointF(0, 0)).toPoint(), size);
    if (image && painter.paintEngine() && painter.paintEngine()->paintDevice() == image
        && toDevice.type() <= QTransform::TxScale
        && qFuzzyCompare(toDevice.m11(), dpr) && qFuzzyCompare(toDevice.m22(), dpr)
        && region == QRegion(surface->rect()) && drawsInto(*image, target)) {
        const qsizetype bpl = image->bytesPerLine();
        renderInto(image->bits() + target.y() * bpl, size, bpl);
        inStore = target;
        return;
    }
    if (paintPending || !frameCurrent || frame.size() != size)
        renderOwnFrame(size);
    painter.drawImage(surface->rect(), frame);
}

void MpvSurface::paintEvent(QPaintEvent *e)
{
    if (m_player)
        m_player->d->paint(e->region());
    else
        QPainter(this).fillRect(rect(), Qt::black);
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
        // The picture covers the surface, centred, the excess cut equally on
        // both sides (TFrmVtVideo::FitCover): mpv scales only the part that
        // is shown.
        {"panscan", "1.0"},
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
    if (!d->render || !(d->api->render_context_update(d->render) & MPV_RENDER_UPDATE_FRAME))
        return;
    MpvSurface *surface = d->surface;
    // mpv's output waits for each frame to be taken, and stalls while one
    // is not: one that Qt would not paint (the window is hidden, or not
    // exposed) is taken without drawing it; a paint of the window later
    // draws the picture then.
    const QWindow *window = surface ? surface->window()->windowHandle() : nullptr;
    if (!window || !window->isExposed() || !surface->isVisible() || surface->size().isEmpty()) {
        d->renderInto(nullptr, {}, 0, true);
        return;
    }
    d->paintPending = true;
    surface->update();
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
    if (!d->inStore.isNull()) {
        const QImage *image = d->storeImage();
        return image && image->rect().contains(d->inStore) ? image->copy(d->inStore) : QImage();
    }
    return d->frame;
}

qint64 MpvPlayer::framesDrawn() const
{
    return d->framesDrawn;
}
