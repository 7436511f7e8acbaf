/*
 * Finds the browser module on disk, loads it once and asks its C entry for a browser control.
 * CreateWebBrowser goes through its steps in a fixed order: the sandbox refusal, the proxy, the
 * engine's switches in the environment, the library, then the entry. A step that fails ends the
 * call with null and a reason. The loaded library stays in one process-wide pointer, so later
 * calls skip from the refusal straight to the entry.
 */
#include "runtime/web/WebModule.h"

#include "runtime/web/WebProxy.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <iterator>

#include <unistd.h>

namespace {

constexpr char ModuleFile[] = "vantora-web.so";

// Handed out by reference so that CreateWebBrowser can set it. It stays null until a load
// succeeds, which is why a failed load is tried again on the next call.
QLibrary *&module()
{
    static QLibrary *library = nullptr;
    return library;
}

} // namespace

QString WebModulePath(const QString &programFolder)
{
    const QString module = QLatin1String(ModuleFile);
    const QStringList candidates{
        programFolder + QLatin1Char('/') + module,
        programFolder + QStringLiteral("/../lib/vantora/modules/") + module,
        programFolder + QStringLiteral("/../lib/vantora/") + module,
        // the test programs of a build tree lie beside its bin/
        programFolder + QStringLiteral("/../bin/") + module,
    };
    // The first file that exists wins, so the order of the candidates is the order of preference.
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).canonicalFilePath();
    return {};
}

QString WebModulePath()
{
    return WebModulePath(QCoreApplication::applicationDirPath());
}

QString WebSandboxRefusal()
{
    if (geteuid() != 0)
        return {};
    // The engine takes the variable being set at all as the choice.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox")
        || QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox")))
        return {};
    return QStringLiteral("the browser engine cannot keep web pages in its sandbox while the program runs as root; "
                          "run it as a normal user, or start it with QTWEBENGINE_DISABLE_SANDBOX=1 to show pages "
                          "without the sandbox");
}

QByteArray WebEngineSwitches(const QByteArray &inherited, quint16 proxyPort)
{
    static const char *const road[] = {"--proxy-server",      "--no-proxy-server",      "--proxy-pac-url",
                                       "--proxy-auto-detect", "--proxy-bypass-list",    "--winhttp-proxy-resolver",
                                       "--force-webrtc-ip-handling-policy", "--webrtc-ip-handling-policy"};
    QList<QByteArray> kept;
    for (const QByteArray &word : inherited.split(' ')) {
        if (word.isEmpty())
            continue;
        // Only the part before "=" is compared, so a switch is dropped with or without a value.
        const qsizetype equals = word.indexOf('=');
        const QByteArray name = equals < 0 ? word : word.left(equals);
        if (std::find(std::begin(road), std::end(road), name) == std::end(road))
            kept << word;
    }
    kept << "--proxy-server=http://127.0.0.1:" + QByteArray::number(proxyPort)
         << "--proxy-bypass-list=<-loopback>"
         << "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    return kept.join(' ');
}

bool IsWebModuleLoaded()
{
    return module() && module()->isLoaded();
}

std::unique_ptr<IWebBrowser> CreateWebBrowser(QWidget *parent, const WebBrowserHooks &hooks, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<IWebBrowser>();
    };
    if (const QString refusal = WebSandboxRefusal(); !refusal.isEmpty())
        return fail(refusal);
    if (!module()) {
        // The engine reads its switches once, when its first page is made
        // by the module: the proxy listens before.
        WebProxy *proxy = WebProxy::Instance();
        if (!proxy)
            return fail(QStringLiteral("the proxy that keeps web pages off this machine's and its network's "
                                       "addresses could not listen on 127.0.0.1"));
        // A call after a failed load reads back what the earlier one wrote here. The filter takes
        // those three switches out before adding them anew, so they don't pile up.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                WebEngineSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), proxy->port()));
        const QString path = WebModulePath();
        if (path.isEmpty())
            return fail(QStringLiteral("the browser module %1 is not installed (install the package vantora-web)")
                            .arg(QLatin1String(ModuleFile)));
        auto *library = new QLibrary(path);
        if (!library->load()) {
            // The text is copied first, since the library object that holds it is deleted next.
            const QString why = library->errorString();
            delete library;
            return fail(why);
        }
        module() = library;
    }
    auto create = reinterpret_cast<CreateWebBrowserFn>(module()->resolve(VT_WEB_BROWSER_ENTRY));
    if (!create)
        return fail(QStringLiteral("%1: no %2").arg(module()->fileName(), QLatin1String(VT_WEB_BROWSER_ENTRY)));
    // The hooks belong to the caller, and in TfrmVtWeb they are a local of the constructor: the
    // pointer is good only during this call.
    IWebBrowser *browser = create(WebBrowserInterfaceVersion, parent, &hooks);
    if (!browser)
        return fail(QStringLiteral("%1 made no browser (another version, or no OpenGL for the engine)").arg(module()->fileName()));
    // From here the caller owns the control and deletes it through the interface's virtual
    // destructor.
    return std::unique_ptr<IWebBrowser>(browser);
}
