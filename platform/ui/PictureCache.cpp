/*
 * Turns picture files into images ready for painting and holds them, other decoded content and
 * padded painting copies under one byte budget. A request first looks under the mutex for a held
 * result whose modification time and size still match the file. Otherwise it decodes with the
 * mutex released, then locks again, frees idle items if room is short, and stores the result.
 * Large work runs on a small pool and returns through a queued call to the application object's
 * thread, where everyone waiting for that key is served. Callbacks run with the mutex released, so
 * they may call the cache again.
 */
#include "platform/ui/PictureCache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace vt::ui {

// The pool is configured once, by the initialiser of the second static, which C++ runs a single
// time even when several threads arrive together. One core is left out of the count before
// clamping: a single-core machine still gets one worker, and eight cores get two.
QThreadPool &PictureCache::backgroundPool()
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

PictureCache &PictureCache::instance()
{
    static PictureCache cache;
    return cache;
}

qint64 PictureCache::bytesOf(const QImage &image)
{
    return image.isNull() ? 0 : qint64(image.sizeInBytes());
}

// Lowering the budget drops nothing by itself. The next request for room compares against the new
// figure and evicts then. A negative budget counts as zero.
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
    return m_used + m_reserved;
}

int PictureCache::decodeCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_decodes;
}

// The caller must hold m_mutex. With a budget of 100, 80 used, 10 reserved and 20 needed, the sum
// is 110, so at least 10 must go. What was dropped stays dropped even when the answer is false, so
// a request larger than the whole budget empties the cache of idle items before it is refused.
bool PictureCache::makeRoom(qint64 needed)
{
    const auto fits = [&] { return m_used + m_reserved + needed <= m_budget; };
    if (fits())
        return true;
    // Copies for painting that nobody paints any more go first.
    for (qsizetype i = m_padded.size() - 1; i >= 0 && !fits(); --i) {
        // A detached image has no other holder, so removing it really frees its pixels. The loop
        // runs from the end so that removeAt does not shift the indexes still to be visited.
        if (m_padded[i].padded.isDetached()) {
            m_used -= bytesOf(m_padded[i].padded);
            m_padded.removeAt(i);
        }
    }
    // Then what only this cache holds, oldest use first.
    std::vector<std::pair<quint64, QString>> idle;
    // A padded entry also holds a shallow copy of its source picture. That is why the padded
    // copies are dropped before this test: while one remains, its source still counts as shared
    // and is passed over.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it->image.isDetached())
            idle.emplace_back(it->lastUse, it.key());
    // A use count of one means the hash holds the last pointer. The leading line break tells these
    // keys from picture keys in the common list, as an absolute path does not begin with one.
    for (auto it = m_decoded.cbegin(); it != m_decoded.cend(); ++it)
        if (it->decoded.use_count() == 1)
            idle.emplace_back(it->lastUse, QLatin1Char('\n') + it.key());
    // Pairs sort by their first member, the use stamp. Both hashes draw stamps from the same
    // m_clock, so their ages can be compared directly.
    std::sort(idle.begin(), idle.end());
    for (const auto &i : idle) {
        if (fits())
            break;
        if (i.second.startsWith(QLatin1Char('\n'))) {
            const QString key = i.second.mid(1);
            // The size recorded at insertion is subtracted, so the total goes down by exactly what
            // was added.
            m_used -= m_decoded.value(key).bytes;
            m_decoded.remove(key);
            continue;
        }
        m_used -= bytesOf(m_entries.value(i.second).image);
        m_entries.remove(i.second);
    }
    return fits();
}

QString PictureCache::capMessage(const QString &path) const
{
    return QStringLiteral("%1: the theme's pictures would take more than %2 MB decoded; it is not shown")
        .arg(path)
        .arg(m_budget / (1024 * 1024));
}

namespace {

// A picture at another size than its own is held under a key no file name
// can take.
QString keyOf(const QFileInfo &info, const QSize &scaledTo)
{
    // With a size of 640 by 360 the key is the path, a null character and "640x360". An invalid
    // size adds nothing, so the picture at its own size is found under the plain path.
    QString key = info.absoluteFilePath();
    if (scaledTo.isValid())
        key += QChar(0) + QString::number(scaledTo.width()) + QLatin1Char('x') + QString::number(scaledTo.height());
    return key;
}

} // namespace

