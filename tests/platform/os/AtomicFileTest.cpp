// The one writer of the programs' files, on a real small disk: a write that
// cannot be completed (a full disk, a read-only one, a folder that is not
// there, a source that cannot be read) keeps the old file byte for byte,
// leaves nothing beside it and says why; a write that can be completed puts
// exactly the new content in place, keeps the file's permissions and writes
// through a link.
#include "platform/os/AtomicFile.h"

#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty, so comparing with non-empty content also notices
// that the file is gone.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes in place with plain QFile, so preparing a file does not depend on the writer under test.
// A short write counts as failure.
bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The bytes are the same for the same size, so content can be compared without keeping it. Since
// 131 is odd, i * 131 runs through all 256 values before it repeats; i / 4096 adds one more per
// 4096-byte block. Byte 0 is 0 and byte 4096 is 1, so a lost or swapped neighbouring block shows.
// The whole repeats after 1 MiB.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4096) & 0xff);
    return bytes;
}

// Every name in the folder but the filler.
QStringList entries(const QString &folder)
{
    // QDir::Hidden is needed to notice a temporary file left behind under a name that starts with
    // a dot.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

// One way of writing a file, behind a common signature so that the tests can run them all alike.
// `scratch` is a folder outside the small disk that holds large.bin, the source of the copy; the
// other roads ignore it.
struct Road
{
    const char *name;
    // Writes `path` anew; the error is the writer's.
    std::function<bool(const QString &path, const QString &scratch, QString *error)> write;
};

// The sizes matter to the tests below: 81 bytes, 3 MiB (3 << 20) twice, a small picture, and 40
// pieces of 100 KiB, which make 4000 KiB.
const Road roads[] = {
    {"SmallText",
     [](const QString &path, const QString &, QString *error) {
         return vt::os::WriteFileAtomic(path, pattern(81), error);
     }},
    {"LargeText",
     [](const QString &path, const QString &, QString *error) {
         return vt::os::WriteFileAtomic(path, pattern(3 << 20), error);
     }},
    {"LargeCopy",
     [](const QString &path, const QString &scratch, QString *error) {
         return vt::os::CopyFileAtomic(scratch + QStringLiteral("/large.bin"), path, error);
     }},
    {"Picture",
     [](const QString &path, const QString &, QString *error) {
         QImage image(64, 48, QImage::Format_RGB32);
         image.fill(Qt::darkCyan);
         return vt::os::WriteImageAtomic(path, image, "PNG", -1, error);
     }},
    {"Pieces",
     [](const QString &path, const QString &, QString *error) {
         int left = 40;
         return vt::os::WriteFileAtomicFrom(
             path,
             [&left](QByteArray &piece, QString &) {
                 // An empty piece together with true ends the content. Forty calls deliver data
                 // and the next one gives the empty piece. `left` belongs to this one call of the
                 // road, so each write starts again from 40.
                 piece = left-- > 0 ? pattern(100 * 1024) : QByteArray();
                 return true;
             },
             error);
     }},
};

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        // The source lies outside the small disk, so a full or read-only disk gets in the way of
        // writing the target, not of reading the source.
        ASSERT_TRUE(writePlain(m_scratch.path() + QStringLiteral("/large.bin"), pattern(3 << 20)));
    }
    QTemporaryDir m_scratch;
};

TEST_F(AtomicFileTest, EveryRoadOnAFullDiskKeepsTheOldFileAndSaysWhy)
{
    SmallDisk disk(4 << 20);
    VT_REQUIRE_SMALL_DISK(disk);
    const QString file = disk.path() + QStringLiteral("/settings.ini");
    const QByteArray old = pattern(104);
    ASSERT_TRUE(writePlain(file, old));
    // The old file is written first, since after this even the 81 bytes of SmallText find no room.
    ASSERT_TRUE(disk.fill());
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        QString error;
        EXPECT_FALSE(road.write(file, m_scratch.path(), &error));
        EXPECT_EQ(readAll(file), old);
        // Both the target's name and the system's reason have to be in the message, whichever road
        // was taken.
        EXPECT_TRUE(error.contains(file)) << qPrintable(error);
        EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << qPrintable(error);
        // The roads share one disk, so a temporary file left by one of them shows up here at once.
        EXPECT_EQ(entries(disk.path()), QStringList{QStringLiteral("settings.ini")});
    }
}

TEST_F(AtomicFileTest, ALargeWriteThatRunsOutOfSpaceMidwayKeepsTheOldFile)
{
    // Room for a part of the new content only.
    SmallDisk disk(2 << 20);
    VT_REQUIRE_SMALL_DISK(disk);
    const QString file = disk.path() + QStringLiteral("/layout.jui");
    const QByteArray old = pattern(300 * 1024);
    ASSERT_TRUE(writePlain(file, old));
    // These three carry 3 MiB, 3 MiB and 4000 KiB, more than the 2 MiB disk can hold, although
    // their beginning fits beside the old 300 KiB. SmallText and Picture are left out because they
    // would fit and succeed.
    for (const char *name : {"LargeText", "LargeCopy", "Pieces"}) {
        SCOPED_TRACE(name);
        // The result is dereferenced at once, so each name above has to be spelt as in the table.
        const Road &road = *std::find_if(std::begin(roads), std::end(roads),
                                         [&](const Road &r) { return qstrcmp(r.name, name) == 0; });
        QString error;
        EXPECT_FALSE(road.write(file, m_scratch.path(), &error));
        EXPECT_EQ(readAll(file), old);
        EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << qPrintable(error);
        EXPECT_EQ(entries(disk.path()), QStringList{QStringLiteral("layout.jui")});
    }
}

