// Memory a loaded theme takes per object: for each kind, a theme of 1,000
// objects of that kind is loaded as the runtime loads it and as the designer
// does, and the heap the load adds over an empty theme is printed in KB per
// object, the runtime's as the median of a few loads with their spread, and
// beside it the aim for the kinds that have one.
//   bench_themes_objects [objects] [loads]   default 1,000 objects, 3 loads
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

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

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
    const char *label;   // as the output names it
    double aimKb;        // at most this many KB per object in the runtime; 0: no aim
};

// Texts, pictures and layers are what large themes are made of.
constexpr double kAimKb = 12;

const Kind kKinds[] = {
    {"text", R"("text":"Card 12","font.size":20,"font.color":"255,255,255,255","onClick":"tap")", "texts", kAimKb},
    {"image", R"("src":"images/tile.png","wrapMode":2,"onClick":"tap")", "pictures", kAimKb},
    {"layer", R"("opacity":0.9,"onClick":"tap")", "layers", kAimKb},
    {"animateImage", R"("src":"images/tile.png","frameCount":1)", "animated pictures", 0},
    {"layer3D", R"("onClick":"tap")", "3D layers", 0},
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
    const int loads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    InitPaths();
    QDir().mkpath(home.path() + QStringLiteral("/prog/Res"));
    SetExePath(home.path() + QStringLiteral("/prog/"));
    LoadCfg();
    if (!writeTheme(ThemesPath(), QStringLiteral("Empty"), nullptr, 0))
        return 1;
    std::printf("memory     heap added per object (%s build, %d objects per kind, runtime: median of %d loads, "
                "spread max - min; aim: at most %.0f KB per object for texts, pictures and layers)\n",
                VT_BUILD_TYPE, count, loads, kAimKb);
    bool allMet = true;
    for (const Kind &kind : kKinds) {
        const QString name = QStringLiteral("Many_") + QLatin1String(kind.type);
        if (!writeTheme(ThemesPath(), name, &kind, count))
            return 1;
        // The first load of a kind also fills caches of the kind's class.
        loadedKb(name, false);
        std::vector<double> runtime;
        for (int i = 0; i < loads; ++i)
            runtime.push_back(loadedKb(name, false) / count);
        std::sort(runtime.begin(), runtime.end());
        const double median = runtime[runtime.size() / 2];
        const double spread = runtime.back() - runtime.front();
        const double designer = loadedKb(name, true) / count;
        QByteArray verdict = "no aim";
        if (kind.aimKb > 0) {
            const bool met = median <= kind.aimKb;
            allMet = allMet && met;
            verdict = QStringLiteral("aim %1 KB: %2").arg(kind.aimKb).arg(met ? u"met" : u"missed").toUtf8();
        }
        std::printf("memory     %-18s runtime %6.2f KB per object (spread %.2f), designer %6.2f KB; %s\n",
                    kind.label, median, spread, designer, verdict.constData());
    }
    std::printf("memory     aim for texts, pictures and layers: %s\n", allMet ? "met" : "missed");
    SettingIni().close();
    return 0;
}