// The mutex is not held while the file is decoded, so other threads can go on using the cache. The
// price is that two threads may decode the same file at once, which is settled when the result is
// stored.
QImage PictureCache::load(const QString &path, QString *error, const QSize &scaledTo)
{
    QString scratch;
    // The reference always has a target, so the rest of the method can write a reason without
    // testing for a null pointer. It is cleared first, so a text left from an earlier call does
    // not look like a failure.
    QString &err = error ? *error : scratch;
    err.clear();
    const QFileInfo info(path);
    if (!info.isFile()) {
        err = QStringLiteral("%1: no such file").arg(path);
        return {};
    }
    const QString key = keyOf(info, scaledTo);
    // The time and size are read before decoding. If the file is replaced meanwhile, the entry
    // carries the old values and the next request decodes again.
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    const qint64 fileSize = info.size();
    {
        QMutexLocker lock(&m_mutex);
        QImage held;
        if (heldLocked(key, modified, fileSize, &held))
            return held;
    }

    // This limit is static in QImageReader and so applies to the whole process, not just to the
    // reader created below.
    QImageReader::setAllocationLimit(kMaxPictureMegabytes);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // This comes from the header, before any automatic rotation. A quarter turn swaps the sides
    // but leaves their product, so the byte estimate below still holds. Where the format cannot
    // tell its size, no reservation is made and the budget is checked after decoding.
    const QSize announced = reader.size();
    // A JPEG's own scaled read decodes no more than asked, and fast. Any
    // other format is read whole first, which the cap must have room for
    // meanwhile: the toolkit's PNG reader resamples row by row when asked
    // for a size, five times slower than a whole read and an average.
    const bool ownScaledRead = scaledTo.isValid() && reader.format() == "jpeg"
                               && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (ownScaledRead)
        reader.setScaledSize(scaledTo);
    Reservation whole;
    if (announced.isValid()) {
        const QSize read = ownScaledRead ? scaledTo : announced;
        // Four bytes a pixel: a 4000 by 3000 picture reserves 48,000,000 bytes before the reader
        // allocates them. Concurrent decodes therefore see each other's needs in the same budget.
        // The early returns below give the share back when the handle goes out of scope.
        whole = reserve(qint64(read.width()) * read.height() * 4, nullptr);
        if (!whole) {
            err = capMessage(path);
            return {};
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        err = QStringLiteral("%1: %2").arg(path, reader.errorString());
        return {};
    }
    // This covers formats without a scaled read of their own, and a scaled read that came back at
    // another size.
    if (scaledTo.isValid() && image.size() != scaledTo)
        image = scaledForDrawing(image, scaledTo, false);
    image = forDrawing(image);
    // The handle's deleter locks m_mutex, which is not recursive. Letting go of it after the lock
    // below is taken would deadlock.
    whole.reset();

    QMutexLocker lock(&m_mutex);
    ++m_decodes;
    // Another thread may have decoded the same file meanwhile: keep one.
    auto it = m_entries.find(key);
    if (it != m_entries.end() && it->modified == modified && it->fileSize == fileSize) {
        it->lastUse = ++m_clock;
        return it->image;
    }
    // An entry still here belongs to another state of the file. Its bytes are taken off before
    // room is sought, so the old picture does not compete with its replacement.
    if (it != m_entries.end()) {
        m_used -= bytesOf(it->image);
        m_entries.erase(it);
    }
    // Room is made before the insertion, so the new picture cannot be among those evicted for it.
    if (!makeRoom(bytesOf(image))) {
        err = capMessage(path);
        return {};
    }
    m_entries.insert(key, Entry{image, modified, fileSize, ++m_clock});
    m_used += bytesOf(image);
    return image;
}

// The caller must hold m_mutex. An entry whose file has changed is erased and its bytes are no
// longer counted, though anyone still showing the old image keeps its pixels through QImage's
// sharing.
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

// Answers in order from a held picture, from a decode already running, by decoding here, or by
// starting a worker. In the two cases that answer true, `done` has been called before the method
// returns and `context` is not consulted.
bool PictureCache::loadLater(const QString &path, QObject *context, Done done, const QSize &scaledTo)
{
    const QFileInfo info(path);
    const QString key = keyOf(info, scaledTo);
    bool background = false;
    if (info.isFile() && QCoreApplication::instance()) {
        QMutexLocker lock(&m_mutex);
        QImage held;
        if (heldLocked(key, info.lastModified().toMSecsSinceEpoch(), info.size(), &held)) {
            // The lock is released before the callback, which may ask the cache for another
            // picture and would otherwise block on the mutex its own thread holds.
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
        // The comparison is strict: 2048 by 2048 is decoded here, 2049 by 2048 on a worker. The
        // file's own size decides, even when a small `scaledTo` is asked for.
        background = announced.isValid() && qint64(announced.width()) * announced.height() > kBackgroundPixels;
    }
    // A missing file, an unreadable header and a program without an application object also come
    // this way, so their errors are reported at once by load.
    if (!background) {
        QString error;
        const QImage image = load(path, &error, scaledTo);
        done(image, error);
        return true;
    }
    {
        // The mutex was free while the header was read, so another thread may have registered the
        // same key. Inserting without this second look would replace its list and lose those
        // waiters.
        QMutexLocker lock(&m_mutex);
        auto pending = m_pending.find(key);
        if (pending != m_pending.end()) {
            pending->append(Waiter{context, std::move(done)});
            return false;
        }
        m_pending.insert(key, {Waiter{context, std::move(done)}});
    }
    backgroundPool().start([this, path, key, scaledTo] {
        QString error;
        const QImage image = load(path, &error, scaledTo);
        QObject *app = QCoreApplication::instance();
        // Without an application object there is no event loop to deliver through. The waiters are
        // discarded with their list, and their callbacks are not called.
        if (!app) {
            QMutexLocker lock(&m_mutex);
            m_pending.remove(key);
            return;
        }
        // A failed decode takes the same path, with a null image and the reason, so waiters learn
        // of it too.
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
        // Taking the list removes the key before any callback runs. A callback that asks for the
        // same file again thus finds the held picture or starts a new request instead of joining a
        // finished one.
        waiters = m_pending.take(key);
    }
    // The pointer is tested just before each call, since an earlier callback in this loop may have
    // deleted a later waiter's context.
    for (const Waiter &w : waiters)
        if (w.context)
            w.done(image, error);
}

// Runs on the caller's thread or on a worker, with the decoder called outside the mutex. A null
// result is passed on with the decoder's own reason and is not remembered, so the next request
// tries again. If another thread stored the same file first, its object is returned and this one
// is let go, so all users share one.
PictureCache::DecodedPtr PictureCache::decodeNow(const QString &path, const QString &key, const Decoder &decode,
                                                QString *error)
{
    const QFileInfo info(path);
    DecodedPtr decoded = decode(path, error);
    if (!decoded)
        return {};
    QMutexLocker lock(&m_mutex);
    ++m_decodes;
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    auto it = m_decoded.find(key);
    if (it != m_decoded.end() && it->modified == modified && it->fileSize == info.size()) {
        it->lastUse = ++m_clock;
        return it->decoded;
    }
    if (it != m_decoded.end()) {
        m_used -= it->bytes;
        m_decoded.erase(it);
    }
    // The size is asked once and stored with the entry. Later removals subtract this number and do
    // not depend on bytes() giving the same answer again.
    const qint64 bytes = decoded->bytes();
    if (!makeRoom(bytes)) {
        if (error)
            *error = capMessage(path);
        return {};
    }
    m_decoded.insert(key, DecodedEntry{decoded, bytes, modified, info.size(), ++m_clock});
    m_used += bytes;
    return decoded;
}

bool PictureCache::loadDecodedLater(const QString &path, const QString &kind, const Decoder &decode,
                                    bool background, QObject *context, DecodedDone done)
{
    const QFileInfo info(path);
    // The kind is part of the key, so one file decoded in two ways has two entries and two waiting
    // lists.
    const QString key = kind + QLatin1Char(':') + info.absoluteFilePath();
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_decoded.find(key);
        if (it != m_decoded.end()) {
            if (it->modified == info.lastModified().toMSecsSinceEpoch() && it->fileSize == info.size()) {
                it->lastUse = ++m_clock;
                // The pointer is copied while the lock is held. Once it is released another thread
                // may change the hash and invalidate the iterator.
                const DecodedPtr held = it->decoded;
                lock.unlock();
                done(held, QString());
                return true;
            }
            m_used -= it->bytes;
            m_decoded.erase(it);
        }
        auto pending = m_pendingDecoded.find(key);
        if (pending != m_pendingDecoded.end()) {
            pending->append(DecodedWaiter{context, std::move(done)});
            return false;
        }
    }
    if (!background || !info.isFile() || !QCoreApplication::instance()) {
        QString error;
        const DecodedPtr decoded = decodeNow(path, key, decode, &error);
        done(decoded, error);
        return true;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_pendingDecoded.insert(key, {DecodedWaiter{context, std::move(done)}});
    }
    backgroundPool().start([this, path, key, decode] {
        QString error;
        const DecodedPtr decoded = decodeNow(path, key, decode, &error);
        QObject *app = QCoreApplication::instance();
        if (!app) {
            QMutexLocker lock(&m_mutex);
            m_pendingDecoded.remove(key);
            return;
        }
        QMetaObject::invokeMethod(
            app, [this, key, decoded, error] { finishDecodedLater(key, decoded, error); }, Qt::QueuedConnection);
    });
    return false;
}

// Works as finishLater does: the list is taken under the lock, then called without it, skipping
// contexts that have gone.
void PictureCache::finishDecodedLater(const QString &key, const DecodedPtr &decoded, const QString &error)
{
    QList<DecodedWaiter> waiters;
    {
        QMutexLocker lock(&m_mutex);
        waiters = m_pendingDecoded.take(key);
    }
    for (const DecodedWaiter &w : waiters)
        if (w.context)
            w.done(decoded, error);
}

PictureCache::Reservation PictureCache::reserve(qint64 bytes, QString *error)
{
    // A negative request would otherwise lower m_reserved and widen the budget for everyone else.
    bytes = std::max<qint64>(0, bytes);
    QMutexLocker lock(&m_mutex);
    if (!makeRoom(bytes)) {
        if (error)
            *error = QStringLiteral("the theme's pictures would take more than %1 MB decoded")
                         .arg(m_budget / (1024 * 1024));
        return {};
    }
    m_reserved += bytes;
    static const char token = 0;
    // The handle points at a static byte merely to be non-null, so even a reservation of zero
    // bytes tests true. The work is in the deleter, which gives back the captured amount. Because
    // it locks m_mutex, the last copy of a handle must not be released while that mutex is held.
    return Reservation(&token, [this, bytes](const void *) {
        QMutexLocker release(&m_mutex);
        m_reserved -= bytes;
    });
}

QImage PictureCache::scaledForDrawing(const QImage &picture, const QSize &size, bool fast)
{
    // Both sides must shrink to half or less for the averaging below. From 4000 by 3000, a target
    // of 2000 by 1500 is averaged, while 2001 by 1500 goes to the toolkit.
    if (fast || size.width() * 2 > picture.width() || size.height() * 2 > picture.height())
        return picture.scaled(size, Qt::IgnoreAspectRatio, fast ? Qt::FastTransformation : Qt::SmoothTransformation);
    // An opaque picture's pixels are premultiplied ones already (alpha 255),
    // and it stays opaque.
    const bool opaque = picture.format() == QImage::Format_RGB32;
    // Averaging premultiplied channels weighs each colour by its alpha. With plain ARGB, the
    // hidden colour of transparent pixels would bleed into the edges.
    const QImage src = opaque || picture.format() == QImage::Format_ARGB32_Premultiplied
                           ? picture
                           : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (src.isNull() || out.isNull())
        return out;
    const int sw = src.width(), sh = src.height(), w = size.width(), h = size.height();
    if (sw == 2 * w && sh == 2 * h) {
        // Half the size (a 4K picture on a 1080p screen): the four pixels
        // behind each are summed two channels at a time.
        for (int y = 0; y < h; ++y) {
            const auto *a = reinterpret_cast<const quint32 *>(src.constScanLine(2 * y));
            const auto *b = reinterpret_cast<const quint32 *>(src.constScanLine(2 * y + 1));
            auto *dst = reinterpret_cast<quint32 *>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const quint32 p0 = a[2 * x], p1 = a[2 * x + 1], p2 = b[2 * x], p3 = b[2 * x + 1];
                // Each channel has 16 bits to itself here, and four times 255 is 1020, so no sum
                // carries into its neighbour.
                const quint32 rb = (p0 & 0x00ff00ffu) + (p1 & 0x00ff00ffu) + (p2 & 0x00ff00ffu) + (p3 & 0x00ff00ffu);
                const quint32 ag = ((p0 >> 8) & 0x00ff00ffu) + ((p1 >> 8) & 0x00ff00ffu) + ((p2 >> 8) & 0x00ff00ffu)
                                   + ((p3 >> 8) & 0x00ff00ffu);
                // The shift divides by four and the mask removes bits that slid down from the
                // channel above. Channel values 10, 20, 30 and 41 sum to 101 and give 25, rounded
                // down.
                dst[x] = ((rb >> 2) & 0x00ff00ffu) | (((ag >> 2) & 0x00ff00ffu) << 8);
            }
        }
        return out;
    }
    // Holds the first source column of each block, with one more entry to end the last. For 10
    // columns made into 4 the borders are 0, 2, 5, 7 and 10, so each column belongs to exactly one
    // block, without gaps or overlap. The product is taken in 64 bits because it can exceed an
    // int.
    std::vector<int> x0(w + 1);
    for (int x = 0; x <= w; ++x)
        x0[x] = int(qint64(x) * sw / w);
    std::vector<quint64> sums(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        const int y0 = int(qint64(y) * sh / h), y1 = int(qint64(y + 1) * sh / h);
        // The sums serve one output row at a time and must start from zero for the next.
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = y0; sy < y1; ++sy) {
            const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(sy));
            for (int x = 0; x < w; ++x) {
                quint64 *acc = &sums[size_t(x) * 4];
                for (int sx = x0[x]; sx < x0[x + 1]; ++sx) {
                    const QRgb c = line[sx];
                    acc[0] += qAlpha(c);
                    acc[1] += qRed(c);
                    acc[2] += qGreen(c);
                    acc[3] += qBlue(c);
                }
            }
        }
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Each block is at least two pixels wide and two high at this point, so n is four or
            // more. All four channels are divided by the same n and rounded down, so no colour
            // comes out larger than its alpha, as the premultiplied format requires.
            const quint64 n = quint64(x0[x + 1] - x0[x]) * quint64(y1 - y0);
            const quint64 *acc = &sums[size_t(x) * 4];
            dst[x] = n ? qRgba(int(acc[1] / n), int(acc[2] / n), int(acc[3] / n), int(acc[0] / n)) : 0u;
        }
    }
    return out;
}

