#include "runtime/desktop/IconHostLook.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>

#include <cstdlib>

namespace {

// The hosts that paint a background of their own (their wallpaper, else a
// plain colour) under the icons, by WM_CLASS; seen with
// tools/iconhost-probe.sh.
const QStringList OpaqueHosts{
    QStringLiteral("Pcmanfm"), QStringLiteral("pcmanfm-qt"), QStringLiteral("Caja"),
    QStringLiteral("Nemo-desktop"), QStringLiteral("Xfdesktop"),
};

// The least share of an area's pixels that must match for it to be
// background: an icon's label leaves gaps between its letters.
constexpr double BackgroundShare = 0.9;
// The least share of a host's spots of one colour for that colour to be its
// plain background.
constexpr double PlainBackgroundShare = 0.6;
// Per channel: rounding of the host's own scaling of a picture.
constexpr int ChannelTolerance = 6;

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= ChannelTolerance && std::abs(qGreen(a) - qGreen(b)) <= ChannelTolerance
        && std::abs(qBlue(a) - qBlue(b)) <= ChannelTolerance;
}

} // namespace

bool IconHostHidesTheme(const IconHostFacts &facts)
{
    if (!facts.coversScreen)
        return false; // the theme shows beside its icons
    if (facts.argb && facts.compositor)
        return false; // seen through
    if (OpaqueHosts.contains(facts.wmClass, Qt::CaseInsensitive))
        return true;
    // Another host: opaque when it was seen to paint something other than
    // the root window's picture.
    return facts.showsRootPicture == 0;
}

bool HostShowsBackground(const QImage &host, const QImage &root, const QImage &ours)
{
    if (host.isNull())
        return true; // nothing to tell an icon by: the desktop, as before
    const bool argb = host.hasAlphaChannel();
    const bool withRoot = !root.isNull() && root.size() == host.size();
    const bool withOurs = !ours.isNull() && ours.size() == host.size();
    if (!argb && !withRoot && !withOurs)
        return true;
    const QImage o = withOurs ? ours.convertToFormat(QImage::Format_RGB32) : QImage();
    qint64 background = 0;
    for (int y = 0; y < host.height(); ++y)
        for (int x = 0; x < host.width(); ++x) {
            const QRgb p = host.pixel(x, y);
            if ((argb && qAlpha(p) == 0) || (withRoot && near(p, root.pixel(x, y)))
                || (withOurs && near(p, o.pixel(x, y))))
                ++background;
        }
    return double(background) >= BackgroundShare * double(host.width()) * double(host.height());
}

std::optional<QRgb> HostPlainBackground(const QImage &host)
{
    if (host.isNull())
        return std::nullopt;
    // About 40 by 40 spots, whatever the screen's size.
    const int stepX = std::max(1, host.width() / 40);
    const int stepY = std::max(1, host.height() / 40);
    QList<QPair<QRgb, int>> counts; // a few distinct colours on a desktop
    int spots = 0;
    for (int y = stepY / 2; y < host.height(); y += stepY)
        for (int x = stepX / 2; x < host.width(); x += stepX) {
            const QRgb p = host.pixel(x, y);
            ++spots;
            bool found = false;
            for (auto &c : counts)
                if (near(c.first, p)) {
                    ++c.second;
                    found = true;
                    break;
                }
            if (!found && counts.size() < 64)
                counts.append({p, 1});
        }
    for (const auto &c : counts)
        if (double(c.second) >= PlainBackgroundShare * spots)
            return c.first;
    return std::nullopt;
}

bool HostShowsPlainBackground(const QImage &box, QRgb plain)
{
    QImage background(box.size(), QImage::Format_RGB32);
    background.fill(plain);
    return HostShowsBackground(box, background, QImage());
}
