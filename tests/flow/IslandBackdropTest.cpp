/*
 * Builds a scrolling backdrop on a fresh layer, steps the harness clock and compares sprite
 * positions with values worked out from start point, width and speed. The constructor supplies
 * textures of known size, and run() builds the sprites, starts their loops and enters the scene,
 * so it comes first in each test.
 */
#include "flow/IslandBackdrop.h"

#include <cmath>

#include "app/Director.h"
#include "core/GameFixture.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"

using namespace engine;

namespace {

class IslandBackdropTest : public GameTest {
protected:
    IslandBackdropTest() {
        // The sizes matter to the tests: the sea strip's width of 1295 is also the distance
        // between two strips of a band.
        h->addPack("Backdrop", {{"Background.png", 1366, 768},
                                {"Awan.png", 200, 80},
                                {"Pulau1.png", 300, 150},
                                {"Pulau2.png", 260, 120},
                                {"Pulau3.png", 240, 110},
                                {"Laut.png", 1295, 60}});
        RuvelRes::loadTexturePack("Backdrop");
    }

    // In the positions tested below, rel shifts the sprites to the right and w is the distance
    // between the two clouds.
    Layer* run(float rel, float w) {
        auto* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer, 0, 1);
        backdrop.build(layer, rel, w);
        backdrop.startLoops(rel, w);
        Director::getInstance()->runWithScene(scene);
        h->frames(1);  // the scene starts; the loops take their first step next frame
        return layer;
    }

    Layer* layer = nullptr;
    IslandBackdrop backdrop;
};

TEST_F(IslandBackdropTest, SpritesStandInDrawingOrderAtTheirStartPositions) {
    run(171.f, 1366.f);
    const auto& children = layer->getChildren();
    ASSERT_EQ(children.size(), 12u);
    // From back to front: sky, clouds, islands from 3 to 1, then the sea strips, two to a band.
    const Sprite* order[12] = {backdrop.sky,    backdrop.cloud1,  backdrop.cloud2,  backdrop.island3,
                               backdrop.island2, backdrop.island1, backdrop.sea[0], backdrop.sea[1],
                               backdrop.sea[2],  backdrop.sea[3],  backdrop.sea[4], backdrop.sea[5]};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(children[static_cast<std::size_t>(i)], order[i]) << i;
    EXPECT_EQ(backdrop.sky->getPosition(), Vec2(683, 384));
    EXPECT_EQ(backdrop.cloud2->getPosition(), Vec2(171 + 472 + 1366, 505));
    EXPECT_EQ(backdrop.island1->getPosition(), Vec2(171 + 228, 195));
    EXPECT_EQ(backdrop.sea[1]->getPosition(), Vec2(171 + 512 + 1295, 106));
    EXPECT_EQ(backdrop.sea[4]->getPosition(), Vec2(683, 33));
    // With equal z-orders the order of adding decides what covers what, so the list above is also
    // the drawing order.
    for (Node* n : children) EXPECT_EQ(n->getLocalZOrder(), 0);
}

TEST_F(IslandBackdropTest, CloudsStayOneWidthApartAndTheSecondReentersLower) {
    const float w = 1024.f;
    run(0.f, w);
    h->seconds(20.0);
    // Half a width in 20 s: 472 - 512 = -40.
    EXPECT_NEAR(backdrop.cloud1->getPositionX(), 472.f - w / 2.f, 1.f);
    EXPECT_NEAR(backdrop.cloud2->getPositionX() - backdrop.cloud1->getPositionX(), w, 1.f);
    EXPECT_EQ(backdrop.cloud2->getPositionY(), 505.f);
    // At that speed two widths take 80 s, and 20 + 61 = 81 s have now passed.
    h->seconds(61.0);  // past the end of the second cloud's first pass
    EXPECT_EQ(backdrop.cloud2->getPositionY(), 456.f);
    EXPECT_EQ(backdrop.cloud1->getPositionY(), 505.f);
    EXPECT_NEAR(backdrop.cloud2->getPositionX() - backdrop.cloud1->getPositionX(), w, 1.f);
}

TEST_F(IslandBackdropTest, SeaStripsOfABandStayOneStripApart) {
    run(171.f, 1366.f);
    for (double at : {5.0, 31.0, 47.0, 59.5, 75.0}) {
        // The list holds absolute times; subtracting now() turns each into the step still to go.
        h->seconds(at - h->now());
        for (int band = 0; band < 3; ++band) {
            float a = backdrop.sea[2 * band]->getPositionX(), b = backdrop.sea[2 * band + 1]->getPositionX();
            // The absolute value is needed because the strips swap sides whenever one of them
            // re-enters on the right.
            EXPECT_NEAR(std::fabs(a - b), 1295.f, 1.f) << "band " << band << " at " << at;
        }
    }
}

TEST_F(IslandBackdropTest, NearerBandsMoveFaster) {
    run(171.f, 1366.f);
    h->seconds(10.0);
    const float start = 171.f + 512.f;
    float moved[3];
    for (int band = 0; band < 3; ++band) moved[band] = start - backdrop.sea[2 * band]->getPositionX();
    // A band crosses one strip width in 30, 25 or 20 s, so after 10 s they have moved about 432,
    // 518 and 648. The tolerance of 2 leaves room for a frame more or less.
    EXPECT_NEAR(moved[0], 1295.f * 10.f / 30.f, 2.f);
    EXPECT_NEAR(moved[1], 1295.f * 10.f / 25.f, 2.f);
    EXPECT_NEAR(moved[2], 1295.f * 10.f / 20.f, 2.f);
}

}  // namespace
