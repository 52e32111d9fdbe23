// Progress bars: which piece of the picture shows at a percentage for each midpoint and
// change rate, and what the bar draws.

#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestPictures.h"
#include "render/NullRenderer.h"
#include "render/RenderPass.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/Texture2D.h"
#include "support/Harness.h"
#include "ui/ProgressTimer.h"

using namespace engine;

namespace {

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

// Renders through a RenderPass into a NullRenderer, so tests read back recorded draw calls instead
// of pixels.
class ProgressTimerTest : public ::testing::Test {
protected:
    // A 200 x 20 bar picture covering a whole 200 x 20 texture.
    Sprite* barSprite() {
        const std::string path = harness.assetRoot() + "bar.png";
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(rendertest::writeSolid(path, 200, 20, Color4B::WHITE));
        return Sprite::create(path);
    }
    std::vector<DrawCall> quads(const Node* root) {
        pass.renderFrame(root, FrameSetup{});
        return backend.callsOf(DrawCall::Kind::Quad);
    }

    testsupport::Harness harness;
    NullRenderer backend;
    // Built from backend, so it must stay declared after it: members are initialised in
    // declaration order.
    RenderPass pass{backend};
};

// On each axis the shown length is size * (1 - rate + rate * percentage / 100), and the origin is
// midpoint * (size - length). For rightToLeft that is 200 * 0.25 = 50 wide, starting at 1 * (200 -
// 50) = 150. For halfRate half the width never changes, so 100 still shows at 0 percent.
struct RevealCase {
    const char* name;
    Vec2 midpoint;
    Vec2 rate;
    float percentage;
    Rect revealed;  // of the 200 x 20 content
};

class ProgressRevealTest : public ProgressTimerTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(ProgressRevealTest, TheBarGrowsFromTheMidpointAlongTheChangingAxes) {
    const RevealCase& c = GetParam();
    ProgressTimer* bar = ProgressTimer::create(barSprite());
    bar->setMidpoint(c.midpoint);
    bar->setBarChangeRate(c.rate);
    bar->setPercentage(c.percentage);
    expectRect(bar->getRevealedRect(), c.revealed);
}

// GoogleTest builds the test names from the case names, so each must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bars, ProgressRevealTest,
    ::testing::Values(RevealCase{"leftToRight", {0, 0.5f}, {1, 0}, 25, {0, 0, 50, 20}},
                      RevealCase{"rightToLeft", {1, 0.5f}, {1, 0}, 25, {150, 0, 50, 20}},
                      RevealCase{"fromTheCentre", {0.5f, 0.5f}, {1, 0}, 50, {50, 0, 100, 20}},
                      RevealCase{"bottomUp", {0.5f, 0}, {0, 1}, 50, {0, 0, 200, 10}},
                      RevealCase{"bothAxes", {0, 0}, {1, 1}, 50, {0, 0, 100, 10}},
                      RevealCase{"empty", {0, 0.5f}, {1, 0}, 0, {0, 0, 0, 20}},
                      RevealCase{"full", {0.3f, 0.5f}, {1, 0}, 100, {0, 0, 200, 20}},
                      RevealCase{"halfRate", {0, 0}, {0.5f, 0}, 0, {0, 0, 100, 20}},
                      RevealCase{"noChange", {0, 0}, {0, 0}, 10, {0, 0, 200, 20}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ProgressTimerTest, PercentageMidpointAndRateAreClamped) {
    ProgressTimer* bar = ProgressTimer::create(barSprite());
    EXPECT_EQ(bar->getPercentage(), 0.f);
    EXPECT_EQ(bar->getType(), ProgressTimer::Type::BAR);
    bar->setPercentage(150.f);
    EXPECT_EQ(bar->getPercentage(), 100.f);
    bar->setPercentage(-3.f);
    EXPECT_EQ(bar->getPercentage(), 0.f);
    // NaN compares false with both limits, so a plain range check would let it through; it has to
    // end as 0.
    bar->setPercentage(NAN);
    EXPECT_EQ(bar->getPercentage(), 0.f);
    // Each component is clamped to the range 0 to 1 by itself.
    bar->setMidpoint(Vec2(-1.f, 2.f));
    EXPECT_EQ(bar->getMidpoint(), Vec2(0.f, 1.f));
    bar->setBarChangeRate(Vec2(3.f, -1.f));
    EXPECT_EQ(bar->getBarChangeRate(), Vec2(1.f, 0.f));
}

TEST_F(ProgressTimerTest, TakesItsSpritesSizeAndKeepsItAlive) {
    Sprite* sprite = barSprite();
    ProgressTimer* bar = ProgressTimer::create(sprite);
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    EXPECT_EQ(bar->getSprite(), sprite);
    EXPECT_EQ(bar->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    // The bar holds a reference of its own besides the one from creation, so the sprite lives as
    // long as the bar needs it.
    EXPECT_GE(sprite->getReferenceCount(), 2u);
    // A bar without a sprite is allowed: it has zero size and draws nothing.
    ProgressTimer* empty = ProgressTimer::create(nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_TRUE(quads(empty).empty());
}

// The bar shows the right-hand quarter, local x 150 to 200; with a zero anchor at (10, 20) that
// lands on 160 to 210. The texels shrink with it, u from 150/200 = 0.75 to 1, so the picture is
// cut, not squeezed. Colour comes from the sprite and alpha from the bar's opacity.
TEST_F(ProgressTimerTest, DrawsTheRevealedPartOfThePictureWithMatchingTexels) {
    Sprite* sprite = barSprite();
    sprite->setColor(Color3B(255, 128, 0));
    ProgressTimer* bar = ProgressTimer::create(sprite);
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setPosition(10, 20);
    bar->setOpacity(128);
    bar->setMidpoint(Vec2(1.f, 0.5f));
    bar->setBarChangeRate(Vec2(1.f, 0.f));
    bar->setPercentage(25.f);
    auto drawn = quads(bar);
    ASSERT_EQ(drawn.size(), 1u);
    const Quad& q = drawn[0].quad;
    EXPECT_EQ(drawn[0].texture, sprite->getTexture());
    EXPECT_NEAR(q.v[0].position.x, 160.f, 1e-3f);
    EXPECT_NEAR(q.v[0].position.y, 20.f, 1e-3f);
    EXPECT_NEAR(q.v[3].position.x, 210.f, 1e-3f);
    EXPECT_NEAR(q.v[3].position.y, 40.f, 1e-3f);
    EXPECT_NEAR(q.v[0].uv.x, 0.75f, 1e-5f);
    EXPECT_NEAR(q.v[0].uv.y, 1.f, 1e-5f);
    EXPECT_NEAR(q.v[3].uv.x, 1.f, 1e-5f);
    EXPECT_NEAR(q.v[3].uv.y, 0.f, 1e-5f);
    EXPECT_EQ(q.v[0].color, Color4B(255, 128, 0, 128));

    // An empty rect gives no quad at all. The check also relies on the recorded calls starting
    // afresh with each frame.
    bar->setPercentage(0.f);
    EXPECT_TRUE(quads(bar).empty());
}

TEST_F(ProgressTimerTest, ARotatedFramesTexelsAreCutTheSameWay) {
    // The 200 x 20 picture lies turned in a 20 x 200 texture.
    const std::string path = harness.assetRoot() + "turned.png";
    ASSERT_TRUE(rendertest::writeSolid(path, 20, 200, Color4B::WHITE));
    Texture2D* texture = Texture2D::create(path);
    // The rect carries the upright 200 x 20 size while the flag says it lies turned, covering 20 x
    // 200 texels.
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(0, 0, 200, 20), true, Vec2::ZERO, Size(200, 20));
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithSpriteFrame(frame));
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setMidpoint(Vec2(0.f, 0.5f));
    bar->setBarChangeRate(Vec2(1.f, 0.f));
    bar->setPercentage(50.f);
    auto drawn = quads(bar);
    ASSERT_EQ(drawn.size(), 1u);
    // The picture's left half runs down the top half of the texture.
    const Quad& q = drawn[0].quad;
    // Along the picture's bottom edge v goes from 0 to 100/200 = 0.5 while u stays 0; going up the
    // picture takes u from 0 to 1.
    EXPECT_NEAR(q.v[0].uv.x, 0.f, 1e-5f);
    EXPECT_NEAR(q.v[0].uv.y, 0.f, 1e-5f);
    EXPECT_NEAR(q.v[1].uv.x, 0.f, 1e-5f);
    EXPECT_NEAR(q.v[1].uv.y, 0.5f, 1e-5f);
    EXPECT_NEAR(q.v[2].uv.x, 1.f, 1e-5f);
    EXPECT_NEAR(q.v[2].uv.y, 0.f, 1e-5f);
}

}  // namespace
