// CPU filters over QImage that the effects and transitions are made of.
//
// Colour images are QImage::Format_ARGB32_Premultiplied; masks are
// QImage::Format_Alpha8 (one byte of coverage per pixel). Pixels beyond the
// edges of an image count as transparent, so a blur spreads into the margin
// that an effect reserves around the control instead of smearing the edge.
// Every filter works in place on the UI thread and costs time linear in the
// number of pixels, whatever the radius.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <array>

namespace vt::ui::filters {

// How far (pixels) a Gaussian of this deviation visibly reaches.
int gaussianReach(double sigma);

// Gaussian blur of a colour image or a mask; the deviation may differ per
// axis (a control scaled unevenly).
void gaussianBlur(QImage &image, double sigmaX, double sigmaY);

// One pass of a flat box of width 2r+1 per axis: the blocky look of a box
// blur, not an approximation of a Gaussian.
void boxBlur(QImage &image, int radiusX, int radiusY);

// Motion blur: each pixel becomes the mean of a line of the given length
// (pixels) through it, at the angle (degrees, clockwise from the x axis).
void directionalBlur(QImage &image, double angleDegrees, double length);

// Zoom blur around a centre: each pixel becomes the mean of the points on
// the ray from the centre between (1 - spread/2) and (1 + spread/2) of its
// distance.
void zoomBlur(QImage &image, QPointF centre, double spread);

// The coverage of a colour image, as a mask.
QImage alphaMask(const QImage &image);

// A colour image of the colour (with its own alpha) times the mask's
// coverage times `gain`, the product clamped to opaque.
QImage colourize(const QImage &mask, const QColor &colour, double gain);

// A 3x4 matrix over premultiplied (r, g, b, a): each of r, g, b becomes
// m[row][0]*r + m[row][1]*g + m[row][2]*b + m[row][3]*a, clamped to [0, a].
// Matrices of this shape commute with premultiplication, so hue turns,
// contrast and grey need no division.
using ColourMatrix = std::array<std::array<float, 4>, 3>;
void applyColourMatrix(QImage &image, const ColourMatrix &m);

ColourMatrix hueRotation(double degrees);
// (c - 0.5) * contrast + 0.5 + brightness on straight colour values.
ColourMatrix contrastBrightness(double contrast, double brightness);
// Luma (BT.601) in all three channels.
ColourMatrix greyscale();

// Flat blocks of the mean colour. Block edges lie at origin + k*blockSize
// (rounded), so a grid keeps its place while the image around it grows.
void pixelate(QImage &image, QPointF origin, double blockSize);

// Luma of a colour image as a mask-format image (one byte per pixel), from
// the straight colour; transparent pixels give 0.
QImage luma(const QImage &image);

// A fixed pseudo-random value in [0, 1) for a pixel and a seed: the same
// grain at every repaint, without a stored texture.
float grain(int x, int y, quint32 seed);

} // namespace vt::ui::filters
