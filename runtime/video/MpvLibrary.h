#pragma once
// libmpv, loaded the first time a video theme is shown: the library and what
// it pulls in (codecs, audio and video outputs, some 180 shared objects) stay
// out of a program that shows only scenes and pages. Its calls go through the
// table below, which has the types of mpv's own header.
#include <mpv/client.h>
#include <mpv/render.h>

#include <QString>

struct MpvApi
{
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_get_info) render_context_get_info = nullptr;
    decltype(&::mpv_render_context_report_swap) render_context_report_swap = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
};

// The table, loading the library on the first call; null when it cannot be
// loaded or lacks a call (the reason in *error). It stays loaded for the
// life of the process. User-interface thread.
const MpvApi *LoadMpv(QString *error = nullptr);

// True once the library was loaded (the benchmark and tests ask).
bool IsMpvLoaded();

// A new player handle set up as every player of the program is: numbers
// read in the C locale (libmpv refuses to start otherwise), no user
// configuration, scripts, on-screen controls, key bindings or terminal
// output, frames handed to the program's own renderer, and only local
// files opened, since a theme's video is a downloaded file. Callers add
// their own options and initialise it; null when libmpv gives none.
mpv_handle *CreateMpvHandle(const MpvApi &api);
