#include "platform/ui/TextLayout.h"

#include "platform/ui/Canvas.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt::ui {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

struct RawLine
{
    QString text;
    int paragraph = 0;
    int start = 0; // offset inside its paragraph
};

QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

QString elideByCharacter(const QString &text, const QFontMetricsF &fm, qreal width)
{
    return fm.elidedText(text, Qt::ElideRight, width);
}

QString elideByWord(const QString &text, const QFontMetricsF &fm, qreal width)
{
    const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    for (qsizetype n = words.size(); n > 0; --n) {
        const QString candidate = words.mid(0, n).join(u' ') + kEllipsis;
        if (fm.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    // Not even the first word fits: cut inside it.
    return elideByCharacter(words.value(0), fm, width);
}

QString elide(const QString &text, const QFontMetricsF &fm, qreal width, TextTrimming trimming, bool force)
{
    const QString t = trimRight(text);
    if (!force && fm.horizontalAdvance(t) <= width)
        return t;
    if (force) {
        // The text goes on after this line: it must end in an ellipsis.
        if (trimming == TextTrimming::Word) {
            const QStringList words = t.simplified().split(u' ', Qt::SkipEmptyParts);
            for (qsizetype n = words.size(); n > 0; --n) {
                const QString candidate = words.mid(0, n).join(u' ') + kEllipsis;
                if (fm.horizontalAdvance(candidate) <= width)
                    return candidate;
            }
        } else {
            // the longest prefix that still fits with the ellipsis
            qsizetype lo = 0, hi = t.size();
            while (lo < hi) {
                const qsizetype mid = (lo + hi + 1) / 2;
                if (fm.horizontalAdvance(trimRight(t.left(mid)) + kEllipsis) <= width)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            if (lo > 0)
                return trimRight(t.left(lo)) + kEllipsis;
        }
        return kEllipsis;
    }
    return trimming == TextTrimming::Word ? elideByWord(t, fm, width) : elideByCharacter(t, fm, width);
}


// ---- large glyphs -------------------------------------------------------------

// The raster engine keeps glyphs smaller than this (in device pixels) in its
// glyph cache and fills larger ones as outlines at every paint.
constexpr qreal kLargeGlyphPixels = 64;
// Glyph pictures are made for positions in steps of 1/64 pixel, the steps
// in which the engine places glyphs: the same pixels as the engine's.
constexpr int kSubpixelSteps = 64;
// What the pictures may take together; the least recently drawn go first.
constexpr qsizetype kLargeGlyphBudget = 12 * 1024 * 1024;

struct GlyphKey
{
    QString family;
    QString styleName;
    qreal pixelSize = 0;
    int weight = 0;
    int style = 0;
    int hinting = 0;
    quint32 glyph = 0;
    int subX = 0;
    int subY = 0;
    QRgb color = 0;
    bool antialias = true;
    bool operator==(const GlyphKey &) const = default;
};

size_t qHash(const GlyphKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.family, k.styleName, k.pixelSize, k.weight, k.style, k.hinting, k.glyph, k.subX,
                      k.subY, k.color, k.antialias);
}

// A glyph drawn alone; `offset` leads from the pixel of the glyph's origin
// to the picture's top left corner.
struct GlyphPicture
{
    QImage image;
    QPoint offset;
};

struct LargeGlyphs
{
    QCache<GlyphKey, GlyphPicture> pictures{kLargeGlyphBudget};
    qint64 made = 0;
};

LargeGlyphs &largeGlyphs()
{
    static LargeGlyphs glyphs;
    static const bool watching = [] {
        // A font added or removed (a theme's own fonts) may change what a
        // family name stands for.
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { glyphs.pictures.clear(); });
        return true;
    }();
    Q_UNUSED(watching);
    return glyphs;
}

GlyphPicture makeGlyphPicture(const QRawFont &font, quint32 glyph, QPointF fraction, const QColor &color,
                              QPainter::RenderHints hints)
{
    const QRectF bounds = font.pathForGlyph(glyph).boundingRect();
    if (bounds.isEmpty())
        return {};
    // One pixel of margin: antialiasing reaches into it.
    const int left = int(std::floor(bounds.left() + fraction.x())) - 1;
    const int top = int(std::floor(bounds.top() + fraction.y())) - 1;
    const int right = int(std::ceil(bounds.right() + fraction.x())) + 1;
    const int bottom = int(std::ceil(bounds.bottom() + fraction.y())) + 1;
    QImage image(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter gp(&image);
    gp.setRenderHints(hints);
    gp.setPen(color);
    QGlyphRun one;
    one.setRawFont(font);
    one.setGlyphIndexes({glyph});
    one.setPositions({QPointF(0, 0)});
    // The same engine call a paint of the text makes, so the same pixels.
    gp.drawGlyphRun(QPointF(fraction.x() - left, fraction.y() - top), one);
    gp.end();
    return {image, QPoint(left, top)};
}

// The glyphs of one line, shaped as QPainter::drawText shapes it, with
// positions relative to the start of its baseline.
QList<QGlyphRun> shapeLine(const QString &line, const QFont &font)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine l = layout.createLine();
    if (!l.isValid()) {
        layout.endLayout();
        return {};
    }
    l.setPosition(QPointF(0, 0));
    layout.endLayout();
    const qreal ascent = l.ascent();
    QList<QGlyphRun> runs = layout.glyphRuns();
    for (QGlyphRun &run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &pt : positions)
            pt.ry() -= ascent;
        run.setPositions(positions);
    }
    return runs;
}

