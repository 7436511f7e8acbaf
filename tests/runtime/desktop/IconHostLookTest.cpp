// What the icon host lets through of a theme below it: the decision that an
// opaque host hides the theme, and the pixel test that tells an icon under
// the pointer from the desktop's background.
#include "runtime/desktop/IconHostLook.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

struct HideCase
{
    const char *what;
    IconHostFacts facts;
    bool hides;
};

TEST(IconHostLook, AHostHidesTheThemeOnlyWhenItCoversTheScreenAndPaintsItsOwnBackground)
{
    const HideCase cases[] = {
        {"pcmanfm over the screen", {"Pcmanfm", true, false, false, -1}, true},
        {"pcmanfm-qt over the screen", {"pcmanfm-qt", true, false, false, -1}, true},
        {"caja over the screen", {"Caja", true, false, false, -1}, true},
        {"xfdesktop over the screen", {"Xfdesktop", true, false, false, -1}, true},
        {"the class in another case", {"PCMANFM", true, false, false, -1}, true},
        {"a known host cut to its icons", {"Pcmanfm", false, false, false, 0}, false},
        {"a known host, ARGB under a compositor", {"Pcmanfm", true, true, true, 0}, false},
        {"an ARGB host without a compositor", {"Pcmanfm", true, true, false, -1}, true},
        {"another host seen painting another colour", {"Other", true, false, false, 0}, true},
        {"another host showing the root picture", {"Other", true, false, false, 1}, false},
        {"another host, nothing known", {"Other", true, false, false, -1}, false},
        {"no class, painting another colour", {"", true, false, false, 0}, true},
        {"another host, cut to its icons", {"Other", false, false, false, 0}, false},
    };
    for (const HideCase &c : cases)
        EXPECT_EQ(IconHostHidesTheme(c.facts), c.hides) << c.what;
}

QImage filled(QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(5, 5, format);
    image.fill(colour);
    return image;
}

// An icon's label: a few dark letters across a light patch.
QImage labelOver(QRgb background)
{
    QImage image = filled(background);
    for (int x = 0; x < 5; ++x)
        image.setPixel(x, 2, qRgb(20, 20, 20));
    return image;
}

struct PixelCase
{
    const char *what;
    QImage host;
    QImage root;
    QImage ours;
    bool background;
};

TEST(IconHostLook, TheHostShowsTheBackgroundWhereItsPixelsAreTheRootPictureOursOrTransparent)
{
    const QRgb root = qRgb(200, 50, 150);
    const QRgb theme = qRgb(30, 90, 160);
    const PixelCase cases[] = {
        {"the root picture", filled(root), filled(root), {}, true},
        {"the root picture, off by rounding", filled(qRgb(203, 47, 152)), filled(root), {}, true},
        {"an icon over the root picture", filled(qRgb(240, 240, 240)), filled(root), {}, false},
        {"a label over the root picture", labelOver(root), filled(root), {}, false},
        {"the theme's own pixels", filled(theme), {}, filled(theme), true},
        {"an icon over the theme", filled(qRgb(240, 240, 240)), {}, filled(theme), false},
        {"transparent pixels of an ARGB host", filled(qRgba(0, 0, 0, 0), QImage::Format_ARGB32), {}, {}, true},
        {"an icon of an ARGB host", filled(qRgba(240, 240, 240, 255), QImage::Format_ARGB32), {}, {}, false},
        {"nothing to compare with", filled(qRgb(240, 240, 240)), {}, {}, true},
        {"nothing read of the host", {}, filled(root), {}, true},
        {"a root picture of another size", filled(qRgb(240, 240, 240)), QImage(3, 3, QImage::Format_RGB32), {},
         true},
    };
    for (const PixelCase &c : cases)
        EXPECT_EQ(HostShowsBackground(c.host, c.root, c.ours), c.background) << c.what;
}

} // namespace
