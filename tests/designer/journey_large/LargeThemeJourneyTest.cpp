// An author opens a large theme in the real Quillmark, in a private X
// session: the canvas shows it, a click on an object there selects it (the
// property panel names it), the arrow keys move it and Ctrl+S saves the
// theme whole. The same steps on a small theme in the same run are the
// baseline the large theme's click is held to.
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString App = QStringLiteral("quillmark");
const QRgb Magenta = qRgb(230, 0, 230);

QJsonObject layerAt(const QString &name, int left, int top, int width, int height, const QString &colour)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("layer")},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("left"), left},
                       {QStringLiteral("top"), top},
                       {QStringLiteral("width"), width},
                       {QStringLiteral("height"), height},
                       {QStringLiteral("background.kind"), 1},
                       {QStringLiteral("background.color"), colour}};
}

// The magenta "Target" in the middle of the first page, in front of
// `objects` small grey layers and texts (the first entry of a page is its
// front-most object), a tenth of the layers holding a text.
bool writeTheme(const QString &folder, int objects)
{
    QJsonArray controls{layerAt(QStringLiteral("Target"), 800, 440, 320, 200, QStringLiteral("230,0,230,255"))};
    for (int i = 0; i < objects; ++i) {
        const int left = (i * 37) % 1800, top = (i * 53) % 1000;
        if (i % 2) {
            controls.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                        {QStringLiteral("name"), QStringLiteral("Obj%1").arg(i)},
                                        {QStringLiteral("left"), left},
                                        {QStringLiteral("top"), top},
                                        {QStringLiteral("width"), 90},
                                        {QStringLiteral("height"), 24},
                                        {QStringLiteral("text"), QStringLiteral("text %1").arg(i)},
                                        {QStringLiteral("font.color"), QStringLiteral("200,200,200,255")}});
            continue;
        }
        QJsonObject layer = layerAt(QStringLiteral("Obj%1").arg(i), left, top, 90, 30, QStringLiteral("90,90,90,255"));
        if (i % 20 == 0 && i + 1 < objects) {
            ++i;
            layer.insert(QStringLiteral("controls"),
                         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                {QStringLiteral("name"), QStringLiteral("Obj%1").arg(i)},
                                                {QStringLiteral("left"), 4},
                                                {QStringLiteral("top"), 4},
                                                {QStringLiteral("text"), QStringLiteral("inner")}}});
        }
        controls.append(layer);
    }
    const QJsonObject layout{
        {QStringLiteral("layout"),
         QJsonObject{{QStringLiteral("pages"),
                      QJsonObject{{QStringLiteral("page1"), QJsonObject{{QStringLiteral("controls"), controls}}}}}}}};
    const QJsonObject info{{QStringLiteral("name"), QFileInfo(folder).fileName()},
                           {QStringLiteral("width"), 1920},
                           {QStringLiteral("height"), 1080},
                           {QStringLiteral("ratio"), QStringLiteral("16:9")},
                           {QStringLiteral("pageCount"), 1}};
    return WriteTestFile(folder + QStringLiteral("/theme.vnt"), QJsonDocument(info).toJson()) &&
           WriteTestFile(folder + QStringLiteral("/layout.jui"), QJsonDocument(layout).toJson());
}

// The bounding box of the pixels of about this colour inside `area`.
QRect boxOf(const QImage &shot, const QRect &area, QRgb colour)
{
    return journey::boxWhere(shot, area, [colour](QRgb c) {
        return std::abs(qRed(c) - qRed(colour)) < 24 && std::abs(qGreen(c) - qGreen(colour)) < 24 &&
               std::abs(qBlue(c) - qBlue(colour)) < 24;
    });
}

struct Steps
{
    double openMs = 0;
    double clickMs = 0;
};

class LargeThemeJourney : public ::testing::Test
{
protected:
    void SetUp() override { home.useRuntimeFolder(); }
    // What the screen showed when a step went wrong, taken while the
    // designer still runs.
    struct ShotOnFailure
    {
        ~ShotOnFailure()
        {
            if (::testing::Test::HasFailure()) {
                const QString shot = QStringLiteral(VT_BIN_DIR "/../tests/journey_large_failure.png");
                journey::screenshot().save(shot);
                std::cerr << "screen: " << shot.toStdString() << "\n";
            }
        }
    };

    QString themeFolder(const QString &theme) const
    {
        return home.path() + QStringLiteral("/Documents/Vantora/Themes/") + theme;
    }

