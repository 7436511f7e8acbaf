#include "runtime/RuntimeServices.h"

#include "runtime/ThemeWindows.h"
#include "runtime/desktop/DeskPlacement.h"

#include "foundation/DebugLog.h"
#include "themes/ThemeCatalogue.h"

namespace {

// Stand-ins for the pieces of the runtime that do not exist yet: they do
// nothing, and say so where a user asked for something.
class PlaceholderDialogs : public IRuntimeDialogs
{
public:
    void execGallery() override { DebugLog(QStringLiteral("the theme gallery is not available")); }
    void raiseGallery() override {}
    void execSettings() override { DebugLog(QStringLiteral("the settings dialog is not available")); }
    void raiseSettings() override {}
    void execAbout() override { DebugLog(QStringLiteral("the about dialog is not available")); }
    void execMakeTheme() override { DebugLog(QStringLiteral("making themes is not available")); }
    void closeAll() override {}
};

class PlaceholderWatcher : public IFullScreenWatcher
{
public:
    void start() override {}
    void terminate() override {}
};

class PlaceholderHook : public IMouseHook
{
public:
    bool startHook() override { return true; }
    void stopHook() override {}
};

} // namespace

void RuntimeServices::fillDefaults()
{
    if (!windows)
        windows = std::make_shared<PlaceholderThemeWindowFactory>();
    if (!dialogs)
        dialogs = std::make_shared<PlaceholderDialogs>();
    if (!placement)
        placement = std::make_shared<DeskPlacement>();
    if (!watcher)
        watcher = std::make_shared<PlaceholderWatcher>();
    if (!hook)
        hook = std::make_shared<PlaceholderHook>();
    if (!importer)
        importer = std::make_shared<PackageThemeImporter>();
    if (!peers)
        peers = std::make_shared<SocketPeerLink>();
}

QString PackageThemeImporter::importPackage(const QString &file)
{
    QString themeFolder;
    ImportThemePackage(file, themeFolder);
    return themeFolder;
}

void SocketPeerLink::sendToDesigner(const QString &text)
{
    SendToDesigner(text, true);
}

void SocketPeerLink::openDownloadPage()
{
    OpenThemeDownloadPage();
}
