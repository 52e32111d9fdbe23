// The render pass against the null backend: what is drawn, in which order, where, in
// which colours, with which texels, and how transitions draw their two scenes.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "RenderTestPictures.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "app/ViewFrame.h"
#include "render/NullRenderer.h"
#include "render/QuadGeometry.h"
#include "render/RenderPass.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/Texture2D.h"
#include "support/Harness.h"
#include "text/Label.h"

using namespace engine;

namespace {

// On the 100 x 50 sheet used below, one texel is 0.01 wide and 0.02 high in uv, so this margin
// still tells neighbouring texels apart.
constexpr float kEps = 1e-3f;

// The checks don't stop the test, so a wrong corner reports both its axes. A failure is reported
// at these lines, not at the caller's, and loops over corners give no index here.
void expectNear(const Vec2& actual, const Vec2& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

// A colour layer is known in the calls by its red value.
LayerColor* block(uint8_t id, float w = 10.f, float h = 10.f) {
    // Ids have to differ within a test and fit in eight bits, because order() reads them back from
    // the first vertex. Green and blue stay zero.
    return LayerColor::create(Color4B(id, 0, 0, 255), w, h);
}

// Each test builds a small tree, draws it through the pass and inspects the calls the null backend
// recorded, so no window or pixels are involved. The derived fixtures add parameters or a running
// transition to the same helpers.
class RenderPassTest : public ::testing::Test {
protected:
    // Design area and viewport have the same origin and size, so no scale or offset comes between
    // node coordinates and the corners the tests expect.
    FrameSetup setup() const {
        FrameSetup s;
        s.designSize = Size(1366.f, 768.f);
        s.viewport = Rect(0.f, 0.f, 1366.f, 768.f);
        return s;
    }
    // Draws `root` as a frame and returns its quads.
    std::vector<DrawCall> quads(const Node* root) {
        // Tests draw repeatedly and count on the backend holding the latest frame alone:
        // ChangingZReordersTheDraws expects two ids after its second draw, not four.
        pass.renderFrame(root, setup());
        return backend.callsOf(DrawCall::Kind::Quad);
    }
    // Labels and layer calls don't show up here, since quads() filters by kind. Use it with trees
    // of block() nodes, whose red value is their id.
    std::vector<int> order(const Node* root) {
        std::vector<int> ids;
        for (const DrawCall& c : quads(root)) ids.push_back(c.quad.v[0].color.r);
        return ids;
    }
    // The picture goes through a real file under the harness's asset root, so names must differ
    // within a test if the sizes do. The check is EXPECT because ASSERT can't be used in a
    // function that returns a value.
    Texture2D* texture(const std::string& name, int w, int h) {
        const std::string path = harness.assetRoot() + name;
        EXPECT_TRUE(rendertest::writeSolid(path, w, h, Color4B::WHITE));
        return Texture2D::create(path);
    }

    // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
    // the harness is up before the backend and pass, and the backend outlives the pass that was
    // given it.
    testsupport::Harness harness;
    NullRenderer backend;
    RenderPass pass{backend};
};

// ---------------------------------------------------------------- order and visibility

TEST_F(RenderPassTest, ChildrenBelowZeroGoUnderTheParentTheRestOverInZThenAddingOrder) {
    Node* root = block(1, 100, 100);
    root->addChild(block(10), 0);
    root->addChild(block(11), -1);
    root->addChild(block(12), 2);
    root->addChild(block(13), 0);
    root->addChild(block(14), -1);
    // Sorted by z with ties in adding order: 11 and 14 at -1, then the parent 1 itself, then 10
    // and 13 at 0, and 12 at 2.
    EXPECT_EQ(order(root), (std::vector<int>{11, 14, 1, 10, 13, 12}));
}

// The tree is drawn once before the change, so an order settled in the first frame and wrongly
// kept would show up in the second.
TEST_F(RenderPassTest, ChangingZReordersTheDraws) {
    Node* root = Node::create();
    Node* a = block(1);
    Node* b = block(2);
    root->addChild(a);
    root->addChild(b);
    EXPECT_EQ(order(root), (std::vector<int>{1, 2}));
    // Both children start at z 0 and draw in adding order; 5 lifts the first above the second
    // without it being added again.
    a->setLocalZOrder(5);
    EXPECT_EQ(order(root), (std::vector<int>{2, 1}));
}

TEST_F(RenderPassTest, GrandchildrenDrawRightAfterTheirParent) {
    Node* root = Node::create();
    Node* first = block(1);
    first->addChild(block(2));
    first->addChild(block(3), -5);
    root->addChild(first);
    root->addChild(block(4));
    // The -5 of block 3 counts among the children of block 1 alone: it goes under its parent, but
    // the whole branch 3, 1, 2 still comes before block 4.
    EXPECT_EQ(order(root), (std::vector<int>{3, 1, 2, 4}));
}

// Two depths are covered: a hidden child of the root and a hidden grandchild under a visible
// parent. The visible blocks 2 and 5 must vanish with their hidden parents, while 6, a sibling of
// hidden 4, still draws.
TEST_F(RenderPassTest, InvisibleNodesAreSkippedWithTheirSubtrees) {
    Node* root = Node::create();
    Node* hidden = block(1);
    hidden->addChild(block(2));
    hidden->setVisible(false);
    Node* shown = block(3);
    Node* hiddenChild = block(4);
    hiddenChild->addChild(block(5));
    hiddenChild->setVisible(false);
    shown->addChild(hiddenChild);
    shown->addChild(block(6));
    root->addChild(hidden);
    root->addChild(shown);
    EXPECT_EQ(order(root), (std::vector<int>{3, 6}));

    // The node handed to the pass obeys its own flag too: hiding it empties the frame, although
    // block 3 and block 6 are themselves still visible.
    root->setVisible(false);
    EXPECT_TRUE(order(root).empty());
}

TEST_F(RenderPassTest, DrawingLeavesTheTreeAsItWas) {
    Node* root = block(1);
    Sprite* sprite = Sprite::createWithTexture(texture("a.png", 8, 8));
    root->addChild(sprite);
    root->addChild(Label::createWithSystemFont("hello", "sans", 20));
    // The drain on the next line gives up what the pool holds, so the test takes its own reference
    // to the root first. The root in turn keeps its children.
    root->retain();
    AutoreleasePool::instance().drain();
    // These numbers are taken after the drain, so releases still pending from building the tree
    // can't be mistaken for an effect of drawing.
    const std::size_t live = Ref::liveCount();
    const unsigned spriteRefs = sprite->getReferenceCount();
    const std::size_t pooled = AutoreleasePool::instance().size();
    const Vec2 position = sprite->getPosition();

    // The layer and the sprite make the quads counted here. The label is drawn as well, as a call
    // of another kind, so its path is also covered by the reference checks below.
    const auto first = quads(root).size();
    const auto second = quads(root).size();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Ref::liveCount(), live);
    EXPECT_EQ(sprite->getReferenceCount(), spriteRefs);
    EXPECT_EQ(AutoreleasePool::instance().size(), pooled);
    EXPECT_EQ(sprite->getPosition(), position);
    // One begin and one end for each of the two quads() calls: a frame is closed as often as it is
    // opened.
    EXPECT_EQ(backend.framesBegun(), 2);
    EXPECT_EQ(backend.framesEnded(), 2);
    // Pairs with the retain above; without it the tree would stay alive after the test.
    root->release();
}

// ---------------------------------------------------------------- colour

struct CascadeCase {
    // Becomes the last part of the test's name, so it must consist of letters, digits and
    // underscores and be unique within the suite.
    const char* name;
    bool cascadeOpacity;
    bool cascadeColor;
    // Tint and opacity as they should reach the vertices, after the parent's values have been
    // multiplied in or left out.
    Color4B expected;
};

class RenderCascadeTest : public RenderPassTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(RenderCascadeTest, DisplayedColourAndOpacityReachEveryVertex) {
    const CascadeCase& c = GetParam();
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 200));
    parent->setCascadeOpacityEnabled(c.cascadeOpacity);
    parent->setCascadeColorEnabled(c.cascadeColor);
    // This node keeps its own colour and opacity and passes on what it receives. It puts two
    // levels between the tinted parent and the sprite, so a cascade that reached direct children
    // alone would fail.
    Node* middle = Node::create();
    middle->setCascadeOpacityEnabled(true);
    middle->setCascadeColorEnabled(true);
    Sprite* sprite = Sprite::createWithTexture(texture("w.png", 4, 4));
    sprite->setOpacity(128);
    sprite->setColor(Color3B(128, 255, 255));
    middle->addChild(sprite);
    parent->addChild(middle);

    auto drawn = quads(parent);
    ASSERT_EQ(drawn.size(), 1u);
    for (const Vertex& v : drawn[0].quad.v) EXPECT_EQ(v.color, c.expected);
}

