// Decoded pictures, shared by file.
//
// A picture file is decoded once while anything shows it: twelve objects
// showing one file hold one decoded copy (QImage shares its pixels), and a
// file that changed on disk (another modification time or size) is decoded
// again. The decoded pictures held here have a cap on their total memory,
// besides the cap of one picture: a theme is a downloaded file, and a few
// small, highly compressed pictures can decode to gigabytes. Past the cap,
// pictures that nothing shows any more are dropped, oldest first; when that
// is not enough the new picture is refused with a reason. The theme loader
// trims the cache when a theme closes, so the cap holds per theme.
//
// Besides pictures it holds what else is decoded from a file and shared by
// everyone who shows it (the frames of an animation), the copies made of a
// picture for painting that every object showing the picture can use (the
// padded copy of a turned picture), and reservations for pictures that one
// object makes for itself (the frames an animation composes): all of them
// count in the same cap.
//
// Callable from any thread.
#pragma once

#include "platform/os/ThemeBudget.h"

#include <QHash>
#include <QImage>

class QThreadPool;
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace vt::ui {

class PictureCache
{
public:
    // The theme budget's share for pictures (platform/os/ThemeBudget.h).
    static constexpr qint64 kDefaultBudgetBytes = vt::ThemeLimits{}.pictureBytes;

    static PictureCache &instance();

    // The largest single picture, decoded (8192 by 8192 at four bytes a
    // pixel), for QImageReader's allocation limit.
    static constexpr int kMaxPictureMegabytes = 256;

    // The workers of the pictures' slow work (decoding large files, making
    // large frames): at most two, leaving a core to the scene, and below it
    // in priority, so that the user-interface thread answers meanwhile.
    static QThreadPool &backgroundPool();

    // The picture of a file in ARGB32 premultiplied; null, with `error`
    // naming the file and the problem, for a missing, undecodable or too
    // large file, or one past the cap. With a valid `scaledTo`, the picture
    // decoded at that size (the format's own scaled read where it has one,
    // else scaled as scaledForDrawing does), held apart from the picture at
    // its own size: a picture is kept at the size it is drawn.
    QImage load(const QString &path, QString *error, const QSize &scaledTo = QSize());

    // Pictures of more pixels than this are decoded on a worker by
    // loadLater (a 2048 by 2048 picture takes a few dozen milliseconds).
    static constexpr qint64 kBackgroundPixels = qint64(2048) * 2048;

    // The picture of a file, as load gives it, handed to `done` on the
    // user-interface thread. A picture that is held already, or small, is
    // handed at once (true is answered); a large one is decoded on a worker
    // and handed when it is ready, so that the program goes on answering
    // meanwhile (false). One decode serves everyone who asks for the file
    // while it runs. Nothing is handed once `context` has gone.
    using Done = std::function<void(const QImage &image, const QString &error)>;
    bool loadLater(const QString &path, QObject *context, Done done, const QSize &scaledTo = QSize());

    // A picture made smaller or larger for drawing at `size`: averaged over
    // the block of pixels behind each pixel when it shrinks to half or less
    // (the toolkit's smooth scaling of a large picture shares its helper
    // threads with the painting of the user-interface thread, which then
    // waits for a worker), else the toolkit's scaling, smooth unless
    // `fast`.
    static QImage scaledForDrawing(const QImage &picture, const QSize &size, bool fast);

    // ---- other things decoded from a file --------------------------------
    class Decoded
    {
    public:
        virtual ~Decoded() = default;
        virtual qint64 bytes() const = 0;
    };
    using DecodedPtr = std::shared_ptr<const Decoded>;
    // Decodes a file; null with the reason in `error` (naming the file).
    using Decoder = std::function<DecodedPtr(const QString &path, QString *error)>;
    using DecodedDone = std::function<void(const DecodedPtr &decoded, const QString &error)>;
    // What `decode` makes of a file, held once for everyone who asks for the
    // same file and `kind` while it stays unchanged on disk. With
    // `background`, a file not held yet is decoded on a worker and handed to
    // `done` on the user-interface thread (false is answered); otherwise, or
    // when it is held, it is handed at once (true). Past the cap it is
    // refused with a reason.
    bool loadDecodedLater(const QString &path, const QString &kind, const Decoder &decode, bool background,
                          QObject *context, DecodedDone done);

    // ---- memory that one user of a picture makes for itself ---------------
    // A share of the cap, given back when the last copy of the handle goes;
    // null, with the reason in `error`, when it does not fit.
    using Reservation = std::shared_ptr<const void>;
    Reservation reserve(qint64 bytes, QString *error);

    // ---- copies for painting, shared by everyone who paints the picture ---
    // `part` of `image` with a clear border of one pixel around it, as a
    // turned picture is drawn; one copy per picture and part, dropped with
    // the picture. Made here without the cap's room, it is not kept.
    QImage paddedCopy(const QImage &image, const QRect &part);

    // The picture in the form it is drawn fastest from: without an alpha
    // channel where every pixel is opaque (a wallpaper is then copied, not
    // blended, on every repaint), else premultiplied.
    static QImage forDrawing(const QImage &image);
    // How many padded copies were made since the start (or the last clear).
    int paddedCopiesMade() const;

    void setBudgetBytes(qint64 bytes);
    qint64 budgetBytes() const;
    // The decoded bytes of the pictures and of everything else held or
    // reserved.
    qint64 usedBytes() const;
    // How many files were decoded since the start (or the last clear).
    int decodeCount() const;
    // Drops the pictures that nothing else holds.
    void trim();
    void clear();

private:
    struct Entry
    {
        QImage image;
        qint64 modified = 0;
        qint64 fileSize = 0;
        quint64 lastUse = 0;
    };
    struct Waiter
    {
        QPointer<QObject> context;
        Done done;
    };
    struct DecodedEntry
    {
        DecodedPtr decoded;
        qint64 bytes = 0;
        qint64 modified = 0;
        qint64 fileSize = 0;
        quint64 lastUse = 0;
    };
    struct DecodedWaiter
    {
        QPointer<QObject> context;
        DecodedDone done;
    };
    struct PaddedEntry
    {
        QImage source; // a shallow copy, to know when nobody shows the picture
        QRect part;
        QImage padded;
    };
    DecodedPtr decodeNow(const QString &path, const QString &key, const Decoder &decode, QString *error);
    void finishDecodedLater(const QString &key, const DecodedPtr &decoded, const QString &error);
    QString capMessage(const QString &path) const;
    static qint64 bytesOf(const QImage &image);
    // Whether a held picture of `key` is still that of the file.
    bool heldLocked(const QString &key, qint64 modified, qint64 fileSize, QImage *image);
    // Hands a finished decode to those who wait for it.
    void finishLater(const QString &key, const QImage &image, const QString &error);
    // Drops unused pictures, oldest first, until `needed` more bytes fit;
    // false when they cannot.
    bool makeRoom(qint64 needed);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    // Decodes running on a worker, by file, with who waits for them.
    QHash<QString, QList<Waiter>> m_pending;
    QHash<QString, DecodedEntry> m_decoded;
    QHash<QString, QList<DecodedWaiter>> m_pendingDecoded;
    QList<PaddedEntry> m_padded;
    int m_paddedMade = 0;
    qint64 m_budget = kDefaultBudgetBytes;
    qint64 m_used = 0;
    qint64 m_reserved = 0;
    quint64 m_clock = 0;
    int m_decodes = 0;
};

} // namespace vt::ui
