// Opening a theme of 1,000 objects in the designer (the load, the tree and
// the canvas, until the form is drawn) and the frame time of a selection
// drag (one pointer move: the frame and its object follow, the changed part
// of the view is painted). Runs in a private home folder; offscreen:
//   QT_QPA_PLATFORM=offscreen build-release/bin/bench_designer_open
// With "open" and object counts it times opening themes of those sizes and
// how the time per object grows from the smallest to the largest:
//   build-release/bin/bench_designer_open open 1000 5000 20000
#include "designer/FrmQuillmark.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/Selection.h"
#include "foundation/EditMode.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/controls/VtControls.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

// Generates a synthetic theme on disk, then opens it in fresh designer forms, with the clock
// started once each form is built. The callback given to timeOpen gets the last form while it is
// still alive, so the drag or the clicks are measured on a theme already loaded and drawn. Without
// arguments one theme is opened and the drag's line is printed before the line for the open. With
// "open" a theme is written, opened and clicked for each count, and the costs per object are
// compared. The private home and the paths must be set up before ThemesPath() is used.
constexpr int DragObjectCount = 1000;

// Takes the vector by value, so the caller's order survives the sort, which timeOpen relies on. An
// even count gives the upper of the two middle values (index 60 of 120 frames), and an empty
// vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Objects over two pages: texts and layers, a tenth of the layers holding
// two texts each.
bool writeTheme(const QString &folder, int objectCount)
{
    const int ObjectCount = objectCount;
    QDir().mkpath(folder);
    QFile info(folder + QStringLiteral("/theme.vnt"));
    if (!info.open(QIODevice::WriteOnly))
        return false;
    info.write(R"({"name": "Bench", "width": 1920, "height": 1080, "ratio": "16:9", "pageCount": 2})");
    info.close();
    JsonNode doc(JsonNode::Kind::Object);
    JsonNode *pages = doc.addObject(QStringLiteral("layout"))->addObject(QStringLiteral("pages"));
    int made = 0;
    for (int p = 1; p <= 2; ++p) {
        JsonNode *controls = pages->addObject(QStringLiteral("page") + QString::number(p))
                                 ->addArray(QStringLiteral("controls"));
        // The count includes nested texts and runs on across the pages: with 1,000 objects page1
        // stops at 500 and page2 at 1,000. A layer's two texts may carry page1 past its limit, and
        // page2 then starts that much later.
        while (made < ObjectCount * p / 2) {
            JsonNode *e = controls->add(QString(), JsonNode::Kind::Object);
            const bool layer = made % 3 == 0;
            e->addString(QStringLiteral("type"), layer ? QStringLiteral("layer") : QStringLiteral("text"));
            e->addString(QStringLiteral("name"), QStringLiteral("Obj") + QString::number(made));
            // The factors scatter the objects without random numbers, so every run gets the same
            // theme: Obj4 lies at left 148, top 212. The remainders keep each 120x40 object inside
            // 1920x1080.
            e->addInt(QStringLiteral("left"), (made * 37) % 1800);
            e->addInt(QStringLiteral("top"), (made * 53) % 1000);
            e->addInt(QStringLiteral("width"), 120);
            e->addInt(QStringLiteral("height"), 40);
            ++made;
            if (!layer) {
                // The counter has already moved on, so the label is one ahead of the name: Obj4
                // shows "text 5".
                e->addString(QStringLiteral("text"), QStringLiteral("text %1").arg(made));
            } else if (made % 10 == 1 && made + 2 <= ObjectCount) {
                // Reached by layers whose own number is a multiple of 30: divisible by 3 to be a
                // layer, and by 10 before the increment. Obj0 thus holds Obj1 and Obj2, and the
                // next object is Obj3. The comparison with ObjectCount keeps the pair from
                // exceeding the total.
                JsonNode *kids = e->addArray(QStringLiteral("controls"));
                for (int k = 0; k < 2; ++k, ++made) {
                    JsonNode *c = kids->add(QString(), JsonNode::Kind::Object);
                    c->addString(QStringLiteral("type"), QStringLiteral("text"));
                    c->addString(QStringLiteral("name"), QStringLiteral("Obj") + QString::number(made));
                    c->addInt(QStringLiteral("left"), 4);
                    c->addInt(QStringLiteral("top"), 4 + 18 * k);
                    c->addString(QStringLiteral("text"), QStringLiteral("inner"));
                }
            }
        }
    }
    QFile layout(folder + QStringLiteral("/layout.jui"));
    // The file is flushed and closed as `layout` is destroyed on return, before the caller opens
    // the theme.
    return layout.open(QIODevice::WriteOnly) && layout.write(doc.toFileBytes()) > 0;
}

