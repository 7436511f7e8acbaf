#pragma once
// The gallery's thumbnail of a theme that brings no "preview.jpg": a picture
// of its first frame, cached as the gallery's thumbnail (never written into
// the theme's folder, which the user or a package owns).
//
// A desktop theme's first page is drawn by vantora-firstframe, a process of
// its own that reads the layout without running the theme's script (a theme
// loader holds the whole process's current theme: it must not disturb the
// one being shown). A web theme's page is loaded by the wallpaper's own
// browser (the same module, the same proxy, the same rules for local pages)
// into a view that is never on the screen, and taken once it has drawn
// itself. The web wallpaper hands the page it shows to the same store.
//
// One theme at a time, on the user-interface thread, without waiting: each
// picture arrives through the event loop. A theme whose first frame cannot
// be made (no layout, a layout that cannot be read, no browser module) logs
// one line naming it and why, and keeps its stand-in.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class IWebBrowser;
class QProcess;
class QTemporaryDir;
class QTimer;
class QWidget;

namespace gallery {

// How long a loaded page may take to draw itself before its picture is taken.
inline constexpr int PageSettleMs = 1500;

// Makes the thumbnail of a first frame and saves it as the theme's cached
// thumbnail; the thumbnail, or a null picture with the reason in *error.
QImage StoreFirstFrame(const QString &folderName, const QImage &frame, QString *error = nullptr);

// The program that draws a desktop theme's first page: beside the program
// (a build tree), in ../lib/vantora (an installation), or in ../bin (the
// test programs of a build tree); empty when none exists.
QString FirstPageProgramPath();

} // namespace gallery

class FirstFrameMaker : public QObject
{
    Q_OBJECT
public:
    struct Job
    {
        QString folderPath; // the theme's folder, ending with "/"
        QString folderName;
        int themeType = 0;
    };

    // Whether a first frame is to be made of the theme: a web theme, or a
    // desktop theme with a layout (without one there is nothing laid out,
    // as there is no frame of a video theme without its picture).
    static bool CanMake(const QString &folderPath, int themeType);
    // How long one theme may take before it is given up.
    static constexpr int JobTimeoutMs = 60000;

    explicit FirstFrameMaker(QList<Job> jobs, QObject *parent = nullptr);
    // Stops the work under way (the drawing process is ended).
    ~FirstFrameMaker() override;

    void start();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // The thumbnail of a theme, saved in the cache.
    void thumbnailReady(const QString &folderName, const QImage &thumbnail);
    // No thumbnail could be made of the theme (the reason was logged).
    void thumbnailFailed(const QString &folderName, const QString &reason);
    void finished();

private:
    void next();
    void makeDesktop(const Job &job);
    void makeWeb(const Job &job);
    void finish(const QImage &frame, const QString &failure);
    // A failure of the theme under way, told from the event loop (never
    // from inside the browser's or the process's own report).
    void finishLater(const QString &failure);
    void endWork();

    QList<Job> m_jobs;
    int m_index = -1;
    bool m_running = false;
    std::unique_ptr<QTemporaryDir> m_temp;
    QProcess *m_process = nullptr;
    std::unique_ptr<QWidget> m_webHost;
    std::unique_ptr<IWebBrowser> m_browser;
    QTimer *m_timeout = nullptr;
    QTimer *m_settle = nullptr;
};
