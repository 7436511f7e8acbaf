/*
 * Checks how a type name becomes a live object: kinds are registered, created by name in any
 * letter case, refused when their descriptor cannot serve, and looked up again from the object
 * they made. The fixture fills the shared registries before each of its tests and empties them
 * afterwards, so no test sees the kinds of another. Small fake classes give it a control with a
 * behaviour, a data source with a behaviour and controls without one. Two global flags carry the
 * order of destruction out of the destructors.
 */
#include "platform/ui/Control.h"
#include "scene/KindRegistry.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;
using vt::ui::ClassCategory;
using vt::ui::ClassRegistry;
using vt::ui::Control;

namespace {

// Both flags are globals because the objects that set them no longer exist when the test looks.
bool g_behaviourGone = false;     // set by the text behaviour's destructor
bool g_goneBeforeControl = false; // what the text control saw in its destructor

// One set of overrides that do nothing, usable on top of the rectangle branch as well as the data
// source branch, so the tests deal only with identity and lifetime.
template <class Branch>
class FakeBehaviour : public Branch
{
public:
    using Branch::Branch;
    void UpdateBindingValue(QObject *) override {}
    void RemoveBindDs(QObject *) override {}
    bool DoDelayCmd(QObject *, const QString &, const TCmdParams &, float) override { return false; }
    bool DoCmd(QObject *, const QString &, const TCmdParams &) override { return false; }
    QString GetCmdList() override { return {}; }
    QString GetPropList() override { return {}; }
    bool IsAnimationCmd(const QString &) override { return false; }
};

class TextBehaviour : public FakeBehaviour<YRectangleBase>
{
public:
    using FakeBehaviour::FakeBehaviour;
    ~TextBehaviour() override { g_behaviourGone = true; }
};

} // namespace

class TextControl : public Control
{
    Q_OBJECT
public:
    explicit TextControl(QObject *owner = nullptr) : Control(owner) {}
    // This body runs before ~QObject deletes the children. A behaviour kept as a child of the
    // control would still be alive here, and the flag would stay false.
    ~TextControl() override { g_goneBeforeControl = g_behaviourGone; }
};

class TextKind : public YKind<TextControl, TextBehaviour>
{
    Q_OBJECT
public:
    using YKind::YKind;
};

class FakeSource : public QObject
{
    Q_OBJECT
public:
    // Accepts an owner as the controls do but does not pass it on, so the object has no parent and
    // whoever created it has to delete it.
    explicit FakeSource(QObject *owner = nullptr) { Q_UNUSED(owner); }
};

// Pairs a behaviour with a plain QObject, to show that a kind need not be a control.
class WeatherKind : public YKind<FakeSource, FakeBehaviour<YDataSourceBase>>
{
    Q_OBJECT
public:
    using YKind::YKind;
};

// Registered as a kind without any behaviour: it has a type name, yet the behaviour lookups return
// null for it.
class PagerControl : public Control
{
    Q_OBJECT
public:
    using Control::Control;
};

class Layer3DControl : public Control
{
    Q_OBJECT
public:
    using Control::Control;
};

// Serves in two roles: as the framework class "Rectangle" and as a valid class for the descriptors
// the tests build.
class PlainControl : public Control
{
    Q_OBJECT
public:
    using Control::Control;
};

class KindRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Goes into the framework's registry, not the kind registry. That is why "Rectangle"
        // cannot be created as a kind and why its name is refused for one.
        ClassRegistry::instance().registerClass<PlainControl>(ClassCategory::Control, QStringLiteral("Rectangle"));
        ASSERT_TRUE(KindRegistry::Register<TextKind>(QStringLiteral("Text")));
        ASSERT_TRUE(KindRegistry::Register<WeatherKind>(QStringLiteral("WeatherData"), KindCategory::DataSource));
        ASSERT_TRUE(KindRegistry::Register<PagerControl>(QStringLiteral("YViewPager"), KindCategory::Container));
        // The spaces are trimmed on registration; the kind is listed as "Layer3D" and found as
        // "layer3d".
        ASSERT_TRUE(KindRegistry::Register<Layer3DControl>(QStringLiteral(" Layer3D ")));
    }
    void TearDown() override
    {
        // The registries outlive the fixture. The framework class needs its own removal below,
        // since this call clears only the kinds.
        KindRegistry::UnregisterAll();
        ClassRegistry::instance().unregisterClass(ClassCategory::Control, QStringLiteral("Rectangle"));
    }
};

