#include "runtime/RuntimeServices.h"

#include "runtime/ThemeWindows.h"
#include "runtime/desktop/DeskPlacement.h"

#include "foundation/DebugLog.h"
#include "foundation/Lang.h"
#include "foundation/ThemePackage.h"
#include "platform/ipc/TextCommandClient.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"

#include <QFileInfo>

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
    QString found;
    if (!UnpackThemePackage(DataRootPath(), file, QStringLiteral("theme.vnt"), found, true, true,
                            Lang(QStringLiteral("Replace Theme?"))))
        return {};
    // found is the installed Themes/<folder>/theme.vnt.
    return QFileInfo(QFileInfo(found).absolutePath()).fileName();
}

void SocketPeerLink::sendToDesigner(const QString &text)
{
    const auto reply = TextCommandClient::send(QStringLiteral("FMTFrmQuillmark"), text);
    if (reply.status != TextCommandClient::Status::NotRunning)
        return;
    // The text is one argument of its own: no shell ever reads it.
    CurrentLauncher().startProgram(AppPath() + QStringLiteral("quillmark"), {text}, AppPath());
}

void SocketPeerLink::openDownloadPage()
{
    DebugLog(QStringLiteral("no theme download page is set"));
}