// Whether a font of this size in this painter is one the engine fills as
// outlines, and the glyph pictures can stand in: the painter only moves,
// blends over what is there and draws no lines along the text.
bool useGlyphPictures(const QPainter *p, const QFont &font)
{
    if (font.underline() || font.strikeOut() || font.overline())
        return false;
    if (p->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (p->deviceTransform().type() > QTransform::TxTranslate)
        return false;
    if (p->pen().brush().style() != Qt::SolidPattern)
        return false;
    // Glyph pictures are kept for the user-interface thread only, whose
    // fonts they were made with.
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread())
        return false;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return pixels >= kLargeGlyphPixels;
}

void drawGlyphPictures(QPainter *p, const QList<QGlyphRun> &runs, QPointF baseline, const QColor &color)
{
    LargeGlyphs &cache = largeGlyphs();
    const QTransform t = p->deviceTransform();
    const QPainter::RenderHints hints = p->renderHints();
    const bool antialias = hints.testFlag(QPainter::TextAntialiasing);
    for (const QGlyphRun &run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        GlyphKey key;
        key.family = font.familyName();
        key.styleName = font.styleName();
        key.pixelSize = font.pixelSize();
        key.weight = font.weight();
        key.style = int(font.style());
        key.hinting = int(font.hintingPreference());
        key.color = color.rgba();
        key.antialias = antialias;
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            const QPointF at = t.map(baseline + positions.at(i));
            const canvas::PixelSplit sx = canvas::splitPixel(at.x(), kSubpixelSteps);
            const canvas::PixelSplit sy = canvas::splitPixel(at.y(), kSubpixelSteps);
            const qreal whole[2] = {sx.whole, sy.whole};
            const int sub[2] = {sx.part, sy.part};
            key.glyph = indexes.at(i);
            key.subX = sub[0];
            key.subY = sub[1];
            GlyphPicture picture;
            if (const GlyphPicture *kept = cache.pictures.object(key)) {
                picture = *kept;
            } else {
                picture = makeGlyphPicture(font, key.glyph,
                                           QPointF(qreal(sub[0]) / kSubpixelSteps, qreal(sub[1]) / kSubpixelSteps),
                                           color, hints);
                ++cache.made;
                const qsizetype cost = std::max<qsizetype>(64, picture.image.sizeInBytes());
                cache.pictures.insert(key, new GlyphPicture(picture), cost);
            }
            if (picture.image.isNull())
                continue;
            // At whole device pixels: the picture is copied, not resampled.
            p->drawImage(QPointF(whole[0] + picture.offset.x() - t.dx(), whole[1] + picture.offset.y() - t.dy()),
                         picture.image);
        }
    }
}

} // namespace

LargeGlyphStats largeGlyphStats()
{
    LargeGlyphs &cache = largeGlyphs();
    LargeGlyphStats s;
    s.kept = int(cache.pictures.size());
    s.made = cache.made;
    s.bytes = cache.pictures.totalCost();
    return s;
}

