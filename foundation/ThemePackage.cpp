/*
 * Packs theme folders into zip archives and installs such archives below a data folder. An install
 * first checks the whole table of contents and makes a plan, then unpacks into a temporary folder,
 * carries over the user's settings, moves an installed copy to the backups and renames the new
 * folder into place. Nothing of the installed theme is touched until the new copy is complete, and
 * a failed last step tries to move the old one back. The zip library is loaded on demand into one
 * shared table of functions, so loadZip must succeed before anything uses that table. On the
 * user-interface thread the install runs on a worker, which reports its progress through atomics
 * to a timer.
 */
#include "foundation/ThemePackage.h"

#include "foundation/DebugLog.h"
#include "foundation/JsonRoutines.h"
#include "foundation/Lang.h"
#include "foundation/ModalWait.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "platform/ini/IniDocument.h"
#include "platform/json/JsonNode.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/LazyLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <zip.h>

#include <atomic>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr const char *ThemesFolderName = "Themes";
constexpr const char *BackupFolderName = "Backup";
// Shared by the temporary folder's template and the search for stale ones; the two must agree, or
// leftovers would never be found. The leading dot keeps the folders hidden.
constexpr const char *UnpackPrefix = ".unpack-";
constexpr const char *ThemeConfigFileName = "config.ini";

// libzip, loaded with the first package read or written: it brings the
// crypto and hashing libraries of encrypted archives, which a start of the
// program that touches no package need not load.
struct ZipApi
{
    // decltype takes just the type from the header and does not evaluate the name, so these
    // members alone create no link dependency on libzip. They stay null until loadZip fills them.
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_close) close = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_error_init_with_code) error_init_with_code = nullptr;
    decltype(&::zip_error_strerror) error_strerror = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_get_num_entries) get_num_entries = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_compression_method_supported) compression_method_supported = nullptr;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_file_get_error) file_get_error = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_source_file_create) source_file_create = nullptr;
    decltype(&::zip_file_add) file_add = nullptr;
    decltype(&::zip_source_free) source_free = nullptr;
    decltype(&::zip_set_file_compression) set_file_compression = nullptr;
};

// One table for the whole process, made at the first call. It says nothing about whether the
// library has been loaded.
ZipApi &zipLib()
{
    static ZipApi api;
    return api;
}

// Loads the library with the first call; false when it cannot be used, the
// reason in `error`. Everything below that calls zipLib() runs after this
// answered true.
bool loadZip(QString &error)
{
    // Static, so all callers share one library object, just as they share the one table it fills.
    static vt::os::LazyLibrary library(QStringLiteral("zip"), 4);
    const bool ok = library.ensure([](vt::os::LazyLibrary &l) {
        ZipApi &api = zipLib();
        l.take(api.open, "zip_open");
        l.take(api.discard, "zip_discard");
        l.take(api.close, "zip_close");
        l.take(api.strerror, "zip_strerror");
        l.take(api.error_init_with_code, "zip_error_init_with_code");
        l.take(api.error_strerror, "zip_error_strerror");
        l.take(api.error_fini, "zip_error_fini");
        l.take(api.get_num_entries, "zip_get_num_entries");
        l.take(api.stat_init, "zip_stat_init");
        l.take(api.stat_index, "zip_stat_index");
        l.take(api.compression_method_supported, "zip_compression_method_supported");
        l.take(api.file_get_external_attributes, "zip_file_get_external_attributes");
        l.take(api.fopen_index, "zip_fopen_index");
        l.take(api.fread, "zip_fread");
        l.take(api.file_get_error, "zip_file_get_error");
        l.take(api.fclose, "zip_fclose");
        l.take(api.source_file_create, "zip_source_file_create");
        l.take(api.file_add, "zip_file_add");
        l.take(api.source_free, "zip_source_free");
        l.take(api.set_file_compression, "zip_set_file_compression");
    });
    if (!ok)
        error = QStringLiteral("the zip library could not be loaded: %1").arg(library.error());
    return ok;
}