TEST_F(AtomicFileTest, EveryRoadOnAReadOnlyDiskKeepsTheOldFileAndSaysWhy)
{
    SmallDisk disk(4 << 20);
    VT_REQUIRE_SMALL_DISK(disk);
    const QString file = disk.path() + QStringLiteral("/theme.vnt");
    const QByteArray old = pattern(500);
    ASSERT_TRUE(writePlain(file, old));
    // Has to follow the writing of the old file, which needs a writable disk.
    ASSERT_TRUE(disk.setReadOnly(true));
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        QString error;
        EXPECT_FALSE(road.write(file, m_scratch.path(), &error));
        EXPECT_EQ(readAll(file), old);
        EXPECT_TRUE(error.contains(QStringLiteral("Read-only file system"))) << qPrintable(error);
    }
    ASSERT_TRUE(disk.setReadOnly(false));
}

TEST_F(AtomicFileTest, EveryRoadWithRoomPutsExactlyTheNewContentInPlace)
{
    // Room for all that is kept at once: 3 + 3 + 3.9 MiB for the large roads, and up to 3.9 MiB
    // more for the second copy, about 13.8 MiB.
    SmallDisk disk(16 << 20);
    VT_REQUIRE_SMALL_DISK(disk);
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        const QString file = disk.path() + QStringLiteral("/") + QLatin1String(road.name);
        // No road produces these 7000 bytes, so the EXPECT_NE below shows that the old content was
        // really replaced.
        ASSERT_TRUE(writePlain(file, pattern(7000)));
        QString error;
        ASSERT_TRUE(road.write(file, m_scratch.path(), &error)) << qPrintable(error);
        // The same road into a file of its own gives what the road wrote.
        const QString fresh = disk.path() + QStringLiteral("/fresh");
        ASSERT_TRUE(road.write(fresh, m_scratch.path(), &error)) << qPrintable(error);
        EXPECT_EQ(readAll(file), readAll(fresh));
        EXPECT_NE(readAll(file), pattern(7000));
        // Removed in each round, so that the next road again creates a new file and the final
        // listing holds the roads' names alone.
        QFile::remove(fresh);
    }
    EXPECT_EQ(readAll(disk.path() + QStringLiteral("/LargeCopy")), pattern(3 << 20));
    EXPECT_EQ(readAll(disk.path() + QStringLiteral("/LargeText")), pattern(3 << 20));
    QStringList expected;
    for (const Road &road : roads)
        expected << QLatin1String(road.name);
    expected.sort();
    QStringList found = entries(disk.path());
    found.sort();
    EXPECT_EQ(found, expected);

    // An emptied document is an empty file, not a failure.
    const QString emptied = disk.path() + QStringLiteral("/SmallText");
    QString error;
    ASSERT_TRUE(vt::os::WriteFileAtomic(emptied, QByteArray(), &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(emptied).isFile());
    EXPECT_EQ(QFileInfo(emptied).size(), 0);
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissionsAndALinkStaysALink)
{
    // A name that looks like a place holder of a formatted text.
    const QString folder = m_scratch.path() + QStringLiteral("/50%1 off");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/config.ini");
    ASSERT_TRUE(writePlain(file, "old"));
    // 0640 is neither the 0644 that a new file gets under the common umask 022 nor the 0600 of a
    // private temporary file, so finding it later means it was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const QString link = folder + QStringLiteral("/linked.ini");
    ASSERT_TRUE(QFile::link(file, link));

    QString error;
    // The write names the link, but the new content has to arrive in the file it points to.
    // Renaming a new file over the link itself would turn it into a regular file and leave
    // config.ini old.
    ASSERT_TRUE(vt::os::WriteFileAtomic(link, "new", &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(file), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Two entries are config.ini and the link, which is listed as a file too; a third would be a
    // leftover.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST_F(AtomicFileTest, WritesThatCannotStartFailWithTheirReason)
{
    const QString folder = m_scratch.path();
    const QString existing = folder + QStringLiteral("/kept.txt");
    ASSERT_TRUE(writePlain(existing, "kept"));
    struct Case
    {
        const char *name;
        std::function<bool(QString *)> write;
        const char *reason;
    };
    // Each case fails at a different point: the folder, the target, the source, the callback and
    // the encoder. For the missing source the message has to name the source file, not just the
    // target.
    const Case cases[] = {
        {"MissingFolder",
         [&](QString *e) { return vt::os::WriteFileAtomic(folder + QStringLiteral("/none/a.txt"), "x", e); },
         "No such file or directory"},
        {"TargetIsAFolder", [&](QString *e) { return vt::os::WriteFileAtomic(folder, "x", e); }, "Is a directory"},
        {"MissingSource",
         [&](QString *e) { return vt::os::CopyFileAtomic(folder + QStringLiteral("/none.bin"), existing, e); },
         "none.bin"},
        {"SourceThatFails",
         [&](QString *e) {
             // A callback that returns false breaks off the write, and the words it put in `why`
             // have to reach the caller's error.
             return vt::os::WriteFileAtomicFrom(
                 existing,
                 [](QByteArray &piece, QString &why) {
                     piece.clear();
                     why = QStringLiteral("the entry is damaged");
                     return false;
                 },
                 e);
         },
         "the entry is damaged"},
        {"NullPicture", [&](QString *e) { return vt::os::WriteImageAtomic(existing, QImage(), "PNG", -1, e); },
         "cannot be encoded"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(c.write(&error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << qPrintable(error);
        // Checked after each case, also those aimed at another path.
        EXPECT_EQ(readAll(existing), QByteArray("kept"));
    }
    QStringList left = entries(folder);
    left.sort();
    // large.bin comes from SetUp(); any further name would be something a failed write left
    // behind.
    EXPECT_EQ(left, (QStringList{QStringLiteral("kept.txt"), QStringLiteral("large.bin")}));
}

} // namespace
