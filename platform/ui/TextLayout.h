// Breaking, trimming and drawing a text inside a box. Lines break at "\n"
// and, with word wrap, at word boundaries (a word wider than the box breaks
// anywhere). When the lines do not fit, trimming by character or by word
// cuts the last line that fits and ends it with an ellipsis; without
// trimming the text is clipped to the box.
#pragma once

#include "platform/ui/UiTypes.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace vt::ui {

struct TextLines
{
    QStringList lines;   // what is drawn, ellipses included
    qreal lineHeight = 0;
    qreal ascent = 0;
    qreal height() const { return lineHeight * lines.size(); }

    // Filled by the first drawTextLines() with the font the lines were laid
    // out with, kept with the lines (TextLayoutCache) for later paints: the
    // width of each line, and the shaped glyphs of each line once it was
    // drawn at a large size (positions relative to the line's baseline).
    mutable QList<qreal> widths;
    mutable QList<QList<QGlyphRun>> glyphs;
};

TextLines layoutText(const QString &text, const QFont &font, const QSizeF &box, bool wordWrap,
                     TextTrimming trimming);

void drawText(QPainter *p, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
              TextAlign horizontal, TextAlign vertical, bool wordWrap, TextTrimming trimming, qreal opacity = 1);
// Draws lines laid out before (layoutText with the box's size); only the
// lines that reach into the box are drawn. Glyphs too large for the paint
// engine's glyph cache (which fills them as outlines on every paint) are
// drawn from pictures of single glyphs kept between paints, where the
// painter only moves (no turn or scale) and blends normally.
void drawTextLines(QPainter *p, const QRectF &box, const TextLines &lines, const QFont &font, const QColor &color,
                   TextAlign horizontal, TextAlign vertical, qreal opacity = 1);

// The lines of one text, laid out again only when the text, the font, the
// box's size, the wrapping or the trimming changed: a text of megabytes
// costs its layout once per change, not at every repaint.
// The pictures of large glyphs drawTextLines() keeps, over all texts of
// the user-interface thread: how many, and how often one was made.
struct LargeGlyphStats
{
    int kept = 0;
    qint64 made = 0;
    qint64 bytes = 0;
};
LargeGlyphStats largeGlyphStats();
void clearLargeGlyphs();

class TextLayoutCache
{
public:
    const TextLines &lines(const QString &text, const QFont &font, const QSizeF &box, bool wordWrap,
                           TextTrimming trimming);
    // How often the lines were laid out.
    int layouts() const { return m_layouts; }
    void clear() { m_valid = false; }

private:
    bool m_valid = false;
    QString m_text;
    QFont m_font;
    QSizeF m_box;
    bool m_wordWrap = false;
    TextTrimming m_trimming = TextTrimming::None;
    TextLines m_lines;
    int m_layouts = 0;
};

} // namespace vt::ui