// Discards instead of closing: an archive dropped on an early return is thrown away without
// writing its changes. A caller that wants the archive written must close it and then release the
// pointer.
struct ZipCloser
{
    void operator()(zip_t *z) const { zipLib().discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Turns the bare code that opening or closing reports into text. The text is copied into the
// QString before the error object that may own it is finished.
QString zipErrorText(int code)
{
    zip_error_t e;
    zipLib().error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zipLib().error_strerror(&e));
    zipLib().error_fini(&e);
    return text;
}

// The closing slash matters where the result serves as a prefix: "/data/themes" would also match
// "/data/themes2/x", while "/data/themes/" does not.
QString withSlash(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

void appendFolderFiles(const QString &folder, QStringList &files)
{
    // Files alone are collected, hidden ones included, so an empty sub-folder leaves no trace in
    // the package. Linked folders are not descended into, since the iterator is not told to follow
    // links.
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // A link that leads out of the folder would put a file from anywhere
        // (a key, a password store) into a package meant to be shared.
        if (!ResolvesInsideFolder(file, folder)) {
            DebugLog(QStringLiteral("\"%1\" is not packed: it is a link to \"%2\", outside \"%3\"")
                         .arg(file, QFileInfo(file).symLinkTarget(), folder));
            continue;
        }
        found.append(file);
    }
    // A stable order makes packing the same folder twice give the same archive.
    found.sort();
    files += found;
}

// Entry names as the central directory stores them, read straight from the
// file: libzip hands names out as C strings (an embedded NUL would be hidden),
// and the unpacker must see every byte. nullopt when the directory cannot be
// found or read.
std::optional<QList<QByteArray>> centralDirectoryNames(const QString &archiveFile)
{
    QFile f(archiveFile);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = f.size();
    if (size < 22)
        return std::nullopt;
    // The end record has 22 fixed bytes and a comment of at most 65535, so it must start within
    // this tail. Smaller files are read whole.
    const qint64 tailSize = qMin<qint64>(size, 22 + 65535);
    f.seek(size - tailSize);
    const QByteArray tail = f.read(tailSize);
    // The numbers are little-endian and put together byte by byte, so they may sit at any address
    // and the machine's own byte order plays no part.
    auto u16 = [](const char *p) { return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8; };
    auto u32 = [&](const char *p) { return u16(p) | u16(p + 2) << 16; };
    auto u64 = [&](const char *p) { return quint64(u32(p)) | quint64(u32(p + 4)) << 32; };

    qint64 eocd = -1;
    // Searched from the end, since the signature may also turn up by chance in earlier data. The
    // comment length must reach exactly to the end of the file: in a tail of 1000 bytes a record
    // with a 10-byte comment is accepted at 968, because 968 + 22 + 10 = 1000.
    for (qint64 i = tail.size() - 22; i >= 0; --i) {
        const char *p = tail.constData() + i;
        if (u32(p) == 0x06054b50u && i + 22 + u16(p + 20) == tail.size()) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0)
        return std::nullopt;
    const char *e = tail.constData() + eocd;
    quint64 count = u16(e + 10);
    quint64 cdSize = u32(e + 12);
    quint64 cdOffset = u32(e + 16);
    // A field filled with ones means that the real value did not fit and stands in the Zip64
    // record. One such field is enough to take all three values from there.
    if (count == 0xFFFF || cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu) {
        // Zip64: the locator sits just before the end record.
        const qint64 locatorAt = size - tailSize + eocd - 20;
        if (locatorAt < 0 || !f.seek(locatorAt))
            return std::nullopt;
        const QByteArray loc = f.read(20);
        if (loc.size() != 20 || u32(loc.constData()) != 0x07064b50u)
            return std::nullopt;
        if (!f.seek(qint64(u64(loc.constData() + 8))))
            return std::nullopt;
        const QByteArray rec = f.read(56);
        if (rec.size() != 56 || u32(rec.constData()) != 0x06064b50u)
            return std::nullopt;
        count = u64(rec.constData() + 32);
        cdSize = u64(rec.constData() + 40);
        cdOffset = u64(rec.constData() + 48);
    }
    // A directory record takes at least 46 bytes, so 460 bytes can hold ten at most. The bound
    // allows one more than that and stops absurd counts before the loop starts.
    if (cdOffset + cdSize > quint64(size) || count > cdSize / 46 + 1)
        return std::nullopt;
    if (!f.seek(qint64(cdOffset)))
        return std::nullopt;
    const QByteArray cd = f.read(qint64(cdSize));
    if (quint64(cd.size()) != cdSize)
        return std::nullopt;
    QList<QByteArray> names;
    qint64 pos = 0;
    for (quint64 n = 0; n < count; ++n) {
        // The fixed part must fit before its lengths are read, and the signature shows that the
        // walk is still in step. Any mismatch drops all names, since a partial list could not be
        // matched with libzip's entries.
        if (pos + 46 > cd.size() || u32(cd.constData() + pos) != 0x02014b50u)
            return std::nullopt;
        const char *h = cd.constData() + pos;
        const qint64 nameLen = u16(h + 28), extraLen = u16(h + 30), commentLen = u16(h + 32);
        if (pos + 46 + nameLen + extraLen + commentLen > cd.size())
            return std::nullopt;
        // Copied by length, not up to a terminator, so an embedded NUL survives for planInstall to
        // refuse.
        names.append(cd.mid(pos + 46, nameLen));
        pos += 46 + nameLen + extraLen + commentLen;
    }
    return names;
}

// Names without the UTF-8 flag come from older Windows packers in the
// legacy code page.
QString decodeEntryName(const QByteArray &raw)
{
    // The flag itself is not consulted: bytes that are valid UTF-8 are read as such. Plain ASCII
    // names come out right by this route too.
    return IsValidUtf8(raw) ? QString::fromUtf8(raw) : DecodeLegacyText(raw);
}

// One file or folder to unpack, as planInstall accepted it. The index leads back to the entry in
// the same open archive, and the size is the declared one, which extractEntries holds the data to.
struct PlannedEntry
{
    zip_uint64_t index = 0;
    QString relative; // below Themes/<folder>/, "/" separators, no trailing "/"
    bool isDir = false;
    zip_uint64_t size = 0;
};

// What a checked archive will install. The folder stays empty until an entry below Themes names
// it, and markerRelative keeps the spelling used in the archive, which need not match that of the
// marker asked for.
struct Plan
{
    QString folder;
    QString markerRelative;
    QList<PlannedEntry> entries;
};

// Checks every entry of the archive; the reason of the first refusal in error.
bool planInstall(zip_t *za, const QList<QByteArray> &rawNames, const QString &markerName,
                 const PackageLimits &limits, Plan &plan, QString &error)
{
    // Names come from centralDirectoryNames and everything else from libzip, matched by index. If
    // the two disagree on the number of entries, a check could be made on one entry and applied to
    // another.
    const zip_int64_t count = zipLib().get_num_entries(za, 0);
    if (count < 0 || count != rawNames.size()) {
        error = QStringLiteral("its table of contents is damaged");
        return false;
    }
    if (count > limits.maxEntries) {
        error = QStringLiteral("it holds %1 entries, more than the %2 allowed")
                    .arg(count).arg(limits.maxEntries);
        return false;
    }
    qint64 total = 0;
    QSet<QString> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QByteArray &raw = rawNames[int(i)];
        // For messages only. A NUL is spelled out as \0, since it would otherwise be invisible or
        // cut the text short.
        const QString shown = decodeEntryName(raw).replace(QChar(0), QStringLiteral("\\0"));
        auto refuse = [&](const QString &why) {
            error = QStringLiteral("the entry \"%1\" %2").arg(shown, why);
            return false;
        };
        // Tested on the raw bytes, before decoding or replacing can change them; NUL falls in this
        // range as well.
        for (char c : raw) {
            if (quint8(c) < 0x20 || c == 0x7f)
                return refuse(QStringLiteral("holds a control character"));
        }
        QString name = decodeEntryName(raw);
        // Done before the path checks, so that "Themes\A\..\x" is split and refused just like its
        // form with slashes.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.startsWith(QLatin1Char('/')))
            return refuse(QStringLiteral("is an absolute path"));
        if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
            return refuse(QStringLiteral("names a drive"));
        const bool isDir = name.endsWith(QLatin1Char('/'));
        // "Themes/A/" splits into "Themes", "A" and an empty part. The last comes from the closing
        // slash and is dropped, so that an empty part found below always means a doubled slash or
        // an empty name.
        QStringList parts = name.split(QLatin1Char('/'));
        if (isDir)
            parts.removeLast();
        for (const QString &p : parts) {
            if (p.isEmpty())
                return refuse(QStringLiteral("has an empty path part"));
            if (p == QLatin1String(".") || p == QLatin1String(".."))
                return refuse(QStringLiteral("has a \"%1\" path part").arg(p));
        }
        // Case does not matter in the archive. On disk the folder is always spelled as in
        // ThemesFolderName, because the plan keeps paths below the theme folder only.
        if (parts.first().compare(QLatin1String(ThemesFolderName), Qt::CaseInsensitive) != 0)
            return refuse(QStringLiteral("lies outside the Themes folder"));
        if (parts.size() == 1) {
            if (!isDir)
                return refuse(QStringLiteral("is a file where the Themes folder belongs"));
            continue;
        }
        // Blanks around the folder name are not kept: the name is shown and
        // sent trimmed, so the folder must carry that same name.
        const QString folder = parts[1].trimmed();
        if (folder.isEmpty())
            return refuse(QStringLiteral("has a theme folder name made of blanks"));
        // The first entry below Themes settles the folder, and the rest must name the same one,
        // case included. A package therefore installs exactly one theme.
        if (plan.folder.isEmpty())
            plan.folder = folder;
        else if (folder != plan.folder)
            return refuse(QStringLiteral("belongs to a second theme folder besides \"%1\"")
                              .arg(plan.folder));
        if (parts.size() == 2 && !isDir)
            return refuse(QStringLiteral("is a file where the theme folder belongs"));

        zip_stat_t st;
        zipLib().stat_init(&st);
        // The details are libzip's. Fields may be missing from them, which is why the checks below
        // look at the valid bits first.
        if (zipLib().stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            return refuse(QStringLiteral("cannot be read"));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return refuse(QStringLiteral("is encrypted"));
        if ((st.valid & ZIP_STAT_COMP_METHOD)
            && !zipLib().compression_method_supported(st.comp_method, 0))
            return refuse(QStringLiteral("uses an unsupported compression method"));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zipLib().file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0
            && opsys == ZIP_OPSYS_UNIX) {
            // For Unix entries the upper 16 bits hold the file mode: 0xA1FF0000 gives 0xA1FF, and
            // its type bits 0xA000 mean a symbolic link. Type 0 means that the packer recorded
            // none, which is accepted.
            const zip_uint32_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                return refuse(QStringLiteral("is a link"));
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse(QStringLiteral("is a special file"));
        }
        // A size that is not recorded counts as 0. Should such an entry hold data after all,
        // extractEntries stops at its first piece, because that already exceeds the declared size.
        const zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (isDir && size != 0)
            return refuse(QStringLiteral("is a folder with contents"));
        const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : size;
        // Small files are exempt from the ratio, since short repetitive text can shrink a great
        // deal. With a ratio of 100, 1000 packed bytes may declare up to 100000. A packed size of
        // 0 counts as 1, so it still allows a little rather than nothing.
        if (!isDir && qint64(qMin<zip_uint64_t>(size, zip_uint64_t(limits.maxTotalBytes) + 1)) > limits.ratioFreeBytes
            && double(size) > limits.maxExpansionRatio * double(qMax<zip_uint64_t>(packed, 1)))
            return refuse(QStringLiteral("would expand from %1 to %2 bytes, more than %3 to 1")
                              .arg(packed)
                              .arg(size)
                              .arg(limits.maxExpansionRatio));
        // Cut to one above the cap before the cast: a size near 2^64 would turn negative as qint64
        // and lower the total. With a cap of 1000 such an entry adds 1001, which is enough to be
        // refused.
        total += qint64(qMin<zip_uint64_t>(size, zip_uint64_t(limits.maxTotalBytes) + 1));
        if (total > limits.maxTotalBytes)
            return refuse(QStringLiteral("makes the package larger than the %1 bytes allowed")
                              .arg(limits.maxTotalBytes));
        if (parts.size() == 2)
            continue; // the theme folder's own entry
        const QString relative = parts.mid(2).join(QLatin1Char('/'));
        // Files and folders share this set and folders have lost their closing slash, so "a" and
        // "a/" count as the same name. Names that differ in case are different here.
        if (seen.contains(relative))
            return refuse(QStringLiteral("appears twice"));
        seen.insert(relative);
        // Only a file directly in the theme folder can be the marker: "Themes", the folder and the
        // file name make three parts. A marker deeper down is an ordinary file.
        if (!isDir && parts.size() == 3 && parts[2].compare(markerName, Qt::CaseInsensitive) == 0)
            plan.markerRelative = relative;
        plan.entries.append({zip_uint64_t(i), relative, isDir, size});
    }
    if (plan.folder.isEmpty()) {
        error = QStringLiteral("it holds no theme folder");
        return false;
    }
    if (plan.markerRelative.isEmpty()) {
        error = QStringLiteral("its folder \"%1\" holds no %2").arg(plan.folder, markerName);
        return false;
    }
    // A name used both as a file and as a folder cannot be extracted.
    for (const PlannedEntry &e : std::as_const(plan.entries)) {
        // Walks up from "a/b/c" to "a/b" and "a". An archive need not list its folders, so the
        // duplicate check alone would miss a file "a" beside a file "a/b". Each step searches all
        // entries, a cost that the entry limit bounds.
        QString parent = e.relative.section(QLatin1Char('/'), 0, -2);
        while (!parent.isEmpty()) {
            for (const PlannedEntry &f : std::as_const(plan.entries)) {
                if (!f.isDir && f.relative == parent) {
                    error = QStringLiteral("the entry \"%1\" is both a file and a folder").arg(parent);
                    return false;
                }
            }
            parent = parent.section(QLatin1Char('/'), 0, -2);
        }
    }
    return true;
}