void clearLargeGlyphs()
{
    largeGlyphs().pictures.clear();
}

TextLines layoutText(const QString &text, const QFont &font, const QSizeF &box, bool wordWrap,
                     TextTrimming trimming)
{
    TextLines out;
    const QFontMetricsF fm(font);
    out.lineHeight = fm.height();
    out.ascent = fm.ascent();
    if (text.isEmpty())
        return out;

    QString normal = text;
    normal.remove(u'\r');
    const QStringList paragraphs = normal.split(u'\n');
    QList<RawLine> raw;
    // Without trimming, a text that runs far beyond its box is laid out only
    // so far: lines more than two box heights below it never show, and a
    // text of megabytes must not cost its whole layout. (A box without a
    // height, as the auto-size asks, lays out everything.)
    // With trimming, one line more than fits tells that the text goes on.
    qsizetype maxLines = std::numeric_limits<qsizetype>::max();
    if (box.height() > 0 && out.lineHeight > 0) {
        const double fit = trimming == TextTrimming::None ? std::ceil(3 * box.height() / out.lineHeight) + 1
                                                          : std::floor((box.height() + 0.01) / out.lineHeight) + 2;
        maxLines = qsizetype(std::min(fit, 1e9));
    }
    // The width of each raw line where it was measured on the way (a
    // paragraph that fits its box whole), -1 elsewhere.
    QList<qreal> rawWidths;
    for (int pi = 0; pi < paragraphs.size() && raw.size() < maxLines; ++pi) {
        const QString &par = paragraphs[pi];
        if (!wordWrap || box.width() <= 0 || par.isEmpty()) {
            raw.append({par, pi, 0});
            rawWidths.append(-1);
            continue;
        }
        // Most texts are one short line: a paragraph that fits the width
        // whole is one line, as the line breaker would make it, measured
        // once instead of broken. One that ends in blanks or comes close to
        // the edge goes the long way, where the breaker's own rules decide.
        if (!par.back().isSpace() && !par.contains(QChar::LineSeparator)) {
            const qreal w = fm.horizontalAdvance(par);
            if (w + 1 < box.width()) {
                raw.append({par, pi, 0});
                rawWidths.append(w);
                continue;
            }
        }
        // With a line budget only a prefix of a long paragraph is laid out,
        // doubled until it yields one line more than the budget (so the
        // last kept line is broken as in the whole paragraph) or is whole.
        const qsizetype need = maxLines - raw.size();
        const bool budget = maxLines != std::numeric_limits<qsizetype>::max();
        qsizetype take = par.size();
        if (budget) {
            const double perLine = box.width() / std::max(1.0, fm.averageCharWidth() / 2) + 2;
            take = std::min<qsizetype>(par.size(), qsizetype(std::min(double(need + 1) * perLine, 1e9)));
        }
        for (;;) {
            QTextLayout layout(take == par.size() ? par : par.left(take), font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (qsizetype made = 0; !budget || made <= need; ++made) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(box.width());
            }
            layout.endLayout();
            if (take < par.size() && layout.lineCount() <= need) {
                take = std::min<qsizetype>(par.size(), take * 2);
                continue;
            }
            const int count = budget ? int(std::min<qsizetype>(layout.lineCount(), need)) : layout.lineCount();
            for (int i = 0; i < count; ++i) {
                const QTextLine line = layout.lineAt(i);
                raw.append({par.mid(line.textStart(), line.textLength()), pi, line.textStart()});
                rawWidths.append(-1);
            }
            break;
        }
    }

    if (trimming == TextTrimming::None) {
        for (const RawLine &l : raw)
            out.lines.append(trimRight(l.text));
        // Widths measured here need not be measured again for the paint.
        if (std::any_of(rawWidths.cbegin(), rawWidths.cend(), [](qreal w) { return w >= 0; })) {
            out.widths = rawWidths;
            out.glyphs = QList<QList<QGlyphRun>>(out.lines.size());
        }
        return out;
    }

    const int fitting = std::max(1, int(std::floor((box.height() + 0.01) / out.lineHeight)));
    const int kept = std::min<int>(fitting, int(raw.size()));
    for (int i = 0; i < kept; ++i) {
        const RawLine &l = raw[i];
        const bool last = i == kept - 1;
        if (last && kept < raw.size()) {
            // More text follows the last line that fits: that line ends in an
            // ellipsis, within the box's width.
            // The cut is made in everything from this line on, so character
            // trimming fills the line up to the ellipsis.
            // Only what can fill the line is measured.
            const qsizetype enough = qsizetype(box.width() / std::max(1.0, fm.averageCharWidth() / 4)) + 16;
            QString rest = paragraphs[l.paragraph].mid(l.start, enough);
            for (int pi = l.paragraph + 1; pi < paragraphs.size() && rest.size() < enough; ++pi)
                rest += u' ' + paragraphs[pi].left(enough);
            out.lines.append(elide(rest, fm, box.width(), trimming, true));
        } else {
            out.lines.append(elide(l.text, fm, box.width(), trimming, false));
        }
    }
    return out;
}

