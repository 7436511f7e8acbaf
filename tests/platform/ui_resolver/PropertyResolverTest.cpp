/*
 * Checks that property paths such as "Child1.Fill.Color" reach the right object, convert the given
 * value and read back as text. The table test builds a small control tree for each row, writes
 * through one path from the root and reads through a second one, so a refused write can also be
 * shown to change nothing. The other tests hold on to pointers into the tree and compare with the
 * objects themselves, because a read that resolves a path wrongly in the same way as the write
 * would hide the mistake.
 */
#include "EffectStub.h"

#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Shapes.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vt::ui;

namespace {

// root (Rectangle)
//   Child1 (Rectangle)
//     Inner (Rectangle)
//   Label (Text)
//   Twin (Layout: no Fill)      Twin (Rectangle)
//   Glow (an effect-like QObject child of root)
struct Tree
{
    // Has to stay declared before glow: members are initialised in declaration order, and the
    // constructor passes root.get() to glow as its parent.
    std::unique_ptr<Rectangle> root = std::make_unique<Rectangle>();
    Rectangle *child = new Rectangle;
    Rectangle *inner = new Rectangle;
    Text *label = new Text;
    Layout *twinLayout = new Layout;
    Rectangle *twinRect = new Rectangle;
    EffectStub *glow;

    // Being a QObject child, glow is deleted together with root, so the raw pointer is valid only
    // while the Tree lives.
    Tree() : glow(new EffectStub(root.get()))
    {
        root->setName("Root");
        child->setName("Child1");
        inner->setName("Inner");
        label->setName("Label");
        twinLayout->setName("Twin");
        twinRect->setName("Twin");
        // EffectStub has no setName, so the plain QObject name is what paths such as
        // "Glow.Softness" have to match.
        glow->setObjectName("Glow");
        child->setParentControl(root.get());
        inner->setParentControl(child);
        label->setParentControl(root.get());
        // The Layout goes in ahead of the Rectangle of the same name, so a search that stopped at
        // the first "Twin" in order of attachment would end at an object without a Fill.
        twinLayout->setParentControl(root.get());
        twinRect->setParentControl(root.get());
    }
};

// Gives a visible marker when the path does not resolve, so that a failed lookup cannot pass for a
// property whose text is empty.
QString read(QObject *o, const char *path)
{
    QVariant v;
    if (!GetPropertyByPath(o, QString::fromLatin1(path), v))
        return QStringLiteral("<unresolved>");
    return PropertyResolver::toText(v);
}

struct Row
{
    const char *path;
    // The type held here matters as much as the value: a string literal tests parsing of text,
    // while 10.7 or 1 tests conversion from a number.
    QVariant value;
    // The expected result of SetPropertyByPath. True means the write was accepted, not that the
    // text made sense: "abc" for Width is accepted and stores 0, while "red" for a colour is
    // refused.
    bool written;
    // Often differs from path, so that an alias is checked through the property behind it: Left is
    // read as Position.X, and MouseThrough as HitTest, which takes the opposite value.
    const char *checkPath; // read back from the root
    const char *expected;  // its text afterwards
};

} // namespace

