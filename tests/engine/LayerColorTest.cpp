/*
 * Checks where a colour layer keeps its colour and alpha, and how a gradient mixes the alphas of
 * its two ends with the opacity and colour of its node. Layers made without a size take the
 * director's visible size, so the fixture destroys the director around each test to begin from its
 * defaults. No frame is run: the displayed values are read straight after the setters and have to
 * be current by then.
 */
#include <gtest/gtest.h>

#include "app/Director.h"
#include "scene/LayerColor.h"

using namespace engine;

namespace {
class LayerColorTest : public ::testing::Test {
protected:
    void SetUp() override { Director::destroyInstance(); }
    void TearDown() override { Director::destroyInstance(); }
};
}  // namespace

TEST_F(LayerColorTest, ColourAndAlphaLiveInTheNode) {
    LayerColor* full = LayerColor::create(Color4B(10, 20, 30, 128));
    EXPECT_EQ(full->getContentSize(), Director::getInstance()->getVisibleSize());
    EXPECT_EQ(full->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(full->getOpacity(), 128);
    EXPECT_EQ(full->getDisplayedOpacity(), 128);
    EXPECT_TRUE(full->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(full->getDescription(), "LayerColor");

    LayerColor* box = LayerColor::create(Color4B(0, 0, 0, 255), 300, 200);
    EXPECT_EQ(box->getContentSize(), Size(300, 200));
    // Changing one side must leave the other as it was, so each step is checked against the full
    // size.
    box->changeWidth(50);
    EXPECT_EQ(box->getContentSize(), Size(50, 200));
    box->changeHeight(70);
    EXPECT_EQ(box->getContentSize(), Size(50, 70));
    box->changeWidthAndHeight(1, 2);
    EXPECT_EQ(box->getContentSize(), Size(1, 2));
}

TEST_F(LayerColorTest, GradientEndsScaleWithTheDisplayedOpacity) {
    struct Case {
        const char* what;
        uint8_t nodeOpacity;
        uint8_t parentOpacity;  // cascaded from a parent
        uint8_t startAlpha, endAlpha;
        uint8_t shownStart, shownEnd;
    };
    // Node and parent opacity are multiplied first, and the result scales each end, rounding down.
    // For "half node", 200 * 128 / 255 gives 100 and 100 * 128 / 255 gives 50. For "both", 128 *
    // 128 / 255 gives 64, which an end alpha of 255 leaves at 64.
    const Case cases[] = {
        {"opaque", 255, 255, 200, 100, 200, 100},
        {"half node", 128, 255, 200, 100, 200 * 128 / 255, 100 * 128 / 255},
        {"half parent", 255, 128, 200, 100, 200 * 128 / 255, 100 * 128 / 255},
        {"both", 128, 128, 255, 255, 64, 64},
        {"faded out", 0, 255, 255, 255, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> parent = Node::create();
        // Without this the parent's opacity would not reach the gradient, and the parent cases
        // would show the full alphas.
        parent->setCascadeOpacityEnabled(true);
        parent->setOpacity(c.parentOpacity);
        LayerGradient* g = LayerGradient::create(Color4B(255, 0, 0, c.startAlpha), Color4B(0, 0, 255, c.endAlpha));
        parent->addChild(g);
        // Set once the gradient has its parent, so the displayed value must take in both
        // opacities.
        g->setOpacity(c.nodeOpacity);
        EXPECT_EQ(g->getStartOpacity(), c.startAlpha);  // the ends' own alphas stay
        EXPECT_EQ(g->getEndOpacity(), c.endAlpha);
        EXPECT_EQ(g->getDisplayedStartOpacity(), c.shownStart);
        EXPECT_EQ(g->getDisplayedEndOpacity(), c.shownEnd);
        EXPECT_EQ(g->getDisplayedStartColor(), Color4B(255, 0, 0, c.shownStart));
        EXPECT_EQ(g->getDisplayedEndColor(), Color4B(0, 0, 255, c.shownEnd));
    }
}

TEST_F(LayerColorTest, GradientColoursAndDirection) {
    LayerGradient* down = LayerGradient::create(Color4B(1, 2, 3, 4), Color4B(5, 6, 7, 8));
    EXPECT_EQ(down->getStartColor(), Color3B(1, 2, 3));
    EXPECT_EQ(down->getEndColor(), Color3B(5, 6, 7));
    // With no direction given, the gradient runs straight down.
    EXPECT_EQ(down->getVector(), Vec2(0, -1));
    EXPECT_EQ(down->getContentSize(), Director::getInstance()->getVisibleSize());
    // The node itself is untinted, so the ends show their own colours.
    EXPECT_EQ(down->getColor(), Color3B::WHITE);
    EXPECT_EQ(down->getOpacity(), 255);

    LayerGradient* across = LayerGradient::create(Color4B::WHITE, Color4B::BLACK, Vec2(1, 0));
    EXPECT_EQ(across->getVector(), Vec2(1, 0));
    // The node colour tints the ends channel by channel. The start is white, so the tint itself
    // comes out: 255 * 128 / 255 = 128, then 255 and 0.
    across->setColor(Color3B(128, 255, 0));
    EXPECT_EQ(across->getDisplayedStartColor(), Color4B(128, 255, 0, 255));
    EXPECT_EQ(across->getDescription(), "LayerGradient");
}