void drawText(QPainter *p, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
              TextAlign horizontal, TextAlign vertical, bool wordWrap, TextTrimming trimming, qreal opacity)
{
    if (text.isEmpty() || opacity <= 0 || color.alpha() == 0)
        return;
    drawTextLines(p, box, layoutText(text, font, box.size(), wordWrap, trimming), font, color, horizontal, vertical,
                  opacity);
}

const TextLines &TextLayoutCache::lines(const QString &text, const QFont &font, const QSizeF &box, bool wordWrap,
                                        TextTrimming trimming)
{
    if (!m_valid || m_box != box || m_wordWrap != wordWrap || m_trimming != trimming || m_font != font ||
        m_text != text) {
        m_lines = layoutText(text, font, box, wordWrap, trimming);
        m_text = text;
        m_font = font;
        m_box = box;
        m_wordWrap = wordWrap;
        m_trimming = trimming;
        m_valid = true;
        ++m_layouts;
    }
    return m_lines;
}

void drawTextLines(QPainter *p, const QRectF &box, const TextLines &lines, const QFont &font, const QColor &color,
                   TextAlign horizontal, TextAlign vertical, qreal opacity)
{
    if (lines.lines.isEmpty() || opacity <= 0 || color.alpha() == 0 || !(lines.lineHeight > 0))
        return;
    const QFontMetricsF fm(font);
    qreal y = box.top();
    switch (vertical) {
    case TextAlign::Leading: break;
    case TextAlign::Center: y += (box.height() - lines.height()) / 2; break;
    case TextAlign::Trailing: y = box.bottom() - lines.height(); break;
    }
    p->save();
    p->setOpacity(p->opacity() * opacity);
    p->setClipRect(box, Qt::IntersectClip);
    p->setFont(font);
    p->setPen(color);
    // Lines above the box are skipped without measuring them, and the walk
    // ends below it: a long text costs what it shows.
    qsizetype first = 0;
    if (y + lines.lineHeight < box.top())
        first = std::min<qsizetype>(lines.lines.size(), qsizetype(std::floor((box.top() - y) / lines.lineHeight)));
    y += lines.lineHeight * qreal(first);
    const bool pictures = useGlyphPictures(p, font);
    for (qsizetype i = first; i < lines.lines.size() && y < box.bottom(); ++i) {
        const QString &line = lines.lines.at(i);
        if (lines.widths.size() != lines.lines.size()) {
            lines.widths = QList<qreal>(lines.lines.size(), -1);
            lines.glyphs = QList<QList<QGlyphRun>>(lines.lines.size());
        }
        qreal &w = lines.widths[i];
        if (w < 0)
            w = fm.horizontalAdvance(line);
        qreal x = box.left();
        switch (horizontal) {
        case TextAlign::Leading: break;
        case TextAlign::Center: x += (box.width() - w) / 2; break;
        case TextAlign::Trailing: x = box.right() - w; break;
        }
        if (pictures) {
            QList<QGlyphRun> &runs = lines.glyphs[i];
            if (runs.isEmpty() && !line.isEmpty())
                runs = shapeLine(line, font);
            drawGlyphPictures(p, runs, QPointF(x, y + lines.ascent), color);
        } else {
            p->drawText(QPointF(x, y + lines.ascent), line);
        }
        y += lines.lineHeight;
    }
    p->restore();
}

} // namespace vt::ui
