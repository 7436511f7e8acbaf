// Text-to-value readers used by the property resolver. Themes made on
// Windows may store "," as the decimal separator in single numbers, hex
// integers as "$1F", and colours as "r,g,b[,a]"; these readers take all of
// them. Every reader reports failure instead of guessing.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vt::ui::convert {

// A number with "." or (a lone) "," as decimal separator.
std::optional<double> toDouble(QStringView text);
// An integer: decimal, "$hex", "0xhex" or "#hex"; a text with a decimal
// separator is read as a number and rounded half to even.
std::optional<qint64> toInt(QStringView text);
// "true"/"1"/"-1" and "false"/"0" without case; other numbers: non-zero.
std::optional<bool> toBool(QStringView text);
// "r,g,b[,a]" (alpha 255 when absent; each part keeps its low eight bits),
// or an ARGB number ("$FF00FF00", "#FF00FF00", decimal).
std::optional<QColor> toColor(QStringView text);
// Comma-separated numbers; nullopt unless there are exactly `count`.
std::optional<QList<double>> toNumbers(QStringView text, int count);

// Half to even, as the stored files expect ("2.5" gives 2).
qint64 roundHalfEven(double v);

// Shortest text of a number with "." as separator ("0.3", "12").
QString numberText(double v);
// ARGB colour as "r,g,b,a".
QString colorText(const QColor &c);

} // namespace vt::ui::convert