struct OpenTime
{
    double medianMs = 0;
    double firstMs = 0;
    // Items of the object tree in the last run, nested ones included.
    int nodes = 0;
};

// Opens the theme `runs` times, each in a new form, until the form is drawn;
// `after` sees the last form.
OpenTime timeOpen(const QString &theme, int runs, const std::function<void(designer::TFrmQuillmark &)> &after = {})
{
    std::vector<double> opens;
    OpenTime out;
    for (int run = 0; run < runs; ++run) {
        designer::TFrmQuillmark form;
        form.resize(1600, 1000);
        // Started after the constructor and the resize, so building the form is not part of the
        // figure.
        QElapsedTimer t;
        t.start();
        form.FormShow({QStringLiteral("quillmark"), QStringLiteral("editTheme:") + theme});
        QApplication::processEvents();
        // Renders the whole form into a pixmap before returning, so a full paint is in the figure
        // whatever the event loop has painted already.
        form.grab();
        opens.push_back(t.nsecsElapsed() / 1e6);
        out.nodes = 0;
        for (QTreeWidgetItemIterator it(form.tvObj()); *it; ++it)
            ++out.nodes;
        // Runs after this pass was timed and before the form is destroyed at the end of it.
        if (run == runs - 1 && after)
            after(form);
    }
    out.medianMs = median(opens);
    // Still the first run, because median() sorted a copy. `runs` must be at least 1 for this
    // element to exist.
    out.firstMs = opens.front();
    return out;
}

// A drag of the selection frame: press, 120 moves, release.
void timeDrag(designer::TFrmQuillmark &form)
{
    designer::TDesignCanvas *canvas = form.canvas();
    canvas->zoom(QStringLiteral("100%"));
    // In writeTheme's numbering Obj4 is a text placed directly on the first page, so the theme
    // needs at least five objects.
    auto *obj = qobject_cast<vt::ui::Control *>(form.ThemeLoader()->FindObject(QStringLiteral("Obj4")));
    form.selection()->SelectObj(obj);
    vt::scene::TvtSelection *frame = canvas->selectionObj();
    vt::ui::Scene *scene = canvas->scene();
    QPointF at = frame->localToAbsolute(QPointF(frame->width() / 2, frame->height() / 2));
    scene->handleMouseDown(at, vt::ui::MouseButton::Left, {});
    std::vector<double> frames;
    for (int i = 0; i < 120; ++i) {
        QElapsedTimer f;
        f.start();
        // The steps alternate between 1 and 2 to the right and go 1 down, so no move repeats a
        // position. Over 120 moves the pointer travels 180 right and 120 down.
        at += QPointF(i % 2 ? 2 : 1, 1);
        scene->handleMouseMove(at, {});
        // What a frame of the running program does: the changed parts
        // of the view are painted.
        QApplication::processEvents();
        frames.push_back(f.nsecsElapsed() / 1e6);
    }
    scene->handleMouseUp(at, vt::ui::MouseButton::Left, {});
    // Sorted in place for the percentile: 120 * 95 / 100 is index 114, the 115th fastest frame.
    std::sort(frames.begin(), frames.end());
    std::printf("selection drag frame (1,000 objects, 1600x1000 window): median %.2f ms, 95th %.2f ms\n",
                median(frames), frames[frames.size() * 95 / 100]);
}

