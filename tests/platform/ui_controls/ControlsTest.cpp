// The object tree, the class registry, layout alignment, bitmaps and what
// repaints.
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include "support/QtPrinters.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt::ui;

namespace {

// Keeps the owner it was given but passes null to QObject, so a test can tell an owner handed over
// as a hint from a real parent. It has no Q_OBJECT macro, hence the static_cast where it is used.
class Effectish : public QObject
{
public:
    explicit Effectish(QObject *owner) : QObject(nullptr), seenOwner(owner) {}
    QObject *seenOwner;
};

// Starts from a null rectangle, which united() ignores, so the result is the bounding box of the
// list, or null for an empty one.
QRectF unite(const QList<QRectF> &rects)
{
    QRectF r;
    for (const QRectF &x : rects)
        r = r.united(x);
    return r;
}

} // namespace

TEST(ClassRegistry, LooksUpByNameWithoutCaseInSeparateCategories)
{
    ClassRegistry &reg = ClassRegistry::instance();
    // The standard controls have to be registered before "Text" can be looked up below.
    registerStandardControls();
    reg.registerClass(ClassCategory::Effect, "GlowEffect", nullptr,
                      [](QObject *owner) -> QObject * { return new Effectish(owner); });

    // Blanks around the name and its case do not matter for the lookup, while nameOf() gives back
    // the registered spelling. The object has no parent, so the unique_ptr owns it.
    std::unique_ptr<QObject> t(reg.create(ClassCategory::Control, "  tEXT "));
    ASSERT_TRUE(qobject_cast<Text *>(t.get()));
    EXPECT_EQ(reg.nameOf(t.get()), "Text");
    EXPECT_EQ(reg.create(ClassCategory::ObjectKind, "Text"), nullptr); // another category
    EXPECT_EQ(reg.create(ClassCategory::Control, "GlowEffect"), nullptr);
    EXPECT_EQ(reg.create(ClassCategory::Control, "NoSuchThing"), nullptr);

    QObject owner;
    std::unique_ptr<QObject> e(reg.create(ClassCategory::Effect, "glowEFFECT", &owner));
    ASSERT_TRUE(e);
    EXPECT_EQ(static_cast<Effectish *>(e.get())->seenOwner, &owner);
    EXPECT_EQ(e->parent(), nullptr); // the owner is a hint, not the parent

    // Unregistered classes answer their bare class name.
    Scene scene;
    EXPECT_EQ(reg.nameOf(&scene), "Scene");
    ClassCategory cat;
    // Works from the meta object alone, without an instance, and fills `cat` on success.
    EXPECT_TRUE(reg.categoryOf(&Rectangle::staticMetaObject, &cat));
    EXPECT_EQ(cat, ClassCategory::Control);

    // The registry is one shared instance, so the class is taken out again and does not stay for
    // later tests. Case is ignored here as well.
    reg.unregisterClass(ClassCategory::Effect, "GLOWeffect");
    EXPECT_FALSE(reg.contains(ClassCategory::Effect, "GlowEffect"));
}

