/*
 * Builds zip archives, good and damaged, and checks what exporting, judging and installing theme
 * packages does to a temporary data folder. Most tests follow one path: makeZip writes an archive,
 * patchEntry or a byte replacement may spoil it, InstallThemePackage runs on it, and two snapshots
 * of the disk show whether anything changed. UnpackThemePackage is tested on top of that with a
 * scripted Asker in place of message boxes, including which thread asks and what the
 * user-interface thread does meanwhile. An Asker is a local object set for the whole process, so
 * each such test sets it back to null before it ends.
 */
#include "foundation/ThemePackage.h"
#include "platform/ini/IniDocument.h"
#include "foundation/ModalWait.h"
#include "platform/ini/LegacyCodePage.h"
#include "platform/os/Asker.h"

#include "support/PrivateHome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <zip.h>

namespace {

using Status = ThemeInstallResult::Status;

// Every file and folder below root with its content: two equal snapshots mean
// nothing on disk changed.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // The map is sorted by path, so comparing two snapshots does not depend on the order in which
    // the disk lists its entries.
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        const QFileInfo fi(path);
        // The link test comes first because isDir follows a link and would record a linked folder
        // as a real one. Of a link just its presence is recorded, not its target.
        out.insert(rel, fi.isSymLink() ? "<link>" : fi.isDir() ? "<dir>" : ReadTestFile(path));
    }
    return out;
}

// One entry to be written. The name is raw bytes, so a test can use backslashes, climbing paths or
// an old code page. The kind comes last with a default, so plain files need just {name, data}.
struct Entry
{
    QByteArray name;
    QByteArray data;
    enum Kind { File, Link, Encrypted } kind = File;
};

// A zip written by libzip itself, names taken byte for byte.
bool makeZip(const QString &path, const QList<Entry> &entries, bool stored = false)
{
    // With stored set, the data lies in the archive uncompressed, which lets patchEntry change a
    // byte of the content itself. The result is false if the archive cannot be opened, an entry
    // cannot be added or the final write fails.
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const Entry &e : entries) {
        // libzip frees the copy once the archive is written (freep = 1).
        // An empty buffer is not taken over, so none is made.
        void *copy = nullptr;
        if (!e.data.isEmpty()) {
            copy = malloc(size_t(e.data.size()));
            memcpy(copy, e.data.constData(), size_t(e.data.size()));
        }
        // libzip reads the buffer as late as zip_close, when the loop is long over, so it must not
        // point at memory that could go away sooner.
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(e.data.size()), copy ? 1 : 0);
        const zip_int64_t idx = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_RAW);
        // A source belongs to the archive only after it was added. On failure it is still ours and
        // is freed here, its copy with it, and the archive is dropped without being written.
        if (idx < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        zip_set_file_compression(za, zip_uint64_t(idx), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // The Unix file mode sits in the upper 16 bits of the external attributes: link type plus
        // 0777 is 0xA1FF, stored as 0xA1FF0000. The data of such an entry is the link's target.
        if (e.kind == Entry::Link)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        if (e.kind == Entry::Encrypted)
            zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_AES_256, "secret");
    }
    // Compression, encryption and writing all happen in zip_close, so its result decides whether
    // there is an archive at all.
    return zip_close(za) == 0;
}

