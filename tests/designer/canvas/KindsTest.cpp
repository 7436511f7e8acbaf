// The designer knows the kinds only through their descriptors: every
// registered kind is offered in the component box with its picture and has
// the frames it names, and a kind registered by one descriptor, with no
// other line anywhere, is added from the box, shown in the tree and the
// strip with its picture, edited in the panel and saved with its kind.
#include "designer/tree/SmallTheme.h"

#include "datasources/DataSource.h"
#include "designer/canvas/ComponentBox.h"
#include "designer/frames/FrameRegistry.h"
#include "designer/frames/Propertys.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "scene/KindRegistry.h"

#include "themes/ProgramConfig.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {

// A data source of this test only: one label that counts its refreshes.
class TvtCounterData : public TvtDataSource
{
    Q_OBJECT

public:
    using TvtDataSource::TvtDataSource;
    // The base runs first, then the count is raised before it is written, so the first refresh
    // sets "count" to "1" and the second to "2".
    void UpdateLabels() override
    {
        TvtDataSource::UpdateLabels();
        SetLabel(QStringLiteral("count"), QString::number(++m_count));
    }
    // The second test relies on this number twice: a new source must report 250 as its interval,
    // and the saved layout must then hold no interval entry.
    int DefaultInterval() const override { return 250; }

private:
    int m_count = 0;
};

// Ties the type name to TvtCounterData through the template argument; the class adds nothing but
// its descriptor.
class YCounterData : public TvtDataSourceKind<TvtCounterData>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static vt::scene::KindDescriptor Describe()
    {
        auto d = vt::scene::KindDescriptor::Of<YCounterData>(QStringLiteral("CounterData"),
                                                             vt::scene::KindCategory::DataSource);
        // Borrows a picture that CounterKind copies from the DataSources folder, so the test needs
        // no image of its own. The path is relative to the images folder.
        d.icon = QStringLiteral("DataSources/SysInfoData.png");
        return d;
    }
};

// Registered before the form fills its box, gone after the test; the
// program's pictures beside the program.
struct CounterKind
{
    // Failures here are EXPECTs, so the constructor runs on and reports each one. A refused
    // registration also prints the registry's reason.
    CounterKind()
    {
        const QString shipped = QStringLiteral(VT_SOURCE_DIR "/resources/Designer/Res/Images/");
        for (const QString &folder : {QStringLiteral("Controls"), QStringLiteral("DataSources")}) {
            // QFile::copy creates no folders, so the target has to exist before the loop below.
            QDir().mkpath(DesignerImagesPath() + folder);
            // QFile::copy returns false when the target exists, so the images folder must not yet
            // hold pictures of these names when a test starts.
            for (const QString &f : QDir(shipped + folder).entryList({QStringLiteral("*.png")}, QDir::Files))
                EXPECT_TRUE(QFile::copy(shipped + folder + QLatin1Char('/') + f,
                                        DesignerImagesPath() + folder + QLatin1Char('/') + f));
        }
        EXPECT_TRUE(RegisterThemeClasses());
        EXPECT_TRUE(vt::scene::KindRegistry::Register(YCounterData::Describe()))
            << vt::scene::KindRegistry::LastRefusal().toStdString();
    }
    // The registry is reached through static calls and outlives the fixture. Each test registers
    // the kind anew, so the name here must match the one in Describe().
    ~CounterKind() { vt::scene::KindRegistry::Unregister(QStringLiteral("CounterData")); }
};

// Matches the type name kept under Qt::UserRole, not the text the user sees. Returns the first
// match, or null when the box has none, which the container check relies on.
QListWidgetItem *boxItem(QListWidget *box, const QString &type)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->item(i)->data(Qt::UserRole).toString() == type)
            return box->item(i);
    return nullptr;
}

// Members are built in the order declared and destroyed in reverse: the kind is registered before
// the form exists and removed only after the form is gone. Keep counter between env and small.
class Kinds : public ::testing::Test
{
protected:
    DesignerFixture env;
    CounterKind counter;
    SmallThemeForm small{env};
    designer::TFrmQuillmark &form() { return *small.form; }
};

} // namespace

