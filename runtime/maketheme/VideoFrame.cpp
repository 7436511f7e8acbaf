/*
 * Plays the start of a video without sound or window and hands back one picture of it. A player
 * made for this call alone is set up, told to load the file, and then polled until a frame could
 * be drawn into a QImage, the file ended or the time ran out. Whichever way the loop ends, render
 * context and player are freed before returning.
 */
#include "runtime/maketheme/VideoFrame.h"

#include "foundation/DebugLog.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "runtime/video/MpvLibrary.h"


namespace {

constexpr int MaxWidth = 1280;

} // namespace

QImage GrabVideoFrame(const QString &file, int timeoutMs)
{
    if (!QFileInfo(file).isFile())
        return {};
    // libmpv is loaded on first use (see MpvLibrary.h).
    const MpvApi *api = LoadMpv();
    if (!api)
        return {};
    mpv_handle *mpv = CreateMpvHandle(*api);
    if (!mpv)
        return {};
    // Paused at the start position, the player still decodes and offers the one frame that is
    // needed. Options are set before initialize() so that they hold from the beginning.
    const struct
    {
        const char *name;
        const char *value;
    } options[] = {
        {"audio", "no"},
        {"ao", "null"},
        {"pause", "yes"},
        {"start", "10%"},
    };
    for (const auto &o : options)
        api->set_option_string(mpv, o.name, o.value);
    QImage frame;
    mpv_render_context *render = nullptr;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (api->initialize(mpv) < 0 || api->render_context_create(&render, mpv, params) < 0) {
        DebugLog(QStringLiteral("video frame: the player could not be started"));
        api->terminate_destroy(mpv);
        return {};
    }
    const QByteArray path = QFileInfo(file).absoluteFilePath().toUtf8();
    const char *command[] = {"loadfile", path.constData(), "replace", nullptr};
    api->command(mpv, command);

    QElapsedTimer clock;
    clock.start();
    bool restarted = false;
    while (clock.elapsed() < timeoutMs && frame.isNull()) {
        // The short wait of 0.02 s lets the loop look for a new frame and check the clock even
        // when no event arrives.
        mpv_event *e = api->wait_event(mpv, 0.02);
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
            restarted = true;
        if (e->event_id == MPV_EVENT_END_FILE)
            break;
        const bool ready = api->render_context_update(render) & MPV_RENDER_UPDATE_FRAME;
        // A frame counts only after the restart event, when the player has reached the start
        // position.
        if (!restarted || !ready)
            continue;
        int64_t w = 0, h = 0;
        api->get_property(mpv, "dwidth", MPV_FORMAT_INT64, &w);
        api->get_property(mpv, "dheight", MPV_FORMAT_INT64, &h);
        if (w <= 0 || h <= 0)
            continue;
        if (w > MaxWidth) {
            // The height is worked out while w still holds the old width: 3840x2160 gives 2160 *
            // 1280 / 3840 = 720.
            h = h * MaxWidth / w;
            w = MaxWidth;
        }
        // On a little-endian machine Format_RGB32 lies in memory as blue, green, red and an unused
        // byte, which is the "bgr0" asked for below.
        QImage image(int(w), int(h), QImage::Format_RGB32);
        int size[2] = {int(w), int(h)};
        size_t stride = size_t(image.bytesPerLine());
        mpv_render_param draw[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},
            {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("bgr0")},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (api->render_context_render(render, draw) >= 0)
            frame = image;
    }
    // libmpv requires the render context to be freed before its player is destroyed.
    api->render_context_free(render);
    api->terminate_destroy(mpv);
    if (frame.isNull())
        DebugLog(QStringLiteral("video frame: no picture of %1").arg(file));
    return frame;
}
