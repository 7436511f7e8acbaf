// Writes one picture per effect and per transition at three parameter values
// into <build>/tests/effects-gallery/, for a person to look at. The test
// checks that each picture was written and differs from the others of its
// class; how it looks is for the eye.
#include "EffectTestSupport.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/effects/Effect.h"
#include "platform/ui/effects/EffectClasses.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QMap>

#include <gtest/gtest.h>

using namespace vt::ui;
using namespace vt::ui::test;

namespace {

using Settings = QList<QPair<QString, QString>>;

// Three settings per class; classes without parameters show once.
QMap<QString, QList<Settings>> gallerySettings()
{
    // Keys are the class names that effectClasses() reports, and values are strings that picture()
    // sets by property name. Within a class the variants must look different, because the test
    // compares their pictures.
    QMap<QString, QList<Settings>> m;
    m["TGlowEffect"] = {{{"Softness", "0.1"}, {"GlowColor", "255,200,0,255"}},
                        {{"Softness", "0.4"}, {"GlowColor", "255,200,0,255"}},
                        {{"Softness", "1.5"}, {"GlowColor", "255,200,0,255"}}};
    m["TInnerGlowEffect"] = {{{"Softness", "0.1"}, {"GlowColor", "255,255,255,255"}},
                             {{"Softness", "0.4"}, {"GlowColor", "255,255,255,255"}},
                             {{"Softness", "1.5"}, {"GlowColor", "255,255,255,255"}}};
    // The first variant leaves Direction out and so shows the effect's own starting value.
    m["TShadowEffect"] = {{{"Distance", "3"}, {"Softness", "0.3"}},
                          {{"Distance", "8"}, {"Softness", "0.6"}, {"Direction", "90"}},
                          {{"Distance", "16"}, {"Softness", "1.2"}, {"Direction", "135"}}};
    m["TBlurEffect"] = {{{"Softness", "0.1"}}, {{"Softness", "0.3"}}, {{"Softness", "1"}}};
    m["TRadialBlurEffect"] = {{{"BlurAmount", "0.5"}}, {{"BlurAmount", "1"}}, {{"BlurAmount", "4"}}};
    m["TBoxBlurEffect"] = {{{"BlurAmount", "0.5"}}, {{"BlurAmount", "1"}}, {{"BlurAmount", "3"}}};
    m["TDirectionalBlurEffect"] = {{{"BlurAmount", "1"}, {"Angle", "0"}},
                                   {{"BlurAmount", "2"}, {"Angle", "45"}},
                                   {{"BlurAmount", "4"}, {"Angle", "90"}}};
    m["TReflectionEffect"] = {{{"Length", "0.3"}, {"Offset", "0"}},
                              {{"Length", "0.5"}, {"Offset", "4"}},
                              {{"Length", "1"}, {"Offset", "10"}, {"Opacity", "0.9"}}};
    m["THueAdjustEffect"] = {{{"Hue", "-0.5"}}, {{"Hue", "0.33"}}, {{"Hue", "0.8"}}};
    m["TContrastEffect"] = {{{"Contrast", "0.5"}, {"Brightness", "0"}},
                            {{"Contrast", "1.5"}, {"Brightness", "0"}},
                            {{"Contrast", "2"}, {"Brightness", "0.2"}}};
    // The outer braces hold one empty setting, which still yields one picture. An empty list would
    // fail the test's check for missing settings.
    m["TMonochromeEffect"] = {{}};
    m["TPixelateEffect"] = {{{"BlockCount", "3"}}, {{"BlockCount", "12"}}, {{"BlockCount", "40"}}};
    m["TPaperSketchEffect"] = {{{"BrushSize", "1"}}, {{"BrushSize", "3"}}, {{"BrushSize", "8"}}};
    m["TPencilStrokeEffect"] = {{{"BrushSize", "2"}}, {{"BrushSize", "5"}}, {{"BrushSize", "12"}}};
    m["TWaveEffect"] = {{{"WaveSize", "32"}, {"Time", "0"}},
                        {{"WaveSize", "64"}, {"Time", "10"}},
                        {{"WaveSize", "200"}, {"Time", "50"}}};
    return m;
}

QString fileName(const QString &cls, const Settings &settings)
{
    // Joins class, property and value, as in TShadowEffect-Distance3-Softness0.3.png. Commas in
    // values become underscores. GlowColor is left out, which causes no clash because it is the
    // same in all variants of a class; two variants that differed in nothing else would overwrite
    // each other's file.
    QString name = cls;
    for (const auto &[prop, value] : settings)
        if (prop != QLatin1String("GlowColor"))
            name += QLatin1Char('-') + prop + QString(value).replace(QLatin1Char(','), QLatin1Char('_'));
    return name + QStringLiteral(".png");
}

// The sample on a light checkerboard, so that transparency and shadows show.
QImage picture(const QString &cls, const Settings &settings)
{
    Scene scene;
    scene.setSceneRect(0, 0, 300, 240);
    auto *sample = new SampleControl(Qt::white, SampleControl::Look::Picture);
    // Leaves 60 px free at the left and right, 40 above and 90 below, so that shadows, halos and
    // mirrors have room to show.
    sample->setBounds(60, 40, 180, 110);
    scene.addItem(sample);
    // The category is chosen from the end of the class name, so a transition must be named
    // ...TransitionEffect to be looked up as one.
    QObject *effect = ClassRegistry::instance().create(
        cls.endsWith(QLatin1String("TransitionEffect")) ? ClassCategory::Transition : ClassCategory::Effect, cls,
        sample);
    // The null image makes the test stop with the class name.
    if (!effect)
        return {};
    // Settings go in before the render, in list order.
    for (const auto &[prop, value] : settings)
        SetPropertyByPath(effect, prop, value);
    const QImage shot = renderScene(scene);
    QImage out(shot.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // The squares cover the whole image, which is needed as its pixels start undefined. Both x and
    // y are multiples of 12, so the sum over 12 is a whole number whose parity alternates: (12, 0)
    // gives 1, the lighter grey, and (12, 12) gives 2, the darker.
    for (int y = 0; y < out.height(); y += 12)
        for (int x = 0; x < out.width(); x += 12)
            p.fillRect(x, y, 12, 12, ((x + y) / 12) % 2 ? QColor(235, 235, 235) : QColor(205, 205, 210));
    p.drawImage(0, 0, shot);
    return out;
}

} // namespace

TEST(EffectGallery, WritesThreePicturesPerClass)
{
    // Comes before picture(), which creates the effects by name through the registry.
    registerEffectClasses();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/effects-gallery");
    // mkpath also succeeds when the directory is already there, so repeated runs write into the
    // same place.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QMap<QString, QList<Settings>> effects = gallerySettings();

    // Walks the class list rather than the settings map, so an effect class added without gallery
    // settings is noticed.
    for (const EffectClass &c : effectClasses()) {
        const QString cls = QString::fromLatin1(c.name);
        QList<Settings> variants;
        if (c.category == ClassCategory::Transition)
            variants = {{{"Progress", "25"}}, {{"Progress", "50"}}, {{"Progress", "75"}}};
        else
            variants = effects.value(cls);
        // value() returns an empty list for a class the map lacks. Transitions never get here
        // empty, as they share the three Progress values above.
        ASSERT_FALSE(variants.isEmpty()) << "no gallery settings for " << cls.toStdString();
        QList<QImage> shots;
        for (const Settings &s : variants) {
            const QImage img = picture(cls, s);
            ASSERT_FALSE(img.isNull()) << cls.toStdString();
            const QString path = dir + QLatin1Char('/') + fileName(cls, s);
            ASSERT_TRUE(img.save(path)) << path.toStdString();
            // Compares with each earlier picture of the class, three pairs for three variants. At
            // least one pixel must differ by more than 2 levels in some channel. The file is saved
            // first, so it can be looked at even if this check fails.
            for (const QImage &other : shots)
                EXPECT_GT(differingPixels(img, other, 2), 0) << cls.toStdString() << " shows the same twice";
            shots.append(img);
        }
    }
}