QImage PictureCache::forDrawing(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The scan ends at the first pixel that is not fully opaque. An opaque picture is read to its
    // end once, here, rather than being blended at each repaint.
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return premultiplied;
    }
    // Opaque premultiplied pixels are the same words as those of this form.
    premultiplied.reinterpretAsFormat(QImage::Format_RGB32);
    return premultiplied;
}

QImage PictureCache::paddedCopy(const QImage &image, const QRect &part)
{
    const auto make = [&] {
        QImage padded(part.size() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
        if (padded.isNull())
            return padded;
        padded.fill(Qt::transparent);
        QPainter fill(&padded);
        // Source mode writes the pixels as they are instead of blending them with the cleared
        // background. Drawing at (1, 1) leaves the border untouched on all four sides.
        fill.setCompositionMode(QPainter::CompositionMode_Source);
        fill.drawImage(QPoint(1, 1), image, part);
        fill.end();
        return padded;
    };
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = m_padded.size() - 1; i >= 0; --i) {
        PaddedEntry &e = m_padded[i];
        // Shallow copies of an image share a cache key, and changing an image's pixels gives it a
        // new one, so equal keys mean equal content.
        if (e.source.cacheKey() == image.cacheKey() && e.part == part)
            return e.padded;
        // A picture that only this list still holds is shown by nobody.
        if (e.source.isDetached() && e.padded.isDetached()) {
            m_used -= bytesOf(e.padded);
            m_padded.removeAt(i);
        }
    }
    ++m_paddedMade;
    // A part of 100 by 50 becomes 102 by 52, or 21,216 bytes. Rows of four-byte pixels need no
    // padding, so this agrees with the image's own size.
    const qint64 bytes = qint64(part.width() + 2) * (part.height() + 2) * 4;
    if (!makeRoom(bytes)) {
        // The copy is made for this caller alone, and the lock is released first so that others
        // need not wait for the painting.
        lock.unlock();
        return make();
    }
    // Here the copy is made under the lock, so a second thread asking for the same part waits and
    // then finds it in the list.
    m_padded.append(PaddedEntry{image, part, make()});
    m_used += bytesOf(m_padded.last().padded);
    return m_padded.last().padded;
}

int PictureCache::paddedCopiesMade() const
{
    QMutexLocker lock(&m_mutex);
    return m_paddedMade;
}

void PictureCache::trim()
{
    QMutexLocker lock(&m_mutex);
    // Padded copies go first because each holds its source picture as well. In the other order, a
    // picture kept alive just by its padded copy would still look shared below and survive the
    // trim.
    for (qsizetype i = m_padded.size() - 1; i >= 0; --i) {
        if (m_padded[i].padded.isDetached()) {
            m_used -= bytesOf(m_padded[i].padded);
            m_padded.removeAt(i);
        }
    }
    for (auto it = m_decoded.begin(); it != m_decoded.end();) {
        if (it->decoded.use_count() == 1) {
            m_used -= it->bytes;
            it = m_decoded.erase(it);
        } else {
            ++it;
        }
    }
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
    // Pictures still on screen keep their pixels but are no longer counted. Reservations stay
    // counted, because their handles will subtract their bytes later, and the waiting lists stay
    // so that running decodes can still be delivered.
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_decoded.clear();
    m_padded.clear();
    m_used = 0;
    m_decodes = 0;
    m_paddedMade = 0;
}

} // namespace vt::ui