bool extractEntries(zip_t *za, const Plan &plan, const QString &into, const PackageLimits &limits,
                    const InstallProgress &progress, QString &error)
{
    QDir root(into);
    qint64 total = 0;
    qint64 expected = 0;
    // Cannot overflow: planInstall has already held the sum of the declared sizes to the cap.
    for (const PlannedEntry &e : plan.entries)
        expected += qint64(e.size);
    if (progress)
        progress(0, expected);
    // One buffer serves all entries. It may start uninitialized because just the bytes that a read
    // has filled are taken from it.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (const PlannedEntry &e : plan.entries) {
        const QString target = into + QLatin1Char('/') + e.relative;
        if (e.isDir) {
            if (!root.mkpath(e.relative)) {
                error = QStringLiteral("the folder \"%1\" could not be created").arg(e.relative);
                return false;
            }
            continue;
        }
        const QString parent = e.relative.section(QLatin1Char('/'), 0, -2);
        // An archive may list a file before its folder, or never list the folder, so the parents
        // are made here as well. mkpath also succeeds for folders that exist.
        if (!parent.isEmpty() && !root.mkpath(parent)) {
            error = QStringLiteral("the folder \"%1\" could not be created").arg(parent);
            return false;
        }
        // Each name once: a second entry of the same name would replace the first.
        if (QFileInfo::exists(target)) {
            error = QStringLiteral("\"%1\" could not be written: %2").arg(e.relative, QStringLiteral("it exists already"));
            return false;
        }
        zip_file_t *zf = zipLib().fopen_index(za, e.index, 0);
        if (!zf) {
            error = QStringLiteral("the entry \"%1\" cannot be opened: %2")
                        .arg(e.relative, QString::fromUtf8(zipLib().strerror(za)));
            return false;
        }
        qint64 written = 0;
        // Tells a fault in the archive from one in writing: nextPiece sets it for the former, and
        // it then takes the place of the writer's own message.
        QString damaged;
        // Hands the entry to the atomic writer piece by piece, so a large file is never held whole
        // in memory. An empty piece with true marks the end, and false gives the write up.
        const auto nextPiece = [&](QByteArray &piece, QString &why) {
            const zip_int64_t n = zipLib().fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                why = QStringLiteral("the entry \"%1\" is damaged: %2")
                          .arg(e.relative, QString::fromUtf8(zipLib().error_strerror(zipLib().file_get_error(zf))));
                damaged = why;
                return false;
            }
            if (n == 0) {
                // Data that ends early is refused too, so a file that is accepted has exactly the
                // size the plan showed.
                if (zip_uint64_t(written) != e.size) {
                    why = QStringLiteral("the entry \"%1\" is shorter than it declares").arg(e.relative);
                    damaged = why;
                    return false;
                }
                piece.clear();
                return true;
            }
            // written counts this entry and total the whole package. Both grow before the test
            // below, so a piece that goes too far is refused before it is handed on for writing.
            written += n;
            total += n;
            // The declared size is what was checked against the caps; data
            // beyond it means the archive lies about itself.
            if (zip_uint64_t(written) > e.size || total > limits.maxTotalBytes) {
                why = QStringLiteral("the entry \"%1\" holds more data than it declares").arg(e.relative);
                damaged = why;
                return false;
            }
            if (progress)
                progress(total, expected);
            // A deep copy, because the next read overwrites the buffer.
            piece = QByteArray(buffer.constData(), qsizetype(n));
            return true;
        };
        QString why;
        bool ok = vt::os::WriteFileAtomicFrom(target, nextPiece, &why);
        if (!ok)
            error = !damaged.isEmpty() ? damaged
                                       : QStringLiteral("\"%1\" could not be written: %2").arg(e.relative, why);
        // Closed on failure as well, or the entry's handle would stay open. Its result counts only
        // after a successful write, so that an earlier and more exact message is not overwritten.
        const int closeCode = zipLib().fclose(zf);
        if (ok && closeCode != 0) {
            error = QStringLiteral("the entry \"%1\" is damaged: %2").arg(e.relative, zipErrorText(closeCode));
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Temporary folders left behind by an unpack that was killed midway.
void removeStaleUnpackFolders(const QString &dataRoot)
{
    // Folders changed within the last hour are left alone, as another running copy of the program
    // may still be unpacking into them.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QFileInfoList stale = QDir(dataRoot).entryInfoList(
        {QString::fromLatin1(UnpackPrefix) + QLatin1Char('*')},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : stale) {
        // A link with a matching name is skipped, so nothing behind it is deleted.
        if (!fi.isSymLink() && fi.lastModified().toUTC() < old)
            QDir(fi.absoluteFilePath()).removeRecursively();
    }
}