// Presses on the canvas that select an object, as a click does: press and
// release on each of 21 objects spread over the theme; the median.
double timeSelect(designer::TFrmQuillmark &form, int objectCount)
{
    vt::ui::Scene *scene = form.canvas()->scene();
    std::vector<double> presses;
    for (int k = 0; k <= 20; ++k) {
        // Spreads the numbers evenly from first to last: of 1,000 objects, k = 1 gives Obj49, k =
        // 10 Obj499 and k = 20 Obj999. The product is taken in 64 bits so that a large count
        // cannot overflow it.
        const QString name = QStringLiteral("Obj") + QString::number(qint64(objectCount - 1) * k / 20);
        auto *obj = qobject_cast<vt::ui::Control *>(form.ThemeLoader()->FindObject(name));
        // Skipped objects leave fewer than 21 samples; if none remains, the result is 0.
        if (!obj || !obj->isVisible())
            continue;
        const QPointF at = obj->localToAbsolute(QPointF(obj->width() / 2, obj->height() / 2));
        QElapsedTimer t;
        t.start();
        scene->handleMouseDown(at, vt::ui::MouseButton::Left, {});
        scene->handleMouseUp(at, vt::ui::MouseButton::Left, {});
        QApplication::processEvents();
        presses.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(presses);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the environment has to be
    // set before that. A platform already named there is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Declared before `app` and so destroyed after it; the folder and the generated themes are
    // removed then.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QApplication app(argc, argv);
    InitPaths();
    SetExePath(home.path() + QStringLiteral("/prog/"));
    QDir().mkpath(home.path() + QStringLiteral("/prog/Res"));
    SetDesignerBuild(true);
    LoadCfg();
    std::printf("build: %s\n", VT_BUILD_TYPE);

    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("open")) {
        std::vector<int> counts;
        // toInt() gives 0 for text that is no number, so such arguments are skipped just as zero
        // and negative counts are.
        for (int i = 2; i < args.size(); ++i)
            if (const int n = args.at(i).toInt(); n > 0)
                counts.push_back(n);
        if (counts.empty())
            counts = {1000, 5000, 20000};
        std::vector<std::pair<int, double>> perObject;
        for (int n : counts) {
            const QString theme = QStringLiteral("Bench") + QString::number(n);
            if (!writeTheme(ThemesPath() + theme, n)) {
                std::fprintf(stderr, "cannot write the theme\n");
                return 1;
            }
            double select = 0;
            // The lambda runs once, on the third form, and leaves its result in `select` for the
            // line printed below.
            const OpenTime t = timeOpen(theme, 3, [&](designer::TFrmQuillmark &form) { select = timeSelect(form, n); });
            const double us = t.medianMs * 1000 / n;
            perObject.emplace_back(n, us);
            std::printf("designer open of %d objects (%d tree nodes), drawn: median of 3 %.0f ms (first %.0f ms), "
                        "%.1f us per object; a click selecting an object: median %.1f ms\n",
                        n, t.nodes, t.medianMs, t.firstMs, us, select);
        }
        // Compares the first count given with the last, not the smallest with the largest, so the
        // counts belong in ascending order. A ratio near 1 means the time grows in proportion to
        // the objects; 400 us rising to 600 us prints 1.50x.
        if (perObject.size() > 1 && perObject.front().second > 0)
            std::printf("designer open, time per object from %d to %d objects: %.2fx\n", perObject.front().first,
                        perObject.back().first, perObject.back().second / perObject.front().second);
        return 0;
    }

    if (!writeTheme(ThemesPath() + QStringLiteral("Bench"), DragObjectCount)) {
        std::fprintf(stderr, "cannot write the theme\n");
        return 1;
    }
    const OpenTime t = timeOpen(QStringLiteral("Bench"), 3, timeDrag);
    std::printf("open a theme of %d objects (%d tree nodes): median of 3 %.0f ms (first %.0f ms)\n", DragObjectCount,
                t.nodes, t.medianMs, t.firstMs);
    return 0;
}
