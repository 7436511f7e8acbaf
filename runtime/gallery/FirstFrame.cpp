/*
 * Works through a list of themes one by one and turns the first frame of each into a cached
 * thumbnail. start queues next, which takes a job and hands it to makeWeb or makeDesktop. Their
 * results and failures meet in finish, which tears down the work, stores the picture, signals the
 * outcome and queues next again. One timer bounds the whole job, and another gives a loaded web
 * page time to draw. m_index names the current job, and a delayed failure is compared with it
 * before it counts.
 */
#include "runtime/gallery/FirstFrame.h"

#include "platform/os/AtomicFile.h"
#include "runtime/gallery/GalleryGrid.h"
#include "runtime/gallery/ThumbnailWorker.h"
#include "runtime/web/FrmVtWeb.h"
#include "runtime/web/WebModule.h"

#include "foundation/DebugLog.h"
#include "foundation/Paths.h"
#include "themes/ThemeInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {

constexpr char FirstPageProgram[] = "vantora-firstframe";
// The page is drawn this wide at most: a thumbnail needs no more.
constexpr int FirstPageWidth = 512;

// The reason the drawing process gave, else how it ended.
QString processFailure(QProcess &process)
{
    // Only lines that begin with the program's own name and a colon count as its reason; other
    // output, such as library warnings, is passed over. The search runs from the end, so the last
    // such line wins.
    const QString prefix = QLatin1String(FirstPageProgram) + QStringLiteral(": ");
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith(prefix))
            return it->mid(prefix.size()).trimmed();
    // Checked before the exit code, which means nothing after a crash.
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("%1 ended abnormally").arg(QLatin1String(FirstPageProgram));
    return QStringLiteral("%1 ended with code %2").arg(QLatin1String(FirstPageProgram)).arg(process.exitCode());
}

} // namespace

namespace gallery {

// Returns the scaled picture only once it is on disk, so a result that isn't null means the cache
// file was written. The caller can pass a null error pointer if it doesn't need the reason.
QImage StoreFirstFrame(const QString &folderName, const QImage &frame, QString *error)
{
    if (frame.isNull()) {
        if (error)
            *error = QStringLiteral("there is no picture");
        return {};
    }
    const QImage thumbnail = MakeThumbnail(frame);
    const QString folder = ThumbnailWorker::ThumbnailFolder();
    // Creates missing parent folders too, and does no harm when the folder already exists.
    QDir().mkpath(folder);
    if (!vt::os::WriteImageAtomic(ThumbnailWorker::ThumbnailFile(folder, folderName), thumbnail, "JPG", 90, error))
        return {};
    return thumbnail;
}

QString FirstPageProgramPath()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = QLatin1String(FirstPageProgram);
    // The first file that exists and may be executed wins, so a copy beside the program is
    // preferred to an installed one. The canonical path removes the ".." and resolves links.
    for (const QString &path : {folder + QLatin1Char('/') + program, folder + QStringLiteral("/../lib/vantora/") + program,
                                folder + QStringLiteral("/../bin/") + program}) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

} // namespace gallery

// The path must end with "/", because the file name is appended to it directly. For a desktop
// theme only the presence of the layout is checked; a layout that can't be read shows up later as
// a failed job.
bool FirstFrameMaker::CanMake(const QString &folderPath, int themeType)
{
    if (themeType == TvtThemeInfo::WebPage)
        return true;
    return themeType == TvtThemeInfo::DesktopScene
           && QFileInfo::exists(ResolvePathCase(folderPath + QStringLiteral("layout.jui")));
}

FirstFrameMaker::FirstFrameMaker(QList<Job> jobs, QObject *parent) : QObject(parent), m_jobs(std::move(jobs))
{
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    // Covers a job from its start in next until endWork, including the settling time of a web
    // page. 60000 ms is reported as 60 seconds.
    m_timeout->setInterval(JobTimeoutMs);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        finish({}, QStringLiteral("it took longer than %1 seconds").arg(JobTimeoutMs / 1000));
    });
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    // Started when the page reports that it has loaded. Another successful report during the wait
    // starts the 1500 ms anew, as starting a running timer resets it.
    m_settle->setInterval(gallery::PageSettleMs);
    connect(m_settle, &QTimer::timeout, this, [this] {
        QWidget *view = m_browser ? m_browser->view() : nullptr;
        const QImage page = view ? view->grab().toImage() : QImage();
        finish(page, page.isNull() ? QStringLiteral("its page could not be taken") : QString());
    });
}

FirstFrameMaker::~FirstFrameMaker()
{
    // Cleared first, so that a call to finish during the teardown returns at once and emits
    // nothing.
    m_running = false;
    endWork();
}

void FirstFrameMaker::start()
{
    if (m_running)
        return;
    m_running = true;
    // next counts up before it looks, so -1 makes job 0 the first. An empty list leads straight to
    // finished.
    m_index = -1;
    // From the event loop: the caller has connected and drawn first.
    QTimer::singleShot(0, this, &FirstFrameMaker::next);
}

// Puts the maker back into its idle state. It can be called when nothing is running, so finish and
// the destructor both use it without checking what kind of job was under way.
void FirstFrameMaker::endWork()
{
    m_timeout->stop();
    m_settle->stop();
    if (m_process) {
        // Disconnected before the kill; otherwise the end of the killed process would call finish
        // again. The wait for it blocks this thread for up to 3 seconds.
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
        // Possibly from inside one of its own signals.
        m_process->deleteLater();
        m_process = nullptr;
    }
    // The view goes before the widget that holds it.
    m_browser.reset();
    m_webHost.reset();
}

