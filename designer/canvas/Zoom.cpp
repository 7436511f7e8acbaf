#include "designer/canvas/Zoom.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

// Sums of 0.05 steps drift: a scale this close to a limit is at it.
constexpr double Tolerance = 1e-9;

// A whole number from a text: blanks around it ignored, a decimal point
// rounds; -1 when it is none.
int percentOf(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int whole = t.toInt(&ok);
    if (ok)
        return whole;
    if (t.contains(QLatin1Char('.'))) {
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 1e9)
            return int(std::lround(d));
    }
    return -1;
}

} // namespace

ZoomRequest ZoomFor(const QString &flag, double current, double fitScale)
{
    ZoomRequest r;
    r.scale = current;
    if (flag == QLatin1String("in")) {
        if (current < ZoomMax - Tolerance) {
            r.changed = true;
            r.scale = std::min(ZoomMax, current + ZoomStepSize);
        }
    } else if (flag == QLatin1String("out")) {
        if (current > ZoomMin + Tolerance) {
            r.changed = true;
            r.scale = std::max(ZoomMin, current - ZoomStepSize);
        }
    } else if (flag == QLatin1String("org")) {
        r.changed = true;
        r.scale = 1;
        r.mode = QStringLiteral("org");
    } else if (flag == QLatin1String("fit")) {
        if (fitScale > 0 && std::isfinite(fitScale)) {
            r.changed = true;
            r.scale = fitScale;
            r.mode = QStringLiteral("fit");
        }
    } else if (flag.contains(QLatin1Char('%'))) {
        QString rest = flag;
        rest.remove(rest.indexOf(QLatin1Char('%')), 1);
        const int value = percentOf(rest);
        if (value > 0) {
            r.changed = true;
            // A zero scale would hide the canvas; past ten times nothing is
            // left to see.
            r.scale = std::min(value, 1000) / 100.0;
        }
    }
    return r;
}

double FitScale(QSizeF box, double ratioBarHeight, QSizeF designRoot)
{
    if (designRoot.width() <= 0 || designRoot.height() <= 0)
        return 1;
    const double s = std::min(box.width() / designRoot.width(), (box.height() - ratioBarHeight) / designRoot.height());
    return s * ZoomFitMargin;
}

QString ZoomText(double scale)
{
    return QString::number(int(std::floor(scale * 100 + 1e-6))) + QLatin1Char('%');
}

QSizeF ScrollExtent(QSizeF box, QSizeF background)
{
    return {2 * std::max(box.width(), background.width()), 2 * std::max(box.height(), background.height())};
}

} // namespace designer
