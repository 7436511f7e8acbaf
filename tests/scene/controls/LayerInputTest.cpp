// A layer takes the mouse where none of its objects does, as any plain
// control, unless it lets the mouse through.
#include "platform/ui/Scene.h"
#include "scene/controls/VtControls.h"

#include <gtest/gtest.h>

using vt::scene::TvtLayer;
using vt::scene::TvtText;

TEST(LayerInput, ALayerIsHitWhereItsObjectsLetTheMouseThrough)
{
    vt::ui::Scene scene;
    auto *layer = new TvtLayer;
    layer->setBounds(100, 100, 200, 100);
    scene.addItem(layer);
    auto *label = new TvtText;
    label->setBounds(10, 10, 80, 30);
    label->setParentControl(layer);

    // Where the label lies, the label; elsewhere inside, the layer itself.
    EXPECT_EQ(scene.objectAtPoint({120, 120}), label);
    EXPECT_EQ(scene.objectAtPoint({250, 170}), layer);
    label->setMouseThrough(true);
    EXPECT_EQ(scene.objectAtPoint({120, 120}), layer);
    // A layer that lets the mouse through is never hit; outside it, nothing.
    layer->setMouseThrough(true);
    EXPECT_EQ(scene.objectAtPoint({250, 170}), nullptr);
    EXPECT_EQ(scene.objectAtPoint({50, 50}), nullptr);
    delete layer;
}
