// The ini document against golden files written the way Windows builds wrote
// them (a BOM, a legacy code page, UTF-16), the parsing rules, line-break
// injection, and saves that a crash cannot cut in half.
#include "platform/ini/IniDocument.h"
#include "platform/ini/LegacyCodePage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/PrivateHome.h"

#include <csignal>
#include <cstdio>

namespace {

// The data directory is a string literal from the build, glued to the path at compile time. The
// name is not checked here, and a load of an absent file succeeds with an empty document, so a
// misspelled name shows up in the later expectations and not in ASSERT_TRUE(doc.load(...)).
QString golden(const char *name)
{
    return QStringLiteral(VT_TEST_DATA_DIR "/platform/ini/golden/") + QLatin1String(name);
}

// Selects a legacy code page for the life of a local variable. The setting is shared through a
// static call, so a test that forgot to undo it would change how later tests decode bytes. The
// destructor passes an empty name and not the previous one, so these scopes must not be nested:
// the inner one would end the outer one's setting as well.
struct CodePageScope
{
    explicit CodePageScope(const QByteArray &name) { LegacyCodePage::setCurrent(name); }
    ~CodePageScope() { LegacyCodePage::setCurrent({}); }
};

} // namespace

TEST(IniDocument, GoldenUtf8WithBomAndMixedCaseNames)
{
    IniDocument doc;
    ASSERT_TRUE(doc.load(golden("bom-utf8.ini")));
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Utf8Bom);

    struct Case
    {
        const char *section, *key, *expected;
    };
    // The fallback passed below is a marker text, which tells an absent key from a stored empty
    // value: Root/Empty must give "", Root/NoEquals must give the marker.
    const Case reads[] = {
        {"Root", "ThemeName", "Default"},      // trimmed around "="
        {"ROOT", "THEMENAME", "Default"},      // names without case; the first copy wins
        {"root", "langname", "简体中文"},      // UTF-8 text
        {"Root", "AutoRun", "1"},              // the whole line was trimmed
        {"Root", "Quoted", "\"kept as it stands\""},
        {"Root", "Empty", ""},                 // present and empty is not the default
        {"Root", "NoEquals", "<default>"},     // a line without "=" names no key
        {"Root", "orphan", "<default>"},       // lines before the first section are dropped
        {"Weather", "city", "北京"},
        {"Missing", "Key", "<default>"},
    };
    for (const Case &c : reads)
        EXPECT_EQ(doc.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                            QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_TRUE(doc.hasKey(QStringLiteral("root"), QStringLiteral("EMPTY")));
    EXPECT_FALSE(doc.hasKey(QStringLiteral("root"), QStringLiteral("NoEquals")));
    // Names come back in the file's own spelling, so "weather" is listed although the lookup above
    // asked for "Weather".
    EXPECT_EQ(doc.sectionNames(), (QStringList{QStringLiteral("Root"), QStringLiteral("weather")}));

    // Changes keep the stored spelling and the order; new keys and sections
    // go last; the comment stays where it stood; the orphan line and the
    // blank lines are gone.
    doc.setValue(QStringLiteral("ROOT"), QStringLiteral("autorun"), QStringLiteral("0"));
    doc.setValue(QStringLiteral("Root"), QStringLiteral("NewKey"), QStringLiteral("x"));
    doc.removeKey(QStringLiteral("root"), QStringLiteral("LANGNAME"));
    doc.setValue(QStringLiteral("Added"), QStringLiteral("One"), QStringLiteral("1"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.ini"));
    ASSERT_TRUE(doc.save(out));
    // Compared byte for byte, so the BOM, line ends and blank lines count as well as the keys and
    // values.
    EXPECT_EQ(ReadTestFile(out), ReadTestFile(golden("bom-utf8.expected.ini")));
}

TEST(IniDocument, CommentLinesAreKeptInOrderAndNeverLookedUp)
{
    // A file a person wrote, with comments before the first section, between
    // keys, at a section's end, and one that reads like a key.
    IniDocument doc;
    // The third comment line has blanks on both sides: they are trimmed when read, as the expected
    // bytes below show, while its place between the two keys is kept.
    doc.parse(QByteArray("; written by hand\r\n"
                         ";second=line of the head\r\n"
                         "[Weather]\r\n"
                         "ApiBase=https://a.example\r\n"
                         "  ; used when the interface is Chinese  \r\n"
                         "LocateBaseCn=\r\n"
                         "; ApiKey=not a key\r\n"
                         "[Root]\r\n"
                         "ThemeName=Default\r\n"
                         "; last line\r\n"));
    EXPECT_EQ(doc.keys(QStringLiteral("Weather")), (QStringList{QStringLiteral("ApiBase"), QStringLiteral("LocateBaseCn")}));
    EXPECT_FALSE(doc.hasKey(QStringLiteral("Weather"), QStringLiteral("; ApiKey")));
    EXPECT_FALSE(doc.hasKey(QStringLiteral("Weather"), QStringLiteral("ApiKey")));
    EXPECT_FALSE(doc.hasKey(QStringLiteral("Root"), QStringLiteral(";second")));
    EXPECT_EQ(doc.sectionLines(QStringLiteral("Root")), QStringList{QStringLiteral("ThemeName=Default")});
    EXPECT_EQ(doc.sectionNames(), (QStringList{QStringLiteral("Weather"), QStringLiteral("Root")}));

    // Changed, added and removed keys leave every comment where it was.
    doc.setValue(QStringLiteral("Weather"), QStringLiteral("LocateBaseCn"), QStringLiteral("https://cn.example"));
    // The line "; ApiKey=not a key" must not be taken for this key. A new line is added after it,
    // as the last line of the section.
    doc.setValue(QStringLiteral("Weather"), QStringLiteral("ApiKey"), QStringLiteral("k"));
    doc.removeKey(QStringLiteral("Weather"), QStringLiteral("ApiBase"));
    // Comments hold a place in the section like keys do, so the new key goes after "; last line"
    // and not directly after ThemeName.
    doc.setValue(QStringLiteral("Root"), QStringLiteral("AutoRun"), QStringLiteral("1"));
    // A blank line closes each section, but none separates the head comments from the first
    // header.
    const QByteArray expected("\xEF\xBB\xBF"
                              "; written by hand\r\n"
                              ";second=line of the head\r\n"
                              "[Weather]\r\n"
                              "; used when the interface is Chinese\r\n"
                              "LocateBaseCn=https://cn.example\r\n"
                              "; ApiKey=not a key\r\n"
                              "ApiKey=k\r\n"
                              "\r\n"
                              "[Root]\r\n"
                              "ThemeName=Default\r\n"
                              "; last line\r\n"
                              "AutoRun=1\r\n"
                              "\r\n");
    // The parsed text was plain ASCII, which is taken as UTF-8 without a BOM, so the BOM has to be
    // asked for before comparing.
    doc.setEncoding(IniDocument::Encoding::Utf8Bom);
    EXPECT_EQ(doc.toBytes(), expected);
    // Saved and loaded again, nothing moves.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    ASSERT_TRUE(doc.save(file));
    IniDocument again;
    ASSERT_TRUE(again.load(file));
    // Equal bytes also show that the blank lines after sections do not pile up: they are dropped
    // on reading and written anew.
    EXPECT_EQ(again.toBytes(), expected);
    // A section removed takes its own comments along; clear() takes all.
    again.removeSection(QStringLiteral("Weather"));
    EXPECT_FALSE(again.toBytes().contains("Chinese"));
    // The head comments stand before the first header and belong to no section, so removing
    // Weather leaves them.
    EXPECT_TRUE(again.toBytes().contains("; written by hand"));
    again.clear();
    EXPECT_TRUE(again.sectionNames().isEmpty());
    EXPECT_FALSE(again.toBytes().contains("written"));
}

TEST(IniDocument, GoldenLegacyCodePageIsReadAndWrittenBackInIt)
{
    // Stands before the load and lives past the save, because both directions of the conversion
    // need the same code page.
    CodePageScope scope("GBK");
    IniDocument doc;
    ASSERT_TRUE(doc.load(golden("legacy-gbk.ini")));
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Legacy);
    EXPECT_EQ(doc.value(QStringLiteral("text1"), QStringLiteral("caption")),
              QString::fromUtf8("天气预报"));
    EXPECT_EQ(doc.value(QStringLiteral("DATETIME"), QStringLiteral("Format")),
              QString::fromUtf8("yyyy年mm月dd日"));
    doc.setValue(QStringLiteral("Text1"), QStringLiteral("Size"), QStringLiteral("12.5"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.ini"));
    ASSERT_TRUE(doc.save(out));
    EXPECT_EQ(ReadTestFile(out), ReadTestFile(golden("legacy-gbk.expected.ini")));
}

TEST(IniDocument, TextTheLegacyCodePageCannotHoldMovesTheFileToUtf8)
{
    CodePageScope scope("CP1252");
    IniDocument doc;
    // E9 followed by a line break is not valid UTF-8, since E9 must be followed by two
    // continuation bytes. The text is therefore read in the legacy code page, where E9 is é.
    doc.parse(QByteArray("[A]\r\nName=caf\xE9\r\n"));
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Legacy);
    EXPECT_EQ(doc.value(QStringLiteral("A"), QStringLiteral("Name")), QString::fromUtf8("café"));
    EXPECT_EQ(doc.toBytes(), QByteArray("[A]\r\nName=caf\xE9\r\n\r\n"));

    // CP1252 has no Chinese characters. One such value changes the encoding of the whole file, so
    // the é stored earlier must be converted along with it, which the last expectation checks.
    doc.setValue(QStringLiteral("A"), QStringLiteral("City"), QString::fromUtf8("北京"));
    const QByteArray bytes = doc.toBytes();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // CP1252 is still the current code page here, so a correct result means the BOM decides over
    // it.
    IniDocument again;
    again.parse(bytes);
    EXPECT_EQ(again.value(QStringLiteral("a"), QStringLiteral("city")), QString::fromUtf8("北京"));
    EXPECT_EQ(again.value(QStringLiteral("a"), QStringLiteral("name")), QString::fromUtf8("café"));
}

TEST(IniDocument, EncodingsRoundTrip)
{
    IniDocument doc;
    ASSERT_TRUE(doc.load(golden("utf16le.ini")));
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Utf16LE);
    EXPECT_EQ(doc.value(QStringLiteral("theme"), QStringLiteral("title")),
              QString::fromUtf8("Ünïcode ☃"));
    // The length is given because the text holds zero bytes: FF FE, then "[" and "T" as two bytes
    // each, makes 6. Without it the array would end at the first zero.
    EXPECT_TRUE(doc.toBytes().startsWith(QByteArray("\xFF\xFE[\0T\0", 6)));

    struct Case
    {
        const char *what;
        QByteArray bytes;
        IniDocument::Encoding encoding;
    };
    // The UTF-16 text counts 2 bytes of BOM and 8 characters of 2 bytes, 18 in all. It has no line
    // break at its end, so the last line must be read without one.
    const Case cases[] = {
        {"UTF-16 BE", QByteArray("\xFE\xFF\0[\0A\0]\0\r\0\n\0k\0=\0v", 18),
         IniDocument::Encoding::Utf16BE},
        {"UTF-8 without BOM stays so", QByteArray("[A]\nk=v\xC3\xA9\n"), IniDocument::Encoding::Utf8},
        {"plain ASCII", QByteArray("[A]\nk=v\n"), IniDocument::Encoding::Utf8},
    };
    for (const Case &c : cases) {
        IniDocument d;
        d.parse(c.bytes);
        EXPECT_EQ(d.encoding(), c.encoding) << c.what;
        // Only the first letter is compared because one case holds "vé" and the others "v". The
        // names are asked for in the opposite case to the stored one.
        EXPECT_TRUE(d.value(QStringLiteral("a"), QStringLiteral("K")).startsWith(QLatin1Char('v')))
            << c.what;
        IniDocument back;
        back.parse(d.toBytes());
        EXPECT_EQ(back.encoding(), c.encoding) << c.what;
        EXPECT_EQ(back.value(QStringLiteral("A"), QStringLiteral("k")),
                  d.value(QStringLiteral("A"), QStringLiteral("k")))
            << c.what;
    }

    // A file the program creates is UTF-8 with a BOM; an absent file loads empty.
    QTemporaryDir dir;
    IniDocument fresh;
    EXPECT_TRUE(fresh.load(dir.filePath(QStringLiteral("none.ini"))));
    EXPECT_TRUE(fresh.sectionNames().isEmpty());
    fresh.setValue(QStringLiteral("Root"), QStringLiteral("ThemeName"), QString::fromUtf8("主题"));
    EXPECT_EQ(fresh.toBytes(),
              QByteArray("\xEF\xBB\xBF[Root]\r\nThemeName=") + QString::fromUtf8("主题").toUtf8()
                  + "\r\n\r\n");
}

TEST(IniDocument, LineBreaksCannotInjectKeysOrSections)
{
    IniDocument doc;
    const struct
    {
        // A line break in a section, key or value becomes a space, and the pair CR LF becomes one
        // space, not two: "Paris\r\n[Root]" gives "Paris [Root]", while "a\nb\rc" gives "a b c".
        QString section, key, value;
    } hostile[] = {
        {QStringLiteral("Weather"), QStringLiteral("City"),
         QStringLiteral("Paris\r\n[Root]\r\nThemeName=../../etc")},
        {QStringLiteral("Weather"), QStringLiteral("Area"), QStringLiteral("a\nb\rc")},
        {QStringLiteral("Obj\n[Root]"), QStringLiteral("X"), QStringLiteral("1")},
        {QStringLiteral("Obj2"), QStringLiteral("K\nThemeName"), QStringLiteral("evil")},
    };
    for (const auto &h : hostile)
        doc.setValue(h.section, h.key, h.value);

    IniDocument reloaded;
    reloaded.parse(doc.toBytes());
    EXPECT_FALSE(reloaded.hasSection(QStringLiteral("Root")));
    // "Obj\n[Root]" becomes the name "Obj [Root]", so reading it back has to keep the brackets
    // inside the name.
    EXPECT_EQ(reloaded.sectionNames(),
              (QStringList{QStringLiteral("Weather"), QStringLiteral("Obj [Root]"),
                           QStringLiteral("Obj2")}));
    EXPECT_EQ(reloaded.value(QStringLiteral("Weather"), QStringLiteral("City")),
              QStringLiteral("Paris [Root] ThemeName=../../etc"));
    EXPECT_EQ(reloaded.value(QStringLiteral("Weather"), QStringLiteral("Area")),
              QStringLiteral("a b c"));
    EXPECT_EQ(reloaded.keys(QStringLiteral("Obj2")), QStringList{QStringLiteral("K ThemeName")});
    // What is in memory is what a reload gives.
    EXPECT_EQ(doc.value(QStringLiteral("Weather"), QStringLiteral("City")),
              reloaded.value(QStringLiteral("Weather"), QStringLiteral("City")));
}

TEST(IniDocument, RemovingKeysAndSections)
{
    IniDocument doc;
    // Holds a repeated key (k and K) and a repeated section (A and a), both differing only in
    // case.
    doc.parse(QByteArray("[A]\nk=1\nK=2\nother=3\n[B]\nx=1\n[a]\nk=9\n"));
    // Has to remove each copy. As the first copy wins on lookup, removing only k=1 would bring K=2
    // to light.
    doc.removeKey(QStringLiteral("a"), QStringLiteral("k"));
    EXPECT_FALSE(doc.hasKey(QStringLiteral("A"), QStringLiteral("k")));
    EXPECT_EQ(doc.keys(QStringLiteral("A")), QStringList{QStringLiteral("other")});
    doc.removeKey(QStringLiteral("A"), QStringLiteral("other"));
    EXPECT_TRUE(doc.hasSection(QStringLiteral("A"))); // an emptied section stays
    EXPECT_EQ(doc.sectionLines(QStringLiteral("B")), QStringList{QStringLiteral("x=1")});
    // Takes the second header [a] too, otherwise a section of that name would still be listed.
    doc.removeSection(QStringLiteral("a"));
    EXPECT_EQ(doc.sectionNames(), QStringList{QStringLiteral("B")});
}

TEST(IniDocument, FailedSaveLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    IniDocument doc;
    doc.setValue(QStringLiteral("Root"), QStringLiteral("A"), QStringLiteral("1"));
    ASSERT_TRUE(doc.save(path));
    const QByteArray before = ReadTestFile(path);

    QString error;
    IniDocument other;
    other.setValue(QStringLiteral("Root"), QStringLiteral("A"), QStringLiteral("2"));
    // A save does not create missing directories, and its error text names the path.
    EXPECT_FALSE(other.save(dir.filePath(QStringLiteral("missing/settings.ini")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing/settings.ini"))) << error.toStdString();
    // Root may write whatever the permissions say, so this part would fail for it.
    if (::geteuid() != 0) {
        // Only the directory is made read-only; the file itself stays writable. A save that
        // rewrote the file in place would succeed here, so the expected failure shows that a save
        // needs to create or replace an entry in the directory.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(other.save(path));
        // Given back so that the temporary directory can be deleted. The check above is an EXPECT
        // and not an ASSERT, so this line runs even when it fails.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner);
    }
    EXPECT_EQ(ReadTestFile(path), before);
}

// Large values, so that a good part of a save is spent writing the file; the
// two documents differ in size, so a file being rewritten shows in its size.
void fillLarge(IniDocument &doc, int which)
{
    // Ten keys in each of S0 to S3, giving about 3.2 MB for document 0 and 4 MB for document 1.
    // The content depends on the number alone, so parent and child build the same bytes in
    // separate processes.
    for (int i = 0; i < 40; ++i)
        doc.setValue(QStringLiteral("S%1").arg(i / 10), QStringLiteral("Key%1").arg(i),
                     QString(which ? 100000 : 80000, QLatin1Char(which ? 'b' : 'a')));
}

// The child half of the crash test: saves two different documents in turn
// until it is killed.
TEST(IniCrash, ChildWriter)
{
    const QString target = qEnvironmentVariable("VT_INI_CRASH_TARGET");
    // In an ordinary run of the whole test program the variable is not set; without this skip the
    // endless loop below would hang it.
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as the child of SaveNeverLeavesHalfAFile";
    IniDocument docs[2];
    for (int d = 0; d < 2; ++d)
        fillLarge(docs[d], d);
    for (;;) {
        for (const IniDocument &doc : docs) {
            doc.save(target);
            std::fputs("saved\n", stdout);
            // Output to a pipe is buffered in blocks, so without the flush the parent would not
            // see the words in time to count them.
            std::fflush(stdout);
        }
    }
}

TEST(IniCrash, SaveNeverLeavesHalfAFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("settings.ini"));
    // The only two contents the file may ever show once the first save is done.
    QByteArray expected[2];
    {
        IniDocument docs[2];
        for (int d = 0; d < 2; ++d) {
            fillLarge(docs[d], d);
            expected[d] = docs[d].toBytes();
        }
    }
    for (int round = 0; round < 5; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VT_INI_CRASH_TARGET"), target);
        // Matters only in a build with AddressSanitizer, where it turns off the leak check in the
        // child. It replaces an inherited value of this variable.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(env);
        // Starts this same test program again, with a filter that leaves just the writer.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=IniCrash.ChildWriter")});
        ASSERT_TRUE(child.waitForStarted());
        // After its first save, watch the file closely while it saves a few
        // more times; the moment it is not a whole document (a writer in
        // place would show it truncated or half grown), freeze it by the kill.
        QElapsedTimer clock;
        clock.start();
        int saves = 0;
        // Gives 1, 2, 3, 1, 2 over the five rounds, so the kill falls after saves of either
        // document.
        const int wanted = 1 + round % 3;
        // The time limit keeps a child that never reports a save from hanging the test.
        while (saves < wanted && clock.elapsed() < 60000) {
            // No event loop runs here, so this call fetches the child's output; a wait of 0 keeps
            // the loop checking the size as often as it can.
            child.waitForReadyRead(0);
            saves += int(child.readAllStandardOutput().count("saved"));
            // A new QFileInfo on each pass, because one object keeps the size it has read.
            const qint64 size = QFileInfo(target).size();
            // Before the first save of the first round the file does not exist and its size reads
            // as 0, hence the condition on saves.
            if (saves > 0 && size != expected[0].size() && size != expected[1].size())
                break;
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        // The file is read only after the child is gone, so nothing can change it during the
        // comparison.
        child.waitForFinished();
        ASSERT_TRUE(QFile::exists(target));
        const QByteArray onDisk = ReadTestFile(target);
        // The size watch alone would miss a file of the right length with wrong content. Comparing
        // inside EXPECT_TRUE keeps megabytes of text out of a failure message, which gives the
        // size instead.
        EXPECT_TRUE(onDisk == expected[0] || onDisk == expected[1])
            << "round " << round << ": " << onDisk.size() << " bytes";
    }
}
