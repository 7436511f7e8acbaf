// Cost of each effect and transition on a 512x512 control, and of a
// full-screen 1920x1080 Gaussian blur, on one core of this machine. The
// control's picture is rendered once; each timed run makes the effects run
// again on it and paints the result, which is what a change of an effect's
// parameter costs. Then the paint of a full-screen picture with nine-slice
// margins and a tiled centre, against the plain tiled picture. Prints the
// median of several runs.
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Scene.h"
#include "platform/ui/effects/Effect.h"
#include "platform/ui/effects/EffectClasses.h"
#include "platform/ui/effects/ImageFilters.h"
#include "scene/controls/VtImage.h"

#include "bench/BenchTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vt::ui;
using vt::bench::medianMs;

namespace {

class Sample : public Control
{
protected:
    void paintContent(QPainter *p) override
    {
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(30, 90, 200));
        g.setColorAt(1, QColor(240, 180, 40));
        p->fillRect(localRect().adjusted(8, 8, -8, -8), g);
        p->setBrush(Qt::white);
        p->drawEllipse(localRect().adjusted(100, 100, -200, -200));
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerEffectClasses();
    std::printf("build type: %s%s\n", VT_BUILD_TYPE,
                QByteArray(VT_BUILD_TYPE) == "Release" ? "" : " (timings only mean something in Release)");

    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&frame);
        QLinearGradient g(0, 0, 1920, 1080);
        g.setColorAt(0, QColor(200, 30, 60));
        g.setColorAt(1, QColor(20, 160, 220));
        p.fillRect(frame.rect(), g);
    }
    std::printf("\nfull-screen 1920x1080 Gaussian blur (limit 30 ms):\n");
    QImage img;
    for (double sigma : {0.8, 1.5, 3.0, 10.0, 40.0}) {
        const double ms = medianMs(
            9, [&] { filters::gaussianBlur(img, sigma, sigma); }, [&] { img = frame.copy(); });
        std::printf("  sigma %5.1f  %7.2f ms%s\n", sigma, ms, ms < 30.0 ? "" : "  OVER THE LIMIT");
    }

    Scene scene;
    scene.setSceneRect(0, 0, 640, 640);
    auto *control = new Sample;
    control->setBounds(64, 64, 512, 512);
    scene.addItem(control);
    QImage target(640, 640, QImage::Format_ARGB32_Premultiplied);

    std::printf("\non a 512x512 control, per run of the effects:\n");
    for (const EffectClass &c : effectClasses()) {
        QObject *made = ClassRegistry::instance().create(c.category, QString::fromLatin1(c.name), control);
        auto *effect = qobject_cast<Effect *>(made);
        if (!effect)
            continue;
        if (c.category == ClassCategory::Transition)
            SetPropertyByPath(effect, u"Progress", 50);
        auto paint = [&] {
            target.fill(Qt::transparent);
            QPainter p(&target);
            scene.render(&p);
        };
        QCoreApplication::processEvents();
        paint(); // the control's own picture
        const double ms = medianMs(7, [&] {
            effect->setEnabled(false);
            effect->setEnabled(true);
            paint();
        });
        std::printf("  %-28s %8.2f ms\n", c.name, ms);
        delete effect;
        QCoreApplication::processEvents();
    }

    // A 64x64 picture with 8-pixel margins over the whole screen: its
    // centre is 48x48 tiles, about nine hundred of them.
    std::printf("\npicture of 1920x1080, 64x64 picture tiled, per paint:\n");
    Scene screen;
    screen.setSceneRect(0, 0, 1920, 1080);
    QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&tile);
        QLinearGradient g(0, 0, 64, 64);
        g.setColorAt(0, QColor(40, 120, 40));
        g.setColorAt(1, QColor(220, 220, 90));
        p.fillRect(tile.rect(), g);
    }
    auto *picture = new vt::scene::TvtImage(nullptr);
    picture->setBounds(0, 0, 1920, 1080);
    picture->Bitmap()->setImage(tile);
    picture->SetWrapMode(vt::scene::TvtImage::Tile);
    screen.addItem(picture);
    QImage full(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    auto paintScreen = [&] {
        full.fill(Qt::transparent);
        QPainter p(&full);
        screen.render(&p);
    };
    for (const bool margins : {false, true}) {
        const qreal m = margins ? 8 : 0;
        picture->BitmapMargins()->set(m, m, m, m);
        QCoreApplication::processEvents();
        paintScreen();
        const double ms = medianMs(9, paintScreen);
        std::printf("  %-28s %8.2f ms\n", margins ? "nine-slice, tiled centre" : "plain tiled", ms);
    }
    return 0;
}
