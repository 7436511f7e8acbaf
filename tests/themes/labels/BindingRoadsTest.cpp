// A text bound to the labels of two data sources shows what they hold after
// every road by which a label changes, and a refresh that changes nothing
// it names leaves it alone.
#include "datasources/ShortcutData.h"
#include "foundation/Paths.h"
#include "platform/ui/Shapes.h"
#include "scene/YObjectBase.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeLoader.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

const QByteArray kVnt = "{\"width\":400,\"height\":300}";
const char *const kTwoLabels = "${A.DisplayName} / ${b.param}";

const QByteArray kLayout = R"({"layout":{"pages":{"p":{"controls":[
    {"type":"text","name":"Shown","text":"${A.DisplayName} / ${b.param}"}]}}},
  "dataSource":[{"type":"shortcutData","name":"A","displayName":"one"},
                {"type":"shortcutData","name":"B","param":"p"}]})";

// A bound object of the theme that records every value it is given.
class CountingBinding : public YObjectBase
{
public:
    using YObjectBase::YObjectBase;
    QStringList given;

protected:
    void SetBindingValue(const QString &s) override { given << s; }
};

class BindingRoadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.write("Roads", {{"theme.vnt", kVnt}, {"layout.jui", kLayout}}));
        loader->loadTheme(QStringLiteral("Roads"));
        a = qobject_cast<TvtShortcutData *>(loader->GetDSbyName(QStringLiteral("A")));
        b = qobject_cast<TvtShortcutData *>(loader->GetDSbyName(QStringLiteral("B")));
        text = qobject_cast<vt::ui::Text *>(loader->FindObject(QStringLiteral("shown")));
        ASSERT_TRUE(a && b && text);
        probe = std::make_unique<CountingBinding>(loader.get(), &probeObject);
        probe->SetBindingDataSource(QString::fromLatin1(kTwoLabels));
        ASSERT_EQ(probe->bindDsList(), QList<QObject *>({a.data(), b.data()}));
    }
    void TearDown() override { probe.reset(); }

    // What the text and the probe show now; the probe's count of values given.
    void expectShown(const char *value, qsizetype given)
    {
        EXPECT_EQ(text->text(), QString::fromUtf8(value));
        ASSERT_EQ(probe->given.size(), given);
        EXPECT_EQ(probe->given.last(), QString::fromUtf8(value));
    }

    ThemeFixture env;
    ThemeStage stage;
    std::unique_ptr<TThemeLoader> &loader = stage.loader;
    QPointer<TvtShortcutData> a;
    QPointer<TvtShortcutData> b;
    QPointer<vt::ui::Text> text;
    QObject probeObject;
    std::unique_ptr<CountingBinding> probe;
};

} // namespace

TEST_F(BindingRoadsTest, ARefreshShowsWhatChangedAndAnUnchangedOneGivesNothing)
{
    expectShown("one / p", 1);

    a->SetDisplayName(QStringLiteral("two")); // refreshes A
    expectShown("two / p", 2);

    // Every label set again with the value it has: no change anywhere.
    const quint64 revision = loader->LabelsRevision();
    a->Refresh();
    b->Refresh();
    a->ForceRefresh();
    EXPECT_EQ(loader->LabelsRevision(), revision);
    expectShown("two / p", 2);

    b->SetParam(QStringLiteral("q"));
    b->Refresh();
    expectShown("two / q", 3);

    // A label of B the text does not name: B's objects are told, the text
    // stays as it is.
    b->SetDirectory(QStringLiteral("/x"));
    b->Refresh();
    EXPECT_NE(loader->LabelsRevision(), revision);
    expectShown("two / q", 3);
}