// The theme's settings file, found without regard to case (themes made on
// Windows); empty when the folder holds none.
QString configFileIn(const QString &folder)
{
    // Sorted by name, so that a folder with several spellings, such as "Config.ini" and
    // "config.ini", does not leave the choice to the order of the directory.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (fi.fileName().compare(QLatin1String(ThemeConfigFileName), Qt::CaseInsensitive) == 0 && !fi.isSymLink())
            return fi.absoluteFilePath();
    }
    return QString();
}

// What the user set in the installed copy goes into the new one: its keys
// win, the package's own keys fill in the rest.
bool carryOverConfig(const QString &installed, const QString &staged, QString &error)
{
    const QString oldFile = configFileIn(installed);
    // An installed theme without settings has nothing to carry over, which counts as success.
    if (oldFile.isEmpty())
        return true;
    IniDocument user;
    QString why;
    // Unreadable settings stop the install instead of being dropped. The installed theme has not
    // been moved at this point.
    if (!user.load(oldFile, &why)) {
        error = QStringLiteral("the settings of the installed theme cannot be read: %1").arg(why);
        return false;
    }
    const QString packaged = configFileIn(staged);
    IniDocument merged;
    if (!packaged.isEmpty() && !merged.load(packaged, &why)) {
        error = QStringLiteral("its settings file cannot be read: %1").arg(why);
        return false;
    }
    // With no settings file in the package the merged document starts empty and takes the user's
    // encoding; otherwise it keeps that of the package.
    if (packaged.isEmpty())
        merged.setEncoding(user.encoding());
    // If the package has x=1 and y=2 and the user set x=5, the result is x=5 and y=2. Keys that
    // exist only in the user's file are kept too.
    for (const QString &section : user.sectionNames()) {
        for (const QString &key : user.keys(section))
            merged.setValue(section, key, user.value(section, key));
    }
    // Saved under the spelling the package uses, so that no second settings file differing only in
    // case appears. Without one the user's own file name is kept.
    const QString target = packaged.isEmpty() ? staged + QLatin1Char('/') + QFileInfo(oldFile).fileName() : packaged;
    if (!merged.save(target, &why)) {
        error = QStringLiteral("the settings of the installed theme could not be carried over: %1").arg(why);
        return false;
    }
    return true;
}

