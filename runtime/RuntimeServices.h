#pragma once
// What the runtime's main form calls on but does not do itself: its dialogs,
// the desktop placement, the full-screen watcher, the mouse hook, importing
// theme packages and talking to the designer. Each is a small interface, so
// that the main form's rules run with fakes in tests; the program fills them
// with the real pieces as they exist.
#include <QString>

#include <memory>

class IThemeWindowFactory;
class TFrmVTMain;

// The modal dialogs opened from the tray menu.
class IRuntimeDialogs
{
public:
    enum Dialog { Gallery, Settings, About, MakeTheme };

    virtual ~IRuntimeDialogs() = default;
    // The main form the dialogs act on (the gallery switches its theme).
    virtual void setMainForm(TFrmVTMain *) {}
    // Whether the dialog exists in this build; the tray menu greys out the
    // items of those that do not, rather than offer a click that does nothing.
    virtual bool has(Dialog) const { return true; }
    virtual void execGallery() = 0;  // the theme gallery, modal
    virtual void raiseGallery() = 0; // brings an open gallery to the front
    virtual void execSettings() = 0;
    virtual void raiseSettings() = 0;
    virtual void execAbout() = 0;
    virtual void execMakeTheme() = 0;
    // Hides and frees every dialog that is open (the program ends).
    virtual void closeAll() = 0;
};

// Keeping the theme window inside the desktop.
class IDesktopPlacement
{
public:
    virtual ~IDesktopPlacement() = default;
    virtual void pinToDesk() = 0;
    // The re-pin check: every 500 ms, unless the placement follows the
    // desktop's changes itself.
    virtual void repinTick() = 0;
    virtual bool followsDesktopChanges() const { return false; }
    // The user's wallpaper is never changed here, so there is nothing to
    // restore; kept as the one place Exit calls.
    virtual void restoreWallpaper() = 0;
};

class IFullScreenWatcher
{
public:
    virtual ~IFullScreenWatcher() = default;
    virtual void start() = 0;
    virtual void terminate() = 0;
};

// Desktop mouse input for the theme window.
class IMouseHook
{
public:
    virtual ~IMouseHook() = default;
    virtual bool startHook() = 0; // true when the hook runs
    virtual void stopHook() = 0;
};

// Theme packages handed to the runtime ("unpack:<file>").
class IThemeImporter
{
public:
    virtual ~IThemeImporter() = default;
    // Installs the package (asking before a theme is replaced); the folder
    // name of the installed theme, empty when nothing was installed.
    virtual QString importPackage(const QString &file) = 0;
};

// The designer and the web.
class IPeerLink
{
public:
    virtual ~IPeerLink() = default;
    // Sends a text command to the designer, starting it with the text as
    // its one argument when it does not run.
    virtual void sendToDesigner(const QString &text) = 0;
    virtual void openDownloadPage() = 0;
    // Whether the designer is installed beside the program.
    virtual bool hasDesigner() const { return true; }
    // Whether the settings name a theme download page.
    virtual bool hasDownloadPage() const { return true; }
};

// Everything the main form is given; missing pieces are filled by
// fillDefaults().
struct RuntimeServices
{
    std::shared_ptr<IThemeWindowFactory> windows;
    std::shared_ptr<IRuntimeDialogs> dialogs;
    std::shared_ptr<IDesktopPlacement> placement;
    std::shared_ptr<IFullScreenWatcher> watcher;
    std::shared_ptr<IMouseHook> hook;
    std::shared_ptr<IThemeImporter> importer;
    std::shared_ptr<IPeerLink> peers;

    // The program's own pieces where none was given.
    void fillDefaults();
};

// Installs packages through the catalogue into the data root, asking
// "Replace Theme?" before an installed theme is replaced.
class PackageThemeImporter : public IThemeImporter
{
public:
    QString importPackage(const QString &file) override;
};

// The catalogue's commands to the designer (started with the text as its one
// argument when it does not run) and its download page from the settings.
class SocketPeerLink : public IPeerLink
{
public:
    void sendToDesigner(const QString &text) override;
    void openDownloadPage() override;
    bool hasDesigner() const override;
    bool hasDownloadPage() const override;
};
