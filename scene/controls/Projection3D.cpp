#include "scene/controls/Projection3D.h"

#include <array>
#include <cmath>

namespace vt::scene {

namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;

Mat3 multiply(const Mat3 &a, const Mat3 &b)
{
    Mat3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

// Column-vector rotations; y points down the screen.
Mat3 rotationX(double deg)
{
    const double c = std::cos(radians(deg)), s = std::sin(radians(deg));
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

Mat3 rotationY(double deg)
{
    const double c = std::cos(radians(deg)), s = std::sin(radians(deg));
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3 rotationZ(double deg)
{
    const double c = std::cos(radians(deg)), s = std::sin(radians(deg));
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

} // namespace

double Projection3D::cameraDistance(const QSizeF &viewport)
{
    double h = viewport.height();
    if (!(h > 0))
        h = std::max<double>(1, viewport.width());
    return (h / 2) / std::tan(radians(kFieldOfViewDegrees / 2));
}

bool Projection3D::compute(const QSizeF &size, double rotX, double rotY, double rotZ, double depth, QTransform *out)
{
    if (!std::isfinite(rotX) || !std::isfinite(rotY) || !std::isfinite(rotZ) || !std::isfinite(depth))
        return false;
    const double cx = std::trunc(size.width() / 2);
    const double cy = std::trunc(size.height() / 2);
    const double d = cameraDistance(size);
    const Mat3 r = multiply(rotationZ(rotZ), multiply(rotationY(rotY), rotationX(rotX)));
    // A point u = (x - cx, y - cy, 0) goes to R u + (0, 0, depth) and is seen
    // at c + d (X, Y) / (d + Z): linear in (x, y, 1) up to the division, so one
    // homography. Row-vector form, scaled by 1 / d.
    const QTransform p(r[0][0], r[1][0], r[2][0] / d,
                       r[0][1], r[1][1], r[2][1] / d,
                       0, 0, 1 + depth / d);
    const QTransform t = QTransform::fromTranslate(-cx, -cy) * p * QTransform::fromTranslate(cx, cy);
    // The homogeneous weight is linear, so positive corners mean the whole
    // plane lies in front of the camera.
    constexpr double kNear = 1e-3;
    const std::array<QPointF, 4> corners = {QPointF(0, 0), QPointF(size.width(), 0),
                                            QPointF(size.width(), size.height()), QPointF(0, size.height())};
    for (const QPointF &c : corners) {
        const double w = c.x() * t.m13() + c.y() * t.m23() + t.m33();
        if (!(w > kNear))
            return false;
    }
    const QPolygonF q = projectedCorners(size, t);
    double area = 0;
    for (int i = 0; i < q.size(); ++i) {
        const QPointF a = q.at(i), b = q.at((i + 1) % q.size());
        area += a.x() * b.y() - b.x() * a.y();
    }
    if (!(std::fabs(area / 2) > 1e-3))
        return false;
    *out = t;
    return true;
}

QPolygonF Projection3D::projectedCorners(const QSizeF &size, const QTransform &t)
{
    QPolygonF q;
    q << t.map(QPointF(0, 0)) << t.map(QPointF(size.width(), 0)) << t.map(QPointF(size.width(), size.height()))
      << t.map(QPointF(0, size.height()));
    return q;
}

} // namespace vt::scene