// "<folder>-<yyyyMMdd-HHmmss>", with "(n)" above every n already taken in the
// same second, so that the number orders backups of one second even after
// older ones were removed.
QString uniqueBackupPath(const QString &backupRoot, const QString &folder)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = folder + QLatin1Char('-') + stamp;
    // Escaped because a theme name may hold characters with a meaning in patterns, such as "(" or
    // "+".
    const QRegularExpression numbered(QLatin1Char('^') + QRegularExpression::escape(base)
                                      + QStringLiteral("\\((\\d+)\\)$"));
    // -1 means that the second is still unused and 0 that the plain name is taken. With the plain
    // name and "(3)" present the next is "(4)"; with the plain name alone it is "(1)".
    int highest = -1;
    const QDir root(backupRoot);
    // exists() follows links and is false for a dangling one, which nevertheless occupies the
    // name; hence the second test.
    if (QFileInfo::exists(backupRoot + base) || QFileInfo(backupRoot + base).isSymLink())
        highest = 0;
    for (const QString &name : root.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = numbered.match(name);
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    }
    QString candidate = highest < 0 ? backupRoot + base : backupRoot + base + QStringLiteral("(%1)").arg(highest + 1);
    // Goes on counting should the chosen name be in use after all, for example because another
    // process took it after the listing.
    for (int n = highest + 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = backupRoot + base + QStringLiteral("(%1)").arg(n);
    return candidate;
}

// Backups of one theme are "<folder>-<yyyyMMdd-HHmmss>" with "(n)" for a
// second one within the same second; all but the newest keep are removed.
void pruneBackups(const QString &backupRoot, const QString &folder, int keep)
{
    // The stamp must follow the folder name directly, so pruning "A" does not touch the backups of
    // a theme called "A-B".
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(folder)
                                     + QStringLiteral("-(\\d{8}-\\d{6})(?:\\((\\d+)\\))?$"));
    struct Backup
    {
        QFileInfo info;
        QString stamp;
        int number;
    };
    QList<Backup> backups;
    const QFileInfoList entries =
        QDir(backupRoot).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &fi : entries) {
        const QRegularExpressionMatch m = pattern.match(fi.fileName());
        if (m.hasMatch())
            backups.append({fi, m.captured(1), m.captured(2).isEmpty() ? 0 : m.captured(2).toInt()});
    }
    // Newest first. Stamps have a fixed width with the largest unit in front, so comparing them as
    // text orders them by time. Within one second "(2)" comes before "(1)", and that before the
    // plain name, which counts as 0.
    std::sort(backups.begin(), backups.end(), [](const Backup &a, const Backup &b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
    });
    // The first keep entries are passed over. A removal that fails is logged and the rest still
    // go, since the new theme is already in place.
    for (qsizetype i = keep; i < backups.size(); ++i) {
        const QFileInfo &fi = backups[i].info;
        // A link is removed as a link, never followed.
        const bool removed = fi.isSymLink() ? QFile::remove(fi.absoluteFilePath())
                                            : QDir(fi.absoluteFilePath()).removeRecursively();
        if (!removed)
            DebugLog(QStringLiteral("an old backup could not be removed: %1").arg(fi.absoluteFilePath()));
    }
}

} // namespace