// Reads four bytes, lowest first: 50 4B 05 06 gives 0x06054b50. Each byte passes through quint8,
// since a signed char from 0x80 up would otherwise spread its sign over the higher bytes. The
// caller keeps at + 3 inside the array.
quint32 le32(const QByteArray &d, qsizetype at)
{
    return quint32(quint8(d[at])) | quint32(quint8(d[at + 1])) << 8
           | quint32(quint8(d[at + 2])) << 16 | quint32(quint8(d[at + 3])) << 24;
}
quint16 le16(const QByteArray &d, qsizetype at)
{
    return quint16(quint8(d[at]) | quint8(d[at + 1]) << 8);
}
// Overwrites four bytes in place, lowest first, so the length of the array and all offsets in it
// stay the same: 100 becomes 64 00 00 00.
void setLe32(QByteArray &d, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Hand edits of an archive written by makeZip (no comment, no zip64): the
// declared uncompressed size of an entry, or one byte of its data.
enum class Patch { DeclaredSize, DataByte };
// Walks the central directory from its first record and changes the entry whose raw name matches.
// A name that is not found leaves the archive as it was, without an error. A failed ASSERT ends
// this function but not the test that called it.
void patchEntry(const QString &path, const QByteArray &name, Patch what, quint32 value = 0)
{
    QByteArray d = ReadTestFile(path);
    // Without a comment the end record is exactly the last 22 bytes of the file; the signature
    // check confirms it. The record holds the number of entries at 10 and the start of the central
    // directory at 16.
    const qsizetype eocd = d.size() - 22;
    ASSERT_EQ(le32(d, eocd), 0x06054b50u);
    qsizetype pos = le32(d, eocd + 16);
    const int count = le16(d, eocd + 10);
    for (int i = 0; i < count; ++i) {
        // A central record has 46 fixed bytes, then name, extra field and comment, whose lengths
        // stand at 28, 30 and 32. The offset of the entry's local header is at 42.
        const int nameLen = le16(d, pos + 28), extraLen = le16(d, pos + 30), commentLen = le16(d, pos + 32);
        const qsizetype local = le32(d, pos + 42);
        if (d.mid(pos + 46, nameLen) == name) {
            if (what == Patch::DeclaredSize) {
                // The size is declared twice, in the central record and in the local header. Both
                // are changed so that they still agree; the compressed size and the data stay
                // true.
                setLe32(d, pos + 24, value);
                setLe32(d, local + 22, value);
            } else {
                // The data follows the 30 bytes of the local header and that header's own name and
                // extra field. Their lengths are read again here, as the extra field may differ
                // from the central one.
                const qsizetype data = local + 30 + le16(d, local + 26) + le16(d, local + 28);
                // XOR with a nonzero value is sure to change the byte, 'b' (0x62) becoming 0x38
                // for example, so the stored checksum no longer fits. The entry must not be empty.
                d[data] = char(d[data] ^ 0x5A);
            }
        }
        pos += 46 + nameLen + extraLen + commentLen;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d);
}

// Gives each test a data folder with settings, one installed theme and an empty Backup folder. The
// package path lies beside that folder, not in it, so rewriting the archive does not disturb a
// snapshot of root.
class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Ends in a slash because the tests append relative paths to it directly.
        root = tmp.path() + "/AppData/";
        ASSERT_TRUE(WriteTestFile(root + "settings.ini", "[Root]\r\nThemeName=Old\r\n"));
        ASSERT_TRUE(WriteTestFile(root + "Themes/Old/theme.vnt", "{\"name\":\"old\"}"));
        ASSERT_TRUE(WriteTestFile(root + "Themes/Old/layout.jui", "{}"));
        QDir().mkpath(root + "Backup");
        package = tmp.path() + "/in.vnp";
    }

    QTemporaryDir tmp;
    QString root;
    QString package;
};