TEST(ControlTree, OwnerNamesParentsAndChildren)
{
    QObject host;
    Rectangle root(&host);
    EXPECT_EQ(root.owner(), &host);
    // An owner that is not a control is kept as owner but gives no parent item.
    EXPECT_EQ(root.parentItem(), nullptr);

    EXPECT_TRUE(root.setName("root_1"));
    for (const char *bad : {"1abc", "a b", "a.b", "a-b", "١x", "1日", "\xCC\x88" "a"})
        EXPECT_FALSE(root.setName(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(root.name(), "root_1");
    // Identifiers of any script: letters, combining marks and digits of any
    // script after a letter or "_", letters beyond the first plane too.
    for (const char *good : {"ä", "图片1", "Ωmega_2", "Ämter", "日期", "时钟_2", "नमस्ते", "_٣", "\xF0\xA0\x80\x80" "x"}) {
        // The last name begins with U+20000, which takes two UTF-16 units in a QString, so the
        // check has to judge whole code points and not single units.
        EXPECT_TRUE(root.setName(QString::fromUtf8(good))) << good;
        EXPECT_EQ(root.name(), QString::fromUtf8(good));
    }
    EXPECT_TRUE(root.setName("root_1"));

    // The children are made with new because the parent deletes them along with itself.
    auto *a = new Layout;
    auto *b = new Rectangle;
    a->setName("A");
    b->setName("B");
    a->setParentControl(&root);
    b->setParentControl(&root);
    auto *deep = new Text;
    deep->setParentControl(b);
    EXPECT_EQ(root.controls(), (QList<Control *>{a, b}));
    // The control is named "B": the search ignores case.
    EXPECT_EQ(root.findControl("b"), b);
    EXPECT_EQ(root.findControl("nobody"), nullptr);
    // Both b and root are Rectangles, and the nearest one above wins. The Layout `a` is a sibling
    // of b, not an ancestor, so the next search finds nothing.
    EXPECT_EQ(deep->findAncestor<Rectangle>(), b);
    EXPECT_EQ(deep->findAncestor<Layout>(), nullptr);

    // The list follows the stacking order, with the front control last.
    a->bringToFront();
    EXPECT_EQ(root.controls(), (QList<Control *>{b, a}));
    a->sendToBack();
    EXPECT_EQ(root.controls(), (QList<Control *>{a, b}));

    // No cycles.
    root.setParentControl(deep);
    // root would have become a child of its own grandchild; the call is refused and root stays
    // without a parent.
    EXPECT_EQ(root.parentItem(), nullptr);

    // Effects and animations hang under a control as QObject children,
    // apart from the child controls.
    auto *effect = new QObject(b);
    effect->setObjectName("Glow");
    EXPECT_TRUE(b->children().contains(effect));
    EXPECT_EQ(b->controls(), QList<Control *>{deep});
}

TEST(ControlGeometry, BoundsExtensionAndScale)
{
    Rectangle r;
    r.setBounds(10.7, 20.2, 30, 40);
    // left() cuts the fraction off and does not round, as 10.7 gives 10, while controlRect() keeps
    // the exact values.
    EXPECT_EQ(r.left(), 10);
    EXPECT_EQ(r.top(), 20);
    EXPECT_EQ(r.controlRect(), QRectF(10.7, 20.2, 30, 40));
    // The rectangle is given by two corners, (1, 2) and (11, 22), which makes it 10 wide and 20
    // high.
    r.setControlRect(QRectF(QPointF(1, 2), QPointF(11, 22)));
    EXPECT_EQ(r.boundsRect(), QRectF(1, 2, 10, 20));
    // A negative width is stored as 0.
    r.setWidth(-5);
    EXPECT_EQ(r.width(), 0);

    r.setBounds(0, 0, 10, 10);
    r.SetScaleXY(2, 3);
    EXPECT_EQ(r.scaleObject()->point(), QPointF(2, 3));
    // Scaling works from the top left corner: (10 * 2, 10 * 3) with the control at the origin.
    // This is measured before the rotation below, which would change the result.
    EXPECT_EQ(r.localToAbsolute({10, 10}), QPointF(20, 30));
    r.SetRotateAngle(30);
    EXPECT_EQ(r.rotationAngle(), 30);
    r.SetRotateCenter({0, 1});
    EXPECT_EQ(r.GetRotateCenter()->point(), QPointF(0, 1));
    r.setLocked(false);
    EXPECT_FALSE(r.isLocked());
    r.setLocked(true);
    EXPECT_TRUE(r.isLocked());

    int resizes = 0;
    QObject::connect(&r, &Control::onResize, [&] { ++resizes; });
    // The control already is 10 x 10, so this call sends no signal; the next one accounts for the
    // single resize.
    r.setSize({10, 10});
    r.setSize({12, 10});
    EXPECT_EQ(resizes, 1);
}

TEST(ControlLayout, AlignModesFillTheClientArea)
{
    struct Case
    {
        AlignLayout align;
        QRectF before;
        QRectF expected;
    };
    // Parent 200 x 100 with padding 10 on every side; each child alone.
    const Case cases[] = {
        {AlignLayout::None, {5, 5, 20, 20}, {5, 5, 20, 20}},
        {AlignLayout::Top, {5, 5, 20, 20}, {10, 10, 180, 20}},
        {AlignLayout::MostTop, {5, 5, 20, 20}, {10, 10, 180, 20}},
        {AlignLayout::Bottom, {5, 5, 20, 20}, {10, 70, 180, 20}},
        {AlignLayout::Left, {5, 5, 20, 20}, {10, 10, 20, 80}},
        {AlignLayout::Right, {5, 5, 20, 20}, {170, 10, 20, 80}},
        {AlignLayout::Client, {5, 5, 20, 20}, {10, 10, 180, 80}},
        {AlignLayout::Contents, {5, 5, 20, 20}, {0, 0, 200, 100}},
        {AlignLayout::Center, {5, 5, 20, 20}, {90, 40, 20, 20}},
        {AlignLayout::VertCenter, {5, 5, 20, 20}, {10, 40, 180, 20}},
        {AlignLayout::HorzCenter, {5, 5, 20, 20}, {90, 10, 20, 80}},
        {AlignLayout::Horizontal, {5, 5, 20, 20}, {10, 5, 180, 20}},
        {AlignLayout::Vertical, {5, 5, 20, 20}, {5, 10, 20, 80}},
        {AlignLayout::Fit, {5, 5, 40, 20}, {20, 10, 160, 80}},
        {AlignLayout::FitLeft, {5, 5, 40, 20}, {10, 10, 160, 80}},
        {AlignLayout::FitRight, {5, 5, 40, 20}, {30, 10, 160, 80}},
    };
    // The padding leaves a client area from (10, 10) to (190, 90), 180 x 80. Right puts a child 20
    // wide at 190 - 20 = 170, and Center gives 10 + (180 - 20) / 2 = 90. Contents ignores the
    // padding. Horizontal stretches the width and keeps the child's own y; Vertical does the same
    // the other way round.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.align));
        Layout parent;
        parent.setSize({200, 100});
        parent.padding()->set(10, 10, 10, 10);
        auto *child = new Rectangle;
        child->setBounds(c.before);
        child->setParentControl(&parent);
        child->setAlign(c.align);
        // The Fit modes keep the 2:1 shape of the 40 x 20 child: the factor is the smaller of 180
        // / 40 = 4.5 and 80 / 20 = 4, giving 160 x 80. The 20 left over in width are split by Fit
        // (x = 20), put on the right by FitLeft (x = 10) and on the left by FitRight (x = 30).
        EXPECT_EQ(child->boundsRect(), c.expected);
    }
}

TEST(ControlLayout, DockingOrderMarginsResizeAndTheDisabledGuard)
{
    Layout parent;
    parent.setSize({200, 100});
    auto *top = new Rectangle;
    auto *left = new Rectangle;
    auto *client = new Rectangle;
    auto *mostTop = new Rectangle;
    for (Rectangle *r : {top, left, client, mostTop}) {
        r->setSize({20, 20});
        r->setParentControl(&parent);
    }
    top->setAlign(AlignLayout::Top);
    left->setAlign(AlignLayout::Left);
    client->setAlign(AlignLayout::Client);
    mostTop->setAlign(AlignLayout::MostTop); // docked before Top, whatever its z-order
    // The order is left, top, right, bottom.
    left->margins()->set(2, 3, 4, 5);
    EXPECT_EQ(mostTop->boundsRect(), QRectF(0, 0, 200, 20));
    EXPECT_EQ(top->boundsRect(), QRectF(0, 20, 200, 20));
    // The two top strips take 40 of the 100, so Left gets the 60 below them less its margins: y =
    // 40 + 3 and height 60 - 3 - 5 = 52. Client begins after its right margin, at 2 + 20 + 4 = 26,
    // and is 200 - 26 = 174 wide.
    EXPECT_EQ(left->boundsRect(), QRectF(2, 43, 20, 52));
    EXPECT_EQ(client->boundsRect(), QRectF(26, 40, 174, 60));

    parent.setSize({300, 120});
    // Resizing the parent aligns again without a call: 300 - 26 = 274 and 120 - 40 = 80.
    EXPECT_EQ(client->boundsRect(), QRectF(26, 40, 274, 80));

    // Hidden children give their room back.
    top->setVisible(false);
    EXPECT_EQ(client->boundsRect(), QRectF(26, 20, 274, 100));

    // While alignment is disabled nothing moves; realign catches up.
    parent.disableAlign();
    parent.setSize({100, 120});
    EXPECT_EQ(client->boundsRect(), QRectF(26, 20, 274, 100));
    parent.enableAlign();
    // The resize made while alignment was disabled is applied here: the client's width becomes 100
    // - 26 = 74.
    parent.realign();
    EXPECT_EQ(client->boundsRect(), QRectF(26, 20, 74, 100));

    // Scale keeps proportions when the parent resizes.
    Layout p2;
    p2.setSize({100, 100});
    auto *scaled = new Rectangle;
    scaled->setBounds(10, 20, 30, 40);
    scaled->setParentControl(&p2);
    scaled->setAlign(AlignLayout::Scale);
    p2.setSize({200, 50});
    // The width doubled and the height halved, so x and width go from 10 and 30 to 20 and 60, and
    // y and height from 20 and 40 to 10 and 20.
    EXPECT_EQ(scaled->boundsRect(), QRectF(20, 10, 60, 20));
}

TEST(ControlPaint, ChangingSmallTextRepaintsOnlyNearIt)
{
    Scene scene;
    scene.setSceneRect(0, 0, 800, 600);
    auto *bg = new Rectangle;
    bg->setBounds(0, 0, 800, 600);
    scene.addItem(bg);
    auto *label = new Text;
    label->setBounds(300, 200, 80, 20);
    label->setParentControl(bg);
    label->setText("12:00");
    // The scene reports changes through the event loop. The repaints caused by building it have to
    // be delivered before the signal is connected, or they would count as the label's.
    QCoreApplication::processEvents();

    QList<QRectF> changed;
    QObject::connect(&scene, &QGraphicsScene::changed, [&](const QList<QRectF> &r) { changed += r; });
    label->setText("12:01");
    QCoreApplication::processEvents();
    ASSERT_FALSE(changed.isEmpty());
    const QRectF region = unite(changed);
    EXPECT_TRUE(region.contains(QRectF(300, 200, 80, 20)));
    // The label is 80 x 20, so the limits allow a margin of ten units in each direction, far from
    // the 800 x 600 of the background.
    EXPECT_LE(region.width(), 90);
    EXPECT_LE(region.height(), 30);

    // The same text again changes nothing and repaints nothing.
    changed.clear();
    label->setText("12:01");
    // Setting a property to the value it already has must not ask for a repaint either.
    label->setColor(label->color());
    QCoreApplication::processEvents();
    EXPECT_TRUE(changed.isEmpty());

    // Inside an update bracket of an ancestor nothing repaints until its end.
    bg->beginUpdate();
    label->setText("12:02");
    QCoreApplication::processEvents();
    EXPECT_TRUE(changed.isEmpty());
    // The bracket was opened on the parent, yet the child reports it too.
    EXPECT_TRUE(label->isUpdating());
    bg->endUpdate();
    QCoreApplication::processEvents();
    // The change made inside the bracket is not lost: the end of the bracket brings its repaint.
    EXPECT_FALSE(changed.isEmpty());
}

TEST(ControlPaint, PaintingHooksRunBeforeAndAfterTheContent)
{
    Scene scene;
    scene.setSceneRect(0, 0, 20, 20);
    auto *r = new Rectangle;
    r->setBounds(0, 0, 20, 20);
    r->fill()->setColor(Qt::red);
    scene.addItem(r);
    QStringList order;
    QObject::connect(r, &Control::onPainting, [&](QPainter *p, const QRectF &rect) {
        order << "before";
        p->fillRect(rect, Qt::blue); // painted over by the fill
    });
    QObject::connect(r, &Control::onPaint, [&](QPainter *p, const QRectF &) {
        order << "after";
        p->fillRect(QRectF(0, 0, 5, 5), Qt::green); // over the fill
    });
    // Paints at once, without the event loop. The exact list below also shows that each hook ran
    // once.
    const QImage img = scene.renderToImage();
    EXPECT_EQ(order, (QStringList{"before", "after"}));
    // The centre was blue after the first hook and red after the fill; the second hook's green
    // covers just the 5 x 5 corner.
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::green));
}

