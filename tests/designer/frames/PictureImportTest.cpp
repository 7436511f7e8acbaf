// Importing a picture into a theme folder: a file inside the theme stays
// where it is; a file from elsewhere is copied in, reusing a file of the
// same name only when it holds the same bytes, never replacing one.
#include "designer/frames/PictureImport.h"
#include "foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>


namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PictureImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        theme = tmp.filePath("Themes/Clock");
        QDir().mkpath(theme);
        put(theme + "/bg.png", "theme background");
        put(theme + "/pics/inner.png", "inner");
        put(tmp.filePath("outside/bg.png"), "another picture");
        put(tmp.filePath("outside/same/bg.png"), "theme background");
        put(tmp.filePath("outside/new.png"), "new");
        // a sibling folder whose name starts like the theme's
        put(tmp.filePath("Themes/Clock2/x.png"), "sibling");
        // the theme's folder in another letter case is another folder here
        put(tmp.filePath("Themes/clock/y.png"), "other case");
    }
    QString out(const char *rel) const { return tmp.filePath(QString::fromLatin1(rel)); }

    QTemporaryDir tmp;
    QString theme;
};

TEST_F(PictureImport, InsideTheThemeIsUsedWhereItIs)
{
    struct Case
    {
        QString file;
        const char *expected;
    };
    const Case cases[] = {
        {theme + "/pics/inner.png", "pics/inner.png"},
        {theme + "/pics/../bg.png", "bg.png"},
        {theme + "/", nullptr}, // a folder is no file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const auto r = CopyFileIntoTheme(c.file, theme);
        EXPECT_EQ(r.path, c.expected ? QString::fromLatin1(c.expected) : QString());
        EXPECT_EQ(r.ok(), c.expected != nullptr);
        if (!c.expected) {
            EXPECT_FALSE(r.error.isEmpty());
        }
    }
    // a link into the theme counts as inside, by its canonical path
    ASSERT_TRUE(QFile::link(theme + "/pics/inner.png", out("outside/link.png")));
    EXPECT_EQ(CopyFileIntoTheme(out("outside/link.png"), theme).path, QStringLiteral("pics/inner.png"));
}

TEST_F(PictureImport, InsideIsACaseSensitivePrefixWithASeparator)
{
    EXPECT_TRUE(IsInsideFolder(theme + "/bg.png", theme));
    EXPECT_TRUE(IsInsideFolder(theme + "/bg.png", theme + "/"));
    EXPECT_FALSE(IsInsideFolder(out("Themes/Clock2/x.png"), theme));
    EXPECT_FALSE(IsInsideFolder(out("Themes/clock/y.png"), theme));
    EXPECT_FALSE(IsInsideFolder(out("outside/new.png"), theme));
    // the sibling's picture is copied in, not referenced outside the theme
    EXPECT_EQ(CopyFileIntoTheme(out("Themes/Clock2/x.png"), theme).path, QStringLiteral("x.png"));
    EXPECT_EQ(bytesOf(theme + "/x.png"), QByteArray("sibling"));
}

TEST_F(PictureImport, FromElsewhereCopiedReusedOrRenamedNeverReplaced)
{
    // a new name: copied into the root
    EXPECT_EQ(CopyFileIntoTheme(out("outside/new.png"), theme).path, QStringLiteral("new.png"));
    EXPECT_EQ(bytesOf(theme + "/new.png"), QByteArray("new"));
    // the same bytes under the same name: the theme's file is reused
    EXPECT_EQ(CopyFileIntoTheme(out("outside/same/bg.png"), theme).path, QStringLiteral("bg.png"));
    EXPECT_FALSE(QFileInfo::exists(theme + "/bg(1).png"));
    // other bytes under the same name: a free name, the theme's file intact
    EXPECT_EQ(CopyFileIntoTheme(out("outside/bg.png"), theme).path, QStringLiteral("bg(1).png"));
    EXPECT_EQ(bytesOf(theme + "/bg.png"), QByteArray("theme background"));
    EXPECT_EQ(bytesOf(theme + "/bg(1).png"), QByteArray("another picture"));
    // importing that file again finds the copy made before
    EXPECT_EQ(CopyFileIntoTheme(out("outside/bg.png"), theme).path, QStringLiteral("bg(1).png"));
    EXPECT_FALSE(QFileInfo::exists(theme + "/bg(2).png"));
    // into a sub-folder, made when missing
    EXPECT_EQ(CopyFileIntoTheme(out("outside/new.png"), theme, "images").path, QStringLiteral("images/new.png"));
    EXPECT_TRUE(QFileInfo(theme + "/images/new.png").isFile());
}

TEST_F(PictureImport, FailuresNameTheFileAndChangeNothing)
{
    struct Case
    {
        QString file, folder, sub;
    };
    const Case cases[] = {
        {out("outside/missing.png"), theme, {}},
        {out("outside/new.png"), out("Themes/NoSuchTheme"), {}},
        {out("outside/new.png"), theme, "../escape"},
        {out("outside/new.png"), theme, "/abs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.file + " " + c.sub).toStdString());
        const auto r = CopyFileIntoTheme(c.file, c.folder, c.sub);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(out("Themes/escape")));
    EXPECT_FALSE(QFileInfo::exists(theme + "/new.png"));
    // a read-only theme folder: the copy fails with the system's reason
    QFile::setPermissions(theme, QFile::ReadOwner | QFile::ExeOwner);
    const auto r = CopyFileIntoTheme(out("outside/new.png"), theme);
    QFile::setPermissions(theme, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains(QStringLiteral("new.png")));
    }
}

} // namespace