TEST_F(PackageTest, ExportThenInstallRoundTripsEveryFileByteForByte)
{
    const QString source = tmp.path() + "/Source/";
    QByteArray binary;
    // 7919 is odd, so each run of 256 bytes holds every byte value once, zero and line breaks
    // included. 70000 bytes also take the file past 64 KiB.
    for (int i = 0; i < 70000; ++i)
        binary.append(char((i * 7919) & 0xFF));
    const QMap<QString, QByteArray> files = {
        {"theme.vnt", "{\"name\":\"My Theme\",\"width\":1920}"},
        {"layout.jui", "{\"pages\":[]}"},
        {"layout_1920x1080.jui", "{}"},
        {"script.lua", "function f() end\n"},
        {"Images/bg.png", binary},
        {"Images/empty.bin", ""},
        {"Fonts/deep/nested/a.ttf", QByteArray(3000, 'f')},
        {".hidden", "dot file"},
        {QString::fromUtf8("\xE5\x9B\xBE\xE7\x89\x87/\xE5\xA4\xA9.png"), "unicode names"},
    };
    for (auto it = files.begin(); it != files.end(); ++it)
        ASSERT_TRUE(WriteTestFile(source + "Themes/My Theme/" + it.key(), it.value()));

    QString archive;
    QString error;
    ASSERT_TRUE(MakeThemePackage(source, source + "Themes/", source + "Packaged/", archive, {}, {},
                                 ".vnp", "My Theme", &error))
        << error.toStdString();
    EXPECT_EQ(archive, source + "Packaged/My_Theme.vnp");

    // Entry names are relative to the base folder, "/" separated.
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    // As many entries as files: the export writes no entries for the folders themselves.
    ASSERT_EQ(zip_get_num_entries(za, 0), files.size());
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        EXPECT_TRUE(name.startsWith("Themes/My Theme/")) << name.toStdString();
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    }
    zip_discard(za);

    const ThemeInstallResult r = InstallThemePackage(root, archive);
    ASSERT_EQ(r.status, Status::Installed) << r.error.toStdString();
    EXPECT_EQ(r.themeFolder, "My Theme");
    EXPECT_EQ(r.markerPath, root + "Themes/My Theme/theme.vnt");
    EXPECT_TRUE(r.backupPath.isEmpty());
    for (auto it = files.begin(); it != files.end(); ++it)
        EXPECT_EQ(ReadTestFile(root + "Themes/My Theme/" + it.key()), it.value()) << it.key().toStdString();
    // The loop above looks at the expected files alone; the equal count of files and folders shows
    // that nothing was added to them.
    EXPECT_EQ(snapshot(root + "Themes/My Theme").size(), snapshot(source + "Themes/My Theme").size());
    // No temporary folder stays behind.
    EXPECT_TRUE(QDir(root).entryList({".unpack-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(PackageTest, PackageNamesAreSanitisedAndMadeUnique)
{
    const QString source = tmp.path() + "/Source/";
    ASSERT_TRUE(WriteTestFile(source + "Themes/Blue: Sky?/theme.vnt", "{}"));
    QString archive;
    ASSERT_TRUE(MakeThemePackage(source, source + "Themes/", source + "Out", archive, {}, {},
                                 ".vnp", "Blue: Sky?"));
    // The colon and the blank together leave one underscore, and the question mark at the end
    // leaves nothing.
    EXPECT_EQ(archive, source + "Out/Blue_Sky.vnp");
    ASSERT_TRUE(MakeThemePackage(source, source + "Themes/", source + "Out", archive, {}, {},
                                 ".vnp", "Blue: Sky?"));
    // The first package is still there, so the second gets a number instead of overwriting it.
    EXPECT_EQ(archive, source + "Out/Blue_Sky(1).vnp");

    // A missing source folder writes nothing and answers the target folder.
    EXPECT_FALSE(MakeThemePackage(source, source + "Themes/", source + "Out2", archive, {}, {},
                                  ".vnp", "Nope"));
    EXPECT_EQ(archive, source + "Out2");
    EXPECT_FALSE(QFileInfo::exists(source + "Out2"));

    // Files outside the base folder cannot be named in the archive: the
    // package is reported incomplete and not left behind.
    ASSERT_TRUE(WriteTestFile(tmp.path() + "/elsewhere.txt", "x"));
    QString error;
    EXPECT_FALSE(MakeThemePackage(source, source + "Themes/", source + "Out", archive, {},
                                  {tmp.path() + "/elsewhere.txt"}, ".vnp", "Blue: Sky?", &error));
    EXPECT_TRUE(error.contains("elsewhere.txt")) << error.toStdString();
    // The folder Out exists by now, so this also shows that the answer names the package and not
    // its folder.
    EXPECT_FALSE(QFileInfo::exists(archive));
}

// One package that must be refused; the label tells in a failure message which case it was.
struct HostileCase
{
    const char *label;
    QList<Entry> entries;
};

TEST_F(PackageTest, HostilePackagesAreRefusedWithNothingWritten)
{
    // With this entry alone a package would be complete, so the refusal is due to what a case
    // adds. The two marker cases leave it out on purpose.
    const Entry marker{"Themes/A/theme.vnt", "{}"};
    // Backslashes count as separators, so "Themes\A\x" and "Themes/A/x" are the same entry twice.
    // "Themes/A/../../settings.ini" would end at settings.ini in the data folder.
    const QList<HostileCase> cases = {
        {"parent folder", {marker, {"../x", "evil"}}},
        {"absolute path", {marker, {"/etc/x", "evil"}}},
        {"drive letter", {marker, {"C:\\x", "evil"}}},
        {"drive letter with slash", {marker, {"c:/Themes/A/x", "evil"}}},
        {"climbs out of the theme", {marker, {"Themes/A/../../settings.ini", "evil"}}},
        {"climbs out with backslashes", {marker, {"Themes\\A\\..\\..\\settings.ini", "evil"}}},
        {"dot part", {marker, {"Themes/A/./x", "evil"}}},
        {"empty part", {marker, {"Themes//A/x", "evil"}}},
        {"outside Themes", {marker, {"settings.ini", "evil"}}},
        {"another data folder", {marker, {"Cache/lbs.~tmp", "evil"}}},
        {"two theme folders", {marker, {"Themes/B/theme.vnt", "{}"}}},
        {"theme folder as a file", {marker, {"Themes/A", "evil"}}},
        {"link entry", {marker, {"Themes/A/link", "../../settings.ini", Entry::Link}}},
        {"encrypted entry", {marker, {"Themes/A/x", "secret data", Entry::Encrypted}}},
        {"control character", {marker, {"Themes/A/x\ty", "evil"}}},
        {"no marker file", {{"Themes/A/layout.jui", "{}"}}},
        {"marker only in a sub-folder", {{"Themes/A/sub/theme.vnt", "{}"}}},
        {"entry twice", {marker, {"Themes/A/x", "1"}, {"Themes\\A\\x", "2"}}},
        {"file and folder of one name", {marker, {"Themes/A/x", "1"}, {"Themes/A/x/y", "2"}}},
    };
    // Taken one level above the data folder, because an entry such as "../x" would land beside it,
    // where a snapshot of root would not show it.
    const auto before = snapshot(tmp.path());
    for (const HostileCase &c : cases) {
        ASSERT_TRUE(makeZip(package, c.entries)) << c.label;
        // Taken again for each case, as the archive itself lies inside the folder being compared.
        const auto withPackage = snapshot(tmp.path());
        const ThemeInstallResult r = InstallThemePackage(root, package);
        EXPECT_EQ(r.status, Status::Refused) << c.label;
        EXPECT_TRUE(r.error.contains("in.vnp")) << c.label << ": " << r.error.toStdString();
        // Told beforehand in the same words, as the command line does.
        EXPECT_EQ(ThemePackageProblem(package), r.error) << c.label;
        EXPECT_EQ(snapshot(tmp.path()), withPackage) << c.label;
    }
    QFile::remove(package);
    EXPECT_EQ(snapshot(tmp.path()), before);
}

TEST_F(PackageTest, APackageIsJudgedWithoutWritingAnything)
{
    const auto before = snapshot(tmp.path());
    ASSERT_TRUE(WriteTestFile(package, "this is no zip archive"));
    EXPECT_TRUE(ThemePackageProblem(package).startsWith("The package \"in.vnp\" is not a readable zip archive"))
        << ThemePackageProblem(package).toStdString();
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"}, {"Themes/A/layout.jui", "{}"}}));
    // An empty answer means that the package has no problem.
    EXPECT_EQ(ThemePackageProblem(package), QString());
    QFile::remove(package);
    EXPECT_EQ(ThemePackageProblem(package), QStringLiteral("The package \"in.vnp\" does not exist."));
    EXPECT_EQ(snapshot(tmp.path()), before);
}

TEST_F(PackageTest, NulInAnEntryNameIsRefused)
{
    // A name passed to libzip as a C string would end at the NUL, so the archive is written with a
    // Z in its place.
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"}, {"Themes/A/xZy", "evil"}}));
    QByteArray d = ReadTestFile(package);
    // The new name is 12 bytes long like the old one, so all offsets stay valid, and the
    // replacement reaches both the local header and the central directory. The length is given
    // because the literal would otherwise be cut at its NUL.
    d.replace("Themes/A/xZy", QByteArray("Themes/A/x\0y", 12));
    ASSERT_TRUE(WriteTestFile(package, d));
    const auto before = snapshot(root);
    const ThemeInstallResult r = InstallThemePackage(root, package);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_TRUE(r.error.contains("control character")) << r.error.toStdString();
    EXPECT_EQ(snapshot(root), before);
}

TEST_F(PackageTest, PackagesOverTheCapsAreRefused)
{
    const auto before = snapshot(root);

    // Declared sizes over the default total cap: refused before anything is
    // extracted, whatever the archive really holds.
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"}, {"Themes/A/big1", "a"},
                                  {"Themes/A/big2", "b"}}, true));
    // 0xC0000000 is 3 GiB, which still fits the 32-bit field. Two of them make 6 GiB, a sum that
    // would wrap to 2 GiB if it were kept in 32 bits.
    patchEntry(package, "Themes/A/big1", Patch::DeclaredSize, 0xC0000000u);
    patchEntry(package, "Themes/A/big2", Patch::DeclaredSize, 0xC0000000u);
    ThemeInstallResult r = InstallThemePackage(root, package);
    EXPECT_EQ(r.status, Status::Refused) << r.error.toStdString();
    EXPECT_EQ(snapshot(root), before);

    // A deflate bomb: 8 MiB of zeros in a few kilobytes, over a 1 MiB cap.
    PackageLimits small;
    small.maxTotalBytes = 1 << 20;
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"}, {"Themes/A/zeros", QByteArray(8 << 20, '\0')}}));
    // Makes sure the zeros really were packed small; otherwise the test would not be about a bomb.
    ASSERT_LT(QFileInfo(package).size(), 100000);
    r = InstallThemePackage(root, package, "theme.vnt", {}, small);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_EQ(snapshot(root), before);

    // The same bomb declaring a harmless size: extraction stops at the cap.
    patchEntry(package, "Themes/A/zeros", Patch::DeclaredSize, 100);
    // With 100 bytes declared, the sizes in the archive give no reason to refuse it, so the excess
    // shows only as the data is unpacked. Refused and Failed are both accepted here; what counts
    // is the name in the message and the unchanged disk.
    r = InstallThemePackage(root, package, "theme.vnt", {}, small);
    EXPECT_NE(r.status, Status::Installed);
    EXPECT_TRUE(r.error.contains("zeros")) << r.error.toStdString();
    EXPECT_EQ(snapshot(root), before);

    // Too many entries.
    PackageLimits few;
    // The marker file counts too: with three more entries the archive holds four.
    few.maxEntries = 3;
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"}, {"Themes/A/1", ""}, {"Themes/A/2", ""},
                                  {"Themes/A/3", ""}}));
    r = InstallThemePackage(root, package, "theme.vnt", {}, few);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_TRUE(r.error.contains("entries")) << r.error.toStdString();
    EXPECT_EQ(snapshot(root), before);

    // Not a zip at all.
    ASSERT_TRUE(WriteTestFile(package, "PK\x03\x04 this is no archive"));
    r = InstallThemePackage(root, package);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_EQ(snapshot(root), before);
}

