// Texts too large for the paint engine's glyph cache are drawn from kept
// pictures of single glyphs: they must look as the engine draws them, and
// no picture may outlive the text, colour or font it was made for.
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/TextLayout.h"

#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

using namespace vt::ui;

namespace {

QFont largeFont(int pixels = 120)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    return f;
}

QImage blank(int w = 420, int h = 200)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(20, 40, 60));
    return img;
}

// Largest difference of a channel, and how many pixels differ by more than
// two levels.
struct Difference
{
    int largest = 0;
    int pixels = 0;
};

Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int off = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, off);
            d.pixels += off > 2 ? 1 : 0;
        }
    return d;
}

int inkPixels(const QImage &img, const QImage &background)
{
    return compare(img, background).pixels;
}

// The text as drawTextLines draws it, in a painter moved by `shift`.
QImage throughLines(const QString &text, const QColor &color, QPointF shift, qreal opacity = 1)
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(shift);
    const QRectF box(0, 0, 400, 160);
    const TextLines lines = layoutText(text, largeFont(), box.size(), false, TextTrimming::None);
    drawTextLines(&p, box, lines, largeFont(), color, TextAlign::Leading, TextAlign::Leading, opacity);
    return img;
}

// The same text as the engine draws it.
QImage throughEngine(const QString &text, const QColor &color, QPointF shift, qreal opacity = 1)
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(shift);
    p.setOpacity(opacity);
    p.setFont(largeFont());
    p.setPen(color);
    p.drawText(QPointF(0, QFontMetricsF(largeFont()).ascent()), text);
    return img;
}

TEST(LargeText, LooksAsTheEngineDrawsItAtAnyPositionColourAndOpacity)
{
    struct Case
    {
        QPointF shift;
        QColor color;
        qreal opacity;
    };
    const Case cases[] = {
        {{5, 10}, QColor(255, 255, 255), 1},
        {{5.3, 10.7}, QColor(255, 200, 80), 1},
        {{12.55, 3.125}, QColor(200, 210, 240, 170), 1},
        {{7.9, 20.49}, QColor(255, 255, 255), 0.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift.x() << "," << c.shift.y() << " alpha " << c.color.alpha()
                                        << " opacity " << c.opacity);
        clearLargeGlyphs();
        const QImage ours = throughLines(QStringLiteral("12:34"), c.color, c.shift, c.opacity);
        EXPECT_EQ(largeGlyphStats().kept, 5) << "the glyphs were not drawn from pictures";
        const QImage engine = throughEngine(QStringLiteral("12:34"), c.color, c.shift, c.opacity);
        ASSERT_GT(inkPixels(engine, blank()), 2000);
        const Difference d = compare(ours, engine);
        // Only the rounding of the blend may differ.
        EXPECT_LE(d.largest, 12);
        EXPECT_LE(d.pixels, 150);
    }
}

TEST(LargeText, PicturesAreReusedAndNeverStandInForAnotherGlyphOrColour)
{
    const QPointF at(5.25, 10.5);
    const QColor white(255, 255, 255);
    clearLargeGlyphs();
    const qint64 before = largeGlyphStats().made;
    const QImage first = throughLines(QStringLiteral("12:34"), white, at);
    const qint64 made = largeGlyphStats().made;
    EXPECT_EQ(made - before, 5);
    EXPECT_EQ(largeGlyphStats().kept, 5);
    // Drawn again: every glyph from its picture, and the same pixels.
    EXPECT_EQ(throughLines(QStringLiteral("12:34"), white, at), first);
    EXPECT_EQ(largeGlyphStats().made, made);
    // The next minute: one new glyph at the end; the others stay where
    // they were and are reused.
    const QImage next = throughLines(QStringLiteral("12:35"), white, at);
    EXPECT_EQ(largeGlyphStats().made, made + 1);
    EXPECT_LE(compare(next, throughEngine(QStringLiteral("12:35"), white, at)).largest, 12);
    EXPECT_NE(next, first);
    // Another colour is drawn in that colour, not from the white pictures.
    const QColor orange(255, 140, 0);
    const QImage coloured = throughLines(QStringLiteral("12:34"), orange, at);
    EXPECT_EQ(largeGlyphStats().made, made + 1 + 5);
    EXPECT_LE(compare(coloured, throughEngine(QStringLiteral("12:34"), orange, at)).largest, 12);
    // A text below the engine's cached size is left to the engine.
    clearLargeGlyphs();
    const qint64 beforeSmall = largeGlyphStats().made;
    QImage small = blank();
    QPainter p(&small);
    QFont f = largeFont(40);
    drawTextLines(&p, QRectF(0, 0, 400, 160), layoutText(QStringLiteral("12:34"), f, {400, 160}, false, TextTrimming::None), f, white,
                  TextAlign::Leading, TextAlign::Leading);
    EXPECT_EQ(largeGlyphStats().made, beforeSmall);
    EXPECT_EQ(largeGlyphStats().kept, 0);
}