namespace {

// ZipFiles, telling also whether an archive was written (whole or not).
bool zipFilesInto(const QString &archiveFile, const QStringList &paths, const QString &baseFolder,
                  ZipCompression compression, QString *error, bool &written)
{
    written = false;
    // The caller may pass no error string. Returning false from here lets each failure be a single
    // return.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (paths.isEmpty())
        return fail(QStringLiteral("nothing to pack"));
    // Made absolute and tidied in the same way as the paths to pack, since they are compared as
    // text below. Links in either are not resolved by this.
    const QString base = withSlash(QDir::cleanPath(QFileInfo(baseFolder).absoluteFilePath()));

    QStringList files;
    for (const QString &p : paths) {
        const QFileInfo fi(p);
        const QString absolute = QDir::cleanPath(fi.absoluteFilePath());
        if (fi.isDir())
            appendFolderFiles(absolute, files);
        else if (fi.isFile())
            files.append(absolute);
    }

    QString unusable;
    if (!loadZip(unusable))
        return fail(unusable);
    int code = 0;
    // Truncating starts with an empty archive even if the file exists. The changes stay pending
    // until the close further down, so a return before it leaves an existing archive as it was.
    ZipPtr za(zipLib().open(QFile::encodeName(archiveFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za)
        return fail(QStringLiteral("\"%1\" cannot be created: %2").arg(archiveFile, zipErrorText(code)));

    QStringList leftOut;
    QSet<QString> added;
    for (const QString &file : std::as_const(files)) {
        const QString path = QDir::fromNativeSeparators(file);
        // An entry is named by what follows the base: with "/data/" as base,
        // "/data/Themes/A/x.png" becomes "Themes/A/x.png", the layout that planInstall expects. A
        // file outside the base has no such name and is left out.
        if (!path.startsWith(base)) {
            leftOut.append(file);
            continue;
        }
        const QString entry = path.mid(base.size());
        // A file can arrive twice, once named directly and once through its folder. The repeat is
        // passed over quietly and not reported as left out.
        if (added.contains(entry))
            continue;
        // libzip reads the sources at the close, where one unreadable file would fail the whole
        // archive. Opening it now turns that into a single name in the list of files left out.
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            leftOut.append(file);
            continue;
        }
        probe.close();
        zip_source_t *src = zipLib().source_file_create(QFile::encodeName(file).constData(), 0, -1, nullptr);
        if (!src) {
            leftOut.append(file);
            continue;
        }
        const zip_int64_t idx = zipLib().file_add(za.get(), entry.toUtf8().constData(), src,
                                             ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            // A successful add hands the source over to the archive; after a failed one it is
            // still ours to free.
            zipLib().source_free(src);
            leftOut.append(file);
            continue;
        }
        zipLib().set_file_compression(za.get(), zip_uint64_t(idx),
                                 compression == ZipCompression::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        added.insert(entry);
    }
    // An archive without entries is not written; the pointer discards it on return.
    if (added.isEmpty())
        return fail(QStringLiteral("no file could be packed"));
    // libzip writes a temporary file beside the archive and renames it over
    // the old one, so a failure here leaves no half archive.
    if (zipLib().close(za.get()) != 0)
        return fail(QStringLiteral("\"%1\" could not be written: %2")
                        .arg(archiveFile, QString::fromUtf8(zipLib().strerror(za.get()))));
    // The successful close has freed the archive, so the pointer must let go of it or it would be
    // discarded a second time. After a failed close the pointer still owns it and discards it.
    za.release();
    written = true;
    // Reported as a failure although the archive exists by now. That is the case for which written
    // is told apart from the return value.
    if (!leftOut.isEmpty())
        return fail(QStringLiteral("these files could not be packed: %1").arg(leftOut.join(QStringLiteral(", "))));
    return true;
}

} // namespace

// Does not pass on whether an archive was written, so after false there may still be one on disk
// that lacks the files named in error.
bool ZipFiles(const QString &archiveFile, const QStringList &paths, const QString &baseFolder,
              ZipCompression compression, QString *error)
{
    bool written = false;
    return zipFilesInto(archiveFile, paths, baseFolder, compression, error, written);
}

bool ZipFile(const QString &archiveFile, const QString &path, const QString &baseFolder,
             ZipCompression compression, QString *error)
{
    return ZipFiles(archiveFile, QStringList{path}, baseFolder, compression, error);
}

bool MakeThemePackage(const QString &baseFolder, const QString &sourceParent,
                      const QString &targetFolder, QString &archiveFile,
                      const QString &archivePath, const QStringList &extraFiles,
                      const QString &extension, const QString &name, QString *error)
{
    // Holds the target folder if the source folder turns out unusable, and the archive's path once
    // packing has been tried, whether or not it worked.
    archiveFile = targetFolder;
    const QString themeName = name.trimmed().isEmpty() ? QStringLiteral("unknown") : name;
    const QString source = withSlash(sourceParent) + themeName;
    if (!QFileInfo(source).isDir()) {
        if (error)
            *error = QStringLiteral("the folder \"%1\" does not exist").arg(source);
        return false;
    }
    // isDir() follows links, so a link to a folder passes the test above and has to be caught
    // here.
    if (QFileInfo(source).isSymLink()) {
        if (error)
            *error = QStringLiteral("\"%1\" is a link to \"%2\", not a theme folder of its own")
                         .arg(source, QFileInfo(source).symLinkTarget());
        return false;
    }
    QDir().mkpath(targetFolder);
    QString path = archivePath;
    // "My Theme" becomes "My_Theme" plus the extension, under a name that GetUniqueFileName picks.
    // A path given by the caller is used unchanged, so an archive already there gets replaced.
    if (path.isEmpty()) {
        QString fileName = themeName;
        fileName.replace(QLatin1Char(' '), QLatin1Char('_'));
        path = GetUniqueFileName(withSlash(targetFolder) + SanitizeFileName(fileName) + extension);
    }
    QStringList list{source};
    list += extraFiles;
    QString why;
    // Guards the removal after a failure: if packing failed before anything was written, a file at
    // this path is an earlier archive and must stay.
    bool written = false;
    const bool ok = zipFilesInto(path, list, baseFolder, ZipCompression::Deflate, &why, written);
    archiveFile = path;
    if (!ok) {
        // A package that misses files would install as a broken theme.
        if (written)
            QFile::remove(path);
        if (error)
            *error = why;
    }
    return ok;
}

ThemeInstallResult InstallThemePackage(const QString &dataRoot, const QString &archiveFile,
                                       const QString &markerName, const ReplaceAsker &askReplace,
                                       const PackageLimits &limits, const InstallProgress &progress)
{
    ThemeInstallResult result;
    const QString packageName = QFileInfo(archiveFile).fileName();
    // Sets the outcome and builds the sentence around why, so each reason has to read on from "The
    // package ...". Refused is used for what is wrong with the archive itself, Failed for trouble
    // in opening, unpacking or installing it. Fields filled before the call, such as themeFolder,
    // are kept.
    auto finish = [&](ThemeInstallResult::Status status, const QString &why) {
        result.status = status;
        if (!why.isEmpty())
            result.error = QStringLiteral("The package \"%1\" %2.").arg(packageName, why);
        return result;
    };
    using Status = ThemeInstallResult::Status;

    QString unusable;
    if (!loadZip(unusable))
        return finish(Status::Failed, QStringLiteral("cannot be opened: ") + unusable);
    int code = 0;
    // CHECKCONS has libzip compare the archive's own records with one another and reject it when
    // they disagree.
    ZipPtr za(zipLib().open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        if (!QFileInfo(archiveFile).isFile())
            return finish(Status::Failed, QStringLiteral("does not exist"));
        return finish(Status::Refused, QStringLiteral("is not a readable zip archive: %1").arg(zipErrorText(code)));
    }
    const auto names = centralDirectoryNames(archiveFile);
    if (!names)
        return finish(Status::Refused, QStringLiteral("is not a readable zip archive"));
    Plan plan;
    QString why;
    if (!planInstall(za.get(), *names, markerName, limits, plan, why))
        return finish(Status::Refused, QStringLiteral("was refused: ") + why);
    result.themeFolder = plan.folder;

    const QString root = withSlash(dataRoot);
    const QString themesRoot = root + QLatin1String(ThemesFolderName) + QLatin1Char('/');
    const QString installed = themesRoot + plan.folder;
    const QFileInfo existing(installed);
    // A dangling link does not exist for exists() but still blocks the name, so it is moved away
    // like a theme.
    const bool replacing = existing.exists() || existing.isSymLink();
    // Without an asker an installed theme is replaced without a question. The asker gets the
    // marker's path where that file exists, else the folder, and InstalledThemeName accepts both.
    // It is called before anything is written to disk.
    if (replacing && askReplace) {
        const QString markerPath = installed + QLatin1Char('/') + markerName;
        if (!askReplace(QFileInfo::exists(markerPath) ? markerPath : installed))
            return finish(Status::Cancelled, {});
    }

    removeStaleUnpackFolders(root);
    // Made inside the data folder so that the final move is normally a rename and not a copy. Its
    // destructor removes it on each way out, including what a failed unpack left in it.
    QTemporaryDir temp(root + QLatin1String(UnpackPrefix) + QStringLiteral("XXXXXX"));
    if (!temp.isValid())
        return finish(Status::Failed, QStringLiteral("could not be unpacked: %1").arg(temp.errorString()));
    const QString staged = temp.path() + QLatin1Char('/') + plan.folder;
    if (!QDir().mkdir(staged))
        return finish(Status::Failed, QStringLiteral("could not be unpacked into \"%1\"").arg(temp.path()));
    if (!extractEntries(za.get(), plan, staged, limits, progress, why))
        return finish(Status::Failed, QStringLiteral("could not be unpacked: ") + why);

    if (!QDir().mkpath(themesRoot))
        return finish(Status::Failed, QStringLiteral("could not be installed: \"%1\" cannot be created").arg(themesRoot));
    // Merged into the unpacked copy before the old one is moved, so a failure here leaves the
    // installed theme where it was. For a link nothing is carried over from the folder behind it.
    if (replacing && !existing.isSymLink() && !carryOverConfig(installed, staged, why))
        return finish(Status::Failed, QStringLiteral("could not be installed: ") + why);
    if (replacing) {
        const QString backupRoot = root + QLatin1String(BackupFolderName) + QLatin1Char('/');
        if (!QDir().mkpath(backupRoot))
            return finish(Status::Failed, QStringLiteral("could not be installed: \"%1\" cannot be created").arg(backupRoot));
        result.backupPath = uniqueBackupPath(backupRoot, plan.folder);
        // The old copy must go first, because a rename does not replace an existing folder.
        // Without a successful move the backup path is cleared, so that the result does not name a
        // backup that was never made.
        if (!QDir().rename(installed, result.backupPath)) {
            result.backupPath.clear();
            return finish(Status::Failed,
                          QStringLiteral("could not be installed: the theme \"%1\" could not be moved to \"%2\"")
                              .arg(installed, backupRoot));
        }
    }
    // If the new folder cannot be put in place, the old one is moved back. Should that fail too,
    // backupPath stays set and shows where the old theme now lies.
    if (!QDir().rename(staged, installed)) {
        if (!result.backupPath.isEmpty() && QDir().rename(result.backupPath, installed))
            result.backupPath.clear();
        return finish(Status::Failed, QStringLiteral("could not be installed into \"%1\"").arg(installed));
    }
    result.markerPath = installed + QLatin1Char('/') + plan.markerRelative;
    // Old backups go only once the new theme is in place, and only if this install added one; a
    // failed install removes none.
    if (!result.backupPath.isEmpty())
        pruneBackups(root + QLatin1String(BackupFolderName) + QLatin1Char('/'), plan.folder, KeptBackupsPerTheme);
    return finish(Status::Installed, {});
}

// A trial run of the first steps of InstallThemePackage, with the same wording and the default
// limits. An empty answer means that the table of contents was accepted. The entries are not
// unpacked, so damaged data inside them does not show here.
QString ThemePackageProblem(const QString &archiveFile, const QString &markerName)
{
    const QString packageName = QFileInfo(archiveFile).fileName();
    auto problem = [&packageName](const QString &why) {
        return QStringLiteral("The package \"%1\" %2.").arg(packageName, why);
    };
    QString unusable;
    if (!loadZip(unusable))
        return problem(QStringLiteral("cannot be opened: ") + unusable);
    int code = 0;
    ZipPtr za(zipLib().open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        if (!QFileInfo(archiveFile).isFile())
            return problem(QStringLiteral("does not exist"));
        return problem(QStringLiteral("is not a readable zip archive: %1").arg(zipErrorText(code)));
    }
    const auto names = centralDirectoryNames(archiveFile);
    if (!names)
        return problem(QStringLiteral("is not a readable zip archive"));
    Plan plan;
    QString why;
    if (!planInstall(za.get(), *names, markerName, PackageLimits{}, plan, why))
        return problem(QStringLiteral("was refused: ") + why);
    return QString();
}

namespace {

// On the user-interface thread: the install runs on a worker while this
// thread waits in an event loop, showing the progress once it takes long.
ThemeInstallResult installWithProgress(const QString &dataRoot, const QString &archiveFile,
                                       const QString &marker, const ReplaceAsker &ask)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // A dialog can be shown only from the application's own thread. Elsewhere, or without a
    // QApplication, the install simply runs in place without progress.
    if (!app || QThread::currentThread() != app->thread())
        return InstallThemePackage(dataRoot, archiveFile, marker, ask);

    // Written by the worker and read by the timer on this thread, hence atomic. result needs no
    // such care: it is read only after the worker has been waited for.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> writing{false};
    ThemeInstallResult result;
    // The worker uses this function's variables by reference, which holds because the function
    // does not return before the worker has ended. The asker is called on the worker too, so it
    // must cope with not being on the user-interface thread.
    QThread *worker = QThread::create([&] {
        result = InstallThemePackage(dataRoot, archiveFile, marker, ask, PackageLimits{},
                                     [&](qint64 d, qint64 t) {
                                         done.store(d);
                                         total.store(t);
                                         // Set last, so that when the timer sees it, the first
                                         // done and total values are already stored.
                                         writing.store(true);
                                     });
    });
    const ModalWaitScope wait;
    // Made once the files are being written, that is after the question
    // whether to replace an installed theme: a progress window over (or
    // under) that question would tell of an install the user has not
    // agreed to.
    std::optional<QProgressDialog> dialog;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!writing.load())
            return;
        if (!dialog) {
            // The null button text leaves out the cancel button, as the install has no way to stop
            // midway. The range is a fixed 1000 steps because byte counts may not fit into int.
            dialog.emplace(Lang(QStringLiteral("Installing the theme package")) + QStringLiteral(" \"")
                               + QFileInfo(archiveFile).fileName() + QLatin1Char('"'),
                           QString(), 0, 1000);
            dialog->setWindowTitle(GetLangText(ApplicationTitle()));
            dialog->setMinimumDuration(500);
            // Otherwise the dialog would hide and reset itself on reaching 1000, while settings
            // and folders may still have to be moved.
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            dialog->setValue(0);
        }
        const qint64 t = total.load();
        // 512 of 2048 bytes gives 250. A total of 0, as in a package of empty files, shows 0 and
        // avoids the division.
        dialog->setValue(t > 0 ? int(qMin<qint64>(1000, done.load() * 1000 / t)) : 0);
    });
    // Connected before the start so that the signal cannot be missed. It crosses threads and is
    // therefore queued: even a worker that ends before exec() is entered still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    tick.start();
    worker->start();
    loop.exec();
    tick.stop();
    // finished is sent shortly before the thread has really ended, and a QThread must not be
    // deleted while it runs.
    worker->wait();
    delete worker;
    return result;
}

} // namespace