TEST(PropertyResolver, WritesThroughPathsWithConversions)
{
    // The target property decides how text is read: "0,75" is the single number 0.75 for Opacity,
    // but "5,6" is two coordinates for Position. Eight hex digits put alpha first, so "#8000FF00"
    // reads back as 0,255,0,128. In the error rows the expected text is the default of a new tree.
    // An empty part, as in "Child1..Opacity", is not skipped the way an unknown head is, and
    // neither is "Parent" on a root that has no parent.
    const Row rows[] = {
        // names in any letter case, text and number values
        {"Opacity", "0.5", true, "Opacity", "0.5"},
        {"opacity", 0.25, true, "Opacity", "0.25"},
        {"OPACITY", "0,75", true, "Opacity", "0.75"},
        {"  Opacity  ", "0.5", true, "Opacity", "0.5"},
        // truth from text and numbers
        {"Visible", "0", true, "Visible", "false"},
        {"visible", "true", true, "Visible", "true"},
        {"HitTest", "-1", true, "HitTest", "true"},
        {"HitTest", "yes", true, "HitTest", "false"},
        {"ClipChildren", 1, true, "ClipChildren", "true"},
        // integers: floats round half to even, hex texts, text that is no number reads 0
        {"Left", 10.7, true, "Position.X", "11"},
        {"left", "12.5", true, "Position.X", "12"},
        {"TOP", "$10", true, "Position.Y", "16"},
        {"Tag", "abc", true, "Tag", "0"},
        {"Width", "80.5", true, "Width", "80.5"},
        {"Width", "abc", true, "Width", "0"},
        // sub-objects
        {"Position.X", "7.25", true, "Position.X", "7.25"},
        {"position.y", 3, true, "Position.Y", "3"},
        {"Position", "5,6", true, "Position.Point", "5,6"},
        {"Fill.Color", "255,0,0", true, "Fill.Color", "255,0,0,255"},
        {"fill.color", "$FF00FF00", true, "Fill.Color", "0,255,0,255"},
        {"Fill.Color", "#8000FF00", true, "Fill.Color", "0,255,0,128"},
        {"Fill.Color", QVariant(uint(0xFF0000FF)), true, "Fill.Color", "0,0,255,255"},
        {"Stroke.Thickness", "2.5", true, "Stroke.Thickness", "2.5"},
        {"Fill.Gradient.Style", "radial", true, "Fill.Gradient.Style", "1"},
        // enumerations by ordinal and by name, flags by names
        {"Fill.Kind", "2", true, "Fill.Kind", "2"},
        {"Fill.Kind", "solid", true, "Fill.Kind", "1"},
        {"Stroke.Dash", "DashDot", true, "Stroke.Dash", "3"},
        {"Align", 9, true, "Align", "9"},
        {"align", "Client", true, "Align", "9"},
        {"Corners", "topleft,bottomright", true, "Corners", "9"},
        {"Corners", "", true, "Corners", "0"},
        {"CornerType", 1.0, true, "CornerType", "1"},
        {"Cursor", "PointingHandCursor", true, "Cursor", "13"}, // Qt::PointingHandCursor
        // rectangles and bounds from "l,t,r,b"
        {"ControlRect", "10,20,110,70", true, "ControlRect", "10,20,110,70"},
        {"Margins", "1,2,3,4", true, "Margins.Bottom", "4"},
        {"Padding.Top", "5", true, "Padding.Top", "5"},
        {"RotationCenter", "0.25,0.75", true, "RotationCenter.Y", "0.75"},
        // the control extension
        {"RotateAngle", "45", true, "RotationAngle", "45"},
        {"YScale.X", "2", true, "Scale.X", "2"},
        {"MouseThrough", "1", true, "HitTest", "false"},
        {"LockPosition", "true", true, "Locked", "true"},
        // named children, in that child and not in the root
        {"Child1.Fill.Color", "0,0,255", true, "Child1.Fill.Color", "0,0,255,255"},
        {"child1.inner.opacity", "0.3", true, "Child1.Inner.Opacity", "0.3"},
        {"Label.Text", 42, true, "Label.Text", "42"},
        {"Label.Font.Size", "20", true, "Label.Font.Size", "20"},
        {"Label.Font.Style", "bold,italic", true, "Label.Font.Style", "3"},
        {"Label.HorzTextAlign", "Trailing", true, "Label.HorzTextAlign", "2"},
        {"Twin.Fill.Color", "1,2,3,4", true, "Twin.Fill.Color", "1,2,3,4"},
        {"Glow.Softness", "0.8", true, "Glow.Softness", "0.8"},
        // upwards
        {"Child1.Parent.Opacity", "0.6", true, "Opacity", "0.6"},
        {"Glow.Parent.Width", "70", true, "Width", "70"},
        // errors: nothing written, nothing changed
        {"", "1", false, "Opacity", "1"},
        {"Opacityx", "0.5", false, "Opacity", "1"},
        {"NoSuch.Opacity", "0.5", true, "Opacity", "0.5"}, // the head names nothing: skipped
        {"Fill.NoSuch", "1", false, "Fill.Color", "224,224,224,255"},
        {"Child1..Opacity", "0.5", false, "Child1.Opacity", "1"},
        {"Fill.Color", "red", false, "Fill.Color", "224,224,224,255"},
        {"Fill.Kind", 9, false, "Fill.Kind", "1"},
        {"Fill.Kind", "Nope", false, "Fill.Kind", "1"},
        {"Corners", "topleft,nowhere", false, "Corners", "15"},
        {"Margins", "1,2", false, "Margins.Left", "0"},
        {"ControlRect", "1,2,3", false, "ControlRect", "0,0,50,50"},
        {"AbsoluteOpacity", "0.5", false, "Opacity", "1"},
        {"Parent.Opacity", "0.5", false, "Opacity", "1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.path) + " = " + row.value.toString().toStdString());
        // A new tree for each row keeps rows independent: the error rows expect Opacity to be 1,
        // which an earlier row would have changed.
        Tree t;
        // EXPECT rather than ASSERT, so the value is still read back and the later rows still run
        // after a mismatch.
        EXPECT_EQ(SetPropertyByPath(t.root.get(), QString::fromLatin1(row.path), row.value), row.written);
        EXPECT_EQ(read(t.root.get(), row.checkPath), QString::fromLatin1(row.expected));
    }
}

TEST(PropertyResolver, PathThroughANamedChildLeavesTheRootAlone)
{
    Tree t;
    ASSERT_TRUE(SetPropertyByPath(t.root.get(), u"Child1.Fill.Color", QStringLiteral("0,0,255")));
    // Root and Child1 both have a Fill, so a write that lost the "Child1" part would succeed on
    // the wrong object. The root must still show its default colour.
    EXPECT_EQ(read(t.root.get(), "Fill.Color"), "224,224,224,255");
    EXPECT_EQ(t.child->fill()->color(), QColor(0, 0, 255));

    // Two children of one name: the one in which the rest resolves.
    ASSERT_TRUE(SetPropertyByPath(t.root.get(), u"Twin.Fill.Kind", 0));
    // Checked through the pointer, since reading "Twin.Fill.Kind" would not tell which Twin had
    // been written.
    EXPECT_EQ(t.twinRect->fill()->kind(), BrushKind::None);
}

TEST(PropertyResolver, AHeadThatNamesNothingIsSkipped)
{
    // Themes made elsewhere prefix paths with group names this build does
    // not have: the head is skipped and the rest applies to the owner.
    Tree t;
    ASSERT_TRUE(SetPropertyByPath(t.label, u"TextSettings.FontColor", QStringLiteral("255,0,0")));
    EXPECT_EQ(t.label->color(), QColor(255, 0, 0));
    ASSERT_TRUE(SetPropertyByPath(t.label, u"TextSettings.Font.Size", 30));
    EXPECT_EQ(read(t.label, "Font.Size"), "30");
    // Skipping repeats: "Group" names nothing, then "Other" names nothing, and "Opacity" is
    // applied to the root.
    ASSERT_TRUE(SetPropertyByPath(t.root.get(), u"Group.Other.Opacity", "0.5"));
    EXPECT_EQ(read(t.root.get(), "Opacity"), "0.5");
    // A head naming a child still goes into it, and a path whose last part
    // names nothing still resolves to nothing.
    ASSERT_TRUE(SetPropertyByPath(t.root.get(), u"Child1.Opacity", "0.25"));
    EXPECT_EQ(read(t.child, "Opacity"), "0.25");
    // Still the 0.5 written through "Group.Other.Opacity", so the 0.25 went to the child alone.
    EXPECT_EQ(read(t.root.get(), "Opacity"), "0.5");
    PropertyRef ref;
    EXPECT_FALSE(FindPropertyByPath(t.label, u"TextSettings.Nothing", ref));
}

TEST(PropertyResolver, FindsOwnerAndPropertyAndReadsValues)
{
    Tree t;
    PropertyRef ref;
    ASSERT_TRUE(FindPropertyByPath(t.root.get(), u"label.FONT.size", ref));
    // The owner is the object that holds the last property, here the font and not the label, and
    // the property reports its declared spelling "Size" although the path said "size".
    EXPECT_EQ(ref.owner, t.label->font());
    EXPECT_STREQ(ref.property.name(), "Size");

    EXPECT_FALSE(FindPropertyByPath(t.root.get(), u"label.font.nothing", ref));
    // The same ref held the Size property after the successful call above, so this shows that a
    // failed lookup clears it.
    EXPECT_FALSE(ref.isValid());
    EXPECT_FALSE(FindPropertyByPath(nullptr, u"Opacity", ref));

    // A value no lookup here would produce, so that any write to v by the failing call shows.
    QVariant v = 17;
    EXPECT_FALSE(GetPropertyByPath(t.root.get(), u"No.Such", v));
    EXPECT_EQ(v.toInt(), 17); // untouched
    EXPECT_TRUE(GetPropertyByPath(t.root.get(), u"Fill", v));
    // A sub-object property reads as a pointer to the control's own object, not to a copy.
    EXPECT_EQ(v.value<QObject *>(), t.root->fill());
    EXPECT_EQ(PropertyByPath(t.root.get(), u"Width").toDouble(), 50);
    // The last argument is the fallback returned when the path does not resolve.
    EXPECT_EQ(PropertyByPath(t.root.get(), u"Nope", 3).toInt(), 3);
}

TEST(PropertyResolver, PublishesFrameworkNamesAndHidesTheItemFrameworksOwn)
{
    // The list is compared with case: "Scale" must be in it and "scale" must not, although paths
    // themselves match in any case.
    const QStringList names = PropertyResolver::propertyNames(&Rectangle::staticMetaObject);
    for (const char *n : {"Name", "Position", "Width", "Height", "Scale", "RotationAngle", "RotationCenter", "Opacity",
                          "Visible", "HitTest", "ClipChildren", "ClipParent", "Locked", "Cursor", "Align", "Margins",
                          "Padding", "Fill", "Stroke", "XRadius", "YRadius", "Corners", "CornerType", "Sides",
                          "YScale", "RotateAngle", "RotateCenter", "Left", "Top", "MouseThrough", "LockPosition",
                          "ControlRect"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    // Writing the item's own x or scale would bypass Position and Scale.
    for (const char *n : {"x", "y", "pos", "rotation", "scale", "width"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(n))) << n;
    Rectangle r;
    EXPECT_FALSE(SetPropertyByPath(&r, u"x", 5));
    EXPECT_FALSE(SetPropertyByPath(&r, u"pos", QPointF(5, 5)));
    // The refusals must also leave the item where it was, so the position is checked besides the
    // return values.
    EXPECT_EQ(r.pos(), QPointF(0, 0));
    // A lower-case name finds our own property, not the item framework's.
    EXPECT_TRUE(SetPropertyByPath(&r, u"scale.y", 3));
    EXPECT_EQ(r.scaleObject()->y(), 3);
}

TEST(PropertyResolver, TextToSubObjectsAndBackToText)
{
    Rectangle r;
    // Spaces around the numbers are dropped, and whole numbers come back without decimals.
    ASSERT_TRUE(SetPropertyByPath(&r, u"Padding", QStringLiteral(" 1.5 , 2, 3 ,4 ")));
    EXPECT_EQ(r.padding()->toText(), "1.5,2,3,4");
    EXPECT_EQ(read(&r, "Padding"), "1.5,2,3,4");
    // An object of the same class is copied member by member.
    Rectangle other;
    other.fill()->setColor(QColor(9, 8, 7));
    other.fill()->setKind(BrushKind::Gradient);
    // Wrapped as a plain QObject pointer, so the variant's type does not tell the class; it has to
    // be found from the object at run time.
    ASSERT_TRUE(SetPropertyByPath(&r, u"Fill", QVariant::fromValue<QObject *>(other.fill())));
    EXPECT_EQ(r.fill()->color(), QColor(9, 8, 7));
    EXPECT_EQ(r.fill()->kind(), BrushKind::Gradient);
    // The brush keeps its identity and only its contents change. Taking over the pointer would
    // leave two rectangles sharing one brush.
    EXPECT_NE(r.fill(), other.fill());
    // A gradient is not of the brush's class, so there are no matching members to copy and the
    // write is refused.
    EXPECT_FALSE(SetPropertyByPath(&r, u"Fill", QVariant::fromValue<QObject *>(other.stroke()->gradient())));
}
