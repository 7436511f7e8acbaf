// Breaking, trimming and drawing a text inside a box. Lines break at "\n"
// and, with word wrap, at word boundaries (a word wider than the box breaks
// anywhere). When the lines do not fit, trimming by character or by word
// cuts the last line that fits and ends it with an ellipsis; without
// trimming the text is clipped to the box.
#pragma once

#include "platform/ui/UiTypes.h"

#include <QColor>
#include <QFont>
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
};

TextLines layoutText(const QString &text, const QFont &font, const QSizeF &box, bool wordWrap,
                     TextTrimming trimming);

void drawText(QPainter *p, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
              TextAlign horizontal, TextAlign vertical, bool wordWrap, TextTrimming trimming, qreal opacity = 1);

} // namespace vt::ui
