// The two ini stores: the rule that a value equal to its default is never
// kept, typed reads, when things reach the disk, and switching files.
#include "foundation/IniStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/PrivateHome.h"

namespace {

// Both stores are single objects of the process, reached through ConfigIni() and SettingIni(), so
// what one test leaves open the next test in the same process would read. The fixture therefore
// gives each test its own folder and closes both stores afterwards.
class IniStoreTest : public ::testing::Test
{
protected:
    // Runs before m_dir is destroyed, so no store still has a document open in a folder that is
    // being deleted.
    void TearDown() override
    {
        ConfigIni().close();
        SettingIni().close();
    }
    // Only builds the path and creates nothing, so a test can hand a store a file that does not
    // exist yet.
    QString file(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(IniStoreTest, ReadersAnswerAndForgetDefaults)
{
    // The section is written Root here and read as root below, so the lookups also depend on
    // section names matching without case.
    ASSERT_TRUE(WriteTestFile(file("config.ini"), "[Root]\r\n"
                                  "ThemeName=Default\r\n"
                                  "Number=abc\r\n"
                                  "Hex=$1F\r\n"
                                  "Flag=true\r\n"
                                  "Two=2\r\n"
                                  "Comma=1,5\r\n"
                                  "Dot=2.25\r\n"
                                  "Same=1.0\r\n"
                                  "Empty=\r\n"
                                  "Kept=x\r\n"));
    OpenConfigIni(file("config.ini"));

    struct Case
    {
        const char *what;
        std::function<bool()> check;
        const char *key;
        // Whether the document has the key after the read. It is false both for a key the read
        // removed and for one that was not there before, such as Absent.
        bool keptAfter;
    };
    const QString root = QStringLiteral("root");
    // A read removes its key when the answer equals the default, and the answer counts, not the
    // stored text. Number=abc cannot be read as an integer, so it answers 5, equals the default
    // and goes. Same=1.0 is compared as a number with 1 and goes too. Hex=$1F gives 16 + 15 = 31
    // against a default of 0 and stays.
    const Case cases[] = {
        {"text equal to the default", [&] { return ReadConfigStr(root, "ThemeName", "Default") == "Default"; },
         "ThemeName", false},
        {"text compared case-sensitively", [&] { return ReadConfigStr(root, "Kept", "X") == "x"; }, "Kept", true},
        {"present and empty is a value", [&] { return ReadConfigStr(root, "Empty", "d").isEmpty(); }, "Empty", true},
        {"integer that is no number", [&] { return ReadConfigInt(root, "Number", 5) == 5; }, "Number", false},
        {"hexadecimal integer", [&] { return ReadConfigInt(root, "Hex", 0) == 31; }, "Hex", true},
        {"truth as text is no integer", [&] { return ReadConfigBool(root, "Flag", true); }, "Flag", false},
        {"any non-zero integer is true", [&] { return ReadConfigBool(root, "Two", false); }, "Two", true},
        {"float with a decimal comma", [&] { return ReadConfigFloat(root, "Comma", 0) == 1.5f; }, "Comma", true},
        {"float with a point", [&] { return ReadConfigFloat(root, "Dot", 0) == 2.25f; }, "Dot", true},
        {"float equal to its default", [&] { return ReadConfigFloat(root, "Same", 1) == 1.0f; }, "Same", false},
        {"absent key is never created", [&] { return ReadConfigInt(root, "Absent", 7) == 7; }, "Absent", false},
    };
    for (const Case &c : cases) {
        // The check has to come before hasKey(), because the read itself does the removing.
        EXPECT_TRUE(c.check()) << c.what;
        EXPECT_EQ(ConfigIni().document()->hasKey(root, QString::fromLatin1(c.key)), c.keptAfter) << c.what;
    }

    // Nothing reached the disk; the removed keys are gone after a save.
    EXPECT_TRUE(ReadTestFile(file("config.ini")).contains("ThemeName=Default"));
    SaveConfigIni();
    const QByteArray saved = ReadTestFile(file("config.ini"));
    EXPECT_FALSE(saved.contains("ThemeName"));
    EXPECT_FALSE(saved.contains("Number"));
    EXPECT_FALSE(saved.contains("Flag"));
    // A value that stays keeps its spelling: it was read as 31 but is saved as $1F.
    EXPECT_TRUE(saved.contains("Hex=$1F"));
}

TEST_F(IniStoreTest, WritersDropDefaultsAndAlwaysWriteTruth)
{
    OpenConfigIni(file("config.ini"));
    const QString s = QStringLiteral("Obj");
    WriteConfigInt(s, "Size", 7, 3);
    WriteConfigInt(s, "Size", 3, 3); // the default deletes the stored 7
    EXPECT_EQ(ReadConfigInt(s, "Size", 3), 3);
    EXPECT_FALSE(ConfigIni().document()->hasKey(s, "Size"));

    WriteConfigFloat(s, "Zoom", 1.5f, 1.0f);
    EXPECT_EQ(ConfigIni().document()->value(s, "Zoom"), QStringLiteral("1.5"));
    // 0.1f widened to a double is about 0.10000000149, and those extra digits must not reach the
    // file.
    WriteConfigFloat(s, "Ratio", 0.1f, 1.0f); // shortest text of the single
    EXPECT_EQ(ConfigIni().document()->value(s, "Ratio"), QStringLiteral("0.1"));
    WriteConfigFloat(s, "Zoom", 1.0f, 1.0f);
    EXPECT_FALSE(ConfigIni().document()->hasKey(s, "Zoom"));

    WriteConfigStr(s, "Name", "A", "a"); // differs by case: written
    EXPECT_EQ(ConfigIni().document()->value(s, "Name"), QStringLiteral("A"));
    WriteConfigStr(s, "Name", "a", "a");
    EXPECT_FALSE(ConfigIni().document()->hasKey(s, "Name"));

    // The bool writer takes no default, so there is nothing to compare with and false is stored as
    // well.
    WriteConfigBool(s, "Mute", true);
    WriteConfigBool(s, "Loop", false);
    EXPECT_EQ(ConfigIni().document()->value(s, "Mute"), QStringLiteral("1"));
    EXPECT_EQ(ConfigIni().document()->value(s, "Loop"), QStringLiteral("0"));

    // A truth stored as text reads as the default and is written back as a number.
    ConfigIni().document()->setValue(s, "Old", "true");
    const bool old = ReadConfigBool(s, "Old", false);
    EXPECT_FALSE(old);
    WriteConfigBool(s, "Old", !old);
    EXPECT_EQ(ConfigIni().document()->value(s, "Old"), QStringLiteral("1"));

    // The lines come in the order the keys were added, without the section header. Size, Zoom and
    // Name are absent because the last write of each was its default.
    EXPECT_EQ(ReadConfigSection(s), QStringLiteral("Ratio=0.1\r\nMute=1\r\nLoop=0\r\nOld=1\r\n"));
    EXPECT_EQ(ReadConfigSection("None"), QString());
}

TEST_F(IniStoreTest, SwitchingThemesKeepsThePreviousThemesChanges)
{
    OpenConfigIni(file("a.ini"));
    WriteConfigInt("Clock", "Style", 2, 0);
    OpenConfigIni(file("b.ini")); // no save was asked for
    EXPECT_TRUE(ReadTestFile(file("a.ini")).contains("Style=2"));
    EXPECT_EQ(ConfigIni().path(), file("b.ini"));
    // The 2 written to a.ini must not be carried over into the newly opened document.
    EXPECT_EQ(ReadConfigInt("Clock", "Style", 0), 0);

    // An untouched theme gets no file of its own from the switch.
    OpenConfigIni(file("c.ini"));
    EXPECT_FALSE(QFile::exists(file("b.ini")));

    // An empty path reopens the file set before, from disk.
    OpenConfigIni(file("a.ini"));
    ConfigIni().document()->setValue("Clock", "Style", "9");
    // Saved first so that no change is pending when the next line replaces the file behind the
    // store's back. The 4 read at the end can then only come from the disk, since the document in
    // memory held 9.
    SaveConfigIni();
    ASSERT_TRUE(WriteTestFile(file("a.ini"), "[Clock]\r\nStyle=4\r\n"));
    OpenConfigIni(QString());
    EXPECT_EQ(ReadConfigInt("Clock", "Style", 0), 4);
}

TEST_F(IniStoreTest, SettingsStoreDropsUnsavedChangesOnReopenAndSavesOnRequest)
{
    const QString path = file("settings.ini");
    OpenSettingIni(path);
    WriteSettingStr("Root", "ThemeName", "Aqua", "", false);
    // Here the settings store differs from the config store, which writes its pending changes when
    // it is opened again with another path.
    OpenSettingIni(QString()); // reopened: the unsaved change is gone
    EXPECT_EQ(ReadSettingStr("Root", "ThemeName", "Default"), QStringLiteral("Default"));
    EXPECT_FALSE(QFile::exists(path));

    WriteSettingStr("Root", "ThemeName", "Aqua", "", true);
    // This write does not ask for a save. The save requested by the next line writes the whole
    // document, so isFirstRun reaches the disk with it.
    WriteSettingBool("Root", "isFirstRun", false, false);
    WriteSettingInt("Root", "DefaultVolume", 55, 40, true);
    const QByteArray saved = ReadTestFile(path);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF[Root]\r\n")); // a new file is UTF-8 with a BOM
    EXPECT_TRUE(saved.contains("ThemeName=Aqua\r\n"));
    EXPECT_TRUE(saved.contains("isFirstRun=0\r\n"));
    EXPECT_TRUE(saved.contains("DefaultVolume=55\r\n"));
    // Section and key are found without case. The defaults 40 and true differ from the stored 55
    // and 0, so the answers must come from the store.
    EXPECT_EQ(ReadSettingInt("root", "defaultvolume", 40), 55);
    EXPECT_FALSE(ReadSettingBool("ROOT", "ISFIRSTRUN", true));
}

TEST_F(IniStoreTest, WithNoPathEverSetNothingOpensAndReadersGiveDefaults)
{
    OpenConfigIni(QString());
    EXPECT_FALSE(ConfigIni().isOpen());
    EXPECT_EQ(ReadConfigStr("A", "B", "d"), QStringLiteral("d"));
    EXPECT_EQ(ReadConfigInt("A", "B", 4), 4);
    // With no document open the writers and the save do nothing, and they must not open the store
    // as a side effect.
    WriteConfigInt("A", "B", 5, 4);
    WriteConfigBool("A", "C", true);
    SaveConfigIni();
    EXPECT_FALSE(ConfigIni().isOpen());
    EXPECT_EQ(ReadSettingStr("Root", "ThemeName", "Default"), QStringLiteral("Default"));
}

TEST_F(IniStoreTest, FailedSaveKeepsFileAndDocument)
{
    // The parent folder does not exist, so the save that the write asks for cannot create the
    // file.
    const QString path = file("missing-folder/settings.ini");
    OpenSettingIni(path);
    WriteSettingInt("Root", "DefaultVolume", 70, 40, true);
    EXPECT_FALSE(QFile::exists(path));
    // The answer 70 differs from the default 40, which shows that the change survived in memory.
    EXPECT_EQ(ReadSettingInt("Root", "DefaultVolume", 40), 70);
}