// Channels multiply as fractions of 255. Opacity 128 under 128 gives 128 * 128 / 255 = 64, and the
// sprite's (128, 255, 255) under (255, 0, 200) gives (128, 0, 200). A switched-off cascade leaves
// the sprite's own value in place.
INSTANTIATE_TEST_SUITE_P(
    Cascades, RenderCascadeTest,
    ::testing::Values(CascadeCase{"none", false, false, Color4B(128, 255, 255, 128)},
                      CascadeCase{"opacity", true, false, Color4B(128, 255, 255, 64)},
                      CascadeCase{"colour", false, true, Color4B(128, 0, 200, 128)},
                      CascadeCase{"both", true, true, Color4B(128, 0, 200, 64)}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RenderPassTest, AdditiveSpritesDrawAdditively) {
    Sprite* glow = Sprite::createWithTexture(texture("g.png", 4, 4));
    glow->setBlendMode(Sprite::BlendMode::Additive);
    Node* root = Node::create();
    root->addChild(glow);
    // The plain sprite follows the additive one to show that the blend mode belongs to each quad
    // and doesn't carry over to the next.
    root->addChild(Sprite::createWithTexture(texture("n.png", 4, 4)));
    auto drawn = quads(root);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].blend, Blend::Additive);
    EXPECT_EQ(drawn[1].blend, Blend::Alpha);
    EXPECT_EQ(drawn[0].texture, glow->getTexture());
}