TEST_F(PackageTest, ReplacingATheme)
{
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/theme.vnt", "{\"ver\":\"1\"}"));
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/layout_1920x1080.jui", "stale variant"));
    // Mixes folder entries, a name with backslashes and an empty Images folder, which has to exist
    // after the install although no file lies in it.
    ASSERT_TRUE(makeZip(package, {{"Themes/", ""}, {"Themes/A/", ""}, {"Themes\\A\\theme.vnt", "{\"ver\":\"2\"}"},
                                  {"Themes/A/layout.jui", "new"}, {"Themes/A/Images/", ""}}));

    // Cancel: nothing changes, and the question names the installed file.
    QString asked;
    const auto before = snapshot(root);
    ThemeInstallResult r = InstallThemePackage(root, package, "theme.vnt", [&](const QString &path) {
        asked = path;
        return false;
    });
    // A cancel has its own status, so that callers can tell it from a refusal or a failure.
    EXPECT_EQ(r.status, Status::Cancelled);
    EXPECT_EQ(asked, root + "Themes/A/theme.vnt");
    EXPECT_EQ(snapshot(root), before);

    // Confirmed: the new theme replaces the old one whole (no stale
    // variant survives) and the old folder is kept in Backup.
    r = InstallThemePackage(root, package, "theme.vnt", [](const QString &) { return true; });
    ASSERT_EQ(r.status, Status::Installed) << r.error.toStdString();
    EXPECT_EQ(r.markerPath, root + "Themes/A/theme.vnt");
    EXPECT_EQ(ReadTestFile(root + "Themes/A/theme.vnt"), "{\"ver\":\"2\"}");
    EXPECT_FALSE(QFileInfo::exists(root + "Themes/A/layout_1920x1080.jui"));
    EXPECT_TRUE(QFileInfo(root + "Themes/A/Images").isDir());
    ASSERT_TRUE(r.backupPath.startsWith(root + "Backup/A-")) << r.backupPath.toStdString();
    EXPECT_EQ(ReadTestFile(r.backupPath + "/layout_1920x1080.jui"), "stale variant");
    EXPECT_EQ(ReadTestFile(r.backupPath + "/theme.vnt"), "{\"ver\":\"1\"}");
    // Other themes and the settings are untouched.
    EXPECT_EQ(ReadTestFile(root + "Themes/Old/theme.vnt"), "{\"name\":\"old\"}");
    EXPECT_EQ(ReadTestFile(root + "settings.ini"), "[Root]\r\nThemeName=Old\r\n");
}