TEST_F(KindRegistryTest, TypeNamesInAnyLetterCase)
{
    struct Case {
        const char *type;
        const char *kind; // empty: nothing is created
    };
    const Case cases[] = {
        {"Text", "Text"},
        {"text", "Text"},
        {" TEXT ", "Text"},
        {"layer3d", "Layer3D"},
        {"yViewPager", "YViewPager"},
        {"weatherdata", "WeatherData"},
        {"animateimage", ""}, // a kind whose class is not registered (yet)
        {"Rectangle", ""},    // a framework control class, not an object kind
        {"BlurEffect", ""},
        {"", ""},
    };
    QObject owner;
    for (const Case &c : cases) {
        // The smart pointer deletes the object at the end of each round, which also takes it off
        // the owner's list of children, so the owner does not delete it again.
        std::unique_ptr<QObject> obj(KindRegistry::Create(QString::fromUtf8(c.type), &owner));
        // A type that creates nothing gives a null object, whose type name is empty and so matches
        // the empty column of the table.
        EXPECT_EQ(KindRegistry::TypeNameOf(obj.get()), QString::fromUtf8(c.kind)) << c.type;
        EXPECT_EQ(obj != nullptr, *c.kind != 0) << c.type;
        // Null for the pager and the layer, which have no behaviour, so the checks inside run for
        // the text and weather kinds only.
        if (YObjectBase *b = GetYObjectBase(obj.get())) {
            EXPECT_EQ(b->obj(), obj.get()) << c.type;
            EXPECT_EQ(b->GetObject(), obj.get()) << c.type;
            EXPECT_NE(b->parent(), obj.get()) << c.type; // not a child of its control
        }
    }
    // In the order they were registered, spelt as registered.
    EXPECT_EQ(KindRegistry::RegisteredNames(),
              (QStringList{QStringLiteral("Text"), QStringLiteral("WeatherData"), QStringLiteral("YViewPager"),
                           QStringLiteral("Layer3D")}));
}

TEST_F(KindRegistryTest, ARefusedKindIsSaidNotDropped)
{
    struct Case {
        const char *what;
        KindDescriptor descriptor;
    };
    // Starts from a complete descriptor and takes away one part, so the refusal can only come from
    // that part.
    KindDescriptor noFactory = KindDescriptor::Of<PlainControl>(QStringLiteral("Bare"));
    noFactory.factory = nullptr;
    KindDescriptor noClass = KindDescriptor::Of<PlainControl>(QStringLiteral("Classless"));
    noClass.meta = nullptr;
    const Case cases[] = {
        {"a framework control's name", KindDescriptor::Of<PlainControl>(QStringLiteral("rectangle"))},
        {"no name", KindDescriptor::Of<PlainControl>(QStringLiteral("  "))},
        {"a name of two words", KindDescriptor::Of<PlainControl>(QStringLiteral("My Kind"))},
        {"a name that is a path", KindDescriptor::Of<PlainControl>(QStringLiteral("../Kind"))},
        {"no factory", noFactory},
        {"no class", noClass},
    };
    // Taken beforehand to prove that a refused registration leaves the list as it was.
    const QStringList before = KindRegistry::RegisteredNames();
    for (const Case &c : cases) {
        EXPECT_FALSE(KindRegistry::Register(c.descriptor)) << c.what;
        EXPECT_TRUE(KindRegistry::LastRefusal().contains(c.descriptor.typeName.trimmed())) << c.what;
        // Needed besides the check above: for the name of only spaces the trimmed text is empty,
        // and every string contains the empty string.
        EXPECT_FALSE(KindRegistry::LastRefusal().isEmpty()) << c.what;
    }
    EXPECT_EQ(KindRegistry::RegisteredNames(), before);
    EXPECT_EQ(KindRegistry::Create(QStringLiteral("Rectangle"), nullptr), nullptr);

    // Any other name is a kind of its own, found by its descriptor; the
    // same name again replaces it in its place.
    KindDescriptor extra = KindDescriptor::Of<PlainControl>(QStringLiteral("Gauge"));
    extra.icon = QStringLiteral("Controls/Gauge.png");
    extra.frames = {QStringLiteral("TFmGauge")};
    ASSERT_TRUE(KindRegistry::Register(extra));
    // A registration that succeeds also clears the refusal left by the failed ones.
    EXPECT_TRUE(KindRegistry::LastRefusal().isEmpty());
    std::unique_ptr<QObject> gauge(KindRegistry::Create(QStringLiteral("gauge"), nullptr));
    ASSERT_NE(KindRegistry::DescriptorOf(gauge.get()), nullptr);
    EXPECT_EQ(KindRegistry::DescriptorOf(gauge.get())->frames, QStringList{QStringLiteral("TFmGauge")});
    extra.icon.clear();
    ASSERT_TRUE(KindRegistry::Register(extra));
    // "Gauge" was registered twice but is listed once, at its old place; the icon, empty on the
    // next line, shows that the second descriptor is the one in force.
    EXPECT_EQ(KindRegistry::RegisteredNames(), before + QStringList{QStringLiteral("Gauge")});
    EXPECT_TRUE(KindRegistry::Find(QStringLiteral("GAUGE"))->icon.isEmpty());
}