// Takes what the replace question hands over, a marker file or a theme folder. The name comes from
// the marker's JSON; if that cannot be loaded or has no name, the folder's name serves instead.
QString InstalledThemeName(const QString &existingPath)
{
    const QFileInfo info(existingPath);
    const QString folder = info.isDir() ? info.fileName() : info.absoluteDir().dirName();
    if (!info.isFile())
        return folder;
    const std::unique_ptr<JsonNode> doc = JsonNode::loadFile(existingPath);
    const QString name = doc ? GetJsonStr(doc.get(), QStringLiteral("name"), QString()).trimmed() : QString();
    return name.isEmpty() ? folder : name;
}

bool UnpackThemePackage(const QString &targetFolder, const QString &archiveFile,
                        const QString &fileName, QString &found, bool showErrors,
                        bool confirmOverwrite, const QString &prompt)
{
    found.clear();
    // Stays empty when no confirmation is wanted, which InstallThemePackage takes as leave to
    // replace.
    ReplaceAsker ask;
    if (confirmOverwrite) {
        // prompt is held by reference; that is enough, since the asker is used only until
        // installWithProgress returns.
        ask = [&prompt](const QString &existing) {
            return ShowMsgBox(prompt + QStringLiteral("\r\n\"") + InstalledThemeName(existing) + QLatin1Char('"'), 2)
                   == 1;
        };
    }
    const QString marker = fileName.trimmed().isEmpty() ? QStringLiteral("theme.vnt") : fileName.trimmed();
    const ThemeInstallResult r = installWithProgress(targetFolder, archiveFile, marker, ask);
    if (r.installed()) {
        found = r.markerPath;
        return true;
    }
    // The text "false", not an empty string, marks failure in found. A cancelled install ends here
    // as well, but shows no message because the user chose it.
    found = QStringLiteral("false");
    if (showErrors && r.status != ThemeInstallResult::Status::Cancelled)
        ShowMsgBox(Lang(QStringLiteral("UnCompress package failed.")) + QStringLiteral("\r\n") + GetLangDetail(r.error), 1);
    return false;
}
