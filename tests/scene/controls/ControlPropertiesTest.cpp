// The published names of the controls as layouts, settings and scripts
// reach them, the text's switches, the selection frame, and the controls
// made by class name.
#include "ControlsTestSupport.h"
#include "support/QtPrinters.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtImage.h"
#include "scene/controls/VtViewPager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace controls_test;
using namespace vt::scene;

namespace {

// Drives the controls as outside callers do: the registry builds an object from a class name, the
// path functions write and read one property, and the resolver turns the value into text for
// comparison. The text tests check that the boolean properties of TvtText are views of shared
// state, the alignment pair and the font style. The selection tests put a frame in a scene, send
// it mouse events or render it. RegisterSceneControls comes before each use of the registry, so no
// test relies on another having run first.
struct PathCase
{
    const char *cls;
    const char *path;
    QVariant value;
    QString readBack; // as the resolver writes values out
};

class PublishedPaths : public ::testing::TestWithParam<PathCase>
{
};

// Each case builds its own object, so no write carries over to the next. Comparing the value as
// text shows the conversion: "Tile" written to WrapMode comes back as "4", and "1" written to
// Autosize as "true".
TEST_P(PublishedPaths, WriteThenRead)
{
    const PathCase c = GetParam();
    RegisterSceneControls();
    std::unique_ptr<QObject> obj(
        vt::ui::ClassRegistry::instance().create(vt::ui::ClassCategory::Control, QString::fromLatin1(c.cls)));
    ASSERT_TRUE(obj) << c.cls;
    ASSERT_TRUE(vt::ui::SetPropertyByPath(obj.get(), QString::fromLatin1(c.path), c.value)) << c.cls << " " << c.path;
    QVariant v;
    ASSERT_TRUE(vt::ui::GetPropertyByPath(obj.get(), QString::fromLatin1(c.path), v));
    EXPECT_EQ(vt::ui::PropertyResolver::toText(v), c.readBack) << c.cls << " " << c.path;
}

// A dotted path such as BitmapMargins.Left goes on into the object held there. IsAlignBottomRight
// is written false yet reads true, because writing it selects that position whatever the value.
INSTANTIATE_TEST_SUITE_P(
    Controls, PublishedPaths,
    ::testing::Values(PathCase{"TvtImage", "wrapMode", QStringLiteral("3"), QStringLiteral("3")},
                      PathCase{"TvtImage", "WrapMode", QStringLiteral("Tile"), QStringLiteral("4")},
                      PathCase{"TvtImage", "hAlign", 2, QStringLiteral("2")},
                      PathCase{"TvtImage", "MarginWrapMode", QStringLiteral("4"), QStringLiteral("4")},
                      PathCase{"TvtImage", "BitmapMargins.Left", 6, QStringLiteral("6")},
                      PathCase{"TvtImage", "Background.Color", QStringLiteral("1,2,3,4"), QStringLiteral("1,2,3,4")},
                      PathCase{"TvtImage", "Border.Thickness", 2.5, QStringLiteral("2.5")},
                      PathCase{"TvtImage", "HighSpeed", QStringLiteral("true"), QStringLiteral("true")},
                      PathCase{"TvtImage", "Autosize", QStringLiteral("1"), QStringLiteral("true")},
                      PathCase{"TvtWallpaperImage", "GridFrequency", 12, QStringLiteral("12")},
                      PathCase{"TvtWallpaperImage", "Grid.Kind", 1, QStringLiteral("1")},
                      PathCase{"TvtText", "IsBold", true, QStringLiteral("true")},
                      PathCase{"TvtText", "hAlign", 2, QStringLiteral("2")},
                      PathCase{"TvtText", "Trimming", 2, QStringLiteral("2")},
                      PathCase{"TvtText", "IsAlignBottomRight", false, QStringLiteral("true")},
                      PathCase{"TVtLayer3D", "RotationAngle.Y", 30, QStringLiteral("30")},
                      PathCase{"TVtLayer3D", "RotationAngle", QStringLiteral("1,2,3"), QStringLiteral("1,2,3")},
                      PathCase{"TVtLayer3D", "Z_axis", -40, QStringLiteral("-40")},
                      PathCase{"TVtLayer3D", "Content.Fill.Color", QStringLiteral("9,8,7,255"),
                               QStringLiteral("9,8,7,255")},
                      PathCase{"TvtViewPager", "IsPageScroll", false, QStringLiteral("false")},
                      PathCase{"TvtSelection", "HideSelection", true, QStringLiteral("true")}));

TEST(ControlClasses, EachNameMakesItsClass)
{
    RegisterSceneControls();
    const std::pair<const char *, const QMetaObject *> kinds[] = {
        {"TVtRectangle", &TVtRectangle::staticMetaObject}, {"TvtImage", &TvtImage::staticMetaObject},
        {"TvtWallpaperImage", &TvtWallpaperImage::staticMetaObject}, {"TvtText", &TvtText::staticMetaObject},
        {"TvtLayer", &TvtLayer::staticMetaObject}, {"TVtLayer3D", &TVtLayer3D::staticMetaObject},
        {"TLayer3DContent", &TLayer3DContent::staticMetaObject}, {"TvtSelection", &TvtSelection::staticMetaObject},
        {"TvtViewPager", &TvtViewPager::staticMetaObject}, {"TvtPage", &TvtPage::staticMetaObject},
    };
    auto &reg = vt::ui::ClassRegistry::instance();
    for (const auto &[name, meta] : kinds) {
        // The name goes in lower case, so creation has to ignore case, while nameOf must still
        // give the registered spelling.
        std::unique_ptr<QObject> o(reg.create(vt::ui::ClassCategory::Control, QString::fromLatin1(name).toLower()));
        ASSERT_TRUE(o) << name;
        EXPECT_EQ(o->metaObject(), meta) << name;
        EXPECT_EQ(reg.nameOf(o.get()), QString::fromLatin1(name));
    }
    EXPECT_FALSE(reg.contains(vt::ui::ClassCategory::ObjectKind, QStringLiteral("TvtImage")))
        << "a control class is no object kind";
}

// ---- text ----------------------------------------------------------------------

TEST(Text, NinePositionsSetBothAlignmentsWhateverTheValue)
{
    struct Pos
    {
        const char *name;
        // 1 is left or top, 0 the centre, 2 right or bottom.
        int v, h;
    };
    const Pos kPositions[] = {{"IsAlignTopLeft", 1, 1},     {"IsAlignTopCenter", 1, 0},
                              {"IsAlignTopRight", 1, 2},    {"IsAlignCenterLeft", 0, 1},
                              {"IsAlignCenter", 0, 0},      {"IsAlignCenterRight", 0, 2},
                              {"IsAlignBottomLeft", 2, 1},  {"IsAlignBottomCenter", 2, 0},
                              {"IsAlignBottomRight", 2, 2}};
    for (const Pos &p : kPositions) {
        for (bool written : {true, false}) {
            TvtText t;
            // Moves hAlign off the expected value so that the check below cannot pass on a
            // leftover: a centred position starts from 2, the others from 0.
            t.SethAlign(p.h == 0 ? 2 : 0); // somewhere else first
            // QObject::setProperty returns false for a name that is no declared property, so a
            // misspelt one stops the test here.
            ASSERT_TRUE(t.setProperty(p.name, written)) << p.name;
            EXPECT_EQ(t.vAlign(), p.v) << p.name;
            EXPECT_EQ(t.hAlign(), p.h) << p.name;
            // Exactly one of the nine may read true. The addresses compare rows of the same array,
            // so only the row just written matches.
            for (const Pos &other : kPositions)
                EXPECT_EQ(t.property(other.name).toBool(), &other == &p) << p.name << " read " << other.name;
        }
    }
    TvtText t;
    t.SethAlign(7); // no such alignment: ignored
    EXPECT_EQ(t.hAlign(), 0);
}

TEST(Text, StyleSwitchesLeaveTheOtherStyles)
{
    TvtText t;
    t.SetIsItalic(true);
    t.SetIsUnderLine(true);
    t.SetIsBold(true);
    EXPECT_TRUE(t.IsBold());
    // Bold is cleared while italic and underline are set; a setter that replaced the whole style
    // would drop them.
    t.SetIsBold(false);
    EXPECT_FALSE(t.IsBold());
    EXPECT_TRUE(t.IsItalic());
    EXPECT_TRUE(t.IsUnderLine());
    EXPECT_FALSE(t.IsStrikeOut());
    t.SetIsStrikeOut(true);
    EXPECT_EQ(t.font()->style(), vt::ui::FontStyles(vt::ui::FontStyle::Italic) | vt::ui::FontStyle::Underline |
                                      vt::ui::FontStyle::StrikeOut);
}

// ---- the selection frame -------------------------------------------------------

TEST(Selection, DragMovesHandlesResizeWithinTheMinimum)
{
    vt::ui::Scene scene;
    auto *sel = addControl<TvtSelection>(scene, QRectF(100, 100, 80, 60));
    int tracks = 0;
    QObject::connect(sel, &TvtSelection::onTrack, sel, [&] { ++tracks; });

    // One press, one move straight to the end point, one release, in scene coordinates. Where the
    // press lands decides the effect: inside the frame moves it, on a handle resizes it.
    auto drag = [&](QPointF from, QPointF to) {
        scene.handleMouseDown(from, vt::ui::MouseButton::Left, {});
        scene.handleMouseMove(to, {});
        scene.handleMouseUp(to, vt::ui::MouseButton::Left, {});
    };
    drag({140, 130}, {150, 120});
    EXPECT_EQ(sel->boundsRect(), QRectF(110, 90, 80, 60));
    // The corner lies at 110 + 80 = 190 and 90 + 60 = 150; pulling it by 20 both ways makes 80 x
    // 60 into 100 x 80.
    drag({190, 150}, {210, 170}); // the bottom-right handle
    EXPECT_EQ(sel->boundsRect(), QRectF(110, 90, 100, 80));
    // The right edge stays at 210 and the width stops at 10, so the left edge ends at 200 rather
    // than crossing over.
    drag({110, 90}, {300, 90}); // the top-left handle, far past the other side
    EXPECT_EQ(sel->boundsRect(), QRectF(200, 90, 10, 80));
    EXPECT_EQ(tracks, 3);

    sel->SetHideSelection(true); // outline only: no handles to pull
    EXPECT_EQ(sel->handleAt(QPointF(0, 0)), 0);
    // The press is on the bottom-right corner, 200 + 10 and 90 + 80, where a handle was pulled
    // before; now the frame shifts by (20, 20) and keeps its size.
    drag({210, 170}, {230, 190});
    EXPECT_EQ(sel->boundsRect(), QRectF(220, 110, 10, 80)) << "it still moves";
}

TEST(Selection, OutlineOnlyIsADashedBlueLineInside)
{
    vt::ui::Scene scene;
    auto *sel = addControl<TvtSelection>(scene, QRectF(10, 10, 60, 40));
    sel->SetHideSelection(true);
    // Scene and image have the same size, so scene coordinates are pixel coordinates, and the
    // transparent ground leaves alpha 0 where nothing was painted.
    const QImage img = render(scene, QSize(80, 60));
    int blue = 0;
    // Walks the frame's top row, 60 pixels from x 10 to 69, counting exact matches of the line
    // colour. The limits below leave the dash pattern open but rule out a solid line.
    for (int x = 10; x < 70; ++x)
        if (img.pixel(x, 10) == QColor::fromRgba(0xFF1072C5).rgb())
            ++blue;
    EXPECT_GT(blue, 10);
    EXPECT_LT(blue, 55) << "dashed, not solid";
    EXPECT_EQ(qAlpha(img.pixel(40, 30)), 0) << "nothing inside";
    EXPECT_EQ(qAlpha(img.pixel(8, 8)), 0) << "no grab handle at the corner";

    sel->SetHideSelection(false);
    // (8, 8) lies two pixels outside the frame, so handles have to reach past its bounds.
    EXPECT_GT(qAlpha(render(scene, QSize(80, 60)).pixel(8, 8)), 0) << "grab handle";
}

} // namespace
