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
// Callable from any thread.
#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

namespace vt::ui {

class PictureCache
{
public:
    static constexpr qint64 kDefaultBudgetBytes = qint64(768) * 1024 * 1024;

    static PictureCache &instance();

    // The picture of a file in ARGB32 premultiplied; null, with `error`
    // naming the file and the problem, for a missing, undecodable or too
    // large file, or one past the cap.
    QImage load(const QString &path, QString *error);

    void setBudgetBytes(qint64 bytes);
    qint64 budgetBytes() const;
    // The decoded bytes of the pictures held.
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
    static qint64 bytesOf(const QImage &image);
    // Drops unused pictures, oldest first, until `needed` more bytes fit;
    // false when they cannot.
    bool makeRoom(qint64 needed);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_budget = kDefaultBudgetBytes;
    qint64 m_used = 0;
    quint64 m_clock = 0;
    int m_decodes = 0;
};

} // namespace vt::ui
