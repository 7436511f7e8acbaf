/*
 * Turns a width and height into a short ratio text. ScreenRatioName looks for a close match among
 * common ratios and otherwise falls back on RatioText, which divides both numbers by their Gcd.
 */
#include "designer/dialogs/ScreenRatio.h"

#include <cmath>
#include <cstdlib>

namespace designer {

int Gcd(int a, int b)
{
    a = std::abs(a);
    b = std::abs(b);
    // For 1920 and 1080 the remainders are 840, 240, 120 and 0, which gives 120.
    while (b != 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

QString RatioText(int a, int b, const QString &sep)
{
    const int g = Gcd(a, b);
    // The divisor is 0 just when both numbers are 0, so this guards the divisions below.
    if (g == 0)
        return QString::number(a) + sep + QString::number(b);
    int x = a / g;
    int y = b / g;
    // 1280 and 800 reduce by 160 to 8:5 and come out as 16:10.
    if (x == 8 && y == 5) {
        x = 16;
        y = 10;
    } else if (x == 5 && y == 8) {
        x = 10;
        y = 16;
    }
    return QString::number(x) + sep + QString::number(y);
}

QString ScreenRatioName(int w, int h)
{
    if (w <= 0 || h <= 0)
        return QString();
    static const int usual[][2] = {{1, 1},  {5, 4},  {4, 3},  {3, 2},  {16, 10}, {16, 9},
                                   {21, 9}, {32, 9}, {4, 5},  {3, 4},  {2, 3},   {10, 16},
                                   {9, 16}, {9, 21}, {9, 32}};
    const double ratio = double(w) / double(h);
    const int *best = nullptr;
    // Holds the tolerance at first, then the smallest deviation found.
    double bestOff = 0.03;
    for (const auto &u : usual) {
        // The deviation is relative: 2560x1080 is 2.370 against 2.333 for 21:9, about 1.6 % off.
        const double off = std::abs(ratio / (double(u[0]) / double(u[1])) - 1.0);
        if (off <= bestOff) {
            bestOff = off;
            best = u;
        }
    }
    if (best)
        return QString::number(best[0]) + QLatin1Char(':') + QString::number(best[1]);
    // 1000x300 is over 6 % away from 32:9, the closest entry, and so reads "10:3".
    return RatioText(w, h, QStringLiteral(":"));
}

} // namespace designer
