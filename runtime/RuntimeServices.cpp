/*
 * Fills the empty slots of a service set with the program's own pieces and forwards package
 * imports and designer requests to free functions. Pieces the caller supplied are kept. Placement
 * is settled before the watcher and the hook, because both are built from it.
 */
#include "runtime/RuntimeServices.h"

#include "runtime/ThemeWindows.h"
#include "runtime/desktop/DeskHook.h"
#include "runtime/desktop/DeskPlacement.h"
#include "runtime/desktop/DesktopWindowFactory.h"
#include "runtime/desktop/FullScreenWatcher.h"
#include "runtime/dialogs/RuntimeDialogs.h"
#include "runtime/web/FrmVtWeb.h"

#include "foundation/Paths.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"

#include <QFileInfo>

void RuntimeServices::fillDefaults()
{
    if (!windows)
        windows = std::make_shared<DesktopWindowFactory>(std::make_shared<WebWindowFactory>());
    if (!dialogs)
        dialogs = std::make_shared<RuntimeDialogs>();
    // A supplied placement of another type leaves this null, and the default watcher and hook then
    // get a null pointer.
    std::shared_ptr<DeskPlacement> desk = std::dynamic_pointer_cast<DeskPlacement>(placement);
    if (!placement) {
        desk = std::make_shared<DeskPlacement>();
        placement = desk;
    }
    // The watcher leaves our own theme windows out.
    if (!watcher)
        watcher = std::make_shared<FullScreenWatcher>(desk ? desk->ourWindows() : nullptr);
    // The raw pointer carries no ownership; the placement member keeps the object alive.
    if (!hook)
        hook = std::make_shared<DeskHook>(desk.get());
    if (!importer)
        importer = std::make_shared<PackageThemeImporter>();
    if (!peers)
        peers = std::make_shared<SocketPeerLink>();
}

QString PackageThemeImporter::importPackage(const QString &file)
{
    // Filled by reference; if it stays empty, the caller reads that as nothing installed.
    QString themeFolder;
    ImportThemePackage(file, themeFolder);
    return themeFolder;
}

bool SocketPeerLink::hasDesigner() const
{
    // The name is appended without a separator, so the path before it must end in one.
    return QFileInfo(ExePath() + QStringLiteral("quillmark")).isExecutable();
}

void SocketPeerLink::sendToDesigner(const QString &text)
{
    SendToDesigner(text, true);
}

bool SocketPeerLink::hasDownloadPage() const
{
    return !ThemeDownloadPageAddress().isEmpty();
}

void SocketPeerLink::openDownloadPage()
{
    OpenThemeDownloadPage();
}
