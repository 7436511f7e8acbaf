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
    // Filled by position: window class, covers the screen, ARGB window, compositor running, and
    // showsRootPicture, where 1 is yes, 0 is another colour seen and -1 is not known.
    IconHostFacts facts;
    bool hides;
};

TEST(IconHostLook, AHostHidesTheThemeOnlyWhenItCoversTheScreenAndPaintsItsOwnBackground)
{
    // Each row that hides has a host covering the screen. Beyond that, a known class hides even
    // with the last fact at -1, while an unknown or empty class must have been seen painting
    // another colour (0). An ARGB host lets the theme through only when a compositor runs as well.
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
    // Only the middle row turns dark, 5 of the 25 pixels; the other 20 stay exactly the
    // background. The case built on it expects false, so a majority of matching pixels must not be
    // enough.
    QImage image = filled(background);
    for (int x = 0; x < 5; ++x)
        image.setPixel(x, 2, qRgb(20, 20, 20));
    return image;
}

// A null image stands for pixels that could not be had, of the host, the root picture or the
// theme.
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
    // Where nothing can be compared, the spot counts as background. The 3 by 3 root picture is
    // never filled, so its size alone has to rule it out. The rounding case is off by 3, 3 and 2
    // in red, green and blue and still matches. For the ARGB host the alpha decides, as both other
    // images are null.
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

namespace {

// A desktop of one colour with icons (white squares and a label's letters)
// in a column at its left, as a file manager lays them out.
QImage desktopWithIcons(QColor background, int icons)
{
    QImage image(1366, 768, QImage::Format_RGB32);
    image.fill(background);
    for (int i = 0; i < icons; ++i) {
        // With 7 icons the last starts at 10 + 6 * 106 = 646 and its label ends at row 713, inside
        // the 768 rows; an eighth would start at 752 and run off the image.
        const int top = 10 + i * 106;
        for (int y = top; y < top + 48; ++y)
            for (int x = 40; x < 80; ++x)
                image.setPixel(x, y, qRgb(240, 240, 240));
        for (int x = 22; x < 98; x += 3) // letters with gaps
            for (int y = top + 56; y < top + 68; ++y)
                image.setPixel(x, y, qRgb(255, 255, 255));
    }
    return image;
}

} // namespace

TEST(IconHostLook, AnOpaqueHostsPlainBackgroundIsTheColourOfMostOfItsPixels)
{
    QImage photo(1366, 768, QImage::Format_RGB32);
    // Red repeats only every 256 columns, so one exact colour can fill at most 6 of the 1366
    // columns.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF));
    QImage half = desktopWithIcons(QColor(10, 20, 30), 0);
    // Recolours the right 683 of the 1366 columns, so each colour has exactly half, and half is
    // not most.
    for (int y = 0; y < half.height(); ++y)
        for (int x = half.width() / 2; x < half.width(); ++x)
            half.setPixel(x, y, qRgb(200, 100, 50));
    const struct
    {
        const char *what;
        QImage host;
        std::optional<QRgb> plain;
    } cases[] = {
        {"black with icons", desktopWithIcons(Qt::black, 7), qRgb(0, 0, 0)},
        {"a colour with icons", desktopWithIcons(QColor(30, 90, 160), 3), qRgb(30, 90, 160)},
        {"a picture as its wallpaper", photo, std::nullopt},
        {"two colours, neither most", half, std::nullopt},
        {"nothing read", QImage(), std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QRgb> got = HostPlainBackground(c.host);
        // Ends the test on a mismatch, so that below it a colour in got means there is one in
        // c.plain to dereference.
        ASSERT_EQ(got.has_value(), c.plain.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(*got & 0xFFFFFF, *c.plain & 0xFFFFFF) << c.what;
        }
    }

    // With that colour the icon test tells an icon, its label and the gap
    // between them from the empty desktop beside them.
    const QImage host = desktopWithIcons(Qt::black, 2);
    const std::optional<QRgb> plain = HostPlainBackground(host);
    ASSERT_TRUE(plain);
    // The first icon's picture takes rows 10 to 57 and its label rows 66 to 77. The gap spot at
    // row 62 is itself plain black and counts as the icon's only because the box around it reaches
    // the label 4 rows below, so PlainBoxHalf must be at least 4. At the last spot a half size of
    // up to 35 touches neither picture nor label.
    const struct
    {
        const char *what;
        QPoint at;
        bool background;
    } spots[] = {
        {"the icon's picture", {60, 30}, false},
        {"its label", {60, 72}, false},
        {"between picture and label", {60, 62}, false},
        {"the empty desktop", {700, 400}, true},
        {"just right of the column", {130, 30}, true},
    };
    for (const auto &s : spots) {
        const QRect box(s.at - QPoint(PlainBoxHalf, PlainBoxHalf), QSize(2 * PlainBoxHalf + 1, 2 * PlainBoxHalf + 1));
        EXPECT_EQ(HostShowsPlainBackground(host.copy(box), *plain), s.background) << s.what;
    }
}