TEST_F(PackageTest, AReplacedThemeKeepsItsSettingsAndItsNewestBackups)
{
    const auto yes = [](const QString &) { return true; };
    // Made on Windows: the installed copy spells its settings file otherwise.
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/theme.vnt", "{}"));
    // Differs from the package's config.ini in case alone, yet the two have to be taken for the
    // same file: after the install a single config.ini is left, with the keys of both.
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/CONFIG.INI", "[clock]\r\nvisible=0\r\n[mine]\r\nonly=1\r\n"));
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"},
                                  {"Themes/A/config.ini", "[clock]\r\nvisible=1\r\ncolor=red\r\n"}}));
    // Backups of another theme, and names that are no backup of A.
    for (const char *other : {"A B-20200101-000000", "A-old", "AB-20200101-000000"})
        ASSERT_TRUE(QDir().mkpath(root + "Backup/" + other));
    // The oldest backup of A. With the four installs below there are five, of which the newest
    // three stay.
    ASSERT_TRUE(QDir().mkpath(root + "Backup/A-20200101-000000"));

    ThemeInstallResult r = InstallThemePackage(root, package, "theme.vnt", yes);
    ASSERT_EQ(r.status, Status::Installed) << r.error.toStdString();
    EXPECT_EQ(QDir(root + "Themes/A").entryList(QDir::Files), (QStringList{"config.ini", "theme.vnt"}));
    IniDocument config;
    ASSERT_TRUE(config.load(root + "Themes/A/config.ini"));
    EXPECT_EQ(config.value("clock", "visible"), "0");  // the user's
    EXPECT_EQ(config.value("clock", "color"), "red");  // the package's new key
    EXPECT_EQ(config.value("mine", "only"), "1");
    // The backup holds the copy as it was.
    EXPECT_EQ(ReadTestFile(r.backupPath + "/CONFIG.INI"), "[clock]\r\nvisible=0\r\n[mine]\r\nonly=1\r\n");

    // A package without settings of its own: the installed ones stay.
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"}}));
    // Holds four paths after the loop. The first is the oldest of them and is expected to be gone,
    // so mid(1) gives the three that remain.
    QStringList backups{r.backupPath};
    for (int i = 0; i < 3; ++i) {
        r = InstallThemePackage(root, package, "theme.vnt", yes);
        ASSERT_EQ(r.status, Status::Installed) << r.error.toStdString();
        backups << r.backupPath;
        ASSERT_TRUE(config.load(root + "Themes/A/config.ini"));
        EXPECT_EQ(config.value("clock", "visible"), "0");
        // This key came from the first package and is missing in this one, so it shows that the
        // merged file is carried over through each replacement.
        EXPECT_EQ(config.value("clock", "color"), "red");
    }
    // The newest three of A, made within a second or not, and nothing else
    // of the folder was touched.
    QStringList expected{"A B-20200101-000000", "A-old", "AB-20200101-000000"};
    for (const QString &b : backups.mid(1))
        expected << QFileInfo(b).fileName();
    // The folder is listed in order of name, so the expected names are sorted as well.
    expected.sort();
    EXPECT_EQ(QDir(root + "Backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot), expected);
}

TEST_F(PackageTest, AReplaceThatFailsMidwayLeavesTheOldTheme)
{
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/theme.vnt", "old"));
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/keep.png", "old picture"));
    const auto yes = [](const QString &) { return true; };

    // The last entry is damaged: the first ones were already extracted.
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "new"}, {"Themes/A/a.png", QByteArray(5000, 'a')},
                                  {"Themes/A/b.png", QByteArray(5000, 'b')}}, true));
    patchEntry(package, "Themes/A/b.png", Patch::DataByte);
    auto before = snapshot(root);
    ThemeInstallResult r = InstallThemePackage(root, package, "theme.vnt", yes);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_TRUE(r.error.contains("b.png")) << r.error.toStdString();
    EXPECT_EQ(snapshot(root), before);

    // The old theme cannot be moved aside: the new one is not put in.
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "new"}}));
    // With a plain file named Backup no folder can be made below it, so the step that saves the
    // old theme has to fail. The snapshot is taken after this change.
    QDir(root + "Backup").removeRecursively();
    ASSERT_TRUE(WriteTestFile(root + "Backup", "a file where the folder belongs"));
    before = snapshot(root);
    r = InstallThemePackage(root, package, "theme.vnt", yes);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(snapshot(root), before);
}

