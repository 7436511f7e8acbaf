/*
 * Fills one process-wide table of libmpv calls and makes player handles through it. LoadMpv comes
 * first: it resolves the calls by name and returns the table, which the caller passes to
 * CreateMpvHandle. The handle comes back configured but not initialised, so the caller can still
 * add options. IsMpvLoaded asks the same library object that LoadMpv loads through.
 */
#include "runtime/video/MpvLibrary.h"

#include "platform/os/LazyLibrary.h"

#include <clocale>

namespace {

// The client API's major version is the library's: 2 in this system's
// release, whose header the table was built with.
vt::os::LazyLibrary &library()
{
    // The macro keeps the major number above its low 16 bits: 2.1 is 0x20001, which shifted right
    // by 16 gives 2.
    static vt::os::LazyLibrary instance(QStringLiteral("mpv"), MPV_CLIENT_API_VERSION >> 16);
    return instance;
}

} // namespace

const MpvApi *LoadMpv(QString *error)
{
    static MpvApi api;
    const bool ok = library().ensure([](vt::os::LazyLibrary &l) {
        MpvApi &a = api;
        l.take(a.create, "mpv_create");
        l.take(a.initialize, "mpv_initialize");
        l.take(a.terminate_destroy, "mpv_terminate_destroy");
        l.take(a.set_option_string, "mpv_set_option_string");
        l.take(a.set_wakeup_callback, "mpv_set_wakeup_callback");
        l.take(a.wait_event, "mpv_wait_event");
        l.take(a.command, "mpv_command");
        l.take(a.get_property, "mpv_get_property");
        l.take(a.set_property, "mpv_set_property");
        l.take(a.set_property_async, "mpv_set_property_async");
        l.take(a.command_async, "mpv_command_async");
        l.take(a.observe_property, "mpv_observe_property");
        l.take(a.render_context_create, "mpv_render_context_create");
        l.take(a.render_context_set_update_callback, "mpv_render_context_set_update_callback");
        l.take(a.render_context_update, "mpv_render_context_update");
        l.take(a.render_context_render, "mpv_render_context_render");
        l.take(a.render_context_get_info, "mpv_render_context_get_info");
        l.take(a.render_context_report_swap, "mpv_render_context_report_swap");
        l.take(a.render_context_free, "mpv_render_context_free");
    });
    if (!ok && error)
        *error = library().error() + QStringLiteral(" (the video player library: install the package libmpv2)");
    return ok ? &api : nullptr;
}

bool IsMpvLoaded()
{
    return library().isLoaded();
}

mpv_handle *CreateMpvHandle(const MpvApi &api)
{
    // This sets the locale of the whole process, not of one handle, and is repeated for each
    // handle because other code may have changed it since.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = api.create();
    if (!mpv)
        return nullptr;
    // vo=libmpv lets a render context be attached later; idle keeps the core alive while no file
    // is loaded, before the first load and after a stop.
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
