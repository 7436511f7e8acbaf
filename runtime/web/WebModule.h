#pragma once
// Loading the browser module (vantora-web.so) on first use; see WebBrowser.h.
#include "runtime/web/WebBrowser.h"

#include <memory>

class QWidget;

// The module's path: beside the program (a build tree), else in
// ../lib/vantora (an installation), else in ../bin (the test programs of a
// build tree); empty when none exists.
QString WebModulePath();
// The same for a program in that folder.
QString WebModulePath(const QString &programFolder);

// A browser control inside the parent; null when the module cannot be loaded
// or makes none (the reason in *error). The module stays loaded for the life
// of the process.
std::unique_ptr<IWebBrowser> CreateWebBrowser(QWidget *parent, const WebBrowserHooks &hooks,
                                              QString *error = nullptr);

// True once the module was loaded (the benchmark and tests ask).
bool IsWebModuleLoaded();
