// The theme's label store as the loader keeps it: keys without case, the
// prefix forms of clearing, and the cache files that outlive the program.
#include "foundation/Paths.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeLoader.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the loader's label store from both ends: labels go in by SetLabel or from a cache file,
// and come out by GetLabel, labels() or SaveLabels. A small theme is written and loaded before
// each test, so the store belongs to an open theme. The cache files lie under CachePath(), where
// the tests put exact bytes and read exact bytes back. The last test follows the revision counter
// through one long run, and each of its steps builds on the labels the step before left in the
// store.
const QByteArray kVnt = "{\"width\":400,\"height\":300}";

class LabelCacheTest : public ::testing::Test
{
protected:
    // A failed write returns before the load, and gtest then does not run the test body.
    void SetUp() override
    {
        ASSERT_TRUE(env.write("Labels", {{"theme.vnt", kVnt}, {"layout.jui", "{}"}}));
        loader->loadTheme(QStringLiteral("Labels"));
    }

    ThemeFixture env;
    ThemeStage stage;
    // Bound to the stage's own pointer, so it must stay declared after the stage; members are
    // initialised in that order.
    std::unique_ptr<TThemeLoader> &loader = stage.loader;
};

// What the cache files of earlier versions hold: lower-cased keys in the
// order of their UTF-16 code units, "key=value" lines ending in CR LF,
// UTF-8 without a byte-order mark, "\", CR and LF escaped.
const QByteArray kSavedAll = "a.b=\r\n"
                             "clock.hour=12\r\n"
                             "clock.note=two\\nlines\\\\n and \\r\r\n"
                             "clock.x=a=b\r\n"
                             "\xC3\xA4rger.x=\xC3\x84\r\n"
                             "\xE6\x97\xB6\xE9\x92\x9F.\xE6\x97\xB6=9:00\r\n";

// Puts the keys in unsorted and in mixed case, so a save has to fold and sort them to match
// kSavedAll.
void fill(TThemeLoader &loader)
{
    loader.SetLabel(QStringLiteral("Clock.Hour"), QStringLiteral("12"));
    loader.SetLabel(QStringLiteral("\u65F6\u949F.\u65F6"), QStringLiteral("9:00"));
    // A real line feed, then a backslash followed by the letter n, then a real CR. The backslash
    // must be doubled in the file, or reading it back would turn the second pair into a line feed
    // too.
    loader.SetLabel(QStringLiteral("CLOCK.note"), QStringLiteral("two\nlines\\n and \r"));
    // The key folds to a small letter, C3 84 to C3 A4, while the value keeps its capital.
    loader.SetLabel(QStringLiteral("\u00C4rger.X"), QStringLiteral("\u00C4"));
    // A null value still makes a key: the file gets the line "a.b=".
    loader.SetLabel(QStringLiteral("a.B"), QString());
    loader.SetLabel(QStringLiteral("clock.x"), QStringLiteral("a=b"));
}

} // namespace

