// The canvas zoom as plain arithmetic: the steps of the zoom buttons, the
// fit scale, the percentage shown in the zoom box and the scroll extent
// around the scaled background.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace designer {

inline constexpr double ZoomStepSize = 0.05;
inline constexpr double ZoomMin = 0.2;
inline constexpr double ZoomMax = 2.0;
// The fitted canvas keeps a thin border free.
inline constexpr double ZoomFitMargin = 0.98;

// What a zoom request does to the scale. `flag`: "in" (one step larger, up
// to ZoomMax), "out" (one step smaller, down to ZoomMin), "org" (1), "fit"
// (fitScale), or a percentage text such as "150%" or " 70.4 %". Anything
// else, a negative percentage and a step past a limit change nothing.
struct ZoomRequest
{
    bool changed = false;
    double scale = 1;
    QString mode; // "fit", "org" or empty
};
ZoomRequest ZoomFor(const QString &flag, double current, double fitScale);

// The scale that shows the whole design root in the box, above the ratio
// bar that covers its bottom.
double FitScale(QSizeF box, double ratioBarHeight, QSizeF designRoot);

// "NN%": the scale in whole percent, cut (not rounded).
QString ZoomText(double scale);

// Room to scroll: twice the larger of the box and the scaled background.
QSizeF ScrollExtent(QSizeF box, QSizeF background);

} // namespace designer
