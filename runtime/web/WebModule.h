#pragma once
// Loading the browser module (vantora-web.so) on first use; see WebBrowser.h.
#include "runtime/web/WebBrowser.h"

#include <memory>

class QWidget;

// The module's path: beside the program (a build tree), else in
// ../lib/vantora/modules (an installation; ../lib/vantora before), else in
// ../bin (the test programs of a build tree); empty when none exists.
QString WebModulePath();
// The same for a program in that folder.
QString WebModulePath(const QString &programFolder);

// Why no browser can be made in this process, empty when one can: the
// engine keeps each page in a sandbox, and refuses to run (ending the whole
// process) as root with it on. Pages are downloaded content, so as root a
// web theme is refused rather than shown without its sandbox, unless the
// administrator turned the sandbox off for this program on purpose
// (QTWEBENGINE_DISABLE_SANDBOX=1, or --no-sandbox among the engine's
// switches in QTWEBENGINE_CHROMIUM_FLAGS or the program's arguments).
QString WebSandboxRefusal();

// The engine's switches, inherited ones (QTWEBENGINE_CHROMIUM_FLAGS) kept
// but for those that would change its network road: all its traffic goes
// through the proxy at that port on 127.0.0.1 (WebProxy.h), also traffic to
// loopback addresses, which the engine would otherwise send past any proxy,
// and WebRTC sends nothing but through it (so no UDP at all, and no local
// address of the machine in its offers).
QByteArray WebEngineSwitches(const QByteArray &inherited, quint16 proxyPort);

// A browser control inside the parent; null when the module cannot be loaded
// or makes none (the reason in *error). The first call starts the proxy and
// sets the engine's switches; without the proxy no browser is made. The module stays loaded for the life
// of the process.
std::unique_ptr<IWebBrowser> CreateWebBrowser(QWidget *parent, const WebBrowserHooks &hooks,
                                              QString *error = nullptr);

// True once the module was loaded (the benchmark and tests ask).
bool IsWebModuleLoaded();
