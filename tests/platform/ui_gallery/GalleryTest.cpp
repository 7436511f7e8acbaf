// Renders one sheet per facility of the control layer into PNG files, for a
// person to look at: <build>/gallery/*.png, or the folder named by the
// environment variable VT_GALLERY_DIR.
#include "platform/ui/Canvas.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace vt::ui;

namespace {

// The size is the distance from one cell to the next, so a full row of four is 680 units wide.
constexpr int kCellW = 170;
constexpr int kCellH = 130;
constexpr int kColumns = 4;

// An unset variable and an empty one both lead to the default folder beside the binaries' own. The
// folder is created here, since saving an image does not create missing directories.
QString galleryDir()
{
    const QString env = qEnvironmentVariable("VT_GALLERY_DIR");
    const QString dir = env.isEmpty() ? QStringLiteral(VT_BIN_DIR "/../gallery") : env;
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// A sheet of captioned cells; each cell's content is built by a callback
// into a 150 x 90 area.
class Sheet
{
public:
    using Build = std::function<void(Control *area)>;

    // Only stores the callback; it runs later, inside save(). Whatever it holds by reference must
    // therefore live until save() is called, and loop variables have to be copied into it.
    void cell(const QString &caption, Build build)
    {
        m_cells.append({caption, std::move(build)});
    }

    // Builds the scene from the stored cells, renders it in one go and returns the path of the
    // PNG. The controls are made anew at each call, so the callbacks must create their own
    // controls and not reuse earlier ones.
    QString save(const QString &name)
    {
        // Rounds up so that a partly filled last row still gets its space: 11 cells give (11 + 3)
        // / 4 = 3 rows, and 8 cells give 11 / 4 = 2.
        const int rows = int((m_cells.size() + kColumns - 1) / kColumns);
        Scene scene;
        scene.setSceneRect(0, 0, kColumns * kCellW, rows * kCellH);
        auto *root = new Rectangle;
        root->setBounds(scene.sceneRect());
        root->fill()->setColor(QColor(245, 245, 245));
        root->stroke()->setKind(BrushKind::None);
        scene.addItem(root);
        for (int i = 0; i < m_cells.size(); ++i) {
            auto *frame = new Rectangle;
            // Cells run left to right, then down. Cell 5 is in column 1 of row 1, so its frame
            // starts at 175, 135 and measures 160 x 120. The inset of 5 on each side leaves 10
            // units between neighbours.
            frame->setBounds((i % kColumns) * kCellW + 5, (i / kColumns) * kCellH + 5, kCellW - 10, kCellH - 10);
            frame->fill()->setColor(Qt::white);
            frame->stroke()->setColor(QColor(200, 200, 200));
            frame->setParentControl(root);
            auto *area = new Layout;
            // Relative to the frame. The area ends at y 95 and the caption starts at 96, so
            // content that stays within its 90 units of height cannot run into the caption.
            area->setBounds(5, 5, 150, 90);
            area->setParentControl(frame);
            // The area already has its bounds and its parent here, so the callback can add aligned
            // children to a container of known size.
            m_cells[i].build(area);
            auto *caption = new Text;
            caption->setBounds(5, 96, 150, 20);
            caption->font()->setFamily("DejaVu Sans");
            caption->font()->setSize(11);
            caption->setText(m_cells[i].caption);
            caption->setParentControl(frame);
        }
        const QString path = galleryDir() + u'/' + name + QStringLiteral(".png");
        scene.renderToImage().save(path);
        return path;
    }

private:
    struct Cell
    {
        QString caption;
        Build build;
    };
    // The order of insertion is the order on the sheet.
    QList<Cell> m_cells;
};

// Position and size are relative to the parent. The outline is switched off, so a caller that
// wants one has to set the stroke's kind again, as the stroke cells do; the returned pointer is
// there for such changes.
Rectangle *box(Control *area, qreal x, qreal y, qreal w, qreal h, const QColor &fill)
{
    auto *r = new Rectangle;
    r->setBounds(x, y, w, h);
    r->fill()->setColor(fill);
    r->stroke()->setKind(BrushKind::None);
    r->setParentControl(area);
    return r;
}

// Makes four blocks, not a fine board: the first colour fills the top right and bottom left
// quarters, the second the other two. With n = 16 each block is 8 x 8 pixels. An even n keeps the
// blocks equal.
QImage checker(int n, const QColor &a, const QColor &b)
{
    QImage img(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            img.setPixelColor(x, y, ((x < n / 2) != (y < n / 2)) ? a : b);
    return img;
}

// Stretches its whole image over its own bounds, whatever their proportions, and hands the
// sampling choice straight to the canvas. Both fields must be set before the sheet is rendered.
class BitmapCell : public Control
{
public:
    QImage image;
    bool highSpeed = false;

protected:
    void paintContent(QPainter *p) override
    {
        canvas::drawBitmap(p, image, QRectF(image.rect()), localRect(), 1, highSpeed);
    }
};

// The size of a missing file is reported as 0, so a failed save is caught here too. This is the
// only automatic check on a sheet; whether the drawing looks right is for the person viewing it.
void expectWritten(const QString &path)
{
    EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
}

} // namespace

TEST(Gallery, FillsAndStrokes)
{
    Sheet s;
    s.cell("fill solid", [](Control *a) { box(a, 20, 10, 110, 70, QColor(220, 60, 60)); });
    s.cell("fill linear gradient", [](Control *a) {
        auto *r = box(a, 20, 10, 110, 70, Qt::black);
        r->fill()->setKind(BrushKind::Gradient);
        r->fill()->gradient()->setPoints({{QColor(30, 90, 200), 0}, {QColor(250, 220, 120), 1}});
        r->fill()->gradient()->stopPosition()->setPoint({1, 1});
    });
    s.cell("fill radial gradient", [](Control *a) {
        auto *r = box(a, 20, 10, 110, 70, Qt::black);
        r->fill()->setKind(BrushKind::Gradient);
        r->fill()->gradient()->setStyle(GradientStyle::Radial);
        r->fill()->gradient()->setPoints({{Qt::white, 0}, {QColor(40, 120, 40), 1}});
    });
    s.cell("fill bitmap tile", [](Control *a) {
        auto *r = box(a, 20, 10, 110, 70, Qt::black);
        // No wrap mode is set, so this cell shows the default one. The next cell uses the same
        // image with TileStretch, for comparison.
        r->fill()->bitmap()->bitmap()->setImage(checker(16, QColor(60, 60, 60), QColor(230, 180, 40)));
        r->fill()->setKind(BrushKind::Bitmap);
    });
    s.cell("fill bitmap stretch", [](Control *a) {
        auto *r = box(a, 20, 10, 110, 70, Qt::black);
        r->fill()->bitmap()->bitmap()->setImage(checker(16, QColor(60, 60, 60), QColor(230, 180, 40)));
        r->fill()->bitmap()->setWrapMode(WrapMode::TileStretch);
        r->fill()->setKind(BrushKind::Bitmap);
    });
    // Matched by index with the names below and with the loop's fixed count of 5, so a new style
    // has to be added in all three places.
    const StrokeDash dashes[] = {StrokeDash::Solid, StrokeDash::Dash, StrokeDash::Dot, StrokeDash::DashDot,
                                 StrokeDash::DashDotDot};
    const char *dashNames[] = {"solid", "dash", "dot", "dash dot", "dash dot dot"};
    // The index is copied because the callback runs after the loop has ended. The arrays may be
    // held by reference, as they live until the end of the test, after save().
    for (int i = 0; i < 5; ++i)
        s.cell(QStringLiteral("stroke %1").arg(QString::fromLatin1(dashNames[i])), [&, i](Control *a) {
            auto *r = box(a, 20, 10, 110, 70, Qt::white);
            // Needed because box() turned the outline off; the colour and dash would otherwise not
            // show.
            r->stroke()->setKind(BrushKind::Solid);
            r->stroke()->setColor(QColor(40, 40, 160));
            r->stroke()->setThickness(3);
            r->stroke()->setDash(dashes[i]);
        });
    s.cell("stroke gradient, round join", [](Control *a) {
        auto *r = box(a, 20, 10, 110, 70, Qt::white);
        r->stroke()->setKind(BrushKind::Gradient);
        r->stroke()->setThickness(8);
        r->stroke()->setJoin(StrokeJoin::Round);
        r->stroke()->gradient()->setPoints({{Qt::red, 0}, {Qt::blue, 1}});
    });
    expectWritten(s.save("fills-and-strokes"));
}

TEST(Gallery, CornersAndSides)
{
    Sheet s;
    // Paired by index with the names, and with the loop's count of 4.
    const CornerType types[] = {CornerType::Round, CornerType::Bevel, CornerType::InnerRound, CornerType::InnerLine};
    const char *typeNames[] = {"round", "bevel", "inner round", "inner line"};
    for (int i = 0; i < 4; ++i)
        s.cell(QStringLiteral("corners %1").arg(QString::fromLatin1(typeNames[i])), [&, i](Control *a) {
            auto *r = box(a, 20, 10, 110, 70, QColor(90, 160, 220));
            r->stroke()->setKind(BrushKind::Solid);
            r->stroke()->setThickness(2);
            r->setXRadius(18);
            r->setYRadius(18);
            r->setCornerType(types[i]);
        });
    s.cell("two corners only", [](Control *a) {
        auto *r = box(a, 20, 10, 110, 70, QColor(90, 160, 220));
        r->setXRadius(25);
        r->setYRadius(25);
        // The radius is set for the whole rectangle; this set picks the corners it applies to,
        // leaving the other two square.
        r->setCorners(Corners(Corner::TopLeft) | Corner::BottomRight);
    });
    s.cell("sides top and left", [](Control *a) {
        auto *r = box(a, 20, 10, 110, 70, QColor(240, 240, 200));
        r->stroke()->setKind(BrushKind::Solid);
        r->stroke()->setThickness(3);
        r->setSides(Sides(Side::Top) | Side::Left);
    });
    s.cell("sides bottom, rounded", [](Control *a) {
        auto *r = box(a, 20, 10, 110, 70, QColor(240, 240, 200));
        r->stroke()->setKind(BrushKind::Solid);
        r->stroke()->setThickness(3);
        r->setXRadius(15);
        r->setYRadius(15);
        r->setSides(Sides(Side::Bottom) | Side::Left | Side::Right);
    });
    expectWritten(s.save("corners-and-sides"));
}

TEST(Gallery, OpacityRotationScaleAndClipping)
{
    Sheet s;
    s.cell("opacity 1, 0.5, 0.5 x 0.5", [](Control *a) {
        box(a, 10, 20, 40, 50, Qt::black);
        box(a, 55, 20, 40, 50, Qt::black)->setControlOpacity(0.5);
        // Transparent, so only its child is seen. The child's 0.5 lies under the parent's 0.5,
        // which should leave 0.25: visibly paler than the middle box.
        auto *outer = box(a, 100, 20, 40, 50, Qt::transparent);
        outer->setControlOpacity(0.5);
        box(outer, 0, 0, 40, 50, Qt::black)->setControlOpacity(0.5);
    });
    s.cell("rotate 30 about the centre", [](Control *a) {
        // The same box without the rotation stays behind as a reference, and the turned one is
        // slightly see-through so that it shows.
        box(a, 35, 30, 80, 30, QColor(230, 230, 230));
        box(a, 35, 30, 80, 30, QColor(200, 80, 40, 200))->setRotationAngle(30);
    });
    s.cell("rotate 30 about the top left", [](Control *a) {
        box(a, 35, 10, 80, 30, QColor(230, 230, 230));
        auto *r = box(a, 35, 10, 80, 30, QColor(200, 80, 40, 200));
        // The centre is a fraction of the control's size, not a distance: 0, 0 is the top left
        // corner. The cell before this one leaves it at the default, the middle.
        r->rotationCenter()->setPoint({0, 0});
        r->setRotationAngle(30);
    });
    s.cell("scale 1.5 x 0.5", [](Control *a) {
        box(a, 20, 20, 60, 60, QColor(230, 230, 230));
        // Scaling keeps the top left corner in place, so the 60 x 60 box should cover 90 x 30 from
        // 20, 20.
        box(a, 20, 20, 60, 60, QColor(40, 140, 90, 200))->scaleObject()->setPoint({1.5, 0.5});
    });
    s.cell("clip children off / on", [](Control *a) {
        auto *free = box(a, 10, 20, 50, 50, QColor(220, 220, 220));
        // Sticks out of its 50 x 50 parent by 15 units to the right and below. The clipped twin
        // should show only 25 x 25 of it.
        box(free, 25, 25, 40, 40, QColor(200, 60, 60));
        auto *clipped = box(a, 85, 20, 50, 50, QColor(220, 220, 220));
        clipped->setClipChildren(true);
        box(clipped, 25, 25, 40, 40, QColor(200, 60, 60));
    });
    s.cell("clip parent (a hole)", [](Control *a) {
        auto *wall = box(a, 20, 10, 110, 70, QColor(60, 100, 180));
        auto *hole = box(wall, 30, 20, 50, 30, Qt::transparent);
        // The hole paints nothing itself, so the white of the frame appears only if the wall is
        // left out in that rectangle.
        hole->setClipParent(true);
    });
    s.cell("nearest / smooth sampling", [](Control *a) {
        // Four pixels spread over 60 units make each one 15 units wide, large enough to tell hard
        // edges from blended ones.
        const QImage img = checker(4, Qt::black, Qt::white);
        auto *n = new BitmapCell;
        n->image = img;
        n->highSpeed = true;
        n->setBounds(10, 15, 60, 60);
        n->setParentControl(a);
        auto *m = new BitmapCell;
        m->image = img;
        m->setBounds(80, 15, 60, 60);
        m->setParentControl(a);
    });
    expectWritten(s.save("opacity-rotation-clipping"));
}

TEST(Gallery, TextAndAlignment)
{
    Sheet s;
    const QString sample = QStringLiteral("The quick brown fox jumps over the lazy dog");
    struct Pos
    {
        TextAlign h, v;
        const char *name;
    };
    const Pos positions[] = {{TextAlign::Leading, TextAlign::Leading, "top left"},
                             {TextAlign::Center, TextAlign::Center, "centre"},
                             {TextAlign::Trailing, TextAlign::Trailing, "bottom right"}};
    for (const Pos &p : positions)
        s.cell(QStringLiteral("text %1").arg(QString::fromLatin1(p.name)), [&, p](Control *a) {
            // A backdrop with exactly the bounds of the text, so the alignment can be judged
            // against visible edges.
            box(a, 0, 0, 150, 90, QColor(235, 240, 250));
            auto *t = new Text;
            t->setBounds(0, 0, 150, 90);
            t->font()->setFamily("DejaVu Sans");
            t->font()->setSize(14);
            t->setText("Vantora");
            t->setHorzTextAlign(p.h);
            t->setVertTextAlign(p.v);
            t->setParentControl(a);
        });
    const TextTrimming trims[] = {TextTrimming::None, TextTrimming::Character, TextTrimming::Word};
    const char *trimNames[] = {"wrap, no trimming", "wrap, trim characters", "wrap, trim words"};
    for (int i = 0; i < 3; ++i)
        s.cell(QString::fromLatin1(trimNames[i]), [&, i](Control *a) {
            // Half the height of the area, to leave the wrapped sentence little room and give the
            // trimming modes something to cut.
            box(a, 0, 0, 150, 45, QColor(235, 240, 250));
            auto *t = new Text;
            t->setBounds(0, 0, 150, 45);
            t->font()->setFamily("DejaVu Sans");
            t->font()->setSize(13);
            t->setText(sample);
            t->setTrimming(trims[i]);
            t->setVertTextAlign(TextAlign::Leading);
            t->setHorzTextAlign(TextAlign::Leading);
            t->setParentControl(a);
        });
    s.cell("bold italic, one line, trimmed", [&](Control *a) {
        auto *t = new Text;
        t->setBounds(0, 30, 150, 30);
        t->font()->setFamily("DejaVu Sans");
        t->font()->setSize(14);
        t->font()->setStyle(FontStyles(FontStyle::Bold) | FontStyle::Italic);
        t->setColor(QColor(160, 40, 40));
        // Keeps the 43 characters on one line, which is what makes the trimming act at the right
        // edge.
        t->setWordWrap(false);
        t->setTrimming(TextTrimming::Character);
        t->setText(sample);
        t->setParentControl(a);
    });
    s.cell("align top, left, client", [](Control *a) {
        auto *top = box(a, 0, 0, 20, 20, QColor(200, 90, 90));
        top->setAlign(AlignLayout::Top);
        auto *left = box(a, 0, 0, 30, 20, QColor(90, 160, 90));
        left->setAlign(AlignLayout::Left);
        left->margins()->set(4, 4, 4, 4);
        // Added last, so the top and left boxes have claimed their strips and this one should take
        // what remains. The left box's margins of 4 should show as a gap around it.
        auto *client = box(a, 0, 0, 20, 20, QColor(90, 120, 200));
        client->setAlign(AlignLayout::Client);
    });
    s.cell("align centre, fit", [](Control *a) {
        auto *fit = box(a, 0, 0, 40, 20, QColor(220, 220, 160));
        fit->setAlign(AlignLayout::Fit);
        // Added after the Fit box and so in front of it; in the other order it could be covered.
        auto *centre = box(a, 0, 0, 30, 30, QColor(200, 90, 160));
        centre->setAlign(AlignLayout::Center);
    });
    expectWritten(s.save("text-and-alignment"));
}
