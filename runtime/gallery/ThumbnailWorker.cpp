/*
 * Walks a list of theme folders on a low-priority thread and makes the small picture for each
 * theme that has none cached. start() creates the thread, run() does the work there, and stop()
 * asks it to end, joins it and clears the pointer. The job list and folder are set once in the
 * constructor and read by the thread without a lock; only the atomic stop flag changes meanwhile.
 */
#include "runtime/gallery/ThumbnailWorker.h"

#include "platform/os/AtomicFile.h"
#include "runtime/gallery/GalleryGrid.h"

#include "foundation/DebugLog.h"
#include "foundation/Paths.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

namespace {

// Larger pictures are read scaled down: a thumbnail needs no more.
constexpr int MaxReadSide = 1024;

QImage readPicture(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Covers 1024 by 1024 without enlarging: 4000 by 2000 is read as 2048 by 1024, while 3000 by
    // 500 would grow to 6144 by 1024 and is bounded back to its own size.
    if (size.isValid() && std::max(size.width(), size.height()) > MaxReadSide)
        reader.setScaledSize(size.scaled(MaxReadSide, MaxReadSide, Qt::KeepAspectRatioByExpanding)
                                 .boundedTo(size));
    return reader.read();
}

bool saveJpeg(const QImage &image, const QString &file)
{
    return vt::os::WriteImageAtomic(file, image, "JPG", 90);
}

} // namespace

QString ThumbnailWorker::ThumbnailFile(const QString &thumbnailFolder, const QString &folderName)
{
    QString folder = thumbnailFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + folderName + QStringLiteral(".jpg");
}

QString ThumbnailWorker::ThumbnailFolder()
{
    return CachePath() + QStringLiteral("Preview/");
}

ThumbnailWorker::ThumbnailWorker(QList<Job> jobs, QString thumbnailFolder, QObject *parent)
    : QObject(parent), m_jobs(std::move(jobs)), m_folder(std::move(thumbnailFolder))
{
}

// The thread must be joined before the members go, since run() reads them.
ThumbnailWorker::~ThumbnailWorker()
{
    stop();
}

void ThumbnailWorker::start()
{
    // A finished thread still counts until stop() has cleared the pointer.
    if (m_thread)
        return;
    m_stop = false;
    m_thread = QThread::create([this] { run(); });
    connect(m_thread, &QThread::finished, this, &ThumbnailWorker::finished);
    m_thread->start(QThread::LowPriority);
}

void ThumbnailWorker::stop()
{
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

bool ThumbnailWorker::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void ThumbnailWorker::run()
{
    QDir().mkpath(m_folder);
    for (const Job &job : std::as_const(m_jobs)) {
        if (m_stop || AppClosing)
            return;
        const QString cached = ThumbnailFile(m_folder, job.folderName);
        // Existence alone decides, and no signal is sent for a thumbnail already cached.
        if (QFileInfo::exists(cached))
            continue;
        const QString preview = ThemeFileToRead(ThemeRead::Preview, QStringLiteral("preview.jpg"), job.folderPath);
        if (preview.isEmpty())
            continue;
        const QImage picture = readPicture(preview);
        if (picture.isNull()) {
            DebugLog(QStringLiteral("gallery: the picture %1 could not be read").arg(preview));
            continue;
        }
        const QImage thumb = gallery::MakeThumbnail(picture);
        // A failed save is only logged; the thumbnail is still handed on.
        if (!saveJpeg(thumb, cached))
            DebugLog(QStringLiteral("gallery: the thumbnail %1 could not be saved").arg(cached));
        // Queued: emitted from this thread, received on the object's own.
        Q_EMIT thumbnailReady(job.folderName, thumb);
    }
}
