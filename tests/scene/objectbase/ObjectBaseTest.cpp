// The theme object base: attributes from the layout node, window scaling,
// per-object settings in config.ini, binding texts and their sources, the
// host's actions and the "script" command.
#include "support/QtPrinters.h"
#include "support/SceneHostFake.h"

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "scene/YObjectBase.h"
#include "scene/timers/DelayCmd.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;
using vt::ui::Control;

// A control that records the order in which its published values are set.
class RecordingControl : public Control
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(qreal Zeta READ zeta WRITE setZeta)
    Q_PROPERTY(qreal Alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(bool Flag READ flag WRITE setFlag)

public:
    using Control::Control;
    // The setters append here after storing, so the list shows both the order and the number of
    // writes; a value set twice gives two entries.
    QStringList log;

    QString text() const { return m_text; }
    void setText(const QString &t)
    {
        m_text = t;
        log << "Text=" + t;
    }
    qreal zeta() const { return m_zeta; }
    void setZeta(qreal v)
    {
        m_zeta = v;
        // QString::number drops a trailing fraction of zero, so 3.0 is logged as "Zeta=3" and 2.5
        // would be "Zeta=2.5".
        log << "Zeta=" + QString::number(v);
    }
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal v)
    {
        m_alpha = v;
        log << "Alpha=" + QString::number(v);
    }
    bool flag() const { return m_flag; }
    void setFlag(bool v)
    {
        m_flag = v;
        log << QString("Flag=") + (v ? "true" : "false");
    }

private:
    QString m_text;
    qreal m_zeta = 0, m_alpha = 0;
    bool m_flag = false;
};

namespace {

// A behaviour that consumes one member itself, keeps the width as a
// design size (as visual kinds do) and shows its binding value.
class TestBehaviour : public YObjectBase
{
public:
    using YObjectBase::YObjectBase;
    QStringList consumed;
    QStringList shown;

protected:
    // Returning true claims the member: it stays out of the attribute map and no property is set
    // from it. False leaves it to the object base.
    bool DoLoadAttrItem(JsonNode *nd) override
    {
        if (nd->name() == "special") {
            consumed << nd->toText();
            return true;
        }
        return false;
    }
    // Records the width the control has at this moment, so it has to run before scaling touches
    // it: a layout width of 100 at scale 1.5 is stored as 100 while the control becomes 150. An
    // object that is no Control records nothing.
    void SaveScaleValue() override
    {
        YObjectBase::SaveScaleValue();
        if (auto *c = qobject_cast<Control *>(obj()))
            scaleValues().insert("width", c->width());
    }
    // Keeps each text pushed to the object, so tests can tell a repeated refresh from none at all.
    void SetBindingValue(const QString &s) override { shown << s; }
};

// Joins one fake host, one recording control and one behaviour. The label keys are lower case
// while the tests ask for "Clock.time", so a passing lookup also shows that letter case does not
// matter.
class ObjectBaseTest : public ::testing::Test
{
protected:
    ObjectBaseTest()
    {
        // The behaviour is already built by now, so it has to ask the control for its name when it
        // needs it. "Obj1" is also the section its settings use in config.ini.
        control.setName("Obj1");
        host.labels.insert("clock.time", "12:30");
        host.labels.insert("weather.temp", "21");
        host.labels.insert("evil.text", "${clock.time}");
        host.labels.insert("loop.self", "${loop.self}");
    }
    // The settings store outlives the fixture; left open, it would carry this test's file into the
    // next test.
    ~ObjectBaseTest() override { ConfigIni().close(); }

    FakeSceneHost host;
    RecordingControl control;
    // Declared last because it takes the addresses of the two members above; it is therefore
    // destroyed first, while both still exist.
    TestBehaviour b{&host, &control};
};

} // namespace

