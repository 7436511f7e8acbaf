#include "foundation/DebugLog.h"
#include "foundation/Lang.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/json/JsonNode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class LangTable : public ::testing::Test
{
protected:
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
    EXPECT_EQ(GetLangText(QStringLiteral("Replace Theme?")), QStringLiteral("Replace Theme?"));
    SetLangIniFilePath(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_EQ(GetLangText(QStringLiteral("Replace Theme?"), QStringLiteral("Lang"), QString()),
              QStringLiteral("Replace Theme?"));

    const QString file = dir.filePath(QStringLiteral("zh_CN.txt"));
    writeFile(file, "\xEF\xBB\xBF[Lang]\r\nLangName=\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87\r\n"
                    "Replace Theme?=\xE6\x9B\xBF\xE6\x8D\xA2\xE4\xB8\xBB\xE9\xA2\x98\xEF\xBC\x9F\r\n"
                    "Hide,Show=\xE9\x9A\x90\xE8\x97\x8F,\xE6\x98\xBE\xE7\xA4\xBA\r\n[Other]\r\nk=v\r\n");
    SetLangIniFilePath(file);
    struct Case {
        QString text, section, key, answer;
    };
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
    EXPECT_EQ(GetLangTextLines(QStringLiteral("Hide,Show")), QStringLiteral("隐藏\r\n显示"));
    EXPECT_EQ(LangDisplayName(), QStringLiteral("简体中文"));
}

TEST_F(LangTable, OpeningTheFileLogsOnceAndBlankTextsDoNotOpenIt)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    SetDebugLogToStderr(false);
    QStringList lines;
    TextCommandServer server([&](const QString &text) {
        lines << text;
        return true;
    });
    ASSERT_TRUE(server.listen(QStringLiteral("TfrmNubrickLog")));
    const QString file = dir.filePath(QStringLiteral("en_US.txt"));
    writeFile(file, "[Lang]\nLangName=English\n");
    SetLangIniFilePath(file);

    GetLangText(QStringLiteral("  "));
    EXPECT_EQ(LangDisplayName(), QString()); // not opened by a blank text
    for (int i = 0; i < 3; ++i)
        GetLangText(QStringLiteral("OK"));
    ASSERT_TRUE(FlushDebugLog(5000));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(lines.filter(QStringLiteral("LangIniFilePath=")).size(), 1);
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
    const Case cases[] = {
        {"zh_CN", chinese, true},
        {"English", english, false},
        {"zh_cn", dir.filePath(QStringLiteral("missing.txt")), true},
        {"de_DE", chinese, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.langName);
        ResetLang();
        SetLangName(QString::fromLatin1(c.langName));
        SetLangIniFilePath(c.file);
        GetLangText(QStringLiteral("LangName"));
        EXPECT_EQ(IsChineseLang(), c.chinese);
    }
    EXPECT_EQ(LangCodeToIndex(QStringLiteral("ZH-TW")), 2);
    EXPECT_EQ(LangCodeToIndex(QStringLiteral("zh-CN")), 1);
    EXPECT_EQ(LangCodeToIndex(QStringLiteral("en-us")), 0);
    EXPECT_EQ(GetLangNames(), QStringLiteral("English\r\n简体中文\r\n繁体中文"));
    EXPECT_FALSE(UserLocale().isEmpty());
    EXPECT_NE(UserLocale(), QStringLiteral("C"));
}

TEST_F(LangTable, ShippedLanguageFilesAndStrings)
{
    const QString bin = QStringLiteral(VT_BIN_DIR);
    SetLangPath(bin + QStringLiteral("/Lang"));
    SetLangName(QStringLiteral("zh_CN"));
    SetLangIniFilePath(LangPath() + LangName() + QStringLiteral(".txt"));
    EXPECT_EQ(GetLangText(QStringLiteral("Confirm Shutdown?")), QStringLiteral("确定要关机吗？"));
    EXPECT_TRUE(IsChineseLang());
    SetLangIniFilePath(LangPath() + QStringLiteral("en_US.txt"));
    EXPECT_EQ(GetLangText(QStringLiteral("LangName")), QStringLiteral("English"));

    SetStringsJsonPath(bin + QStringLiteral("/Designer/Res/Strings/strings.json"));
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
    EXPECT_FALSE(LoadStringRes());
    EXPECT_EQ(GetStringRes(QStringLiteral("shortcut_list")), nullptr);
    writeFile(path, "{ broken");
    EXPECT_FALSE(LoadStringRes());
    writeFile(path, R"({"shortcut_list": ["Desktop"]})");
    EXPECT_TRUE(LoadStringRes());
    ASSERT_TRUE(GetStringRes(QStringLiteral("shortcut_list[0]")));
    EXPECT_EQ(GetStringRes(QStringLiteral("shortcut_list[0]"))->toText(), QStringLiteral("Desktop"));
}
