#include "runtime/video/MpvLibrary.h"

#include <clocale>

#include <QLibrary>

namespace {

struct Loaded
{
    QLibrary library;
    MpvApi api;
    bool tried = false;
    bool ok = false;
    QString error;
};

Loaded &loaded()
{
    static Loaded instance;
    return instance;
}

} // namespace

const MpvApi *LoadMpv(QString *error)
{
    Loaded &l = loaded();
    if (!l.tried) {
        l.tried = true;
        // The client API's major version is the library's: 2 in this
        // system's release, whose header the table was built with.
        l.library.setFileNameAndVersion(QStringLiteral("mpv"), MPV_CLIENT_API_VERSION >> 16);
        if (!l.library.load()) {
            l.error = l.library.errorString();
        } else {
            bool all = true;
            auto take = [&](auto &slot, const char *name) {
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(l.library.resolve(name));
                if (!slot && all) {
                    all = false;
                    l.error = QStringLiteral("%1: no %2").arg(l.library.fileName(), QLatin1String(name));
                }
            };
            MpvApi &a = l.api;
            take(a.create, "mpv_create");
            take(a.initialize, "mpv_initialize");
            take(a.terminate_destroy, "mpv_terminate_destroy");
            take(a.set_option_string, "mpv_set_option_string");
            take(a.set_wakeup_callback, "mpv_set_wakeup_callback");
            take(a.wait_event, "mpv_wait_event");
            take(a.command, "mpv_command");
            take(a.get_property, "mpv_get_property");
            take(a.set_property, "mpv_set_property");
            take(a.set_property_async, "mpv_set_property_async");
            take(a.command_async, "mpv_command_async");
            take(a.observe_property, "mpv_observe_property");
            take(a.render_context_create, "mpv_render_context_create");
            take(a.render_context_set_update_callback, "mpv_render_context_set_update_callback");
            take(a.render_context_update, "mpv_render_context_update");
            take(a.render_context_render, "mpv_render_context_render");
            take(a.render_context_report_swap, "mpv_render_context_report_swap");
            take(a.render_context_free, "mpv_render_context_free");
            l.ok = all;
        }
    }
    if (!l.ok && error)
        *error = l.error;
    return l.ok ? &l.api : nullptr;
}

bool IsMpvLoaded()
{
    return loaded().ok && loaded().library.isLoaded();
}

mpv_handle *CreateMpvHandle(const MpvApi &api)
{
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = api.create();
    if (!mpv)
        return nullptr;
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
        {"terminal", "no"},
        {"vo", "libmpv"},
        {"hwdec", "no"},
        {"access-references", "no"},
        {"demuxer-lavf-o", "protocol_whitelist=file"},
        {"sub-auto", "no"},
        {"idle", "yes"},
    };
    for (const auto &o : options)
        api.set_option_string(mpv, o.name, o.value);
    return mpv;
}