TEST_F(ObjectBaseTest, AttributesApplyInDocumentOrderWithTheirKinds)
{
    // "Zeta" comes twice on purpose: the key keeps its first place in the order but ends with the
    // value 3.
    auto nd = ParseTestJson(R"({"type":"Text","name":"Other","Zeta":1,"special":"mine","Text":"Hi",
                        "Alpha":2.5,"controls":[{"type":"Text"}],"Flag":true,"Zeta":3})");
    b.LoadAttr(nd.get());

    // "type" and "controls" never reach the map; "name" is the loader's.
    QStringList names;
    for (const auto &a : b.attrMap().items())
        names << a.first;
    // "special" is missing because DoLoadAttrItem claimed it. "name" is in the map, yet the
    // control keeps "Obj1" instead of taking "Other".
    EXPECT_EQ(names, QStringList({"name", "Zeta", "Text", "Alpha", "Flag"}));
    EXPECT_EQ(b.consumed, QStringList({"mine"}));
    EXPECT_EQ(control.name(), "Obj1");

    // Kinds as the document holds them; a later member of a name wins.
    EXPECT_EQ(b.attrMap().value("Zeta").typeId(), QMetaType::LongLong);
    EXPECT_EQ(b.attrMap().value("Zeta").toLongLong(), 3);
    EXPECT_EQ(b.attrMap().value("Alpha").typeId(), QMetaType::Double);
    EXPECT_EQ(b.attrMap().value("Flag").typeId(), QMetaType::Bool);
    EXPECT_EQ(b.attrMap().value("Text").typeId(), QMetaType::QString);

    // One write for each key: the earlier Zeta of 1 does not reach the control.
    EXPECT_EQ(control.log, QStringList({"Zeta=3", "Text=Hi", "Alpha=2.5", "Flag=true"}));

    // Loading again starts from an empty map.
    auto second = ParseTestJson(R"({"Alpha":1})");
    b.LoadAttr(second.get());
    EXPECT_EQ(b.attrMap().size(), 1);
    // A null node counts as an empty layout; it clears the map and does not keep the attributes of
    // the load before.
    b.LoadAttr(nullptr);
    EXPECT_TRUE(b.attrMap().isEmpty());
}

TEST_F(ObjectBaseTest, WindowScaleStartsFromTheDesignSize)
{
    // Set before LoadAttr, which takes the scale over from the host and applies it to what it has
    // just loaded.
    host.winScale = 1.5f;
    auto nd = ParseTestJson(R"({"width":100})");
    b.LoadAttr(nd.get());
    EXPECT_FLOAT_EQ(b.GetWinScale(), 1.5f);
    EXPECT_DOUBLE_EQ(control.width(), 150);
    EXPECT_DOUBLE_EQ(b.scaleValueMap().value("width"), 100);

    b.SetWinScale(1.0f); // a scale of 1 applies nothing
    EXPECT_DOUBLE_EQ(control.width(), 150);
    b.SetWinScale(3.0f);
    // 300 is the stored design width of 100 times 3. Scaling the current width of 150 would give
    // 450, and the error would grow with each change of scale.
    EXPECT_DOUBLE_EQ(control.width(), 300);

    EXPECT_FLOAT_EQ(b.conScale(10.0f), 30.0f);
    EXPECT_EQ(b.conScale(5), 15);
    // The integer overload gives a whole number: 301 / 3 is 100.33, which becomes 100.
    EXPECT_EQ(b.conUnScale(301), 100);
    EXPECT_FLOAT_EQ(b.conUnScale(30.0f), 10.0f);
}

