// Time to show the property panel for a newly selected object: a text, a
// picture and a 3D layer, each selected after another object was shown.
// The first selection of the run also makes the 52 frames; it is reported
// on its own. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build-release/bin/bench_designer_panel
#include "designer/frames/FramesHost.h"
#include "designer/frames/Propertys.h"
#include "foundation/EditMode.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/KindRegistry.h"
#include "themes/ThemeLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Switches one property panel between objects of different kinds and times each switch until its
// events are handled. BenchHost takes the designer's place: it hands out the loader, and its other
// overrides do nothing or return an empty or unchanged value, so they add next to nothing to the
// figures. The loader has to exist before the objects are created, and the first selection is
// timed apart from the rounds so that its one-off cost stays out of the medians.
class BenchHost : public vt::frames::IFramesHost
{
public:
    TThemeLoader *ThemeLoader() override { return loader; }
    QIcon SelectedNodeIcon() override { return {}; }
    void UpdateTreeNodeByObj(QObject *) override {}
    void UpdateSelection(QObject *) override {}
    void InvalidateDesigner() override {}
    void ShowMessage(const QString &) override {}
    void ShowSelectColor(vt::frames::TColorButton *) override {}
    void ShowTagPicker(QWidget *, QLineEdit *, QPlainTextEdit *) override {}
    QString ShowFontManager(const QString &f, QWidget *, const std::function<void(const QString &)> &) override
    {
        return f;
    }
    QStringList ScriptFunctions() override { return {}; }
    QString ImportPicture(QWidget *) override { return {}; }
    // Not owned. It is null until main sets it, which must happen before the panel is made with
    // this host.
    TThemeLoader *loader = nullptr;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SetDesignerBuild(true);

    vt::ui::Scene scene;
    auto *root = new vt::ui::Layout;
    root->setWidth(1280);
    root->setHeight(720);
    scene.addItem(root);
    // the loader registers the kinds and effects, and hosts the objects
    TThemeLoader loader(nullptr, QString(), root, true, 1280, 720);

    // All objects get the same parent and bounds, so the figures differ by kind and not by
    // geometry. The type must name a registered kind that is a Control, as the cast result is used
    // directly.
    auto make = [&](const char *type, const char *name) {
        auto *c = qobject_cast<vt::ui::Control *>(vt::scene::KindRegistry::Create(QString::fromLatin1(type), &loader));
        c->setName(QString::fromLatin1(name));
        c->setParentControl(root);
        c->setBounds(10, 10, 200, 100);
        return c;
    };
    vt::ui::Control *text = make("Text", "Text1");
    vt::ui::Control *image = make("Image", "Image1");
    vt::ui::Control *layer3d = make("Layer3D", "Layer3D1");
    // This layer is not timed in the rounds; it is the object shown before each sample, so that
    // every timed selection is a real change.
    vt::ui::Control *layer = make("Layer", "Layer1");

    BenchHost host;
    host.loader = &loader;
    // Declared after the host and the loader, so it is destroyed before them.
    vt::frames::TFmPropertys panel(&host);
    panel.resize(250, 700);
    panel.show();

    QTextStream out(stdout);
    out << "Property panel: time to show a newly selected object (" << VT_BUILD_TYPE << " build)\n";
    QElapsedTimer t;
    t.start();
    panel.InitAllFM(layer);
    QCoreApplication::processEvents();
    out << QStringLiteral("  first selection (makes the frames): %1 ms\n").arg(t.nsecsElapsed() / 1e6, 0, 'f', 2);

    const int rounds = 60;
    struct Kind
    {
        const char *name;
        vt::ui::Control *obj;
        std::vector<double> ms;
    };
    std::vector<Kind> kinds = {{"text", text, {}}, {"picture", image, {}}, {"3D layer", layer3d, {}}};
    // The kinds take turns within a round, so a change in the machine's speed meets all three
    // alike.
    for (int r = 0; r < rounds; ++r)
        for (Kind &k : kinds) {
            panel.InitAllFM(layer); // another object was shown before
            QCoreApplication::processEvents();
            // Restarted only once the events of the switch to the layer are handled, which keeps
            // that layout and repaint out of the sample.
            t.restart();
            panel.InitAllFM(k.obj);
            QCoreApplication::processEvents(); // the layout and repaint it causes
            k.ms.push_back(t.nsecsElapsed() / 1e6);
        }
    for (const Kind &k : kinds) {
        const double worst = *std::max_element(k.ms.begin(), k.ms.end());
        out << QStringLiteral("  %1: median %2 ms, worst %3 ms over %4 selections\n")
                   .arg(QString::fromLatin1(k.name), -9)
                   .arg(median(k.ms), 0, 'f', 2)
                   .arg(worst, 0, 'f', 2)
                   .arg(rounds);
    }
    out.flush();
    // The last round left the 3D layer shown; an empty selection replaces it before the objects'
    // loader and scene are destroyed.
    panel.InitAllFM(vt::frames::RShownObj());
    return 0;
}
