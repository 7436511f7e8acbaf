// Memory a loaded theme takes per object: for each kind, a theme of 1,000
// objects of that kind is loaded as the runtime loads it and as the designer
// does, and the heap the load adds over an empty theme is printed per 1,000
// objects.
//   bench_themes_objects [objects]     default 1,000 objects per kind
// The designer keeps, besides the scene, what the layout held as read (to
// write it back on save); the runtime keeps only the scene.
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace {

// Heap in use: small blocks and mapped ones.
double heapKb()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1024.0;
}

struct Kind
{
    const char *type;
    const char *members; // JSON members beyond type, name and geometry
};

const Kind kKinds[] = {
    {"text", R"("text":"Card 12","font.size":20,"font.color":"255,255,255,255","onClick":"tap")"},
    {"image", R"("src":"images/tile.png","wrapMode":2,"onClick":"tap")"},
    {"layer", R"("opacity":0.9,"onClick":"tap")"},
    {"animateImage", R"("src":"images/tile.png","frameCount":1)"},
    {"layer3D", R"("onClick":"tap")"},
};

bool writeTheme(const QString &themes, const QString &name, const Kind *kind, int count)
{
    const QString folder = themes + name + QLatin1Char('/');
    QDir().mkpath(folder + QStringLiteral("images"));
    QImage tile(64, 64, QImage::Format_ARGB32);
    tile.fill(Qt::darkCyan);
    tile.save(folder + QStringLiteral("images/tile.png"));
    QByteArray controls;
    for (int i = 0; kind && i < count; ++i) {
        if (i)
            controls += ',';
        controls += QStringLiteral(R"({"type":"%1","name":"O%2","left":%3,"top":%4,"width":90,"height":40,%5})")
                        .arg(QLatin1String(kind->type))
                        .arg(i)
                        .arg((i % 20) * 95)
                        .arg((i / 20) * 45)
                        .arg(QLatin1String(kind->members))
                        .toUtf8();
    }
    const QByteArray layout = R"({"layout":{"pages":{"page1":{"controls":[)" + controls
                              + R"(]}}},"actions":{"tap":{"enabled":true,"commands":[]}}})";
    const QByteArray vnt = R"({"name":"Bench","width":1920,"height":1080,"ratio":"16:9"})";
    QFile l(folder + QStringLiteral("layout.jui")), v(folder + QStringLiteral("theme.vnt"));
    return l.open(QIODevice::WriteOnly) && l.write(layout) == layout.size() && v.open(QIODevice::WriteOnly)
           && v.write(vnt) == vnt.size();
}

// Heap added by loading the theme, over the empty theme, in KB.
double loadedKb(const QString &name, bool designer)
{
    SetDesignerBuild(designer);
    vt::ui::Scene scene;
    auto *root = new vt::ui::Layout;
    root->setWidth(1920);
    root->setHeight(1080);
    scene.addItem(root);
    double added = 0;
    {
        TThemeLoader loader(nullptr, QString(), root, designer, 1920, 1080);
        loader.messageSink = [](const QString &) {};
        loader.summarySink = [](const QString &) {};
        loader.loadTheme(QStringLiteral("Empty"));
        const double before = heapKb();
        loader.loadTheme(name);
        added = heapKb() - before;
    }
    delete root;
    SetDesignerBuild(false);
    return added;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    InitPaths();
    QDir().mkpath(home.path() + QStringLiteral("/prog/Res"));
    SetExePath(home.path() + QStringLiteral("/prog/"));
    LoadCfg();
    if (!writeTheme(ThemesPath(), QStringLiteral("Empty"), nullptr, 0))
        return 1;
    std::printf("memory     heap added per 1,000 objects (%s build, %d objects per kind)\n", VT_BUILD_TYPE, count);
    for (const Kind &kind : kKinds) {
        const QString name = QStringLiteral("Many_") + QLatin1String(kind.type);
        if (!writeTheme(ThemesPath(), name, &kind, count))
            return 1;
        // The first load of a kind also fills caches of the kind's class.
        loadedKb(name, false);
        const double runtime = loadedKb(name, false) * 1000.0 / count;
        const double designer = loadedKb(name, true) * 1000.0 / count;
        std::printf("memory     %-13s runtime %7.0f KB, designer %7.0f KB per 1,000 objects\n", kind.type, runtime,
                    designer);
    }
    SettingIni().close();
    return 0;
}
