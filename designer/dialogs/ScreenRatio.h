// Reduced screen-ratio texts: 1920 and 1080 read "16:9", and 8:5 is shown as
// 16:10, the way screens are sold.
#pragma once

#include <QString>

namespace designer {

// Greatest common divisor by Euclid's rule; of a and 0 it is |a|.
int Gcd(int a, int b);
// "a<sep>b" reduced; "0<sep>0" (unreduced) when both are 0.
QString RatioText(int a, int b, const QString &sep = QStringLiteral(":"));
// The name a screen of that size is sold under: the nearest of the usual
// ratios (4:3, 16:9, 16:10, 21:9 ...) within 3 %, so 2560x1080 and
// 3440x1440 are 21:9 and 1366x768 is 16:9; else RatioText. Empty for a size
// without width or height.
QString ScreenRatioName(int w, int h);

} // namespace designer