TEST_F(RenderPassTest, ColourLayerFillsItsContentWithItsColour) {
    LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 40), 300, 200);
    layer->setPosition(5, 7);
    auto drawn = quads(layer);
    ASSERT_EQ(drawn.size(), 1u);
    // A null texture is how a plain colour quad is told from a sprite's.
    EXPECT_EQ(drawn[0].texture, nullptr);
    // Vertices run bottom-left, bottom-right, top-left, top-right. The layer's position is its
    // bottom-left corner, so 300 x 200 at (5, 7) ends at (305, 207).
    const Vec2 corners[4] = {{5, 7}, {305, 7}, {5, 207}, {305, 207}};
    for (std::size_t i = 0; i < 4; ++i) {
        expectNear(drawn[0].quad.v[i].position, corners[i]);
        EXPECT_EQ(drawn[0].quad.v[i].color, Color4B(10, 20, 30, 40));
    }
}

struct GradientCase {
    const char* name;
    // Direction from the start colour to the end colour, with y up: (0, -1) puts the end at the
    // bottom.
    Vec2 vector;
    // Corners bottom-left, bottom-right, top-left, top-right: 0 start colour, 255 end.
    std::array<uint8_t, 4> endShare;
};

class RenderGradientTest : public RenderPassTest, public ::testing::WithParamInterface<GradientCase> {};

