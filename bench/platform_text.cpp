// What a text control's paint costs: the default theme's large clock (240
// pixels, "Vantora Clock") and a line of small text, as the raster engine
// draws them and as the text controls draw them. Prints the median of many
// paints in microseconds; run it under callgrind for instruction counts:
//
//   bench_platform_text                       the figures
//   QT_MAX_CACHED_GLYPH_SIZE=400 bench_platform_text
//                                             the engine with its own glyph
//                                             cache stretched to large glyphs
#include "platform/ui/TextLayout.h"

#include "bench/BenchTiming.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <functional>

using namespace vt::ui;

namespace {

// The median of `work` over `runs` runs in microseconds; `work` is told the
// run's number.
double medianUs(int runs, const std::function<void(int)> &work)
{
    int run = 0;
    return vt::bench::medianMs(runs, [&] { work(run++); }) * 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("build type: %s%s%s\n", VT_BUILD_TYPE,
                QByteArray(VT_BUILD_TYPE) == "Release" ? "" : " (timings only mean something in Release)",
                qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE") ? ", QT_MAX_CACHED_GLYPH_SIZE set" : "");
    const QString fonts = QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default/Fonts/");
    QFontDatabase::addApplicationFont(fonts + QStringLiteral("VantoraClock-Thin.ttf"));
    QFontDatabase::addApplicationFont(fonts + QStringLiteral("VantoraSans-Light.ttf"));

    QImage frame(1200, 300, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(20, 40, 60));
    QPainter p(&frame);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor white(255, 255, 255);
    // The clock's minutes run through all digits, as over the hours.
    const auto clockText = [](int i) { return QStringLiteral("12:%1").arg(i % 60, 2, 10, QLatin1Char('0')); };
    constexpr int Runs = 240;

    auto makeFont = [](const char *family, int pixels) {
        QFont f(QString::fromLatin1(family));
        f.setPixelSize(pixels);
        return f;
    };
    const QFont clock = makeFont("Vantora Clock", 240);
    const QRectF clockBox(0, 10, 1200, 270);
    std::printf("\nthe 240-pixel clock \"12:mm\", per paint:\n");
    const double engine = medianUs(Runs, [&](int i) {
        p.setFont(clock);
        p.setPen(white);
        p.drawText(QPointF(300.4, 220.6), clockText(i));
    });
    std::printf("  %-44s %8.0f us\n", "the raster engine (outlines filled)", engine);
    const double pictures = medianUs(Runs, [&](int i) {
        const TextLines lines = layoutText(clockText(i), clock, clockBox.size(), true, TextTrimming::None);
        drawTextLines(&p, clockBox, lines, clock, white, TextAlign::Center, TextAlign::Center);
    });
    const LargeGlyphStats kept = largeGlyphStats();
    std::printf("  %-44s %8.0f us (%d glyph pictures, %.1f MB)\n", "laid out and drawn from glyph pictures", pictures,
                kept.kept, double(kept.bytes) / 1048576.0);

    std::printf("\na line of 17-pixel text, per paint:\n");
    const QRectF lineBox(0, 0, 312, 26);
    const QString line = QStringLiteral("8.1 GB of 15.6 GB in use");
    const double fresh = medianUs(Runs, [&](int) {
        // A QFont made anew, as each paint did before fonts were kept.
        const QFont f = makeFont("Vantora Sans", 17);
        const TextLines lines = layoutText(line, f, lineBox.size(), true, TextTrimming::None);
        drawTextLines(&p, lineBox, lines, f, white, TextAlign::Leading, TextAlign::Center);
    });
    std::printf("  %-44s %8.1f us\n", "a new font, laid out and drawn", fresh);
    const QFont kept17 = makeFont("Vantora Sans", 17);
    const TextLines lines = layoutText(line, kept17, lineBox.size(), true, TextTrimming::None);
    const double repaint = medianUs(Runs, [&](int) {
        drawTextLines(&p, lineBox, lines, kept17, white, TextAlign::Leading, TextAlign::Center);
    });
    std::printf("  %-44s %8.1f us\n", "the kept font and lines, drawn again", repaint);
    return 0;
}
