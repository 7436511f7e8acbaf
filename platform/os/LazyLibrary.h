#pragma once
// A shared library loaded the first time one of its calls is needed, and
// kept for the life of the process: a library and what it pulls in (the
// video player, the HTTP client with its TLS and directory libraries, the
// sound server's client with its codecs) cost a program that never uses
// them neither start-up time nor memory. A wrapper keeps a table of the
// library's calls, typed after the library's own header, and fills it in
// the resolver it passes to ensure():
//
//     static vt::os::LazyLibrary lib(QStringLiteral("curl"), 4);
//     static CurlApi api;
//     if (!lib.ensure([](vt::os::LazyLibrary &l) { l.take(api.easy_init, "curl_easy_init"); ... }))
//         return nullptr; // lib.error() says why
//
// ensure() may be called from any thread; the first call loads.
#include <QLibrary>
#include <QString>

#include <functional>
#include <mutex>
#include <type_traits>

namespace vt::os {

class LazyLibrary
{
public:
    // `name` as QLibrary takes it ("curl" for libcurl.so), `majorVersion`
    // the soname's version (libcurl.so.4), so that a machine without the
    // development package finds the library too; -1 for none.
    LazyLibrary(QString name, int majorVersion);
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // Loads the library and runs `resolve` once, on the first call; true
    // when the library loaded and every take() found its symbol. A failure
    // is final: later calls answer false at once.
    bool ensure(const std::function<void(LazyLibrary &)> &resolve);

    // Sets `slot` to the symbol `name`; a missing symbol fails the load.
    template <class Fn> void take(Fn &slot, const char *name)
    {
        slot = reinterpret_cast<std::remove_reference_t<Fn>>(resolveSymbol(name));
    }

    // True once ensure() succeeded.
    bool isLoaded() const;
    // Why the library could not be used ("libcurl.so.4: cannot open ...",
    // "libmpv.so.2: no mpv_create"); empty while it could.
    QString error() const;

private:
    QFunctionPointer resolveSymbol(const char *name);

    QLibrary m_library;
    std::once_flag m_once;
    bool m_ok = false;
    QString m_error;
};

} // namespace vt::os
