/*
 * Writes a small theme called Pick to the themes folder and loads it into a scene, so that tests
 * can give a picker real objects and sources. The constructor registers the source kinds, writes
 * the files and then runs the loader, and lookups by name go through that loader. The files land
 * under ThemesPath(), so a DesignerFixture has to exist first and outlive this object.
 */
#pragma once
// A theme loaded in edit mode for the pickers: a text, a picture, a clock,
// a launcher shortcut and a weather source whose labels the tests set.
#include "datasources/DataSource.h"
#include "datasources/DataSourceKinds.h"
#include "designer/DesignerTestFixture.h"
#include "foundation/EditMode.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/KindRegistry.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeLoader.h"

#include <gtest/gtest.h>

#include <memory>

// Stands in for the weather source where none is registered: the pickers
// only need its type name and its labels.
class FakeWeatherSource : public TvtDataSource
{
    Q_OBJECT
public:
    using TvtDataSource::TvtDataSource;
};

class YFakeWeather : public vt::scene::YKind<FakeWeatherSource, TvtDataSourceBehaviour>
{
    Q_OBJECT
public:
    using YKind::YKind;
};

class PickerTheme
{
public:
    PickerTheme()
    {
        RegisterDataSourceKinds();
        // The registry is shared by the whole process, so the fake kind is added only once,
        // however many PickerTheme objects are made.
        if (!vt::scene::KindRegistry::IsRegistered(QStringLiteral("WeatherData"))) {
            EXPECT_TRUE(vt::scene::KindRegistry::Register<YFakeWeather>(QStringLiteral("WeatherData"),
                                                                        vt::scene::KindCategory::DataSource))
                << vt::scene::KindRegistry::LastRefusal().toStdString();
        }
        WriteTestFile(ThemesPath() + QStringLiteral("Pick/theme.vnt"),
                      R"({"name": "Pick", "width": 400, "height": 300, "pageCount": 1})");
        WriteTestFile(ThemesPath() + QStringLiteral("Pick/layout.jui"), R"({
  "layout": {"pages": {"page1": {"controls": [
    {"type": "text", "name": "Title", "left": 20, "top": 10, "width": 200, "height": 30, "text": "Hello"},
    {"type": "image", "name": "Logo", "left": 40, "top": 80, "width": 80, "height": 80}
  ]}}},
  "dataSource": [
    {"type": "weatherData", "name": "Weather1"},
    {"type": "shortcutData", "name": "Launch"},
    {"type": "dateTimeData", "name": "Clock"}
  ]
})");
        root = new vt::ui::Layout;
        root->setWidth(400);
        root->setHeight(300);
        scene.addItem(root);
        // The size matches the root's and the one in theme.vnt, 400 by 300.
        loader = std::make_unique<TThemeLoader>(nullptr, QString(), root, true, 400, 300);
        loader->messageSink = [](const QString &) {};
        loader->loadTheme(QStringLiteral("Pick"));
    }
    ~PickerTheme()
    {
        // The loader was given the root, so it goes first, while the root still exists.
        loader.reset();
        delete root;
    }
    PickerTheme(const PickerTheme &) = delete;
    PickerTheme &operator=(const PickerTheme &) = delete;

    QObject *object(const char *name) const { return loader->FindObject(QString::fromLatin1(name)); }
    // Gives null when the name belongs to something other than a data source, such as "Title".
    TvtDataSource *source(const char *name) const
    {
        return qobject_cast<TvtDataSource *>(loader->FindObject(QString::fromLatin1(name)));
    }

    vt::ui::Scene scene;
    vt::ui::Layout *root = nullptr;
    std::unique_ptr<TThemeLoader> loader;
};
