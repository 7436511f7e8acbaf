/*
 * Checks how interface texts are translated: lookups in a language table, the choice of the
 * table's file, the string lists, and the templates for composed messages. The table, its path,
 * the language name and the string lists are state of the whole process, so the fixture resets
 * them before and after each test. Setting a path does not open the file; the first lookup of a
 * text that is not blank does, and a miss answers the text itself. Some tests write small tables
 * into a temporary folder, while others read the real language files. Two of the latter search the
 * program's sources for texts and require a translation for what they find.
 */
#include "foundation/DebugLog.h"
#include "foundation/Lang.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/ini/IniDocument.h"
#include "platform/json/JsonNode.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The ASSERT leaves only this helper, not the test that called it. The file is closed when f goes
// out of scope, so the bytes are on disk once the call returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class LangTable : public ::testing::Test
{
protected:
    // Resets before the test as well as after it, because code outside this fixture can change the
    // same state in the same process.
    void SetUp() override
    {
        ResetLang();
        FreeStringRes();
        SetStringsJsonPath(QString());
    }
    void TearDown() override
    {
        ResetLang();
        FreeStringRes();
        SetStringsJsonPath(QString());
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(LangTable, MissesAnswerTheEnglishText)
{
    // No path has been set at this point, and the next lookup uses a path with no file. Both must
    // answer the text instead of failing.
    EXPECT_EQ(GetLangText(QStringLiteral("Replace Theme?")), QStringLiteral("Replace Theme?"));
    SetLangIniFilePath(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_EQ(GetLangText(QStringLiteral("Replace Theme?"), QStringLiteral("Lang"), QString()),
              QStringLiteral("Replace Theme?"));

    const QString file = dir.filePath(QStringLiteral("zh_CN.txt"));
    // The bytes are UTF-8 behind a byte order mark, written as escapes. They hold the Chinese
    // answers that the cases below spell out.
    writeFile(file, "\xEF\xBB\xBF[Lang]\r\nLangName=\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87\r\n"
                    "Replace Theme?=\xE6\x9B\xBF\xE6\x8D\xA2\xE4\xB8\xBB\xE9\xA2\x98\xEF\xBC\x9F\r\n"
                    "Hide,Show=\xE9\x9A\x90\xE8\x97\x8F,\xE6\x98\xBE\xE7\xA4\xBA\r\n[Other]\r\nk=v\r\n");
    SetLangIniFilePath(file);
    struct Case {
        QString text, section, key, answer;
    };
    // An empty key means that the text itself is the key; the case with k shows a separate key
    // being used instead of the text x. Section and key match without case. A missing key, a
    // missing section and a blank text each give the text back unchanged.
    const Case cases[] = {
        {QStringLiteral("Replace Theme?"), QStringLiteral("Lang"), QString(), QStringLiteral("替换主题？")},
        {QStringLiteral("REPLACE THEME?"), QStringLiteral("lang"), QString(), QStringLiteral("替换主题？")},
        {QStringLiteral("Not There"), QStringLiteral("Lang"), QString(), QStringLiteral("Not There")},
        {QStringLiteral("x"), QStringLiteral("Other"), QStringLiteral("k"), QStringLiteral("v")},
        {QStringLiteral("Replace Theme?"), QStringLiteral("Missing"), QString(), QStringLiteral("Replace Theme?")},
        {QStringLiteral("   "), QStringLiteral("Lang"), QString(), QStringLiteral("   ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(GetLangText(c.text, c.section, c.key), c.answer);
    }
    EXPECT_EQ(GetLangStr(QStringLiteral("Replace Theme?")), QStringLiteral("替换主题？"));
    // The table has one entry for the whole text Hide,Show and none for its halves, so the lookup
    // must come before the split. The comma in the translated answer then becomes a line break.
    EXPECT_EQ(GetLangTextLines(QStringLiteral("Hide,Show")), QStringLiteral("隐藏\r\n显示"));
    EXPECT_EQ(LangDisplayName(), QStringLiteral("简体中文"));
}

TEST_F(LangTable, OpeningTheFileLogsOnceAndBlankTextsDoNotOpenIt)
{
    QTemporaryDir runtime;
    // Set before the server listens and before the log is first used here, so both work with the
    // same runtime folder.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    SetDebugLogToStderr(false);
    QStringList lines;
    // Collects the log lines that arrive, so the test can count how often the table's path was
    // announced.
    TextCommandServer server([&](const QString &text) {
        lines << text;
        return true;
    });
    ASSERT_TRUE(server.listen(QStringLiteral("TfrmNubrickLog")));
    const QString file = dir.filePath(QStringLiteral("en_US.txt"));
    writeFile(file, "[Lang]\nLangName=English\n");
    SetLangIniFilePath(file);

    // A blank text is answered without touching the file, which the empty display name on the next
    // line confirms.
    GetLangText(QStringLiteral("  "));
    EXPECT_EQ(LangDisplayName(), QString()); // not opened by a blank text
    for (int i = 0; i < 3; ++i)
        GetLangText(QStringLiteral("OK"));
    // First the log's queue is emptied, then Qt events are processed for 300 ms so that the lines
    // can arrive at the server. The loop runs its full time instead of stopping at the first line,
    // because a second announcement would be the error to catch.
    ASSERT_TRUE(FlushDebugLog(5000));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(lines.filter(QStringLiteral("LangIniFilePath=")).size(), 1);
    // value(0) gives an empty string when no line matched, so the check fails cleanly instead of
    // indexing an empty list.
    EXPECT_TRUE(lines.filter(QStringLiteral("LangIniFilePath=")).value(0).endsWith(file));
    SetDebugLogToStderr(true);
}

TEST_F(LangTable, ChineseIsKnownByTheFileOrTheLanguageName)
{
    const QString chinese = dir.filePath(QStringLiteral("zh_CN.txt"));
    writeFile(chinese, "[Lang]\nLangName=\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87\n");
    const QString english = dir.filePath(QStringLiteral("English.txt"));
    writeFile(english, "[Lang]\nLangName=English\n");
    struct Case {
        const char *langName;
        QString file;
        bool chinese;
    };
    // Either sign is enough. zh_cn counts as Chinese though its file is missing, and de_DE counts
    // because the table that was loaded is Chinese. Only the case where both are English gives
    // false.
    const Case cases[] = {
        {"zh_CN", chinese, true},
        {"English", english, false},
        {"zh_cn", dir.filePath(QStringLiteral("missing.txt")), true},
        {"de_DE", chinese, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.langName);
        // Drops the table of the previous case; otherwise the case with the missing file could be
        // answered from it.
        ResetLang();
        SetLangName(QString::fromLatin1(c.langName));
        SetLangIniFilePath(c.file);
        // The lookup is made for its side effect: it makes the table load, which setting the path
        // alone does not do.
        GetLangText(QStringLiteral("LangName"));
        EXPECT_EQ(IsChineseLang(), c.chinese);
    }
    // The index is the line number, from zero, in the list that GetLangNames() returns: 0 English,
    // 1 Simplified, 2 Traditional Chinese. Hyphenated codes are accepted in any case.
    EXPECT_EQ(LangCodeToIndex(QStringLiteral("ZH-TW")), 2);
    EXPECT_EQ(LangCodeToIndex(QStringLiteral("zh-CN")), 1);
    EXPECT_EQ(LangCodeToIndex(QStringLiteral("en-us")), 0);
    EXPECT_EQ(GetLangNames(), QStringLiteral("English\r\n简体中文\r\n繁体中文"));
    EXPECT_FALSE(UserLocale().isEmpty());
    // C names no language, so the function must give something else even when the process runs in
    // that locale.
    EXPECT_NE(UserLocale(), QStringLiteral("C"));
}

TEST_F(LangTable, ShippedLanguageFilesAndStrings)
{
    const QString bin = QStringLiteral(VT_BIN_DIR);
    // Set without a slash at the end, yet LangPath() is joined directly to a file name below. The
    // lookup only succeeds if the slash has been added.
    SetLangPath(bin + QStringLiteral("/Lang"));
    SetLangName(QStringLiteral("zh_CN"));
    SetLangIniFilePath(LangPath() + LangName() + QStringLiteral(".txt"));
    EXPECT_EQ(GetLangText(QStringLiteral("Confirm Shutdown?")), QStringLiteral("确定要关机吗？"));
    EXPECT_TRUE(IsChineseLang());
    // A new path must replace the table already loaded; the answer has to change from Chinese to
    // English.
    SetLangIniFilePath(LangPath() + QStringLiteral("en_US.txt"));
    EXPECT_EQ(GetLangText(QStringLiteral("LangName")), QStringLiteral("English"));

    SetStringsJsonPath(bin + QStringLiteral("/Designer/Res/Strings/strings.json"));
    // The pointer refers to a node inside the loaded strings, and the test does not delete it.
    // TearDown() releases those strings with FreeStringRes().
    JsonNode *list = GetStringRes(QStringLiteral("shortcut_list"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->isArray());
    QStringList items;
    for (const auto &item : list->items())
        items << item->toText();
    EXPECT_TRUE(items.contains(QStringLiteral("Select File...")));
    EXPECT_TRUE(items.contains(QStringLiteral("-")));
}

TEST_F(LangTable, AFailedStringLoadIsTriedAgain)
{
    const QString path = dir.filePath(QStringLiteral("strings.json"));
    SetStringsJsonPath(path);
    // Goes through a missing file, a damaged one and a good one under the same path. Neither
    // failure may be remembered, or the last load would not be tried.
    EXPECT_FALSE(LoadStringRes());
    EXPECT_EQ(GetStringRes(QStringLiteral("shortcut_list")), nullptr);
    writeFile(path, "{ broken");
    EXPECT_FALSE(LoadStringRes());
    writeFile(path, R"({"shortcut_list": ["Desktop"]})");
    EXPECT_TRUE(LoadStringRes());
    // The name may be a path with an index, so a single entry can be fetched without going through
    // the list.
    ASSERT_TRUE(GetStringRes(QStringLiteral("shortcut_list[0]")));
    EXPECT_EQ(GetStringRes(QStringLiteral("shortcut_list[0]"))->toText(), QStringLiteral("Desktop"));
}

namespace {

// A C++ string literal's characters (the escapes the sources use).
QString unescapeLiteral(const QString &body)
{
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        // A backslash takes the next character with it: \n becomes a line feed, and for the rest
        // the character itself is kept, which is right for \" and \\. A backslash at the very end
        // has no partner and is copied as it is.
        if (body[i] == QLatin1Char('\\') && i + 1 < body.size()) {
            ++i;
            out += body[i] == QLatin1Char('n') ? QChar(u'\n') : body[i];
        } else {
            out += body[i];
        }
    }
    return out;
}

// The literals of a run of adjacent string literals ("a " "b").
QString joinedLiterals(const QString &run)
{
    // A backslash is matched together with the character behind it, so an escaped quote does not
    // end the literal.
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString text;
    for (const auto &m : piece.globalMatch(run))
        text += unescapeLiteral(m.captured(1));
    return text;
}

// Every text the runtime's code looks up in the language table: the literal
// arguments of the lookups, and the lists of literals that a lookup walks
// ("Lang(QString::fromLatin1(kTexts[i]))" or a loop over kTexts).
QSet<QString> keysShownByTheRuntime()
{
    // Finds lookups whose argument is written out as literals. The group takes the whole run,
    // because a long text may be split into several adjacent literals; an argument held in a
    // variable does not match.
    static const QRegularExpression direct(QStringLiteral(
        R"re(\b(?:Lang|GetLangText|GetLangStr|GetLangTextLines)\(\s*QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\))re"));
    // Captures the name of the array being indexed, for example kTexts; its literals are collected
    // further down.
    static const QRegularExpression walked(
        QStringLiteral(R"re(\bLang\(QString::fromLatin1\((\w+)\[)re"));
    // The back reference requires that the variable passed to Lang() is the loop's own. The search
    // stops at the first semicolon after the loop head, so a lookup in a later statement is not
    // credited to this loop. Group 2 is the array's name.
    static const QRegularExpression looped(
        QStringLiteral(R"re(for \(const char \*(\w+) : (\w+)\)[^;]*?\bLang\(QString::fromLatin1\(\1\))re"),
        QRegularExpression::DotMatchesEverythingOption);
    QSet<QString> keys;
    const QString root = QStringLiteral(VT_SOURCE_DIR);
    // Only these folders below the source root are searched. A new layer with texts of its own has
    // to be added here, or its texts go unchecked.
    for (const char *layer : {"foundation", "scene", "datasources", "themes", "runtime"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(layer), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString code = QString::fromUtf8(f.readAll());
            for (const auto &m : direct.globalMatch(code))
                keys.insert(joinedLiterals(m.captured(1)));
            QStringList lists;
            for (const auto &m : walked.globalMatch(code))
                lists << m.captured(1);
            for (const auto &m : looped.globalMatch(code))
                lists << m.captured(2);
            for (const QString &name : lists) {
                // The array must be defined in the same file, in the form name[] = {...}, and its
                // text ends at the first closing brace. If it is not found the test fails, and the
                // empty capture then adds no keys.
                const QRegularExpression array(QStringLiteral(R"re(\b%1\[\]\s*=\s*\{([^}]*)\})re").arg(name));
                const auto m = array.match(code);
                EXPECT_TRUE(m.hasMatch()) << name.toStdString() << " in " << f.fileName().toStdString();
                static const QRegularExpression item(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
                // Each literal in the array becomes a key of its own. Adjacent literals are not
                // joined here, unlike in a direct lookup.
                for (const auto &lit : item.globalMatch(m.captured(1)))
                    keys.insert(unescapeLiteral(lit.captured(1)));
            }
        }
    }
    return keys;
}

// One character from U+4E00 to U+9FFF is enough. Chinese punctuation such as the full-width
// question mark lies outside that range, so it does not make a text count as translated.
bool holdsHan(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

} // namespace

TEST_F(LangTable, ALanguageWithoutItsOwnFileReadsTheFileOfItsLanguageOrEnglish)
{
    const QString folder = dir.path() + QLatin1Char('/');
    for (const char *name : {"en_US.txt", "zh_CN.txt", "pt_BR.txt", "English.txt"})
        writeFile(folder + QLatin1String(name), "[Lang]\r\n");
    struct Case {
        const char *langName, *file;
    };
    // The order of preference is the language's own file, then a file of the same language for
    // another country, then en_US.txt. So pt_PT reads pt_BR.txt, while de_DE, which has neither,
    // falls through to English. An encoding suffix, as in en_GB.UTF-8, does not disturb the match.
    const Case cases[] = {
        {"zh_CN", "zh_CN.txt"}, {"English", "English.txt"}, {"en_GB", "en_US.txt"}, {"en_CA", "en_US.txt"},
        {"en", "en_US.txt"},    {"C", "en_US.txt"},         {"POSIX", "en_US.txt"},  {"en_GB.UTF-8", "en_US.txt"},
        {"pt_PT", "pt_BR.txt"}, {"pt", "pt_BR.txt"},        {"de_DE", "en_US.txt"},  {"", "en_US.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolveLangFile(folder, QLatin1String(c.langName)), folder + QLatin1String(c.file)) << c.langName;
    // Without an English table the language's own name stays (and misses).
    QTemporaryDir bare;
    // This folder is passed without a slash at the end and the one above with it; both must give a
    // well-formed path.
    EXPECT_EQ(ResolveLangFile(bare.path(), QStringLiteral("en_GB")), bare.path() + QStringLiteral("/en_GB.txt"));
    EXPECT_TRUE(ResolveLangFile(QString(), QStringLiteral("en_GB")).isEmpty());
}

TEST_F(LangTable, EveryTextTheRuntimeShowsHasEnglishWordsInEveryEnglishLocaleAndChineseInChinese)
{
    const QSet<QString> keys = keysShownByTheRuntime();
    // The scan finds the lookups (a few known ones, direct and walked).
    for (const char *known : {"Settings", "AutoRun With Windows", "Every 3 hours", "UnCompress package failed."})
        ASSERT_TRUE(keys.contains(QLatin1String(known))) << known;

    const QString folder = QStringLiteral(VT_SOURCE_DIR "/resources/Lang/");
    for (const char *locale : {"C", "en_GB", "en_CA", "en_US", "en_AU"}) {
        // C is not a language name, so en is resolved in its place. The other names are passed as
        // they are.
        const QString file = ResolveLangFile(folder, locale == QLatin1String("C") ? QStringLiteral("en") : QLatin1String(locale));
        IniDocument table;
        ASSERT_TRUE(table.load(file)) << locale;
        EXPECT_EQ(table.value(QStringLiteral("Lang"), QStringLiteral("LangName")), QStringLiteral("English"));
        for (const QString &key : keys)
            EXPECT_TRUE(table.hasKey(QStringLiteral("Lang"), key))
                << locale << ": no English text for \"" << key.toStdString() << "\"";
    }
    // Words of this platform, not of another.
    IniDocument english;
    ASSERT_TRUE(english.load(folder + QStringLiteral("en_US.txt")));
    // Only the values are checked. A key may still mention Windows, as "AutoRun With Windows"
    // does, because keys are the texts written in the code.
    for (const QString &key : english.keys(QStringLiteral("Lang")))
        EXPECT_FALSE(english.value(QStringLiteral("Lang"), key).contains(QStringLiteral("Windows"))) << key.toStdString();

    IniDocument chinese;
    ASSERT_TRUE(chinese.load(ResolveLangFile(folder, QStringLiteral("zh_CN"))));
    // Names that are the same in every language.
    const QSet<QString> names = {QStringLiteral("Vantora"), QStringLiteral("Quillmark"), QStringLiteral("English"),
                                 QStringLiteral("LangName"), QStringLiteral("OK"), QStringLiteral("URL")};
    for (const QString &key : keys) {
        EXPECT_TRUE(chinese.hasKey(QStringLiteral("Lang"), key)) << "no Chinese for \"" << key.toStdString() << "\"";
        const QString text = chinese.value(QStringLiteral("Lang"), key);
        // Asks for the key again so that a missing entry is reported once, by the check above, and
        // not a second time for its empty text.
        if (!names.contains(key) && chinese.hasKey(QStringLiteral("Lang"), key)) {
            EXPECT_TRUE(holdsHan(text)) << key.toStdString() << " = " << text.toStdString();
        }
    }
}

TEST_F(LangTable, TextsTheTableDoesNotHoldAreNotedOnceForTranslators)
{
    const QString file = dir.filePath(QStringLiteral("en_US.txt"));
    writeFile(file, "[Lang]\r\nLangName=English\r\nOK=OK\r\n");
    const QString misses = dir.filePath(QStringLiteral("misses.txt"));
    SetLangMissLog(misses);
    SetLangIniFilePath(file);
    // OK is in the table and the blank text is ignored. "not there" counts as a repeat of "Not
    // There" because keys match without case, so only two misses remain.
    for (const char *text : {"OK", "Not There", "not there", "Also Missing", "OK", "Not There", "  "})
        GetLangText(QLatin1String(text));
    // The miss log is still active while the file is read, so each miss must already have been
    // written out and not be waiting for a close.
    QFile f(misses);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Not There\nAlso Missing\n"));
    // The fixture does not reset the miss log, so it is switched off here, before the temporary
    // folder disappears.
    SetLangMissLog(QString());
}

TEST_F(LangTable, DetailTextsAreTranslatedByTheirTemplatesPartByPart)
{
    const QString file = dir.filePath(QStringLiteral("zh_CN.txt"));
    // The answers are markers instead of real words: the letter shows which template was used and
    // the brackets show what each placeholder received, so wrong nesting is visible at once. Both
    // the %1 and the %s forms of placeholder appear.
    writeFile(file, "\xEF\xBB\xBF[Lang]\r\n"
                    "The package \"%1\" %2.=P<%1|%2>\r\n"
                    "was refused: %1=R<%1>\r\n"
                    "the entry \"%1\" %2=E<%1|%2>\r\n"
                    "the entry \"%1\" is damaged: %2=D<%1|%2>\r\n"
                    "is a link=LINK\r\n"
                    "Folder \"%s\" had exists=F<%s>\r\n");
    SetLangIniFilePath(file);
    struct Case {
        const char *text, *answer;
    };
    // In the first case %1 takes a.vnp and %2 takes the rest without the final full stop. That
    // rest fits the refusal template, whose own rest fits the entry template, whose last part is
    // the plain entry LINK. Parts without an entry, such as a.vnp, are inserted unchanged.
    const Case cases[] = {
        // Templates inside templates, each part translated in turn.
        {"The package \"a.vnp\" was refused: the entry \"x/y\" is a link.", "P<a.vnp|R<E<x/y|LINK>>>"},
        // The longer template wins over the shorter one that also fits.
        {"the entry \"b\" is damaged: CRC error", "D<b|CRC error>"},
        {"Folder \"Mine\" had exists", "F<Mine>"},
        // Without case, as the table's keys.
        {"WAS REFUSED: is a link", "R<LINK>"},
        // Each line on its own; what no template fits stays.
        {"was refused: is a link\r\nsomething else", "R<LINK>\r\nsomething else"},
        {"nothing known here", "nothing known here"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetLangDetail(QString::fromUtf8(c.text)), QString::fromUtf8(c.answer)) << c.text;
    ResetLang();
    // After the reset there are no templates left, so the message comes back word for word.
    EXPECT_EQ(GetLangDetail(QStringLiteral("was refused: is a link")), QStringLiteral("was refused: is a link"));
}

TEST_F(LangTable, APackageThatFailsIsToldInChineseUnderChinese)
{
    // Every reason the package routines give has its Chinese words.
    QFile code(QStringLiteral(VT_SOURCE_DIR "/foundation/ThemePackage.cpp"));
    ASSERT_TRUE(code.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(code.readAll());
    // Matches the four ways in which the reasons are written there: an argument of refuse() or
    // fail(), the text after the status in finish(), and an assignment to error. The group keeps
    // the quotes, because joinedLiterals() looks for quoted pieces.
    static const QRegularExpression reason(QStringLiteral(
        R"re((?:\b(?:refuse|fail)\(|finish\(Status::\w+, |\berror = )QStringLiteral\(("(?:[^"\\]|\\.)*")\))re"));
    IniDocument chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(VT_SOURCE_DIR "/resources/Lang/zh_CN.txt")));
    int found = 0;
    for (const auto &m : reason.globalMatch(source)) {
        QString text = joinedLiterals(m.captured(1));
        // "was refused: " + why
        if (text.endsWith(QStringLiteral(": ")))
            text += QStringLiteral("%1");
        ++found;
        EXPECT_TRUE(chinese.hasKey(QStringLiteral("Lang"), text)) << "no Chinese for \"" << text.toStdString() << "\"";
    }
    // Guards against a pattern that has stopped matching: with too few reasons found, the loop
    // above would prove little.
    EXPECT_GT(found, 30);

    SetLangIniFilePath(QStringLiteral(VT_SOURCE_DIR "/resources/Lang/zh_CN.txt"));
    // Runs one complete message through the real table. The package, the refusal and the entry are
    // three nested templates, and both names in quotes must come through untouched.
    const QString told =
        GetLangDetail(QStringLiteral("The package \"a.vnp\" was refused: the entry \"../x\" lies outside the Themes folder."));
    EXPECT_EQ(told, QStringLiteral("主题包“a.vnp”被拒绝：条目“../x”位于 Themes 文件夹之外。"));
}

// The toolkit's own dialogs (file choosers, standard buttons) speak the
// interface language, and go back to English with it.
TEST(ToolkitTranslations, FollowTheInterfaceLanguage)
{
    // Serves as the key and as the English answer, since translate() returns the source text when
    // no translation is installed.
    const char *lookIn = "Look in:";
    SetLangName(QStringLiteral("zh_CN"));
    // The language name has to be set before this call, which installs the translations for the
    // language current at that moment.
    InstallToolkitTranslations();
    const QString chinese = QCoreApplication::translate("QFileDialog", lookIn);
    EXPECT_NE(chinese, QLatin1String(lookIn)) << "Debian's qt6-translations-l10n is needed";
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // Installing again for an English locale must also take the Chinese translations away; if they
    // stayed, the next check would still get the Chinese text.
    SetLangName(QStringLiteral("en_GB"));
    InstallToolkitTranslations();
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", lookIn), QLatin1String(lookIn));
    // This test does not use the fixture, so it has to reset the language itself.
    ResetLang();
}