TEST_F(ObjectBaseTest, BindingTextsReplaceEachTagOnce)
{
    // A tag runs from "${" to the next "}", and spaces around its name are ignored. So in
    // "${a${Clock.time}" the name is "a${Clock.time", which no label has, and the whole text reads
    // empty. A tag without its "}" stays in the text as written.
    struct Case
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"Temp ${Weather.temp}°C", "Temp 21°C"},
        {"${Clock.time}${Weather.temp}", "12:3021"},
        {"${ Clock.time } and ${Weather.temp}!", "12:30 and 21!"},
        {"Temp ${Weather.temp", "Temp ${Weather.temp"},
        {"${Clock.time} ${Weather.temp", "12:30 ${Weather.temp"},
        {"a ${nosuch.label} b", "a  b"},
        {"no tags", "no tags"},
        {"} before ${Clock.time}", "} before 12:30"},
        {"${a${Clock.time}", ""},
        // Substituted values are shown as they are, never expanded again.
        {"[${Evil.text}]", "[${clock.time}]"},
        {"${Loop.self}", "${loop.self}"},
        {"", ""},
    };
    // The degree sign takes two bytes in UTF-8, so both columns are decoded explicitly before they
    // are compared.
    for (const Case &c : cases)
        EXPECT_EQ(b.ParseAllTags(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;

    // Without a label store every tag reads empty.
    TestBehaviour orphan(nullptr, &control);
    EXPECT_EQ(orphan.ParseAllTags("x${Clock.time}y"), "xy");
}

TEST_F(ObjectBaseTest, BindingTextBindsEveryNamedSource)
{
    // On the heap so that the test can destroy this source while the object is still bound to it.
    auto clock = std::make_unique<FakeBindingSource>();
    FakeBindingSource weather;
    host.sources.insert("clock", clock.get());
    host.sources.insert("weather", &weather);

    // The part before the dot names the source. "Nobody" has none: it adds nothing to the list and
    // reads empty, which is why the shown text ends in a space.
    b.SetBindingDataSource("${Clock.time} ${Clock.time} ${Weather.temp} ${Nobody.x}");
    // The source keeps the object once; the object lists the source per tag.
    EXPECT_EQ(clock->bound.size(), 1);
    EXPECT_EQ(clock->addCalls, 2);
    EXPECT_EQ(b.bindDsList(), QList<QObject *>({clock.get(), clock.get(), &weather}));
    // The text is shown once for the whole binding, not once for each tag or source.
    EXPECT_EQ(b.shown, QStringList({"12:30 12:30 21 "}));

    host.labels.insert("clock.time", "12:31");
    // The label is changed before the source notifies, because the object reads the labels again
    // on the notification.
    clock->notify();
    EXPECT_EQ(b.shown.last(), "12:31 12:31 21 ");

    // A source named twice is forgotten wholly when it goes.
    clock.reset();
    // Both entries of the clock have to leave the list; dropping only one would keep a pointer to
    // a destroyed object.
    EXPECT_EQ(b.bindDsList(), QList<QObject *>({&weather}));

    // A new text unbinds from the old sources first.
    b.SetBindingDataSource("plain");
    EXPECT_TRUE(b.bindDsList().isEmpty());
    // Unbinding works on both sides: the object's list is emptied and the source forgets the
    // object, so a later notification does not reach it.
    EXPECT_TRUE(weather.bound.isEmpty());
    EXPECT_EQ(b.shown.last(), "plain");

    // The same text again changes nothing.
    const qsizetype shownBefore = b.shown.size();
    b.SetBindingDataSource("plain");
    EXPECT_EQ(b.shown.size(), shownBefore);
}

TEST_F(ObjectBaseTest, ABoundObjectGoingAwayUnbindsItself)
{
    FakeBindingSource clock;
    host.sources.insert("clock", &clock);
    {
        // The inner scope destroys this object while its source lives on. If it stayed bound, the
        // next notification would call into freed memory.
        TestBehaviour other(&host, &control);
        other.SetBindingDataSource("${clock.time}${clock.time}");
        EXPECT_EQ(clock.bound.size(), 1);
    }
    EXPECT_TRUE(clock.bound.isEmpty());
    EXPECT_EQ(clock.removeCalls, 2); // once per tag; the second finds nothing
}

TEST_F(ObjectBaseTest, SettingsWrittenBySetIniComeBackAtTheNextLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    OpenConfigIni(path);

    b.setIni("Text", QString("Saved"), QString());
    // Floats are stored with two decimals, 12.5 as "12.50", but a whole number without any, 12.0
    // as "12".
    b.setIni("Zeta", 12.5f, 0.0f);
    b.setIni("Alpha", 12.0f, 0.0f);
    b.setIni("count", 7, 0);
    b.setIni("visible", false, true);
    b.setIni("shown", true, true); // equal to the default: no key
    // A setting has to fit on one line, so the line break is stored as the four characters \r\n
    // and turned back into a real break by getMemo.
    b.setMemo("memo", "line one\r\nline two");
    SaveConfigIni();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(file.readAll());
    for (const char *line : {"Text=Saved", "Zeta=12.50", "Alpha=12", "count=7", "visible=0",
                             "memo=line one\\r\\nline two"})
        EXPECT_TRUE(stored.contains(QLatin1String(line))) << line << "\n" << stored.toStdString();
    EXPECT_FALSE(stored.contains("shown"));

    // Back at its default, the key leaves the store in memory. No save follows, so the file still
    // holds "visible=0", and after reopening it the value reads false again.
    b.setIni("visible", true, true);
    EXPECT_EQ(ReadConfigSection("Obj1").contains("visible"), false);

    // The next load: the store is read from disk again and applied after
    // the layout's own attributes.
    ConfigIni().close();
    OpenConfigIni(path);
    RecordingControl next;
    next.setName("Obj1");
    TestBehaviour nb(&host, &next);
    auto nd = ParseTestJson(R"({"Text":"FromLayout","Zeta":1})");
    nb.LoadAttr(nd.get());
    // Has to follow LoadAttr: the saved "Saved" and 12.5 then replace the layout's "FromLayout"
    // and 1. In the other order the layout would win.
    nb.LoadConfig();
    EXPECT_EQ(next.text(), "Saved");
    EXPECT_DOUBLE_EQ(next.zeta(), 12.5);
    EXPECT_DOUBLE_EQ(next.alpha(), 12);
    // The control has no property called "count", so the key is of use only to code that asks for
    // it by name.
    EXPECT_EQ(nb.getIni("count", 0), 7);
    EXPECT_EQ(nb.getIni("Text", "x"), "Saved");
    EXPECT_FLOAT_EQ(nb.getIni("Zeta", 0.0f), 12.5f);
    EXPECT_FALSE(nb.getIni("visible", true));
    EXPECT_EQ(nb.getMemo("memo", QString()), "line one\r\nline two");

    // The designer never applies saved settings.
    RecordingControl designed;
    designed.setName("Obj1");
    TestBehaviour db(&host, &designed);
    // The flag holds for every object, not just this one, so it is switched off again straight
    // after the one call that needs it.
    SetDesignerBuild(true);
    db.LoadConfig();
    SetDesignerBuild(false);
    EXPECT_EQ(designed.text(), "");
}

TEST_F(ObjectBaseTest, ASettingsLineWithoutEqualsSetsAnEmptyText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Covers what a file edited by hand may hold: a key alone, a line of spaces, which is skipped,
    // and spaces around key and value, which are trimmed so that " Zeta = 4 " sets 4.
    file.write("[Obj1]\r\nText\r\n  \r\n Zeta = 4 \r\nname=Renamed\r\n");
    // Closing writes the buffered bytes out; the store opens the same path next and would
    // otherwise find less than was written.
    file.close();
    OpenConfigIni(path);
    // A text that is not empty beforehand proves that the empty one was really set.
    control.setText("before");
    b.LoadConfig();
    EXPECT_EQ(control.text(), "");
    EXPECT_DOUBLE_EQ(control.zeta(), 4);
    EXPECT_EQ(control.name(), "Obj1"); // "name" is never applied
}

TEST_F(ObjectBaseTest, ActionsAndScriptCallsGoToTheHost)
{
    b.DoAction("Act");
    b.DoAction("");
    b.IsEditMode = true;
    b.DoAction("InDesigner");
    b.IsEditMode = false;
    // Only the first of the three calls arrives: an empty action name and edit mode both stop the
    // action before the host.
    ASSERT_EQ(host.actions.size(), 1);
    EXPECT_EQ(host.actions[0].sender, &control);
    EXPECT_EQ(host.actions[0].name, "Act");

    QObject sender;
    EXPECT_TRUE(b.DoCmd(&sender, " Script ", {{"target", "onTick"}}));
    // "script" without a target is still accepted as a known command, but there is no script to
    // call, so the host records a single call after these three lines.
    EXPECT_TRUE(b.DoCmd(&sender, "script", {}));
    EXPECT_FALSE(b.DoCmd(&sender, "move", {{"target", "onTick"}}));
    ASSERT_EQ(host.scriptCalls.size(), 1);
    EXPECT_EQ(host.scriptCalls[0].name, "onTick");
    EXPECT_EQ(host.scriptCalls[0].sender, &sender);

    // With a delay of 0 the command runs within this call and skips the queue.
    EXPECT_TRUE(b.DoDelayCmd(&sender, "script", {{"target", "now"}}, 0));
    EXPECT_EQ(host.scriptCalls.size(), 2);

    // A delay queues the command for this object and this theme.
    TDelayCmdThread *queue = TDelayCmdThread::Instance();
    ASSERT_TRUE(queue);
    // The queue is shared by the whole process, so the checks compare with the count found here
    // and do not assume an empty queue.
    const int before = queue->Count();
    b.DoDelayCmd(&sender, "script", {{"target", "later"}}, 1.5f);
    ASSERT_EQ(queue->Count(), before + 1);
    EXPECT_EQ(queue->Entries().last().ci, static_cast<IYCMDIntf *>(&b));
    EXPECT_EQ(host.scriptCalls.size(), 2);
    // The entry carries the host as its theme, so purging by host finds it. Left queued, it would
    // outlast this test in the shared queue.
    queue->Purge(&host);
    EXPECT_EQ(queue->Count(), before);
}

TEST_F(ObjectBaseTest, HostServicesAndTheirAbsence)
{
    EXPECT_EQ(b.GetLang("Hello"), "<Hello>");
    EXPECT_EQ(b.FullPath("img/a.png"), "/themes/T/img/a.png");
    EXPECT_EQ(b.ShortPath("/themes/T/img/a.png"), "img/a.png");
    // An empty path stays empty and does not turn into the theme's folder.
    EXPECT_EQ(b.FullPath(""), "");
    EXPECT_EQ(b.GetLabel("Clock.time"), "12:30");
    EXPECT_EQ(b.GetRootPath(), "/themes/T/");

    auto gone = std::make_unique<FakeSceneHost>();
    TestBehaviour orphan(gone.get(), &control);
    gone.reset(); // a host that went away is no host
    EXPECT_EQ(orphan.iw(), nullptr);
    // Without a host the services hand their argument back unchanged, whereas a label, which has
    // no such fallback, reads empty.
    EXPECT_EQ(orphan.GetLang("Hello"), "Hello");
    EXPECT_EQ(orphan.FullPath("a.png"), "a.png");
    EXPECT_EQ(orphan.GetLabel("Clock.time"), "");
    orphan.DoAction("Act");
    orphan.SetBindingDataSource("${Clock.time}");
    EXPECT_TRUE(orphan.bindDsList().isEmpty());
    EXPECT_TRUE(orphan.shown.isEmpty()); // no host: nothing is bound or shown
}

TEST_F(ObjectBaseTest, NameAndEvents)
{
    EXPECT_EQ(b.name(), "Obj1");
    b.setName("Renamed_2");
    EXPECT_EQ(control.name(), "Renamed_2");
    // A name with a space or "!" is refused and the old one stays, as is one starting with a
    // digit, like "1st" below.
    b.setName("bad name!");
    EXPECT_EQ(control.name(), "Renamed_2");

    // A plain QObject has no control name, so the object base falls back to objectName, under the
    // same naming rule.
    QObject plain;
    TestBehaviour onPlain(&host, &plain);
    onPlain.setName("Source1");
    EXPECT_EQ(plain.objectName(), "Source1");
    onPlain.setName("1st");
    EXPECT_EQ(plain.objectName(), "Source1");

    EXPECT_EQ(b.Events(), QStringList({"onLoad"}));
    EXPECT_TRUE(b.IsAnimationCmd("anything"));
    EXPECT_EQ(b.GetCmdList(), "");
}

TEST_F(ObjectBaseTest, SavingWritesTheName)
{
    JsonNode js(JsonNode::Kind::Object);
    b.SavePropertys(&js);
    // Stops the test here if the member is missing, since the next line uses the pointer.
    ASSERT_TRUE(js.find("name"));
    EXPECT_EQ(js.find("name")->toText(), "Obj1");
}

#include "ObjectBaseTest.moc"
