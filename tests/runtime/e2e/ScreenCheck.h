#pragma once
// Comparing screenshots with a reference picture while leaving out the
// places whose looks change on their own (the clock's digits, the live
// figures): those rectangles are masked and never compared.
//
// The reference is kept at half the screen's size: a box-averaged reduction
// keeps every object, colour and layout fault visible, is four times smaller
// to keep in the repository, and evens out the single-pixel seams where a
// glyph's anti-aliasing meets a masked rectangle.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace screencheck {

// The factor between the screen and the stored reference.
constexpr int ReferenceReduction = 2;

// The screenshot reduced to the reference's size.
QImage Reduced(const QImage &screen);

// A mask picture of the given size: 255 inside any of the rectangles (given
// in screen pixels, scaled by `factor` into the picture), 0 elsewhere.
QImage MaskOf(QSize size, const QList<QRect> &screenRects, double factor);

struct Difference
{
    qint64 compared = 0;  // pixels outside the mask
    qint64 differing = 0; // of those, the ones off by more than the tolerance
    double share() const { return compared ? double(differing) / double(compared) : 1.0; }
};

// Pixels of two pictures of one size compared outside the mask; a pixel
// differs when one of its channels is off by more than `tolerance`. Pictures
// of different sizes differ everywhere.
Difference Compare(const QImage &actual, const QImage &reference, const QImage &mask, int tolerance);

// The share of the pixels inside `area` (picture coordinates) that are off by
// more than `tolerance` between the two pictures.
double ChangedShare(const QImage &before, const QImage &after, const QRect &area, int tolerance);

// For a person looking at a mismatch: the actual picture dimmed, the masked
// places tinted blue and every differing pixel red.
QImage DiffPicture(const QImage &actual, const QImage &reference, const QImage &mask, int tolerance);

// The picture with its masked places painted flat, as the reference is
// stored: what changes by itself never churns the file.
QImage WithMaskPainted(const QImage &picture, const QImage &mask);

// The colour that most sampled pixels of the area have, and their share.
struct Dominant
{
    QRgb colour = 0;
    double share = 0;
};
Dominant DominantColour(const QImage &picture, const QRect &area, int step = 8);

} // namespace screencheck
