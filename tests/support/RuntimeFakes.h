/*
 * Stands in for the windows and services of the runtime and writes what is asked of them as text
 * lines to one journal. FakeRuntime creates the journal and the fakes, and services() packs them
 * into the structure the code under test takes. Windows come from the factory on demand and write
 * to the same journal, so lines from different fakes keep their relative order. Plain queries and
 * the repin tick leave no line. Public fields of the fakes set their answers.
 */
#pragma once
// Fakes of the runtime's windows and services: every call lands as one line
// in a shared journal, so a test reads what the main form did, in order.
// Header only; for test programs linked against the runtime layer.
#include "runtime/RuntimeServices.h"
#include "runtime/ThemeWindows.h"

#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// Shared by shared_ptr among the fakes, so it is still there when a window logs its own
// destruction. It has no lock, so the fakes must be used from one thread.
struct RuntimeJournal
{
    QStringList lines;
    void add(const QString &line) { lines << line; }
    // The lines added since the last take().
    QStringList take()
    {
        // Copies before clearing, so a test can check one step at a time: after "hook started" is
        // taken, the next call returns only what came later.
        QStringList result = lines;
        lines.clear();
        return result;
    }
};

// Creation and destruction are logged as well as calls, so a test can see whether a window was
// reused, or freed before the next one was made.
class FakeDesktopWindow : public IDesktopThemeWindow
{
public:
    // Logs through m_j because j has already been moved from when the body runs.
    explicit FakeDesktopWindow(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) { m_j->add("desktop created"); }
    ~FakeDesktopWindow() override { m_j->add("desktop freed"); }
    void showWindow() override { m_j->add("desktop shown"); }
    void hideWindow() override { m_j->add("desktop hidden"); }
    void loadTheme(const QString &name) override { m_j->add("desktop loads " + name); }
    void doAction(const QString &name) override { m_j->add("desktop action " + name); }

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

// Lines start with "video", which tells them from those of the other windows in the shared
// journal. The source is logged as received; nothing is played or checked.
class FakeVideoWindow : public IVideoWindow
{
public:
    explicit FakeVideoWindow(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) { m_j->add("video created"); }
    ~FakeVideoWindow() override { m_j->add("video freed"); }
    void showWindow() override { m_j->add("video shown"); }
    void hideWindow() override { m_j->add("video hidden"); }
    void playVideo(const QString &source) override { m_j->add("video plays " + source); }

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

// Records the source text unchanged and loads nothing, so a test needs neither a web engine nor a
// network.
class FakeWebWindow : public IWebWindow
{
public:
    explicit FakeWebWindow(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) { m_j->add("web created"); }
    ~FakeWebWindow() override { m_j->add("web freed"); }
    void showWindow() override { m_j->add("web shown"); }
    void hideWindow() override { m_j->add("web hidden"); }
    void loadSource(const QString &source) override { m_j->add("web loads " + source); }

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

// Each create call makes a new window and hands its ownership to the caller, so the "freed" line
// appears when the caller lets go of it. The factory keeps no pointer to it.
class FakeWindowFactory : public IThemeWindowFactory
{
public:
    // webRefusal: why no web theme can be shown (empty: it can).
    explicit FakeWindowFactory(std::shared_ptr<RuntimeJournal> j, std::shared_ptr<QString> webRefusal = {})
        : m_j(std::move(j)), m_webRefusal(std::move(webRefusal))
    {
    }
    // Read through the shared pointer at each call, so a test can change the text after the
    // factory was built. A null pointer means no refusal.
    QString webThemeRefusal() const override { return m_webRefusal ? *m_webRefusal : QString(); }
    std::unique_ptr<IDesktopThemeWindow> createDesktopWindow() override
    {
        return std::make_unique<FakeDesktopWindow>(m_j);
    }
    std::unique_ptr<IVideoWindow> createVideoWindow() override { return std::make_unique<FakeVideoWindow>(m_j); }
    std::unique_ptr<IWebWindow> createWebWindow() override { return std::make_unique<FakeWebWindow>(m_j); }

private:
    std::shared_ptr<RuntimeJournal> m_j;
    std::shared_ptr<QString> m_webRefusal;
};

// The calls return at once, except that execGallery() can run a step of the test while it counts
// as open. A dialog listed in missing is only reported as absent by has(); its exec call would
// still be logged.
class FakeDialogs : public IRuntimeDialogs
{
public:
    explicit FakeDialogs(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) {}
    // The dialogs this build lacks.
    QList<Dialog> missing;
    bool has(Dialog d) const override { return !missing.contains(d); }
    // Runs inside the "modal" gallery, as a user would act while it is open.
    std::function<void()> whileGalleryOpen;
    void execGallery() override
    {
        m_j->add("gallery opened");
        if (whileGalleryOpen) {
            // A real event loop, so the callback runs from inside it as with a modal dialog. The
            // zero timer fires once the loop runs, and the loop quits after the callback returns.
            // Lines the callback causes therefore stand between "gallery opened" and "gallery
            // closed".
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                whileGalleryOpen();
                loop.quit();
            });
            loop.exec();
        }
        m_j->add("gallery closed");
    }
    void raiseGallery() override { m_j->add("gallery raised"); }
    void execSettings() override { m_j->add("settings opened"); }
    void raiseSettings() override { m_j->add("settings raised"); }
    void execAbout() override { m_j->add("about opened"); }
    void execMakeTheme() override { m_j->add("make theme opened"); }
    void closeAll() override { m_j->add("dialogs closed"); }

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

class FakePlacement : public IDesktopPlacement
{
public:
    explicit FakePlacement(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) {}
    void pinToDesk() override { m_j->add("pin to desk"); }
    // Counted instead of logged, so repeated ticks do not fill the journal between the lines a
    // test compares.
    void repinTick() override { ++ticks; }
    void restoreWallpaper() override { m_j->add("wallpaper restored"); }
    int ticks = 0;

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

// Logs start and termination only; it watches nothing and reports no full-screen change by itself.
class FakeWatcher : public IFullScreenWatcher
{
public:
    explicit FakeWatcher(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) {}
    void start() override { m_j->add("watcher started"); }
    void terminate() override { m_j->add("watcher terminated"); }

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

class FakeHook : public IMouseHook
{
public:
    explicit FakeHook(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) {}
    bool startHook() override
    {
        m_j->add("hook started");
        // Set starts to false to play a hook that cannot be installed; the attempt is logged
        // either way.
        return starts;
    }
    void stopHook() override { m_j->add("hook stopped"); }
    bool starts = true;

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

class FakeImporter : public IThemeImporter
{
public:
    explicit FakeImporter(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) {}
    QString importPackage(const QString &file) override
    {
        m_j->add("import " + file);
        // Empty unless the test sets it. The file is neither opened nor checked, so any name will
        // do.
        return installs;
    }
    QString installs; // the folder name the "package" installs

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

// The two flags only set what the has functions answer. The send and open calls are logged
// whatever the flags say.
class FakePeers : public IPeerLink
{
public:
    explicit FakePeers(std::shared_ptr<RuntimeJournal> j) : m_j(std::move(j)) {}
    void sendToDesigner(const QString &text) override { m_j->add("to designer " + text); }
    void openDownloadPage() override { m_j->add("download page"); }
    bool designer = true;
    bool hasDesigner() const override { return designer; }
    bool downloadPage = true;
    bool hasDownloadPage() const override { return downloadPage; }

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

// Every service faked, all writing to one journal.
struct FakeRuntime
{
    // Must stay the first member: members are initialised in the order of their declaration, and
    // the fakes below copy this pointer.
    std::shared_ptr<RuntimeJournal> journal = std::make_shared<RuntimeJournal>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>(journal);
    std::shared_ptr<FakePlacement> placement = std::make_shared<FakePlacement>(journal);
    std::shared_ptr<FakeHook> hook = std::make_shared<FakeHook>(journal);
    std::shared_ptr<FakeImporter> importer = std::make_shared<FakeImporter>(journal);
    std::shared_ptr<FakePeers> peers = std::make_shared<FakePeers>(journal);
    // Starts as an empty text, so web themes are allowed until a test writes a reason here.
    std::shared_ptr<QString> webRefusal = std::make_shared<QString>();

    // The fakes held as members are shared with the result, so a test can still change them after
    // the main form has its services. The window factory and the watcher are made anew in each
    // call, but write to the same journal.
    RuntimeServices services() const
    {
        RuntimeServices s;
        s.windows = std::make_shared<FakeWindowFactory>(journal, webRefusal);
        s.dialogs = dialogs;
        s.placement = placement;
        s.watcher = std::make_shared<FakeWatcher>(journal);
        s.hook = hook;
        s.importer = importer;
        s.peers = peers;
        return s;
    }
};
