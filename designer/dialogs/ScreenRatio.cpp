#include "designer/dialogs/ScreenRatio.h"

#include <cstdlib>

namespace designer {

int Gcd(int a, int b)
{
    a = std::abs(a);
    b = std::abs(b);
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
    if (g == 0)
        return QString::number(a) + sep + QString::number(b);
    int x = a / g;
    int y = b / g;
    if (x == 8 && y == 5) {
        x = 16;
        y = 10;
    } else if (x == 5 && y == 8) {
        x = 10;
        y = 16;
    }
    return QString::number(x) + sep + QString::number(y);
}

} // namespace designer