TEST_F(LabelCacheTest, SavedFilesKeepTheirFormatByteForByte)
{
    fill(*loader);
    struct Case
    {
        // UTF-8, and in any case: "CLOCK." has to find the folded "clock." keys.
        const char *prefix;
        QByteArray expected;
    } cases[] = {
        {"", kSavedAll},
        {"CLOCK.", "clock.hour=12\r\nclock.note=two\\nlines\\\\n and \\r\r\nclock.x=a=b\r\n"},
        {"\xC3\x84", "\xC3\xA4rger.x=\xC3\x84\r\n"},
        {"nobody.", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        // The cases share one file name, so a save must replace the earlier content: three lines
        // for "CLOCK.", then a single one for the next prefix.
        loader->SaveLabels(QString::fromUtf8(c.prefix), QStringLiteral("saved.~tmp"));
        EXPECT_EQ(ReadTestFile(CachePath() + "saved.~tmp"), c.expected);
    }
}

TEST_F(LabelCacheTest, ALoadedFileSavesBackAsItWas)
{
    ASSERT_TRUE(WriteTestFile(CachePath() + "old.~tmp", kSavedAll));
    loader->LoadLabels(QString(), QStringLiteral("old.~tmp"));
    EXPECT_EQ(loader->GetLabel(QStringLiteral("CLOCK.NOTE")), QStringLiteral("two\nlines\\n and \r"));
    EXPECT_EQ(loader->GetLabel(QStringLiteral("\u00C4RGER.x")), QStringLiteral("\u00C4"));
    // A second file name, so the comparison cannot be met by the input file lying there untouched.
    loader->SaveLabels(QString(), QStringLiteral("again.~tmp"));
    EXPECT_EQ(ReadTestFile(CachePath() + "again.~tmp"), kSavedAll);
}

TEST_F(LabelCacheTest, KeysWithoutCaseAndClearingByPrefix)
{
    // "Clockwork.x" begins like the clock keys but has no dot after "clock", and ".nameless" has
    // nothing before its dot; these two tell the prefix forms apart.
    const QStringList keys = {"Clock.Hour", "clock.MIN", "Clockwork.x", "weather.temp", ".nameless", "\u00C4.x"};
    struct Case
    {
        // Blanks alone clear everything, as the empty prefix does, but a blank before a name is
        // not trimmed: " clock." matches no key and clears nothing.
        const char *prefix;
        QStringList left; // folded
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"CLOCK.", {"clockwork.x", "weather.temp", ".nameless", "\u00E4.x"}},
        {"clock", {"weather.temp", ".nameless", "\u00E4.x"}},
        {" clock.", {"clock.hour", "clock.min", "clockwork.x", "weather.temp", ".nameless", "\u00E4.x"}},
        // A source without a name clears its own.
        {".", {"clock.hour", "clock.min", "clockwork.x", "weather.temp", "\u00E4.x"}},
        {"\u00C4.", {"clock.hour", "clock.min", "clockwork.x", "weather.temp", ".nameless"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        // Empties the store, so each case starts from the same six keys.
        loader->ClearLabels(QString());
        for (const QString &k : keys)
            loader->SetLabel(k, k);
        loader->ClearLabels(QString::fromUtf8(c.prefix));
        // The count catches a stray key that the lookups below, which ask for the known keys,
        // would not see.
        EXPECT_EQ(loader->labels().size(), c.left.size());
        for (const QString &k : keys) {
            const bool kept = c.left.contains(k.toLower());
            EXPECT_EQ(loader->labels().contains(k.toLower()), kept) << k.toStdString();
            // Each key was stored as its own value, so "clock.MIN" asked for as "CLOCK.MIN" must
            // give "clock.MIN": the key is folded, the value is not. A cleared key reads as an
            // empty string.
            EXPECT_EQ(loader->GetLabel(k.toUpper()), kept ? k : QString()) << k.toStdString();
        }
    }
}

// A bound object asks whether anything it shows changed: only a value that
// differs, a key that comes or goes counts.
TEST_F(LabelCacheTest, OnlyARealChangeCountsAsOne)
{
    quint64 last = loader->LabelsRevision();
    // Moves "last" on at each call, so the answer covers the time since the previous call. Call it
    // once after each step, or a later check sees the wrong span. The counter may stand still but
    // not fall.
    const auto changed = [&] {
        const quint64 now = loader->LabelsRevision();
        const bool moved = now != last;
        EXPECT_GE(now, last);
        last = now;
        return moved;
    };
    loader->SetLabel(QStringLiteral("A.x"), QStringLiteral("1"));
    EXPECT_TRUE(changed());
    const quint64 x1 = loader->FoldedLabelRevision(QStringLiteral("a.x"));
    // 0 is what a key that is not there reports, as the check after clearing "A." shows.
    EXPECT_NE(x1, 0u);
    loader->SetLabel(QStringLiteral("a.X"), QStringLiteral("1"));
    EXPECT_FALSE(changed());
    loader->SetLabel(QStringLiteral("b.y"), QString());
    EXPECT_TRUE(changed()); // a new key, even empty
    // The store's revision rose for b.y, but each key has its own, and that of a.x stays.
    EXPECT_EQ(loader->FoldedLabelRevision(QStringLiteral("a.x")), x1);
    loader->SetFoldedLabel(QStringLiteral("a.x"), QStringLiteral("2"));
    EXPECT_TRUE(changed());
    EXPECT_EQ(loader->GetLabel(QStringLiteral("A.X")), QStringLiteral("2"));
    quint64 x2 = 0;
    EXPECT_EQ(loader->FoldedLabel(QStringLiteral("a.x"), &x2), QStringLiteral("2"));
    EXPECT_GT(x2, x1);

    loader->ClearLabels(QStringLiteral("nobody."));
    EXPECT_FALSE(changed());
    // Takes a.x and leaves b.y with its empty value, which the next load relies on.
    loader->ClearLabels(QStringLiteral("A."));
    EXPECT_TRUE(changed());
    EXPECT_EQ(loader->FoldedLabelRevision(QStringLiteral("a.x")), 0u);

    ASSERT_TRUE(WriteTestFile(CachePath() + "lbs.~tmp", "B.Y=\r\n"));
    // With no file name given, lbs.~tmp is read. Its "B.Y=" folds to the b.y already held, also
    // empty.
    loader->LoadLabels(QString(), QString());
    EXPECT_FALSE(changed()); // what the store holds already
    ASSERT_TRUE(WriteTestFile(CachePath() + "lbs.~tmp", "b.y=3\r\nc.z=4\r\n"));
    loader->LoadLabels(QStringLiteral("C."), QString());
    EXPECT_TRUE(changed());
    // Still the empty value from before, not the 3 in the file.
    EXPECT_EQ(loader->GetLabel(QStringLiteral("b.y")), QString()); // not of the prefix
    EXPECT_EQ(loader->GetLabel(QStringLiteral("c.z")), QStringLiteral("4"));

    // Two labels, b.y and c.z, are still held here, so emptying the store is a real change;
    // clearing it once more below is not.
    loader->closeTheme();
    EXPECT_TRUE(changed());
    EXPECT_TRUE(loader->labels().isEmpty());
    loader->ClearLabels(QString());
    EXPECT_FALSE(changed());
}