TEST_F(PackageTest, UnpackAsksAndReportsThroughMessageBoxes)
{
    ScriptedAsker asker(AskRequest::Cancel);
    SetAsker(&asker);
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/theme.vnt", "old"));
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "new"}}));

    // Starts with another text so that "false" can only come from the call. On success the same
    // string receives the path of the installed marker file.
    QString found = "stale";
    EXPECT_FALSE(UnpackThemePackage(root, package, "theme.vnt", found, true, true, "Replace Theme?"));
    EXPECT_EQ(found, "false");
    ASSERT_EQ(asker.requests().size(), 1); // a cancel is no failure to report
    // Named as the user knows it: theme.vnt holds no name, so by its folder.
    EXPECT_EQ(asker.requests()[0].text, "Replace Theme?\r\n\"A\"");
    EXPECT_EQ(ReadTestFile(root + "Themes/A/theme.vnt"), "old");

    asker.clear();
    asker.setAnswer(AskRequest::Ok);
    EXPECT_TRUE(UnpackThemePackage(root, package, "theme.vnt", found, true, true, "Replace Theme?"));
    EXPECT_EQ(found, root + "Themes/A/theme.vnt");
    EXPECT_EQ(ReadTestFile(found), "new");

    // A refused package: with showErrors one box says why, without it none.
    asker.clear();
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "x"}, {"../evil", "x"}}));
    // The first flag is showErrors. It is off here and on in the second call, with the same
    // package, so any box comes from the flag alone.
    EXPECT_FALSE(UnpackThemePackage(root, package, "theme.vnt", found, false, true, "Replace Theme?"));
    EXPECT_EQ(found, "false");
    EXPECT_TRUE(asker.requests().isEmpty());
    EXPECT_FALSE(UnpackThemePackage(root, package, "theme.vnt", found, true, true, "Replace Theme?"));
    ASSERT_EQ(asker.requests().size(), 1);
    EXPECT_TRUE(asker.requests()[0].text.startsWith("UnCompress package failed."));
    EXPECT_TRUE(asker.requests()[0].text.contains("../evil"));
    SetAsker(nullptr);
}