    // Opens the theme, waits for its target on the canvas, clicks it there
    // and waits for the selection frame around it; then the arrow keys and
    // Ctrl+S when `save`.
    void walk(const QString &theme, Steps *steps, bool save)
    {
        QElapsedTimer t;
        t.start();
        journey::Program designer(QStringLiteral(VT_BIN_DIR "/quillmark"), {QStringLiteral("editTheme:") + theme},
                                  home.path());
        const ShotOnFailure shot;
        ASSERT_TRUE(designer.running());
        const std::optional<QRect> canvas = journey::find(App, {QStringLiteral("Design canvas"), QString()}, 120000);
        ASSERT_TRUE(canvas) << "no canvas";
        QRect target;
        ASSERT_TRUE(vt_test::waitUntil(
            [&] {
                target = boxOf(journey::screenshot(), *canvas, Magenta);
                return target.width() > 20 && target.height() > 10;
            },
            120000))
            << "the canvas does not show " << theme.toStdString();
        steps->openMs = double(t.elapsed());

        t.restart();
        journey::click(target.center());
        QRect frame;
        ASSERT_TRUE(vt_test::waitUntil(
            [&] {
                frame = journey::selectionFrame(journey::screenshot(), target.adjusted(-12, -12, 12, 12));
                return frame.width() >= target.width() && frame.height() >= target.height();
            },
            60000))
            << "the click selected nothing around the target";
        steps->clickMs = double(t.elapsed());
        EXPECT_EQ(journey::text(App, {QStringLiteral("Name"), QStringLiteral("text")}), QStringLiteral("Target"));
        if (!save)
            return;

        // The canvas has the keyboard after the click: three steps right,
        // of a pixel of the scaled canvas each; the panel shows where that
        // took the target in the theme.
        for (int i = 0; i < 3; ++i)
            journey::key(QStringLiteral("Right"), App, journey::DesignerWindow);
        int left = 0;
        EXPECT_TRUE(vt_test::waitUntil(
            [&] {
                left = journey::text(App, {QStringLiteral("Left"), QStringLiteral("spin button")}).toInt();
                return left > 800;
            },
            20000))
            << "the arrow keys did not move the target";
        journey::key(QStringLiteral("ctrl+s"), App, journey::DesignerWindow);
        const QString layout = themeFolder(theme) + QStringLiteral("/layout.jui");
        QJsonArray saved;
        EXPECT_TRUE(vt_test::waitUntil(
            [&] {
                saved = journey::pageControls(ReadTestJson(layout));
                return !saved.isEmpty() && saved.first().toObject().value(QStringLiteral("left")).toInt() == left;
            },
            60000))
            << "the saved target is not where the panel shows it, at " << left << ": "
            << QJsonDocument(saved.isEmpty() ? QJsonObject() : saved.first().toObject()).toJson().toStdString()
            << saved.size() << " objects saved";
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(saved.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Target"));
        savedObjects = saved.size();
    }

    PrivateHome home;
    qsizetype savedObjects = 0;
};

TEST_F(LargeThemeJourney, ALargeThemeOpensAndAClickSelectsAsInASmallOne)
{
    // Top-level entries of the large theme's page: the texts, the layers
    // (every tenth with a text inside) and the target.
    constexpr int Large = 3000;
    ASSERT_TRUE(writeTheme(themeFolder(QStringLiteral("Small")), 20));
    ASSERT_TRUE(writeTheme(themeFolder(QStringLiteral("Large")), Large));
    Steps small, large;
    ASSERT_NO_FATAL_FAILURE(walk(QStringLiteral("Small"), &small, false));
    ASSERT_NO_FATAL_FAILURE(walk(QStringLiteral("Large"), &large, true));
    std::cerr << "open: small " << small.openMs << " ms, large " << large.openMs << " ms; click: small "
              << small.clickMs << " ms, large " << large.clickMs << " ms\n";
    EXPECT_EQ(savedObjects, Large - Large / 20 + 1) << "the save lost or added objects";
    // What a click costs does not grow with the theme beyond what a person
    // notices: the same click on the small theme, with a second of margin
    // and as much again as the small click took. The click is seen on
    // screenshots, one every so often, and a loaded machine makes each of
    // them slow: the time seen may be one more of them late, whatever the
    // theme.
    EXPECT_LT(large.clickMs, 2 * small.clickMs + 1000);
}

} // namespace