TEST_F(Kinds, EveryRegisteredKindIsInTheBoxWithItsPictureAndFrames)
{
    QStringList frameNames;
    for (const vt::frames::TFrameClass &c : vt::frames::PropertyFrameClasses())
        frameNames << c.name;
    int offered = 0;
    for (const vt::scene::KindDescriptor &d : vt::scene::KindRegistry::Descriptors()) {
        SCOPED_TRACE(d.typeName.toStdString());
        for (const QString &frame : d.frames)
            EXPECT_TRUE(frameNames.contains(frame)) << frame.toStdString();
        // Containers must be in neither box, and they skip the count that is compared with the box
        // rows below.
        if (d.category == vt::scene::KindCategory::Container) {
            EXPECT_EQ(boxItem(form().lboxControl(), d.typeName), nullptr);
            EXPECT_EQ(boxItem(form().lboxDataSource(), d.typeName), nullptr);
            continue;
        }
        QListWidget *box = d.category == vt::scene::KindCategory::Control ? form().lboxControl()
                                                                          : form().lboxDataSource();
        QListWidgetItem *item = boxItem(box, d.typeName);
        // Ends the whole test, not just this turn of the loop, because the next line dereferences
        // the item.
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->icon().isNull());
        ++offered;
    }
    // Each offered kind was found in its box, so equal totals rule out surplus rows, such as a
    // kind listed twice or a row without a registered kind.
    EXPECT_EQ(offered, form().lboxControl()->count() + form().lboxDataSource()->count());
    // The box keeps its order whatever the order of registration.
    EXPECT_EQ(designer::ComponentControlTypes().mid(0, 8),
              (QStringList{"Image", "Text", "Layer", "Layer3D", "AnimateImage", "GIF", "SwimLayer", "Spectrum"}));
    EXPECT_EQ(designer::ComponentDataSourceTypes(),
              (QStringList{"DateTimeData", "WeatherData", "SysInfoData", "ShortcutData", "SpectrumData",
                           "CounterData"}));
}

TEST_F(Kinds, AKindOfOneDescriptorIsAddedShownEditedAndSaved)
{
    designer::TDesignTreeItem *node = designer::AddNewDS(form(), QStringLiteral("CounterData"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("CounterData1"));
    EXPECT_EQ(node->parent(), form().dataSourcesNode());
    EXPECT_FALSE(node->icon(0).isNull());
    QListWidgetItem *strip = nullptr;
    for (int i = 0; i < form().lboxDS()->count(); ++i)
        if (form().lboxDS()->item(i)->text() == QStringLiteral("CounterData1"))
            strip = form().lboxDS()->item(i);
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->icon().isNull());

    // The cast gives null for a missing object as well as for one of another class, so the assert
    // below covers both.
    auto *source = qobject_cast<TvtDataSource *>(node->object.data());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Interval(), 250);
    form().propertyPanel()->InitAllFM(source);
    // Describe() sets no frames, yet the panel is expected to show exactly this one for the
    // source.
    EXPECT_EQ(form().propertyPanel()->VisibleFrames(), QStringList{QStringLiteral("TFmYDsBase")});

    // From here on the source is looked up again by name, in the file and in the loader; node,
    // strip and source from before the reload are not used.
    small.saveAndReload();
    auto layout = JsonNode::loadFile(ResolvePathCase(CurThemePath() + QStringLiteral("layout.jui")));
    ASSERT_TRUE(layout);
    // Points into the tree that layout owns, so it is valid only while layout lives.
    const JsonNode *saved = nullptr;
    for (const auto &e : layout->find(QStringLiteral("dataSource"))->items())
        if (e->find(QStringLiteral("name")) && e->find(QStringLiteral("name"))->toText() == QLatin1String("CounterData1"))
            saved = e.get();
    ASSERT_NE(saved, nullptr);
    // The file spells the type with a small first letter: CounterData is saved as counterData.
    EXPECT_EQ(saved->find(QStringLiteral("type"))->toText(), QStringLiteral("counterData"));
    EXPECT_EQ(saved->find(QStringLiteral("interval")), nullptr) << "its kind's own interval is left out";
    // The cast to the test's own class shows that the reload built the source from its registered
    // kind, not just as some TvtDataSource.
    EXPECT_NE(qobject_cast<TvtCounterData *>(form().ThemeLoader()->GetDSbyName(QStringLiteral("CounterData1"))),
              nullptr);
}

#include "KindsTest.moc"