// A text control whose text, size or family changes shows the new text as
// a new control with it would.
TEST(LargeText, TextControlShowsWhatChangedAsAFreshControlWould)
{
    // With `paintFirst` the control is painted before the change, which
    // keeps its glyphs and lines.
    auto render = [](const std::function<void(Text *)> &setUp, bool paintFirst = true) {
        Scene scene;
        scene.setSceneRect(0, 0, 420, 200);
        auto *t = new Text;
        t->setBounds(3.5, 7.25, 400, 180);
        t->setColor(QColor(230, 240, 255));
        t->font()->setFamily(QStringLiteral("DejaVu Sans"));
        t->font()->setSize(110);
        t->setText(QStringLiteral("08:15"));
        scene.addItem(t);
        if (paintFirst)
            scene.renderToImage({}, QColor(20, 40, 60));
        setUp(t);
        return scene.renderToImage({}, QColor(20, 40, 60));
    };
    const std::function<void(Text *)> changes[] = {
        [](Text *t) { t->setText(QStringLiteral("19:42")); },
        [](Text *t) { t->font()->setSize(90); },
        [](Text *t) { t->font()->setFamily(QStringLiteral("DejaVu Serif")); },
        [](Text *t) { t->font()->setStyle(FontStyle::Bold); },
        [](Text *t) { t->setColor(QColor(255, 120, 0)); },
    };
    int i = 0;
    for (const auto &change : changes) {
        SCOPED_TRACE(i++);
        const QImage changed = render(change);
        clearLargeGlyphs();
        // The control made with the final settings at once.
        const QImage fresh = render(change, false);
        EXPECT_EQ(changed, fresh);
        EXPECT_GT(compare(changed, render([](Text *) {})).pixels, 100) << "the change did not show";
    }
}

TEST(FontResolution, TheSameFontUntilAMemberChanges)
{
    Font font;
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setSize(20);
    const QFont a = font.toQFont();
    EXPECT_EQ(a, font.toQFont());
    EXPECT_EQ(a.pixelSize(), 20);
    font.setSize(31);
    EXPECT_EQ(font.toQFont().pixelSize(), 31);
    font.setFamily(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.toQFont().family(), QStringLiteral("DejaVu Serif"));
    font.setStyle(FontStyles(FontStyle::Italic) | FontStyle::Underline);
    EXPECT_TRUE(font.toQFont().italic());
    EXPECT_TRUE(font.toQFont().underline());
    EXPECT_FALSE(font.toQFont().bold());
    Font other;
    other.setSize(12);
    other.setStyle(FontStyle::Bold);
    font.assign(&other);
    const QFont copied = font.toQFont();
    EXPECT_EQ(copied.pixelSize(), 12);
    EXPECT_TRUE(copied.bold());
    EXPECT_FALSE(copied.italic());
    EXPECT_NE(copied, a);
}

} // namespace