TEST_P(RenderGradientTest, CornersBlendFromStartToEndAlongTheVector) {
    const GradientCase& c = GetParam();
    // Start black, end white: the red channel is the end's share.
    LayerGradient* g = LayerGradient::create(Color4B(0, 0, 0, 255), Color4B(255, 255, 255, 255), c.vector);
    auto drawn = quads(g);
    ASSERT_EQ(drawn.size(), 1u);
    // One step of tolerance, because half way between 0 and 255 is 127.5 and may round either way.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(drawn[0].quad.v[i].color.r, c.endShare[i], 1) << "corner " << i;
}

// A corner's share is its place along the vector. For (1, 1) the bottom-left is at the very start,
// the top-right at the very end, and the two other corners lie half way, hence 128.
INSTANTIATE_TEST_SUITE_P(Vectors, RenderGradientTest,
                         ::testing::Values(GradientCase{"down", {0, -1}, {255, 255, 0, 0}},
                                           GradientCase{"up", {0, 1}, {0, 0, 255, 255}},
                                           GradientCase{"right", {1, 0}, {0, 255, 0, 255}},
                                           GradientCase{"diagonal", {1, 1}, {0, 128, 128, 255}}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// No vector is passed, so this also pins the default direction, start at the top and end at the
// bottom. The end's alpha becomes 100 * 128 / 255 = 50, the opaque start's 128.
TEST_F(RenderPassTest, GradientEndsCarryTheirOwnAlphaTimesTheLayerOpacity) {
    LayerGradient* g = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 100));
    g->setOpacity(128);
    auto drawn = quads(g);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].quad.v[2].color, Color4B(255, 0, 0, 128));  // top: start
    EXPECT_EQ(drawn[0].quad.v[0].color, Color4B(0, 0, 255, 50));   // bottom: end
}

// ---------------------------------------------------------------- geometry

TEST_F(RenderPassTest, CornersGoThroughTheWholeChainOfTransforms) {
    // The sprite turns first, is then moved by its own position, and the parent's scale and
    // position come last. Corner (20, 0) turns to (0, -20), moves to (10, -20), doubles to (20,
    // -40) and lands at (120, 60). Another order would give other corners.
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2.f);
    Sprite* sprite = Sprite::createWithTexture(texture("r.png", 20, 10));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(10, 0);
    sprite->setRotation(90.f);  // clockwise: (x, y) becomes (y, -x)
    parent->addChild(sprite);
    auto drawn = quads(parent);
    ASSERT_EQ(drawn.size(), 1u);
    expectNear(drawn[0].quad.v[0].position, Vec2(120, 100));
    expectNear(drawn[0].quad.v[1].position, Vec2(120, 60));
    expectNear(drawn[0].quad.v[2].position, Vec2(140, 100));
    expectNear(drawn[0].quad.v[3].position, Vec2(140, 60));
}

struct FrameCase {
    const char* name;
    // The picture is stored turned by a quarter in the sheet. The frame's rect still gives its
    // upright size of 20 x 30.
    bool rotated;
    bool flipX;
    bool flipY;
    // Shift of the trimmed picture's centre from the centre of the original area, y up.
    Vec2 offset;
    // Size before trimming. The sprite is laid out by this size, so origin is measured from the
    // bottom-left of the untrimmed area.
    Size original;
    // Expected: node-space bottom-left of the picture, then texel corners (pixels).
    Vec2 origin;
    // Listed in vertex order, bottom-left, bottom-right, top-left, top-right on screen. Pixel y
    // runs down the sheet, which is why the plain bottom-left has the larger y, 35.
    std::array<Vec2, 4> texels;
};

class RenderFrameTest : public RenderPassTest, public ::testing::WithParamInterface<FrameCase> {};

