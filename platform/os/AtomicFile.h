#pragma once
// How every file of the programs is written (settings, theme documents,
// layouts, scripts, pictures, caches, copies into a theme): the new content
// goes into a new file beside the target, is written, flushed and synced
// with every result checked, and only then renamed over the target. On any
// failure (a full disk, a read-only folder, a missing folder, an error of
// the source) the target keeps its old content byte for byte, nothing is
// left beside it, and the caller gets false with "<path>: <reason>".
//
// QSaveFile is not used: it buffers a small write, meets the full disk only
// inside commit(), and on this Qt commit() still renames the empty file over
// the old one and answers true.
//
// Where a write may go is decided elsewhere (the theme write gate); this is
// only how a write is done. A target that is a link is written through to
// the file the link names, as an editor saves through a link.
#include <QByteArray>
#include <QString>

#include <functional>

class QImage;

namespace vt::os {

// `bytes` become the whole content of `path`.
bool WriteFileAtomic(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The content of `source` becomes the whole content of `target`, read and
// written in pieces so that a large file never sits in memory whole. A
// source that cannot be read, or shrinks while it is copied, fails too.
bool CopyFileAtomic(const QString &source, const QString &target, QString *error = nullptr);

// Gives the next piece of the content in `piece`, an empty piece at the end;
// false, with the reason in `why`, when the content cannot be had.
using AtomicFileSource = std::function<bool(QByteArray &piece, QString &why)>;

// The pieces `next` gives become the whole content of `path`.
bool WriteFileAtomicFrom(const QString &path, const AtomicFileSource &next, QString *error = nullptr);

// The picture encoded in `format` ("JPG", "PNG") becomes the content of
// `path`; a picture that cannot be encoded fails before anything is written.
bool WriteImageAtomic(const QString &path, const QImage &image, const char *format, int quality = -1,
                      QString *error = nullptr);

} // namespace vt::os
