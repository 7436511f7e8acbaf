/*
 * Turns screenshots into numbers and pictures that show how far two of them differ. A screen is
 * shrunk by Reduced, MaskOf scales the rectangles to leave out by a factor that has to fit that
 * shrinking, Compare counts the pixels off outside the mask, and DiffPicture draws the same
 * verdict. The functions keep no state between calls. A mask takes part only when its size equals
 * the picture's; otherwise it is ignored and every pixel counts.
 */
#include "ScreenCheck.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace screencheck {

namespace {

// The limit itself still passes: with a tolerance of 8, channels 100 and 108 agree and 100 and 109
// do not. Alpha is not looked at.
bool offBy(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
           || std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

// The loops below read scan lines as QRgb, which holds only for 32-bit pixels.
QImage rgb(const QImage &picture)
{
    return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage Reduced(const QImage &screen)
{
    // Exact box averages: the same screen always gives the same bytes.
    const QImage in = rgb(screen);
    const int f = ReferenceReduction;
    // Integer division drops a last odd column or row: a width of 1281 gives 640.
    QImage out(in.width() / f, in.height() / f, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < f; ++dy) {
                const auto *i = reinterpret_cast<const QRgb *>(in.constScanLine(y * f + dy)) + x * f;
                for (int dx = 0; dx < f; ++dx) {
                    r += qRed(i[dx]);
                    g += qGreen(i[dx]);
                    b += qBlue(i[dx]);
                }
            }
            // Half the divisor is added so that the average rounds to nearest: with n = 4, a sum
            // of 6 gives (6 + 2) / 4 = 2, where plain division gives 1.
            const int n = f * f;
            o[x] = qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
        }
    }
    return out;
}

QImage MaskOf(QSize size, const QList<QRect> &screenRects, double factor)
{
    QImage mask(size, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels until it is filled.
    mask.fill(0);
    const QRect all(QPoint(0, 0), size);
    for (const QRect &r : screenRects) {
        // Rounded outwards, so a reduced pixel that touches the rectangle
        // is masked too.
        const int left = int(std::floor(r.x() * factor)), top = int(std::floor(r.y() * factor));
        // With x = 101, width 51 and factor 0.5, left is floor(50.5) = 50 and right is ceil(76.0)
        // = 76, so columns 50 to 75 are masked.
        const int right = int(std::ceil((r.x() + r.width()) * factor));
        const int bottom = int(std::ceil((r.y() + r.height()) * factor));
        // Clipping keeps the fill inside the picture's memory; a rectangle wholly outside becomes
        // empty and the loop does not run.
        const QRect scaled = QRect(left, top, right - left, bottom - top).intersected(all);
        for (int y = scaled.top(); y <= scaled.bottom(); ++y)
            std::fill_n(mask.scanLine(y) + scaled.left(), scaled.width(), uchar(255));
    }
    return mask;
}

Difference Compare(const QImage &actual, const QImage &reference, const QImage &mask, int tolerance)
{
    Difference d;
    // Both counts get the same value, at least 1, so share() is 1.0 even for a null picture.
    if (actual.size() != reference.size() || actual.isNull()) {
        d.compared = d.differing = qMax<qint64>(1, qint64(actual.width()) * actual.height());
        return d;
    }
    const QImage a = rgb(actual), b = rgb(reference);
    const bool masked = mask.size() == a.size();
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        const uchar *pm = masked ? mask.constScanLine(y) : nullptr;
        for (int x = 0; x < a.width(); ++x) {
            if (pm && pm[x])
                continue;
            // If the mask covers everything this stays 0, and share() then reports 1.0, not a
            // match.
            ++d.compared;
            if (offBy(pa[x], pb[x], tolerance))
                ++d.differing;
        }
    }
    return d;
}

double ChangedShare(const QImage &before, const QImage &after, const QRect &area, int tolerance)
{
    if (before.size() != after.size())
        return 1.0;
    const QImage a = rgb(before), b = rgb(after);
    const QRect r = area.intersected(a.rect());
    // An area outside the picture counts as unchanged, which also keeps the division below from
    // dividing by zero.
    if (r.isEmpty())
        return 0.0;
    qint64 changed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            changed += offBy(pa[x], pb[x], tolerance) ? 1 : 0;
    }
    return double(changed) / (double(r.width()) * r.height());
}

QImage DiffPicture(const QImage &actual, const QImage &reference, const QImage &mask, int tolerance)
{
    QImage out = rgb(actual).copy();
    const bool comparable = reference.size() == out.size();
    const QImage ref = comparable ? rgb(reference) : QImage();
    const bool masked = mask.size() == out.size();
    for (int y = 0; y < out.height(); ++y) {
        auto *po = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *pr = comparable ? reinterpret_cast<const QRgb *>(ref.constScanLine(y)) : nullptr;
        const uchar *pm = masked ? mask.constScanLine(y) : nullptr;
        for (int x = 0; x < out.width(); ++x) {
            // Taken before the pixel is overwritten. It is at most 85, so the blue of a masked
            // pixel reaches at most 145.
            const int grey = qGray(po[x]) / 3;
            if (pm && pm[x])
                po[x] = qRgb(grey, grey, 60 + grey);
            else if (!pr || offBy(po[x], pr[x], tolerance))
                po[x] = qRgb(255, 0, 0);
            else
                po[x] = qRgb(grey, grey, grey);
        }
    }
    return out;
}

QImage WithMaskPainted(const QImage &picture, const QImage &mask)
{
    QImage out = rgb(picture).copy();
    if (mask.size() != out.size())
        return out;
    for (int y = 0; y < out.height(); ++y) {
        auto *po = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uchar *pm = mask.constScanLine(y);
        for (int x = 0; x < out.width(); ++x)
            if (pm[x])
                po[x] = qRgb(255, 0, 255);
    }
    return out;
}

// Samples a grid, not every pixel: an area of 1920 x 120 at step 8 gives 240 x 15 = 3600 samples.
// The step must be at least 1, as it alone moves the loops on.
Dominant DominantColour(const QImage &picture, const QRect &area, int step)
{
    QHash<QRgb, int> counts;
    int total = 0;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); y += step)
        for (int x = r.left(); x <= r.right(); x += step) {
            // Alpha is forced to opaque, so pixels that differ only in alpha share one count, and
            // the result compares equal to a qRgb() value.
            ++counts[picture.pixel(x, y) | 0xff000000u];
            ++total;
        }
    Dominant best;
    // On a tie the colour met first stays, and the order of a QHash is not fixed. Without samples
    // the result keeps colour 0 and share 0.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (total && double(it.value()) / total > best.share)
            best = {it.key(), double(it.value()) / total};
    return best;
}

} // namespace screencheck