// A 20 x 30 picture at (10, 5) of a 100 x 50 sheet (30 x 20 there when rotated).
TEST_P(RenderFrameTest, FramesShowTheirTexelsTheRightWayRound) {
    const FrameCase& c = GetParam();
    Texture2D* sheet = texture("sheet.png", 100, 50);
    SpriteFrame* frame = SpriteFrame::create(sheet, Rect(10, 5, 20, 30), c.rotated, c.offset, c.original);
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setFlippedX(c.flipX);
    sprite->setFlippedY(c.flipY);
    auto drawn = quads(sprite);
    ASSERT_EQ(drawn.size(), 1u);
    const Quad& q = drawn[0].quad;
    expectNear(q.v[0].position, c.origin);
    // The quad stays 20 x 30 in each case: rotation and flips change which texels the corners
    // take, not the size of the picture.
    expectNear(q.v[3].position, c.origin + Vec2(20, 30));
    for (std::size_t i = 0; i < 4; ++i) expectNear(q.v[i].uv, Vec2(c.texels[i].x / 100.f, c.texels[i].y / 50.f));
}

// In the trimmed case a 20 x 30 picture centred in 40 x 50 starts at (10, 10), and the offset (3,
// -2) moves it to (13, 8). Flipping both axes mirrors the offset too, giving (7, 12). Rotated, the
// picture's top lies at the sheet's right, so its bottom-left corner reads (10, 5).
INSTANTIATE_TEST_SUITE_P(
    Frames, RenderFrameTest,
    ::testing::Values(
        FrameCase{"plain", false, false, false, {}, {20, 30}, {0, 0}, {{{10, 35}, {30, 35}, {10, 5}, {30, 5}}}},
        FrameCase{"flippedX", false, true, false, {}, {20, 30}, {0, 0}, {{{30, 35}, {10, 35}, {30, 5}, {10, 5}}}},
        FrameCase{"flippedY", false, false, true, {}, {20, 30}, {0, 0}, {{{10, 5}, {30, 5}, {10, 35}, {30, 35}}}},
        FrameCase{"rotated", true, false, false, {}, {20, 30}, {0, 0}, {{{10, 5}, {10, 25}, {40, 5}, {40, 25}}}},
        FrameCase{"rotatedFlippedX", true, true, false, {}, {20, 30}, {0, 0},
                  {{{10, 25}, {10, 5}, {40, 25}, {40, 5}}}},
        FrameCase{"rotatedFlippedY", true, false, true, {}, {20, 30}, {0, 0},
                  {{{40, 5}, {40, 25}, {10, 5}, {10, 25}}}},
        FrameCase{"trimmed", false, false, false, {3, -2}, {40, 50}, {13, 8},
                  {{{10, 35}, {30, 35}, {10, 5}, {30, 5}}}},
        FrameCase{"trimmedFlipped", false, true, true, {3, -2}, {40, 50}, {7, 12},
                  {{{30, 5}, {10, 5}, {30, 35}, {10, 35}}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Such a sprite has to be left out altogether. Sent with a null texture, it would look like a
// plain colour quad to the backend.
TEST_F(RenderPassTest, ASpriteWithoutAPictureDrawsNothing) {
    EXPECT_TRUE(quads(Sprite::create()).empty());
}

// ---------------------------------------------------------------- labels

TEST_F(RenderPassTest, LabelsAreDrawnOverTheirContentRectWithTheirTint) {
    Label* label = Label::createWithSystemFont("Salam", "sans", 24);
    label->setPosition(200, 100);
    label->setOpacity(100);
    label->setColor(Color3B(1, 2, 3));
    pass.renderFrame(label, setup());
    auto labels = backend.callsOf(DrawCall::Kind::Label);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].label, label);
    EXPECT_EQ(labels[0].text, "Salam");
    // The size depends on the fonts of the machine, so the corners are worked out from the label
    // itself. Its position is the centre of that area.
    const Size s = label->getContentSize();
    expectNear(labels[0].quad.v[0].position, Vec2(200 - s.width / 2, 100 - s.height / 2));
    expectNear(labels[0].quad.v[3].position, Vec2(200 + s.width / 2, 100 + s.height / 2));
    EXPECT_EQ(labels[0].quad.v[0].color, Color4B(1, 2, 3, 100));

    label->setString("");
    pass.renderFrame(label, setup());
    EXPECT_TRUE(backend.callsOf(DrawCall::Kind::Label).empty());
}

// ---------------------------------------------------------------- transitions

class RenderTransitionTest : public RenderPassTest {
protected:
    // The running scene shows a red layer; the next one, a blue layer.
    void SetUp() override {
        // The fixture holds references to both scenes, so they outlive being swapped in and out of
        // the director.
        from = Scene::create();
        from->addChild(LayerColor::create(Color4B(200, 0, 0, 255)));
        to = Scene::create();
        to->addChild(LayerColor::create(Color4B(0, 0, 200, 255)));
        Director::getInstance()->runWithScene(from.get());
        harness.frames(1);
    }
    // Starts `transition` and runs it to `progress` of its 1 s.
    void runTo(TransitionScene* transition, int framesIn) {
        // The frame right after replaceScene starts the transition and adds no progress. After
        // that 60 frames make up the second, so framesIn = 15 means a quarter. The ASSERT leaves
        // this helper, not the calling test.
        Director::getInstance()->replaceScene(transition);
        harness.frames(1);
        ASSERT_TRUE(Director::getInstance()->isTransitioning());
        harness.frames(framesIn);
    }
    // During a transition the running scene is the transition itself, so drawing it brings in both
    // scenes. All kinds of calls are returned, because the layer calls matter as well.
    std::vector<DrawCall> drawRunning() {
        pass.renderFrame(Director::getInstance()->getRunningScene(), setup());
        return backend.calls();
    }
    // Told apart by the 200 in one channel of the first vertex. The fade's green cover matches
    // neither, nor do layer tiles, which are calls of another kind.
    static bool isRed(const DrawCall& c) { return c.kind == DrawCall::Kind::Quad && c.quad.v[0].color.r == 200; }
    static bool isBlue(const DrawCall& c) { return c.kind == DrawCall::Kind::Quad && c.quad.v[0].color.b == 200; }

    RefPtr<Scene> from;
    RefPtr<Scene> to;
};

struct FadeCase {
    // Frames after the starting one. The cases lie two on each side of the middle, where the
    // scenes change over.
    int frames;  // of 60 in the 1 s transition
    bool showsOld;
    int cover;  // alpha of the fade colour over it
};

class RenderFadeTest : public RenderTransitionTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(RenderFadeTest, OldSceneFadesToTheColourThenTheNewOneFromIt) {
    const FadeCase& c = GetParam();
    runTo(TransitionFade::create(1.f, to.get(), Color3B(0, 255, 0)), c.frames);
    auto calls = drawRunning();
    // Exactly one scene and the cover over it: the two scenes are not drawn together in a fade.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(c.showsOld ? isRed(calls[0]) : isBlue(calls[0]));
    const Color4B cover = calls[1].quad.v[0].color;
    EXPECT_EQ(Color3B(cover.r, cover.g, cover.b), Color3B(0, 255, 0));
    EXPECT_NEAR(cover.a, c.cover, 1);
    expectNear(calls[1].quad.v[3].position, Vec2(1366, 768));
}

// The cover grows to full over the first half and shrinks over the second. Frame 6 is progress
// 0.1, so 0.1 * 2 * 255 = 51; frame 36 is 0.6, so (1 - 0.6) * 2 * 255 = 204.
INSTANTIATE_TEST_SUITE_P(Progress, RenderFadeTest,
                         ::testing::Values(FadeCase{6, true, 51}, FadeCase{24, true, 204}, FadeCase{36, false, 204},
                                           FadeCase{54, false, 51}),
                         [](const auto& tp) { return "Frame" + std::to_string(tp.param.frames); });

TEST_F(RenderTransitionTest, SlideInComesDownFromAboveOverTheOldScene) {
    runTo(TransitionSlideInT::create(1.f, to.get()), 15);
    auto calls = drawRunning();
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_TRUE(isRed(calls[0]));
    ASSERT_TRUE(isBlue(calls[1]));
    expectNear(calls[0].quad.v[0].position, Vec2(0, 0));
    // After a quarter of the time the new scene still has three quarters of the height to go: 768
    // * 0.75 = 576. The half unit of slack takes up what summing frame times loses.
    expectNear(calls[1].quad.v[0].position, Vec2(0, 768 * 0.75f), 0.5f);

    // 15 + 30 frames make three quarters, leaving 192 units. The movement is even, with no easing.
    harness.frames(30);
    calls = drawRunning();
    ASSERT_EQ(calls.size(), 2u);
    expectNear(calls[1].quad.v[0].position, Vec2(0, 768 * 0.25f), 0.5f);
}

TEST_F(RenderTransitionTest, FadeDownDrawsTheOldSceneIntoALayerAndTilesItOverTheNew) {
    runTo(TransitionFadeDown::create(1.f, to.get()), 15);
    auto calls = drawRunning();
    // The order matters: the old scene is drawn between the begin and end of the layer, then the
    // new scene goes straight to the screen, and the tiles of the layer come over it.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, DrawCall::Kind::BeginLayer);
    EXPECT_TRUE(isRed(calls[1]) && calls[1].inLayer);
    EXPECT_EQ(calls[2].kind, DrawCall::Kind::EndLayer);
    EXPECT_TRUE(isBlue(calls[3]) && !calls[3].inLayer);
    // A quarter in, no row is gone yet; the top row is half way.
    auto tiles = backend.callsOf(DrawCall::Kind::Layer);
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(kFadeDownRows * kFadeDownColumns));
    const DrawCall& topLeft = tiles.front();
    // The top row is half gone, so its alpha is half of 255.
    EXPECT_NEAR(topLeft.quad.v[0].color.a, 128, 1);
    const float tileW = 1366.f / kFadeDownColumns, tileH = 768.f / kFadeDownRows;
    // Tiles shrink about their centre as they fade. At half size each edge moves in by a quarter
    // of the tile, so the bottom-left goes from (0, 768 - tileH) to (tileW / 4, 768 - tileH * 3 /
    // 4).
    expectNear(topLeft.quad.v[0].position, Vec2(tileW / 4, 768 - tileH * 3 / 4), 0.05f);
    // The shrunken tile still shows its whole piece of the layer. Here v runs down from the top,
    // so the lower edge is at one row's share and the upper edge at 0.
    expectNear(topLeft.quad.v[0].uv, Vec2(0.f, 1.f / kFadeDownRows), 1e-3f);
    expectNear(topLeft.quad.v[3].uv, Vec2(1.f / kFadeDownColumns, 0.f), 1e-3f);

    harness.frames(30);  // three quarters: the top half of the rows is gone
    // Called for its effect: the backend must hold the new frame before the tiles are counted.
    // Tiles that are fully gone are not sent at all.
    drawRunning();
    EXPECT_EQ(backend.callsOf(DrawCall::Kind::Layer).size(), static_cast<std::size_t>(6 * kFadeDownColumns));
}

// A row's own fade takes half of the transition. The top row 0 runs from 0 to 0.5 and row 11 from
// 0.5 to 1. Progress outside a row's span is held at 0 or 1, and a row below zero behaves as row
// 0.
TEST(RenderFadeDownTiles, RowsGoFromTheTopDown) {
    struct Case {
        int row;
        float progress, gone;
    };
    for (const Case& c : {Case{0, 0.f, 0.f}, Case{0, 0.25f, 0.5f}, Case{0, 0.5f, 1.f}, Case{11, 0.5f, 0.f},
                          Case{11, 0.75f, 0.5f}, Case{11, 1.f, 1.f}, Case{5, 1.f, 1.f}, Case{-3, 0.25f, 0.5f}})
        EXPECT_NEAR(fadeDownTileProgress(c.row, c.progress), c.gone, 1e-5f) << "row " << c.row << " at " << c.progress;
}

// ---------------------------------------------------------------- frame fitting

struct FitCase {
    const char* name;
    // Size of the window in its own units. The output size below is in pixels and may differ from
    // it.
    Size frame;
    ResolutionPolicy policy;
    int outputW, outputH;
    // The design size after the policy has been applied, which under FIXED_HEIGHT can differ in
    // width from the requested 1366.
    Size design;
    Rect viewport;
};

class RenderFrameFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(RenderFrameFitTest, TheDesignAreaLandsWhereTheViewAndTheOutputSay) {
    const FitCase& c = GetParam();
    RefPtr<GLView> view = GLView::create("fit", c.frame.width, c.frame.height);
    view->setDesignResolutionSize(1366, 768, c.policy);
    const FrameSetup s = frameSetupFor(*view, c.outputW, c.outputH);
    EXPECT_EQ(s.designSize, c.design);
    EXPECT_NEAR(s.viewport.origin.x, c.viewport.origin.x, 0.01f);
    EXPECT_NEAR(s.viewport.origin.y, c.viewport.origin.y, 0.01f);
    EXPECT_NEAR(s.viewport.size.width, c.viewport.size.width, 0.01f);
    EXPECT_NEAR(s.viewport.size.height, c.viewport.size.height, 0.01f);
}

// For showAllBars the scale is 1024 / 1366, so the picture is about 575.7 high with bars of about
// 96.1 above and below. In tallerWindow the output has 100 spare pixels, split into 50 on either
// side, rather than stretching the picture.
INSTANTIATE_TEST_SUITE_P(
    Fits, RenderFrameFitTest,
    ::testing::Values(
        FitCase{"same", {1366, 768}, ResolutionPolicy::FIXED_HEIGHT, 1366, 768, {1366, 768}, {0, 0, 1366, 768}},
        FitCase{"showAllBars", {1024, 768}, ResolutionPolicy::SHOW_ALL, 1024, 768, {1366, 768},
                {0, (768 - 768 * 1024.f / 1366) / 2, 1024, 768 * 1024.f / 1366}},
        FitCase{"fixedHeightNarrow", {1024, 768}, ResolutionPolicy::FIXED_HEIGHT, 1024, 768, {1024, 768},
                {0, 0, 1024, 768}},
        FitCase{"denseOutput", {1366, 768}, ResolutionPolicy::FIXED_HEIGHT, 2732, 1536, {1366, 768},
                {0, 0, 2732, 1536}},
        FitCase{"tallerWindow", {1366, 768}, ResolutionPolicy::FIXED_HEIGHT, 1366, 868, {1366, 768},
                {0, 50, 1366, 768}},
        FitCase{"halfSize", {1366, 768}, ResolutionPolicy::FIXED_HEIGHT, 683, 384, {1366, 768}, {0, 0, 683, 384}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The inverse of the fitting: take off the bar, then divide by the scale. With a 50 pixel bar, 818
// maps to 768; at half size, 100 maps to 200. The direction of y is kept.
TEST(RenderFrameFit, OutputPixelsMapBackToFramePixels) {
    const FrameFit fit = fitFrame(Size(1366, 768), 1366, 868);
    expectNear(fit.toFrame(Vec2(683, 50)), Vec2(683, 0));
    expectNear(fit.toFrame(Vec2(0, 818)), Vec2(0, 768));
    const FrameFit half = fitFrame(Size(1366, 768), 683, 384);
    expectNear(half.toFrame(Vec2(100, 100)), Vec2(200, 200));
}

}  // namespace
