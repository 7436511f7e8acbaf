// A layer's background and border are copied from kept pictures once they
// hold still: whatever changes them (a member written by the layout, a
// command or a script, the window scale), the next paints show what a
// freshly loaded object with the same members shows.
#include "support/SceneHostFake.h"

#include "foundation/IniStore.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "scene/KindRegistry.h"
#include "scene/controls/ControlClasses.h"
#include "scene/kinds/YRectangleBase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vt::scene;

namespace {

// Both colours are translucent (alpha 40 and 90), so the picture also depends on the colour the
// scene is rendered over. The values here must differ from those in the list of changes below: a
// border size of 4 or a width of 120 would make that change invisible and fail the last check.
constexpr const char *kCard = R"({"left":10,"top":12,"width":180,"height":110,"background.kind":1,
    "background.color":"255,255,255,40","corner.xRadius":22,"corner.yRadius":22,"border.kind":1,
    "border.color":"255,255,255,90","border.size":1})";

class RectangleLookTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterSceneClassesForTests(); }
    RectangleLookTest() { OpenConfigIni(dir.filePath(QStringLiteral("config.ini"))); }

    // Members are destroyed from the last to the first, so the object goes while its scene still
    // exists. The rectangle pointer is borrowed from the object and must not be deleted.
    struct Shown
    {
        vt::ui::Scene scene;
        std::unique_ptr<QObject> obj;
        YRectangleBase *rect = nullptr;
        QImage render() { return scene.renderToImage({}, QColor(40, 70, 120)); }
    };

    // The change is applied after the members are loaded but before the object enters the scene,
    // so a fresh object is never painted with the old values.
    std::unique_ptr<Shown> show(const std::function<void(YRectangleBase *)> &change = {})
    {
        auto s = std::make_unique<Shown>();
        s->scene.setSceneRect(0, 0, 420, 280);
        auto node = ParseTestJson(kCard);
        s->obj.reset(KindRegistry::Create(QStringLiteral("Layer"), &host));
        YObjectBase *b = GetYObjectBase(s->obj.get());
        b->setName(QStringLiteral("Card"));
        b->LoadAttr(node.get());
        s->rect = qobject_cast<YRectangleBase *>(b);
        if (change)
            change(s->rect);
        s->scene.addItem(qobject_cast<vt::ui::Control *>(s->obj.get()));
        return s;
    }

    QTemporaryDir dir;
    FakeSceneHost host;
};

// Takes the largest gap in red, green or blue over the pixels and ignores alpha: (10,20,30)
// against (12,20,25) gives 5. The loops run over the first picture's size, so the second must be
// at least as large.
int largestDifference(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

} // namespace

TEST_F(RectangleLookTest, AChangedMemberShowsAsOnAFreshObject)
{
    struct Change
    {
        const char *name;
        std::function<void(YRectangleBase *)> apply;
    };
    // The same function changes the kept object after its paints and the fresh one before its
    // first, so both end with equal members.
    const Change changes[] = {
        {"background colour", [](YRectangleBase *r) { r->SetProperty(QStringLiteral("background.color"), QStringLiteral("90,220,200,235")); }},
        {"border size", [](YRectangleBase *r) { r->SetProperty(QStringLiteral("border.size"), 4); }},
        {"border colour", [](YRectangleBase *r) { r->SetProperty(QStringLiteral("border.color"), QStringLiteral("255,0,0,255")); }},
        {"radius", [](YRectangleBase *r) { r->SetProperty(QStringLiteral("corner.xRadius"), 6); }},
        {"corners", [](YRectangleBase *r) { r->SetProperty(QStringLiteral("corner.corners"), QStringLiteral("topleft")); }},
        {"width", [](YRectangleBase *r) { r->SetProperty(QStringLiteral("width"), 120); }},
        {"window scale", [](YRectangleBase *r) { r->SetWinScale(1.5f); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        auto kept = show();
        // Two paints are needed before the shapes draw from kept pictures; after one, as the fresh
        // object shows below, the background is still drawn directly.
        kept->render();
        kept->render();
        ASSERT_TRUE(kept->rect->BackgroundShape().drewPicture());
        ASSERT_TRUE(kept->rect->BorderShape().drewPicture());
        c.apply(kept->rect);
        kept->render();
        const QImage after = kept->render();
        EXPECT_TRUE(kept->rect->BackgroundShape().drewPicture());
        EXPECT_TRUE(kept->rect->BorderShape().drewPicture());
        // The changed part was made again (a border leaves the background).
        EXPECT_GT(kept->rect->BackgroundShape().picturesMade() + kept->rect->BorderShape().picturesMade(), 2);

        auto fresh = show(c.apply);
        const QImage expected = fresh->render();
        // Makes sure the expected image was drawn directly; otherwise two kept pictures would be
        // compared and could share the same mistake.
        ASSERT_FALSE(fresh->rect->BackgroundShape().drewPicture());
        // Antialiased edges may round a level or two apart.
        EXPECT_LE(largestDifference(after, expected), 2);
        // Compares with an unchanged card, since a change that had no effect on either object
        // would pass the check above.
        EXPECT_GT(largestDifference(after, show()->render()), 2) << "the change did not show";
    }
}
