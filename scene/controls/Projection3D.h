// The projection of a 3D layer's content plane onto its viewport.
//
// The content lies in the plane z = 0 and covers the viewport at rest. It
// turns about its centre (Trunc(W / 2), Trunc(H / 2)): first about the
// horizontal axis (X), then the vertical one (Y), then the depth axis (Z),
// in degrees, positive turning clockwise on screen for Z; then it moves by
// `depth` away from the viewer. A camera on the centre's axis, with a
// vertical field of view of 45 degrees over the viewport height, sees the
// plane z = 0 one to one, so at rest the projection is the identity.
#pragma once

#include <QPolygonF>
#include <QSizeF>
#include <QTransform>

namespace vt::scene {

struct Projection3D
{
    static constexpr double kFieldOfViewDegrees = 45.0;

    // The camera's distance from the plane z = 0 for a viewport size.
    static double cameraDistance(const QSizeF &viewport);

    // The homography from content coordinates to viewport coordinates.
    // False when the plane cannot be shown: a corner at or behind the
    // camera, or the plane seen edge-on (it covers no area).
    static bool compute(const QSizeF &size, double rotX, double rotY, double rotZ, double depth, QTransform *out);

    // The four corners of the content rectangle as the viewer sees them.
    static QPolygonF projectedCorners(const QSizeF &size, const QTransform &t);
};

} // namespace vt::scene