TEST(KindNames, WriterLowerCasesTheFirstLetter)
{
    // Only the first letter changes, so "GIF" is written "gIF" and not "gif".
    const std::pair<const char *, const char *> cases[] = {
        {"Layer3D", "layer3D"}, {"AnimateImage", "animateImage"}, {"YViewPager", "yViewPager"},
        {"GIF", "gIF"},         {"Text", "text"},                 {"", ""},
    };
    for (const auto &[name, written] : cases)
        EXPECT_EQ(KindRegistry::WriterName(QString::fromUtf8(name)), QString::fromUtf8(written)) << name;
    // This test has no fixture, so it registers the kinds it needs and has to clear them itself at
    // the end. The loop checks the way back: "gIF" leads to "GIF" again.
    ASSERT_TRUE(KindRegistry::Register<PlainControl>(QStringLiteral("AnimateImage")));
    ASSERT_TRUE(KindRegistry::Register<PlainControl>(QStringLiteral("GIF")));
    for (const QString &n : KindRegistry::RegisteredNames())
        EXPECT_EQ(KindRegistry::CanonicalName(KindRegistry::WriterName(n)), n);
    KindRegistry::UnregisterAll();
}

TEST_F(KindRegistryTest, LookupsFromAnObjectToItsBehaviour)
{
    std::unique_ptr<QObject> text(KindRegistry::Create(QStringLiteral("Text"), nullptr));
    std::unique_ptr<QObject> weather(KindRegistry::Create(QStringLiteral("WeatherData"), nullptr));
    std::unique_ptr<QObject> pager(KindRegistry::Create(QStringLiteral("YViewPager"), nullptr));
    QObject plain;
    struct Case {
        const char *what;
        QObject *obj;
        bool base, control, dataSource, rectangle;
    };
    // The text kind answers as control and rectangle, the weather kind only as data source.
    // Objects without a behaviour, and null, give null from each lookup and do not fail.
    const Case cases[] = {
        {"Text", text.get(), true, true, false, true},
        {"WeatherData", weather.get(), true, false, true, false},
        {"YViewPager", pager.get(), false, false, false, false},
        {"plain object", &plain, false, false, false, false},
        {"none", nullptr, false, false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetYObjectBase(c.obj) != nullptr, c.base) << c.what;
        EXPECT_EQ(IsYObject(c.obj), c.base) << c.what;
        EXPECT_EQ(GetYControlBase(c.obj) != nullptr, c.control) << c.what;
        EXPECT_EQ(GetYDataSourceBase(c.obj) != nullptr, c.dataSource) << c.what;
        EXPECT_EQ(AsYRectangleBase(c.obj) != nullptr, c.rectangle) << c.what;
    }
}

TEST_F(KindRegistryTest, FreeingAKindFreesItsBehaviourFirst)
{
    // Other tests destroy text kinds too and leave the flags set, so they are cleared before the
    // object under test is made.
    g_behaviourGone = g_goneBeforeControl = false;
    QObject *text = KindRegistry::Create(QStringLiteral("Text"), nullptr);
    // A QPointer turns null when its object is destroyed, so it can be asked after the delete.
    QPointer<YObjectBase> behaviour = GetYObjectBase(text);
    ASSERT_TRUE(behaviour);
    delete text;
    EXPECT_TRUE(g_goneBeforeControl);
    EXPECT_FALSE(behaviour);
}

TEST(BindingTags, Table)
{
    // The answer is true when both "${" and "}" occur, in either order: "} before ${" counts
    // although it holds no complete tag.
    const std::pair<const char *, bool> cases[] = {
        {"${Clock.time}", true},     {"Now: ${Clock.time} o'clock", true},
        {"} before ${", true},       {"${unclosed", false},
        {"closed only }", false},    {"$ {spaced}", false},
        {"", false},                 {"plain", false},
    };
    for (const auto &[text, tags] : cases)
        EXPECT_EQ(HasBindingTags(QString::fromUtf8(text)), tags) << text;
}

TEST_F(KindRegistryTest, OwnerLayer3DOfASelection)
{
    std::unique_ptr<QObject> layer(KindRegistry::Create(QStringLiteral("Layer3D"), nullptr));
    auto *layer3d = static_cast<Control *>(layer.get());
    auto *child = new PlainControl;
    // Builds the chain selection, child, layer, so that finding the layer from the selection takes
    // two steps upwards.
    child->setParentControl(layer3d);
    auto *selection = new PlainControl;
    selection->setParentControl(child);
    PlainControl loose;
    EXPECT_EQ(FindOwnerLayer3D(selection), layer3d);
    EXPECT_EQ(FindOwnerLayer3D(child), layer3d);
    EXPECT_EQ(FindOwnerLayer3D(layer3d), nullptr); // the walk starts above the selection
    EXPECT_EQ(FindOwnerLayer3D(&loose), nullptr);
    EXPECT_EQ(FindOwnerLayer3D(nullptr), nullptr);
}

#include "KindRegistryTest.moc"