TEST_F(PackageTest, LegacyCodePageNamesAreDecoded)
{
    // Set before the install because the names in the archive carry no mark of their encoding;
    // this page decides how their bytes are read.
    LegacyCodePage::setCurrent("GB18030");
    // "天气" in GB18030, as an older Windows packer wrote it without the UTF-8 flag.
    ASSERT_TRUE(makeZip(package, {{"Themes/\xCC\xEC\xC6\xF8/theme.vnt", "{}"}}));
    const ThemeInstallResult r = InstallThemePackage(root, package);
    ASSERT_EQ(r.status, Status::Installed) << r.error.toStdString();
    EXPECT_EQ(r.themeFolder, QString::fromUtf8("\xE5\xA4\xA9\xE6\xB0\x94"));
    EXPECT_TRUE(QFileInfo(root + "Themes/" + r.themeFolder + "/theme.vnt").isFile());
}

} // namespace

TEST_F(PackageTest, ImplausibleExpansionIsRefusedAndHonestLargeFilesInstall)
{
    const auto before = snapshot(root);
    // 16 MiB of zeros in a few kilobytes: no picture or video packs so well.
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"}, {"Themes/A/zeros.bin", QByteArray(16 << 20, '\0')}}));
    ASSERT_LT(QFileInfo(package).size(), 200000);
    ThemeInstallResult r = InstallThemePackage(root, package);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_TRUE(r.error.contains("zeros.bin")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("more than 100 to 1")) << r.error.toStdString();
    EXPECT_EQ(snapshot(root), before);

    // A file that hardly packs (a video) installs at any size under the total
    // cap, and so does a small file that packs very well.
    QByteArray noise(12 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    // The 1 MiB of blanks packs far better than 100 to 1 as well, so it passes because of its
    // small size and not because of its ratio.
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "{}"}, {"Themes/A/clip.mp4", noise},
                                  {"Themes/A/blank.txt", QByteArray(1 << 20, ' ')}}));
    r = InstallThemePackage(root, package);
    EXPECT_EQ(r.status, Status::Installed) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(root + "Themes/A/clip.mp4").size(), noise.size());
}

