#include "platform/ui/TextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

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

} // namespace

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
    for (int pi = 0; pi < paragraphs.size() && raw.size() < maxLines; ++pi) {
        const QString &par = paragraphs[pi];
        if (!wordWrap || box.width() <= 0 || par.isEmpty()) {
            raw.append({par, pi, 0});
            continue;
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
            }
            break;
        }
    }

    if (trimming == TextTrimming::None) {
        for (const RawLine &l : raw)
            out.lines.append(trimRight(l.text));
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
    for (qsizetype i = first; i < lines.lines.size() && y < box.bottom(); ++i) {
        const QString &line = lines.lines.at(i);
        const qreal w = fm.horizontalAdvance(line);
        qreal x = box.left();
        switch (horizontal) {
        case TextAlign::Leading: break;
        case TextAlign::Center: x += (box.width() - w) / 2; break;
        case TextAlign::Trailing: x = box.right() - w; break;
        }
        p->drawText(QPointF(x, y + lines.ascent), line);
        y += lines.lineHeight;
    }
    p->restore();
}

} // namespace vt::ui