TEST_F(BindingRoadsTest, LoadedAndClearedLabelsShowAtTheNextRefreshOfAnySourceNamed)
{
    // A's labels from its cache file; B's refresh, which changes none of its
    // own, shows them.
    ASSERT_TRUE(WriteTestFile(CachePath() + "a.~tmp", "a.displayname=cached\r\nb.param=not B's\r\n"));
    a->LoadLabels(QString(), QStringLiteral("a.~tmp"));
    EXPECT_EQ(loader->GetLabel(QStringLiteral("b.param")), QStringLiteral("p")); // only A's prefix
    b->Refresh();
    expectShown("cached / p", 2);

    loader->ClearLabels(QStringLiteral("A."));
    b->Refresh();
    expectShown(" / p", 3);

    loader->ClearLabels(QString());
    a->Refresh();
    expectShown("one / ", 4);

    // The loader's own load, every prefix.
    ASSERT_TRUE(WriteTestFile(CachePath() + "lbs.~tmp", "A.DisplayName=x\r\nB.Param=y\r\n"));
    loader->LoadLabels(QString(), QString());
    b->Refresh(); // B writes its own "p" back, A's "x" stays
    expectShown("x / p", 5);
}

TEST_F(BindingRoadsTest, RenamedAndRemovedSources)
{
    QString error;
    ASSERT_TRUE(loader->RenameYObject(a, QStringLiteral("A2"), &error)) << error.toStdString();
    a->SetDisplayName(QStringLiteral("two"));
    // The source writes under its new name; the old labels stay where they
    // were, and the text, which names them, shows them still.
    EXPECT_EQ(loader->GetLabel(QStringLiteral("a2.displayname")), QStringLiteral("two"));
    EXPECT_EQ(loader->GetLabel(QStringLiteral("a.displayname")), QStringLiteral("one"));
    EXPECT_EQ(text->text(), QStringLiteral("one / p"));
    EXPECT_EQ(probe->given.size(), 1);

    probe->SetBindingDataSource(QStringLiteral("${A2.DisplayName} / ${b.param}"));
    ASSERT_EQ(probe->given.size(), 2);
    EXPECT_EQ(probe->given.last(), QStringLiteral("two / p"));
    EXPECT_EQ(GetYObjectBase(text)->bindDsList(), QList<QObject *>({a.data(), b.data()}));

    // A source that goes takes its labels along; the next refresh of another
    // source shows them gone.
    loader->UnlinkObject(b);
    delete b.data();
    a->Refresh();
    EXPECT_EQ(probe->given.size(), 3);
    EXPECT_EQ(probe->given.last(), QStringLiteral("two / "));
    EXPECT_EQ(text->text(), QStringLiteral("one / "));
}

TEST_F(BindingRoadsTest, ABindingTextChangedOrGivenBackShowsAtOnce)
{
    probe->SetBindingDataSource(QStringLiteral("${B.Param}!"));
    EXPECT_EQ(probe->given.last(), QStringLiteral("p!"));
    a->SetDisplayName(QStringLiteral("three")); // names nothing the probe shows now
    EXPECT_EQ(probe->given.size(), 2);

    probe->SetBindingDataSource(QString::fromLatin1(kTwoLabels));
    EXPECT_EQ(probe->given.size(), 3);
    EXPECT_EQ(probe->given.last(), QStringLiteral("three / p"));
    probe->SetBindingDataSource(QString::fromLatin1(kTwoLabels)); // the same text: nothing
    EXPECT_EQ(probe->given.size(), 3);

    // The designer's road: the text's own binding, through its property.
    auto *behaviour = GetYObjectBase(text);
    ASSERT_TRUE(behaviour);
    behaviour->SetBindingDataSource(QStringLiteral("[${a.displayname}]"));
    EXPECT_EQ(text->text(), QStringLiteral("[three]"));
}

TEST_F(BindingRoadsTest, ATextWrittenOverItsBindingGetsItBackAtTheNextRefresh)
{
    // As a script or the saved settings write it.
    text->setProperty("Text", QStringLiteral("mine"));
    a->Refresh();
    EXPECT_EQ(text->text(), QStringLiteral("one / p"));
    EXPECT_EQ(probe->given.size(), 1);
}