TEST_F(PackageTest, AThemeFolderNameWithBlanksAroundItInstallsUnderTheTrimmedName)
{
    ASSERT_TRUE(makeZip(package, {{"Themes/ Spaced Out /theme.vnt", "{}"}, {"Themes/ Spaced Out /layout.jui", "{}"}}));
    ThemeInstallResult r = InstallThemePackage(root, package);
    ASSERT_EQ(r.status, Status::Installed) << r.error.toStdString();
    // The trimmed name has to be used throughout: in the answer, in the folder on disk and in the
    // marker path.
    EXPECT_EQ(r.themeFolder, "Spaced Out");
    EXPECT_TRUE(QFileInfo(root + "Themes/Spaced Out/layout.jui").isFile());
    EXPECT_FALSE(QFileInfo::exists(root + "Themes/ Spaced Out "));
    EXPECT_EQ(r.markerPath, root + "Themes/Spaced Out/theme.vnt");

    // Three blanks trim to nothing, which leaves no folder name to install under.
    ASSERT_TRUE(makeZip(package, {{"Themes/   /theme.vnt", "{}"}}));
    r = InstallThemePackage(root, package);
    EXPECT_EQ(r.status, Status::Refused) << r.error.toStdString();
}

TEST_F(PackageTest, UnpackRunsOnAWorkerWhileTheUserInterfaceGoesOn)
{
    // The replace question comes from the worker; it answers only once the
    // user-interface thread has turned a few times meanwhile.
    std::atomic<int> turns{0};
    std::atomic<int> turnsOutsideAWait{0};
    // Holds its answer back until the timer has fired five times. If the user-interface thread
    // stood still while the question is open, the count would not move.
    class PatientAsker : public Asker
    {
    public:
        explicit PatientAsker(std::atomic<int> &t) : m_turns(t) {}
        int ask(const AskRequest &) override
        {
            onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            // At most 500 waits of 10 ms, so a blocked user interface costs about five seconds and
            // then a failed check, not a test that hangs.
            for (int i = 0; i < 500 && m_turns.load() < 5; ++i)
                QThread::msleep(10);
            return AskRequest::Ok;
        }
        // Starts as true, so the check below also fails if the question was never asked.
        bool onUiThread = true;

    private:
        std::atomic<int> &m_turns;
    } asker(turns);
    SetAsker(&asker);
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/theme.vnt", "old"));
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "new"}, {"Themes/A/layout.jui", "{}"}}));

    QTimer tick;
    tick.setInterval(5);
    // The timer fires only while this thread processes events, which during the unpacking happens
    // inside the call itself. A depth of 0 at such a moment would mean that events ran outside a
    // modal wait.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++turns;
        if (ModalWaitDepth() == 0)
            ++turnsOutsideAWait;
    });
    tick.start();
    QString found;
    EXPECT_TRUE(UnpackThemePackage(root, package, "theme.vnt", found, true, true, "Replace Theme?"));
    tick.stop();
    SetAsker(nullptr);
    EXPECT_EQ(found, root + "Themes/A/theme.vnt");
    EXPECT_EQ(ReadTestFile(found), "new");
    EXPECT_FALSE(asker.onUiThread);
    EXPECT_GE(turns.load(), 5);
    // Inside a wait all along, so commands and clicks wait meanwhile.
    EXPECT_EQ(turnsOutsideAWait.load(), 0);
    // Each wait that was entered has been left again.
    EXPECT_EQ(ModalWaitDepth(), 0);
}

// The install's progress window tells of files being written: it never
// appears while the user is still asked whether to replace the installed
// theme, however long they take to answer.
TEST_F(PackageTest, NoProgressWindowWhileTheReplaceQuestionIsOpen)
{
    // Answers late on purpose and looks for a visible progress dialog just before it does.
    class SlowAsker : public Asker
    {
    public:
        int ask(const AskRequest &) override
        {
            // Longer than the progress window waits before it shows.
            QThread::msleep(1200);
            // Widgets may be touched on the user-interface thread alone, so the look is sent
            // there. The call blocks until it is done, so the flag is set before the answer goes
            // out. It relies on ask running on another thread, since a blocking call to the own
            // thread would deadlock.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this] {
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (qobject_cast<QProgressDialog *>(w) && w->isVisible())
                            progressShownWhileAsked = true;
                },
                Qt::BlockingQueuedConnection);
            return AskRequest::Ok;
        }
        bool progressShownWhileAsked = false;
    } asker;
    SetAsker(&asker);
    ASSERT_TRUE(WriteTestFile(root + "Themes/A/theme.vnt", "old"));
    ASSERT_TRUE(makeZip(package, {{"Themes/A/theme.vnt", "new"}}));
    QString found;
    EXPECT_TRUE(UnpackThemePackage(root, package, "theme.vnt", found, true, true, "Replace Theme?"));
    SetAsker(nullptr);
    EXPECT_FALSE(asker.progressShownWhileAsked);
    // The slow answer was still taken as a yes and the install went through.
    EXPECT_EQ(ReadTestFile(root + "Themes/A/theme.vnt"), "new");
}