void FirstFrameMaker::next()
{
    if (!m_running)
        return;
    if (++m_index >= m_jobs.size()) {
        m_running = false;
        Q_EMIT finished();
        return;
    }
    const Job &job = m_jobs.at(m_index);
    // Started before the work, because makeWeb and makeDesktop can report a failure while they are
    // still setting up.
    m_timeout->start();
    if (job.themeType == TvtThemeInfo::WebPage)
        makeWeb(job);
    else
        makeDesktop(job);
}

// Ends the current job: an empty failure means that frame is to be stored, any other text is the
// reason there is none. Storing can fail too, and then replaces the empty reason with its own.
void FirstFrameMaker::finish(const QImage &frame, const QString &failure)
{
    if (!m_running || m_index < 0 || m_index >= m_jobs.size())
        return;
    const QString folderName = m_jobs.at(m_index).folderName;
    // Comes before the storing and the signals, so the timers are stopped and the process or
    // browser is released by the time receivers run. frame is a separate picture and outlives
    // them.
    endWork();
    QString why = failure;
    QImage thumbnail;
    if (why.isEmpty()) {
        thumbnail = gallery::StoreFirstFrame(folderName, frame, &why);
        if (thumbnail.isNull() && why.isEmpty())
            why = QStringLiteral("its thumbnail could not be saved");
    }
    if (thumbnail.isNull()) {
        DebugLog(QStringLiteral("gallery: no thumbnail of the theme \"%1\": %2").arg(folderName, why));
        Q_EMIT thumbnailFailed(folderName, why);
    } else {
        Q_EMIT thumbnailReady(folderName, thumbnail);
    }
    // The next one from the event loop, so that a receiver may drop this
    // maker meanwhile.
    QTimer::singleShot(0, this, &FirstFrameMaker::next);
}

void FirstFrameMaker::finishLater(const QString &failure)
{
    // The job number is remembered at the call. If job 2 fails late and the maker has moved on to
    // job 3, the numbers differ and the message is dropped instead of failing the wrong theme.
    QTimer::singleShot(0, this, [this, failure, job = m_index] {
        if (job == m_index)
            finish({}, failure);
    });
}

void FirstFrameMaker::makeDesktop(const Job &job)
{
    const QString program = gallery::FirstPageProgramPath();
    if (program.isEmpty()) {
        finishLater(QStringLiteral("the program %1 that draws it is not installed").arg(QLatin1String(FirstPageProgram)));
        return;
    }
    // Made for the first desktop theme and shared by later ones; it is deleted with its contents
    // when the maker goes. The job number keeps the pictures apart, so job 4 writes 4.png.
    if (!m_temp)
        m_temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vantora-firstframe-XXXXXX"));
    const QString picture = m_temp->filePath(QString::number(m_index) + QStringLiteral(".png"));
    // A leftover file must not pass for the result if the process ends with code 0 without writing
    // one.
    QFile::remove(picture);
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments({ExePath(), job.folderName, picture, QString::number(FirstPageWidth)});
    // Standard error is kept apart because processFailure searches it for the reason, while
    // standard output is thrown away.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Only a failed start is handled here, because no finished signal follows it. A crash sends
    // both signals and is left to the handler below, so that it is not reported twice.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finish({}, QStringLiteral("%1 could not be started: %2")
                           .arg(QLatin1String(FirstPageProgram), m_process->errorString()));
    });
    connect(m_process, &QProcess::finished, this, [this, picture](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0) {
            QImageReader reader(picture);
            // Code 0 alone is not enough: the picture must also be readable. It is loaded into
            // memory before the file is removed.
            const QImage page = reader.read();
            QFile::remove(picture);
            finish(page, page.isNull() ? QStringLiteral("its picture %1 could not be read: %2")
                                             .arg(picture, reader.errorString())
                                       : QString());
            return;
        }
        finish({}, processFailure(*m_process));
    });
    m_process->start();
}

void FirstFrameMaker::makeWeb(const Job &job)
{
    TvtThemeInfo info;
    info.Init(ResolvePathCase(job.folderPath + QStringLiteral("theme.vnt")));
    QString root;
    const QUrl url = TfrmVtWeb::PageUrl(info.src, job.folderPath, &root);
    // PageUrl gives an "about" address when the theme has no page to load, so the job is given up
    // before a browser is created.
    if (url.scheme() == QLatin1String("about")) {
        finishLater(QStringLiteral("it has no page at \"%1\"").arg(info.src));
        return;
    }
    // A window of the screen's size that never reaches the screen: the page
    // is laid out as the wallpaper shows it, and nobody sees it.
    m_webHost = std::make_unique<QWidget>();
    m_webHost->setAttribute(Qt::WA_DontShowOnScreen);
    // With no screen present a size of 1280 by 720 stands in, so the page still gets a usable
    // layout.
    const QScreen *screen = QGuiApplication::primaryScreen();
    m_webHost->resize(screen ? screen->size() : QSize(1280, 720));
    WebBrowserHooks hooks;
    // Loading only starts the settling timer; the picture is taken when that runs out. The failure
    // goes through finishLater because finish destroys the browser that is making this call.
    hooks.loadFinished = [this](bool ok) {
        if (ok)
            m_settle->start();
        else
            finishLater(QStringLiteral("its page did not load"));
    };
    hooks.pageStopped = [this](const QString &reason) { finishLater(reason); };
    QString error;
    m_browser = CreateWebBrowser(m_webHost.get(), hooks, &error);
    if (!m_browser) {
        m_webHost.reset();
        finishLater(error);
        return;
    }
    m_browser->setMemoryCap(TfrmVtWeb::DefaultMemoryCap);
    if (QWidget *view = m_browser->view())
        view->setGeometry(m_webHost->rect());
    // The view is sized and its host shown before the load, so the page is laid out at its final
    // size from the beginning.
    m_webHost->show();
    m_browser->load(url, root);
}