TEST(Bitmap, LoadsFlipsCopiesAndSignals)
{
    Bitmap b;
    int changes = 0;
    QObject::connect(&b, &SubObject::changed, [&] { ++changes; });
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.size(), QSize(0, 0));

    EXPECT_FALSE(b.loadFromFile("/nonexistent/picture.png"));
    EXPECT_TRUE(b.errorString().contains("/nonexistent/picture.png"));
    EXPECT_TRUE(b.isEmpty());
    // The data begins with a correct PNG signature but has no valid chunks after it, so
    // recognising the format is not enough to load it. The length 17 counts the literal's 16
    // characters and its closing zero.
    EXPECT_FALSE(b.loadFromData(QByteArray("\x89PNG\r\n\x1a\n garbage", 17)));
    EXPECT_TRUE(b.isEmpty());

    QImage src(3, 2, QImage::Format_ARGB32);
    src.fill(Qt::white);
    src.setPixelColor(0, 0, Qt::red);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    ASSERT_TRUE(src.save(path));
    // Set back so that the count below covers the successful load alone, whatever the failed ones
    // did.
    changes = 0;
    ASSERT_TRUE(b.loadFromFile(path));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.size(), QSize(3, 2));
    b.flipHorizontal();
    // In a picture 3 wide, flipping moves column 0 to column 2.
    EXPECT_EQ(b.image().pixelColor(2, 0), QColor(Qt::red));
    // Columns 2 to 6 and rows 0 to 4 are asked for, of which column 2 and rows 0 and 1 exist. A
    // rectangle wholly outside gives a null image.
    EXPECT_EQ(b.copyRect(QRect(2, 0, 5, 5)).size(), QSize(1, 2)); // cut at the picture
    EXPECT_TRUE(b.copyRect(QRect(10, 10, 2, 2)).isNull());

    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    src.save(&buf, "PNG");
    ASSERT_TRUE(b.loadFromData(png));
    // Loading replaced the flipped picture, so the red pixel is back in column 0.
    EXPECT_EQ(b.image().pixelColor(0, 0), QColor(Qt::red));
    b.setSize(0, 0);
    EXPECT_TRUE(b.isEmpty());
}

TEST(ControlScript, RegistrationGoesToTheInstalledRegistrar)
{
    Rectangle r;
    QStringList calls;
    // The registrar is shared by all controls and captures this test's locals by reference, so it
    // has to be removed before they go out of scope.
    Control::setScriptRegistrar([&](lua_State *, QObject *obj, const QString &cls, const QString &name) {
        calls << QStringLiteral("%1 %2 %3").arg(obj == &r ? "r" : "?", cls, name);
    });
    // Any address that is not null will do as a script state, since the registrar here never looks
    // at it.
    auto *fakeState = reinterpret_cast<lua_State *>(&calls);
    r.LuaRegObj(fakeState, &r, "Image", "img1");
    r.LuaRegObj(nullptr, &r, "Image", "img2"); // no script state: nothing
    r.LuaRegSubObj(fakeState, "img1");          // nothing by default
    Control::setScriptRegistrar({});
    r.LuaRegObj(fakeState, &r, "Image", "img3"); // no registrar: nothing
    // Of the four calls, just the first had a state, a registrar and a whole object to register.
    EXPECT_EQ(calls, QStringList{"r Image img1"});
}
