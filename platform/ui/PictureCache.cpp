#include "platform/ui/PictureCache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace vt::ui {

namespace {

// The largest single picture, decoded (8192 by 8192 at four bytes a pixel).
constexpr int kMaxPictureMegabytes = 256;

// The workers that decode large pictures: at most two, leaving a core to
// the scene, and below it in priority, so that the user-interface thread
// answers while they work.
QThreadPool &decodePool()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 2));
        pool.setThreadPriority(QThread::LowPriority);
        return true;
    }();
    (void)once;
    return pool;
}

} // namespace

PictureCache &PictureCache::instance()
{
    static PictureCache cache;
    return cache;
}

qint64 PictureCache::bytesOf(const QImage &image)
{
    return image.isNull() ? 0 : qint64(image.sizeInBytes());
}

void PictureCache::setBudgetBytes(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_budget = std::max<qint64>(0, bytes);
}

qint64 PictureCache::budgetBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_budget;
}

qint64 PictureCache::usedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_used;
}

int PictureCache::decodeCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_decodes;
}

bool PictureCache::makeRoom(qint64 needed)
{
    if (m_used + needed <= m_budget)
        return true;
    // Pictures only this cache holds, oldest use first.
    std::vector<std::pair<quint64, QString>> idle;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it->image.isDetached())
            idle.emplace_back(it->lastUse, it.key());
    std::sort(idle.begin(), idle.end());
    for (const auto &i : idle) {
        if (m_used + needed <= m_budget)
            break;
        m_used -= bytesOf(m_entries.value(i.second).image);
        m_entries.remove(i.second);
    }
    return m_used + needed <= m_budget;
}

QImage PictureCache::load(const QString &path, QString *error)
{
    QString scratch;
    QString &err = error ? *error : scratch;
    err.clear();
    const QFileInfo info(path);
    if (!info.isFile()) {
        err = QStringLiteral("%1: no such file").arg(path);
        return {};
    }
    const QString key = info.absoluteFilePath();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    const qint64 fileSize = info.size();
    {
        QMutexLocker lock(&m_mutex);
        QImage held;
        if (heldLocked(key, modified, fileSize, &held))
            return held;
    }

    QImageReader::setAllocationLimit(kMaxPictureMegabytes);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize announced = reader.size();
    if (announced.isValid()) {
        QMutexLocker lock(&m_mutex);
        const qint64 needed = qint64(announced.width()) * announced.height() * 4;
        if (!makeRoom(needed)) {
            err = QStringLiteral("%1: the theme's pictures would take more than %2 MB decoded; it is not shown")
                      .arg(path)
                      .arg(m_budget / (1024 * 1024));
            return {};
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        err = QStringLiteral("%1: %2").arg(path, reader.errorString());
        return {};
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    QMutexLocker lock(&m_mutex);
    ++m_decodes;
    // Another thread may have decoded the same file meanwhile: keep one.
    auto it = m_entries.find(key);
    if (it != m_entries.end() && it->modified == modified && it->fileSize == fileSize) {
        it->lastUse = ++m_clock;
        return it->image;
    }
    if (it != m_entries.end()) {
        m_used -= bytesOf(it->image);
        m_entries.erase(it);
    }
    if (!makeRoom(bytesOf(image))) {
        err = QStringLiteral("%1: the theme's pictures would take more than %2 MB decoded; it is not shown")
                  .arg(path)
                  .arg(m_budget / (1024 * 1024));
        return {};
    }
    m_entries.insert(key, Entry{image, modified, fileSize, ++m_clock});
    m_used += bytesOf(image);
    return image;
}

bool PictureCache::heldLocked(const QString &key, qint64 modified, qint64 fileSize, QImage *image)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    if (it->modified == modified && it->fileSize == fileSize) {
        it->lastUse = ++m_clock;
        *image = it->image;
        return true;
    }
    m_used -= bytesOf(it->image);
    m_entries.erase(it);
    return false;
}

bool PictureCache::loadLater(const QString &path, QObject *context, Done done)
{
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    bool background = false;
    if (info.isFile() && QCoreApplication::instance()) {
        QMutexLocker lock(&m_mutex);
        QImage held;
        if (heldLocked(key, info.lastModified().toMSecsSinceEpoch(), info.size(), &held)) {
            lock.unlock();
            done(held, QString());
            return true;
        }
        auto pending = m_pending.find(key);
        if (pending != m_pending.end()) {
            pending->append(Waiter{context, std::move(done)});
            return false;
        }
        lock.unlock();
        // The header tells the size without decoding.
        const QSize announced = QImageReader(path).size();
        background = announced.isValid() && qint64(announced.width()) * announced.height() > kBackgroundPixels;
    }
    if (!background) {
        QString error;
        const QImage image = load(path, &error);
        done(image, error);
        return true;
    }
    {
        QMutexLocker lock(&m_mutex);
        auto pending = m_pending.find(key);
        if (pending != m_pending.end()) {
            pending->append(Waiter{context, std::move(done)});
            return false;
        }
        m_pending.insert(key, {Waiter{context, std::move(done)}});
    }
    decodePool().start([this, path, key] {
        QString error;
        const QImage image = load(path, &error);
        QObject *app = QCoreApplication::instance();
        if (!app) {
            QMutexLocker lock(&m_mutex);
            m_pending.remove(key);
            return;
        }
        QMetaObject::invokeMethod(
            app, [this, key, image, error] { finishLater(key, image, error); }, Qt::QueuedConnection);
    });
    return false;
}

void PictureCache::finishLater(const QString &key, const QImage &image, const QString &error)
{
    QList<Waiter> waiters;
    {
        QMutexLocker lock(&m_mutex);
        waiters = m_pending.take(key);
    }
    for (const Waiter &w : waiters)
        if (w.context)
            w.done(image, error);
}

void PictureCache::trim()
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->image.isDetached()) {
            m_used -= bytesOf(it->image);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void PictureCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_used = 0;
    m_decodes = 0;
}

} // namespace vt::ui
