// The SDL backend on the software renderer: the pixels of small scenes, clipping and
// transitions, and what its caches upload and rasterise.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

#include "RenderTestPictures.h"
#include "app/Director.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/TextureCache.h"
#include "sprites/Texture2D.h"
#include "support/FixturePack.h"
#include "support/Harness.h"
#include "text/Label.h"

using namespace engine;

namespace {

// The canvas is as large in pixels as the design area is in units, so a design coordinate names a
// pixel directly, apart from the direction of y.
constexpr int kW = 200;
constexpr int kH = 100;

// Fully saturated colours: a swapped channel or a wrong blend then moves a value by far more than
// the tolerance of near().
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);

::testing::AssertionResult near(const Color4B& actual, const Color4B& expected, int tolerance = 3) {
    // The channels are widened to int before subtracting, so a darker actual value gives a proper
    // difference instead of wrapping round.
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    // Alpha is left out of the comparison. A test that cares about it has to check it separately,
    // as the screenshot test does.
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << "), want (" << int(expected.r) << ", "
                                             << int(expected.g) << ", " << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

// Scenes are drawn by the real SDL backend into a surface in memory and read back as pixels, so
// the tests need no window. draw() renders and captures, at() reads that capture, and the cache
// tests call the pass directly and look at the renderer's counters.
class RenderSdlTest : public ::testing::Test {
protected:
    // The canvas is built as a member, where no ASSERT is possible, so its success is checked
    // here. A fatal failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(canvas.ok()); }

    FrameSetup setup() const {
        FrameSetup s;
        s.designSize = Size(kW, kH);
        s.viewport = Rect(0, 0, kW, kH);
        return s;
    }
    // Renders and replaces the stored image that at() reads. After a bare pass.renderFrame the
    // image is still the earlier one. A failed ASSERT leaves this helper only, and the test goes
    // on.
    void draw(const Node* root) {
        pass.renderFrame(root, setup());
        image = renderer.capture();
        ASSERT_EQ(image.width, kW);
        ASSERT_EQ(image.height, kH);
    }
    // The pixel at a design point (y up).
    Color4B at(float x, float y) const {
        // Image rows run down from the top, so design y = 0 is row 99 and y = 50 is row 49.
        // Fractions are cut off, and there is no range check here.
        return image.at(static_cast<int>(x), static_cast<int>(static_cast<float>(kH) - 1.f - y));
    }
    // The colour function gets pixel coordinates of the file with y running down, the opposite of
    // the design coordinates that at() takes.
    Texture2D* picture(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& colour) {
        const std::string path = harness.assetRoot() + name;
        EXPECT_TRUE(rendertest::writePicture(path, w, h, colour));
        return Texture2D::create(path);
    }
    Texture2D* solid(const std::string& name, int w, int h, const Color4B& c) {
        return picture(name, w, h, [&](int, int) { return c; });
    }
    LayerColor* background(const Color4B& c) { return LayerColor::create(c, kW, kH); }

    // The order of these members counts. The renderer works on the canvas's SDL renderer and
    // surface, and the pass on the renderer, so each is built after what it uses and destroyed
    // before it.
    testsupport::Harness harness;
    SoftwareCanvas canvas{kW, kH};
    SdlRenderer renderer{canvas.renderer(), canvas.surface()};
    RenderPass pass{renderer};
    RgbaImage image;
};

// ---------------------------------------------------------------- pixels

TEST_F(RenderSdlTest, ASimpleSceneHasTheRightPixels) {
    Node* root = background(kBlue);
    Sprite* plain = Sprite::createWithTexture(solid("red.png", 40, 40, kRed));
    // A 40 x 40 sprite centred here covers x 80 to 120 and y 30 to 70. The points checked below,
    // (82, 32) and (77, 50), lie just inside its corner and just outside its left edge.
    plain->setPosition(100, 50);
    root->addChild(plain);
    Sprite* tinted = Sprite::createWithTexture(solid("white.png", 20, 20, kWhite));
    tinted->setPosition(30, 30);
    tinted->setColor(Color3B(0, 255, 0));
    // Half-opaque green over blue: green 255 * 128 / 255 = 128, and blue keeps the remaining 127.
    tinted->setOpacity(128);
    root->addChild(tinted);
    Sprite* glow = Sprite::createWithTexture(solid("glow.png", 20, 20, Color4B(100, 0, 0, 255)));
    glow->setPosition(170, 70);
    // Additive drawing keeps what lies beneath: (100, 0, 0) on blue gives (100, 0, 255), where
    // normal blending of an opaque picture would leave no blue.
    glow->setBlendMode(Sprite::BlendMode::Additive);
    root->addChild(glow);
    draw(root);

    EXPECT_TRUE(near(at(100, 50), kRed));
    EXPECT_TRUE(near(at(82, 32), kRed));
    EXPECT_TRUE(near(at(77, 50), kBlue));
    EXPECT_TRUE(near(at(30, 30), Color4B(0, 128, 127, 255)));
    EXPECT_TRUE(near(at(170, 70), Color4B(100, 0, 255, 255)));
    EXPECT_TRUE(near(at(5, 95), kBlue));
}

TEST_F(RenderSdlTest, CascadedOpacityFadesAWholeBranch) {
    Node* root = background(Color4B(0, 0, 0, 255));
    Node* branch = Node::create();
    // Without this flag the branch's opacity would not reach the sprite, which would then show as
    // pure white.
    branch->setCascadeOpacityEnabled(true);
    // 51 is a fifth of 255, so white over black comes out as 51 in each channel.
    branch->setOpacity(51);
    Sprite* s = Sprite::createWithTexture(solid("w.png", 40, 40, kWhite));
    s->setPosition(100, 50);
    branch->addChild(s);
    root->addChild(branch);
    draw(root);
    EXPECT_TRUE(near(at(100, 50), Color4B(51, 51, 51, 255)));
}

struct QuadrantCase {
    const char* name;
    bool rotated;
    bool flipX;
    bool flipY;
    // On screen: top-left, top-right, bottom-left, bottom-right.
    std::array<Color4B, 4> seen;
};

// The four quadrants have different colours, so a picture that is mirrored, turned or both can't
// pass for the right one.
class RenderSdlFrameTest : public RenderSdlTest, public ::testing::WithParamInterface<QuadrantCase> {};

// A 20 x 10 picture, red top-left, green top-right, blue bottom-left, white
// bottom-right; rotated, it lies in a 10 x 20 sheet a quarter turn clockwise.
TEST_P(RenderSdlFrameTest, PicturesShowTheRightWayRound) {
    const QuadrantCase& c = GetParam();
    auto ofPicture = [](int px, int py) {
        const bool left = px < 10, top = py < 5;
        return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
    };
    // The sheet pixel (sx, sy) holds the picture pixel (sy, 9 - sx). The sheet's top-right pixel
    // (9, 0) is therefore the picture's (0, 0), red, as a clockwise quarter turn demands.
    Texture2D* sheet = c.rotated ? picture("rot.png", 10, 20, [&](int sx, int sy) { return ofPicture(sy, 9 - sx); })
                                 : picture("flat.png", 20, 10, ofPicture);
    // The rect gives the upright size of 20 x 10 even when the sheet holds the picture as 10 x 20;
    // the rotated flag says which way it lies.
    Sprite* s = Sprite::createWithSpriteFrame(
        SpriteFrame::create(sheet, Rect(0, 0, 20, 10), c.rotated, Vec2::ZERO, Size(20, 10)));
    s->setPosition(100, 50);
    // At four times its size the picture covers x 60 to 140 and y 30 to 70. The sample points are
    // the centres of its quadrants, far from the seams where scaling may mix colours.
    s->setScale(4.f);
    s->setFlippedX(c.flipX);
    s->setFlippedY(c.flipY);
    draw(s);
    EXPECT_TRUE(near(at(80, 60), c.seen[0])) << "top-left";
    EXPECT_TRUE(near(at(120, 60), c.seen[1])) << "top-right";
    EXPECT_TRUE(near(at(80, 40), c.seen[2])) << "bottom-left";
    EXPECT_TRUE(near(at(120, 40), c.seen[3])) << "bottom-right";
}

// Flips act on the picture as seen, not on the sheet, so rotatedFlippedX must look the same as
// flippedX. Mirroring the sheet's own x would swap top and bottom of a rotated picture instead.
INSTANTIATE_TEST_SUITE_P(
    Frames, RenderSdlFrameTest,
    ::testing::Values(QuadrantCase{"plain", false, false, false, {kRed, kGreen, kBlue, kWhite}},
                      QuadrantCase{"rotated", true, false, false, {kRed, kGreen, kBlue, kWhite}},
                      QuadrantCase{"flippedX", false, true, false, {kGreen, kRed, kWhite, kBlue}},
                      QuadrantCase{"rotatedFlippedX", true, true, false, {kGreen, kRed, kWhite, kBlue}},
                      QuadrantCase{"rotatedFlippedY", true, false, true, {kBlue, kWhite, kRed, kGreen}},
                      QuadrantCase{"rotatedFlippedBoth", true, true, true, {kWhite, kBlue, kGreen, kRed}}),
    [](const auto& tp) { return std::string(tp.param.name); });

struct TurnCase {
    const char* name;
    // Clockwise when positive; the node's turn comes on top of any quarter turn in the sheet.
    float degrees;
    bool rotatedFrame;
    // On screen: top-left, top-right, bottom-left, bottom-right.
    std::array<Color4B, 4> seen;
};

// The square picture keeps its outline under quarter turns, so the same four sample points serve
// for all the angles.
class RenderSdlTurnTest : public RenderSdlTest, public ::testing::WithParamInterface<TurnCase> {};

// A 20 x 20 picture, red top-left, green top-right, blue bottom-left, white bottom-right,
// turned by the node (clockwise), from a plain or a rotated frame.
TEST_P(RenderSdlTurnTest, TurnedNodesTurnTheirPictures) {
    const TurnCase& c = GetParam();
    auto ofPicture = [](int px, int py) {
        const bool left = px < 10, top = py < 10;
        return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
    };
    // The same mapping as for the 20 x 10 picture, with 19 as the last row: the sheet pixel (19,
    // 0) holds the picture's top-left.
    Texture2D* sheet = c.rotatedFrame
                           ? picture("rot.png", 20, 20, [&](int sx, int sy) { return ofPicture(sy, 19 - sx); })
                           : picture("flat.png", 20, 20, ofPicture);
    Sprite* s = Sprite::createWithSpriteFrame(
        SpriteFrame::create(sheet, Rect(0, 0, 20, 20), c.rotatedFrame, Vec2::ZERO, Size(20, 20)));
    s->setPosition(100, 50);
    // The picture covers 80 x 80 units around (100, 50), and the points below are the centres of
    // its quadrants.
    s->setScale(4.f);
    s->setRotation(c.degrees);
    draw(s);
    EXPECT_TRUE(near(at(80, 70), c.seen[0])) << "top-left";
    EXPECT_TRUE(near(at(120, 70), c.seen[1])) << "top-right";
    EXPECT_TRUE(near(at(80, 30), c.seen[2])) << "bottom-left";
    EXPECT_TRUE(near(at(120, 30), c.seen[3])) << "bottom-right";
}

// A clockwise quarter brings the bottom-left blue to the top-left and the top-left red to the
// top-right. The slight turn of 10 degrees keeps each colour at its sample point, since those
// points lie 45 degrees from the seams, and covers an angle that is no multiple of 90.
INSTANTIATE_TEST_SUITE_P(
    Turns, RenderSdlTurnTest,
    ::testing::Values(TurnCase{"quarter", 90.f, false, {kBlue, kRed, kWhite, kGreen}},
                      TurnCase{"half", 180.f, false, {kWhite, kBlue, kGreen, kRed}},
                      TurnCase{"backQuarter", -90.f, false, {kGreen, kWhite, kRed, kBlue}},
                      TurnCase{"slight", 10.f, false, {kRed, kGreen, kBlue, kWhite}},
                      TurnCase{"quarterOfRotatedFrame", 90.f, true, {kBlue, kRed, kWhite, kGreen}},
                      TurnCase{"halfOfRotatedFrame", 180.f, true, {kWhite, kBlue, kGreen, kRed}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RenderSdlTest, GradientsShadeFromEndToEnd) {
    draw(LayerGradient::create(kRed, kBlue, Vec2(1, 0)));
    // A layer made this way is as big as the visible size; only its left 200 units show.
    const float share = 1.f / 1366.f;
    // At x = 199 the end's share is 199 / 1366, about 0.146, so blue is about 37 and red about
    // 217. A gradient squeezed into the canvas would be nearly pure blue there.
    EXPECT_TRUE(near(at(0, 50), kRed));
    EXPECT_TRUE(near(at(199, 50), Color4B(static_cast<uint8_t>(255 - 199 * share * 255), 0,
                                          static_cast<uint8_t>(199 * share * 255), 255)));
}

TEST_F(RenderSdlTest, ClippedChildrenStayInsideTheStencil) {
    Node* root = background(kBlue);
    // The rectangle is in the clipping node's own space. With the node at (50, 25) it covers x 50
    // to 150 and y 25 to 75 on the canvas, and the checks sit a few units to either side of those
    // edges.
    ClippingNode* clip = ClippingNode::create(Rect(0, 0, 100, 50));
    clip->setPosition(50, 25);
    // Far larger than the window, so without clipping it would cover everything above and to the
    // right of the node, including the blue points checked below.
    clip->addChild(LayerColor::create(kRed, 500, 500));
    root->addChild(clip);
    // Drawn after the clipped branch and outside its rectangle: it appears only if the clip ends
    // with that branch.
    Sprite* after = Sprite::createWithTexture(solid("g.png", 10, 10, kGreen));
    after->setPosition(20, 50);
    root->addChild(after);
    draw(root);
    EXPECT_TRUE(near(at(100, 50), kRed));
    EXPECT_TRUE(near(at(51, 26), kRed));
    EXPECT_TRUE(near(at(148, 73), kRed));
    EXPECT_TRUE(near(at(48, 50), kBlue));
    EXPECT_TRUE(near(at(100, 77), kBlue));
    EXPECT_TRUE(near(at(152, 50), kBlue));
    EXPECT_TRUE(near(at(20, 50), kGreen));
}

TEST_F(RenderSdlTest, NothingDrawsOutsideTheViewport) {
    FrameSetup s;
    // Design area and viewport shrink together, so the scale stays at one and a band of 50 rows is
    // left in the middle with 25 above and below.
    s.designSize = Size(kW, kH / 2);
    s.viewport = Rect(0, 25, kW, kH / 2);
    // The layer spans -100 to 900 both ways and would reach into both bars if drawing weren't held
    // to the viewport.
    Node* root = LayerColor::create(kRed, 1000, 1000);
    root->setPosition(-100, -100);
    pass.renderFrame(root, s);
    image = renderer.capture();
    // Rows are read straight from the image here, counted from the top: 10 and 90 lie in the bars
    // and 50 in the band. The bars must come out black.
    EXPECT_TRUE(near(image.at(100, 10), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(near(image.at(100, 50), kRed));
    EXPECT_TRUE(near(image.at(100, 90), Color4B(0, 0, 0, 255)));
}

TEST_F(RenderSdlTest, ScreenshotsAreThePixelsAsPng) {
    Node* root = background(kBlue);
    Sprite* s = Sprite::createWithTexture(solid("r.png", 40, 40, kRed));
    s->setPosition(50, 50);
    root->addChild(s);
    draw(root);
    const std::string path = harness.writablePath() + "shot.png";
    ASSERT_TRUE(renderer.saveScreenshot(path));
    // The file is read back with SDL_image, so the check covers the written PNG and not just the
    // captured memory.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // Converted to a fixed byte order, red, green, blue, alpha, whatever format the loader chose.
    // The pixel lambda relies on four bytes per pixel in that order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, kW);
    EXPECT_EQ(rgba->h, kH);
    auto pixel = [&](int x, int y) {
        // Rows are stepped by pitch, since a surface may pad them beyond four bytes times the
        // width.
        const auto* p = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    // Row 49 from the top is design y = 50, through the middle of the red sprite, which covers x
    // 30 to 70.
    EXPECT_TRUE(near(pixel(50, 49), kRed));
    EXPECT_TRUE(near(pixel(150, 49), kBlue));
    // Checked by itself because near() ignores alpha: the screenshot has to be opaque.
    EXPECT_EQ(pixel(150, 49).a, 255);
    SDL_FreeSurface(rgba);
}

// ---------------------------------------------------------------- caches

TEST_F(RenderSdlTest, EachTextureIsUploadedOnceAndDroppedWhenLongUnused) {
    // Two sprites share this texture and a third has its own, so three sprites over three frames
    // must make two uploads, not three or nine.
    Texture2D* shared = solid("a.png", 8, 8, kRed);
    Node* root = Node::create();
    root->retain();
    root->addChild(Sprite::createWithTexture(shared));
    root->addChild(Sprite::createWithTexture(shared));
    root->addChild(Sprite::createWithTexture(solid("b.png", 8, 8, kBlue)));
    for (int i = 0; i < 3; ++i) pass.renderFrame(root, setup());
    EXPECT_EQ(renderer.textureUploads(), 2u);
    EXPECT_EQ(renderer.cachedTextureCount(), 2u);

    root->removeAllChildren();
    // The sprites are gone, so neither texture is used from here on. The loop goes 61 frames
    // beyond kEvictAfterFrames, so the test doesn't demand that the drop happen on the exact
    // frame.
    for (std::uint64_t i = 0; i < SdlRenderer::kEvictAfterFrames + 61; ++i) pass.renderFrame(root, setup());
    EXPECT_EQ(renderer.cachedTextureCount(), 0u);
    root->release();
}

// A loaded pack stays uploaded while it is loaded, shown or not; unloaded, its upload and
// its bytes go once the last sprite showing it has gone.
TEST_F(RenderSdlTest, AnUnloadedPackLeavesTheRendererOnceNothingShowsIt) {
    testsupport::writeFixturePack(harness.assetRoot(), "more", {{"A.png", 40, 30}, {"B.png", 20, 10}});
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Afterwards the pack's sheet can be asked for by its own key, which gives the test its true
    // size without repeating the packer's layout.
    frames->addSpriteFramesWithFile("tpack/more.plist");
    Texture2D* sheet = TextureCache::getInstance()->getTextureForKey("tpack/more.png");
    ASSERT_NE(sheet, nullptr);
    // Four bytes per pixel, the amount by which the renderer's total must rise and later fall.
    const std::size_t sheetBytes = static_cast<std::size_t>(sheet->getPixelsWide()) * sheet->getPixelsHigh() * 4;
    Node* root = Node::create();
    root->retain();
    // One sprite from the pack is enough to hold the whole sheet, since both pictures lie in the
    // same texture.
    root->addChild(Sprite::createWithSpriteFrameName("A.png"));

    // The sheet is decoded off the main thread: wait for its upload.
    const std::size_t before = renderer.uploadedBytes();
    // Each try renders a frame and gives the decoder a millisecond. The limit of 20000 turns a
    // sheet that never arrives into a failure at the ASSERT below instead of a hang.
    for (int i = 0; i < 20000 && renderer.cachedTextureCount() == 0; ++i) {
        pass.renderFrame(root, setup());
        SDL_Delay(1);
    }
    ASSERT_EQ(renderer.cachedTextureCount(), 1u);
    const std::size_t loaded = renderer.uploadedBytes();
    EXPECT_GE(loaded, before + sheetBytes);

    // From here the sprite on the screen is what still needs the sheet. Draining the pool next
    // lets go of references that were waiting there.
    frames->removeSpriteFramesFromFile("tpack/more.plist");
    AutoreleasePool::instance().drain();
    // Twice the unused limit, to show that a sheet in use doesn't age, even though its pack has
    // been unloaded.
    for (std::uint64_t i = 0; i < 2 * SdlRenderer::kEvictAfterFrames; ++i) pass.renderFrame(root, setup());
    EXPECT_EQ(renderer.cachedTextureCount(), 1u);  // still on the screen

    root->removeAllChildren();
    // This wait is a fixed 61 frames and not tied to kEvictAfterFrames, unlike the one for
    // textures that are merely unused.
    for (int i = 0; i < 61; ++i) pass.renderFrame(root, setup());
    EXPECT_EQ(renderer.cachedTextureCount(), 0u);
    // The counter tells what is held now, not what was ever uploaded: it must fall by exactly the
    // sheet's bytes.
    EXPECT_EQ(renderer.uploadedBytes(), loaded - sheetBytes);
    root->release();
}

TEST_F(RenderSdlTest, ALabelIsRasterisedAgainOnlyWhenItsLookChanges) {
    Label* label = Label::createWithSystemFont("Salam", "sans", 30);
    label->retain();
    label->setPosition(100, 50);
    // Renders without capturing, as the test reads counters and no pixels.
    auto frame = [&] { pass.renderFrame(label, setup()); };
    frame();
    frame();
    EXPECT_EQ(renderer.labelRasterizations(), 1u);

    // Moving, tinting and fading are vertex work.
    label->setPosition(90, 40);
    // A scale on the node stretches the finished picture. A larger viewport does call for a new
    // one, as LabelsAreRasterisedAtTheDensityTheyAreShownAt shows.
    label->setScale(1.5f);
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(100);
    // The same text again: setting a value that is already there must not count as a change.
    label->setString("Salam");
    frame();
    EXPECT_EQ(renderer.labelRasterizations(), 1u);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes pile up on one label, each applied on top of those before. The second outline
    // differs from the first in colour alone, so that by itself has to trigger new work. The text
    // colour is part of the picture, unlike the tint set above.
    const Change changes[] = {
        {"text", [&] { label->setString("Salam dunia"); }},
        {"text colour", [&] { label->setTextColor(Color4B(0, 255, 0, 255)); }},
        {"outline", [&] { label->enableOutline(Color4B::BLACK, 2); }},
        {"outline colour", [&] { label->enableOutline(Color4B(9, 9, 9, 255), 2); }},
        {"alignment", [&] { label->setHorizontalAlignment(TextHAlignment::RIGHT); }},
        {"dimensions", [&] { label->setDimensions(150, 60); }},
    };
    std::size_t expected = 1;
    for (const Change& change : changes) {
        change.apply();
        frame();
        frame();
        // Two frames follow each change, and the count may rise by just one: the change is noticed
        // in the first and the result reused in the second.
        EXPECT_EQ(renderer.labelRasterizations(), ++expected) << change.what;
    }
    // A new picture replaces the old one, so seven rasterisations still leave a single entry for
    // the label.
    EXPECT_EQ(renderer.cachedLabelCount(), 1u);
    label->release();
}

TEST_F(RenderSdlTest, LabelTextLandsInsideTheLabel) {
    // With estimated metrics there are no real glyphs to look for, so the test is skipped instead
    // of failing on machines without a font.
    if (Label::createWithSystemFont("x", "sans", 10)->usesEstimatedMetrics()) GTEST_SKIP() << "no font installed";
    Node* root = background(Color4B(0, 0, 0, 255));
    Label* label = Label::createWithSystemFont("WWWW", "sans", 40);
    label->setTextColor(Color4B(255, 255, 0, 255));
    label->setPosition(100, 50);
    root->addChild(label);
    draw(root);
    const Size s = label->getContentSize();
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Color4B c = image.at(x, y);
            // Counts clearly yellow pixels. The dim ones that smoothing leaves at glyph edges are
            // passed over, as is the black background.
            if (c.r < 128 || c.g < 128 || c.b > 64) continue;
            // Distance of the pixel's centre from the label's centre in design units. Row 0 is
            // design y 99.5, hence kH - y - 0.5. The comparison below allows one unit beyond the
            // label's edges.
            const float dx = static_cast<float>(x) + 0.5f - 100.f, dy = static_cast<float>(kH - y) - 0.5f - 50.f;
            (std::abs(dx) <= s.width / 2 + 1 && std::abs(dy) <= s.height / 2 + 1 ? inside : outside)++;
        }
    // Asks for a fair amount of text, so a label that drew nothing can't pass just because nothing
    // landed outside.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderSdlTest, LabelsAreRasterisedAtTheDensityTheyAreShownAt) {
    if (Label::createWithSystemFont("x", "sans", 10)->usesEstimatedMetrics()) GTEST_SKIP() << "no font installed";
    // A canvas, renderer and pass of its own, since the fixture's canvas has one pixel per unit.
    // They are declared in the order in which they depend on each other.
    SoftwareCanvas big(2 * kW, 2 * kH);
    SdlRenderer dense(big.renderer(), big.surface());
    RenderPass densePass(dense);
    FrameSetup doubled = setup();
    // Only the viewport grows while the design size stays, so each design unit covers two pixels
    // in each direction.
    doubled.viewport = Rect(0, 0, 2 * kW, 2 * kH);
    Label* label = Label::createWithSystemFont("WWWW", "sans", 40);
    label->retain();
    label->setTextColor(Color4B(255, 255, 0, 255));
    label->setPosition(100, 50);
    densePass.renderFrame(label, doubled);
    densePass.renderFrame(label, doubled);
    EXPECT_EQ(dense.labelRasterizations(), 1u);
    const RgbaImage shown = dense.capture();
    // Glyph pixels reach across nearly all of the label's doubled width.
    int minX = shown.width, maxX = -1;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.at(x, y).r > 128 && shown.at(x, y).g > 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    const float width = label->getContentSize().width * 2.f;
    // Text drawn at single size would reach across about half of this width. The upper bound
    // leaves two pixels for rounding.
    EXPECT_GT(static_cast<float>(maxX - minX), width * 0.8f);
    EXPECT_LE(static_cast<float>(maxX - minX), width + 2.f);

    // From 2 to 1.5 pixels per unit: the picture made for the old density no longer fits, so one
    // more rasterisation is due.
    doubled.viewport = Rect(0, 0, 1.5f * kW, 1.5f * kH);
    densePass.renderFrame(label, doubled);
    EXPECT_EQ(dense.labelRasterizations(), 2u);
    label->release();
}

TEST_F(RenderSdlTest, LabelsOutOfSightAreRasterisedOnlyWhenTheyComeIntoView) {
    if (Label::createWithSystemFont("x", "sans", 10)->usesEstimatedMetrics()) GTEST_SKIP() << "no font installed";
    // A list window over the left half: rows 20 apart, two inside it, one across its top
    // edge, the rest below it or off the output altogether.
    Node* root = background(Color4B(0, 0, 0, 255));
    root->retain();
    // The window covers x 0 to 100 and y 20 to 80. The labels stand at x = 50, so it is their
    // height that decides whether they show.
    ClippingNode* window = ClippingNode::create(Rect(0, 20, 100, 60));
    root->addChild(window);
    Node* rows = Node::create();
    window->addChild(rows);
    std::vector<Label*> labels;
    for (int i = 0; i < 8; ++i) {
        Label* label = Label::createWithSystemFont("WW", "sans", 12);
        label->setTextColor(Color4B(255, 255, 0, 255));
        // Rows stand at 80, 60, 40, 20, 0, -20, -40 and -60. Those at 80 and 20 have their centres
        // on the window's edges and count as visible.
        label->setPosition(50, 80 - 20 * i);
        rows->addChild(label);
        labels.push_back(label);
    }
    // Beside the window but off the output.
    Label* outside = Label::createWithSystemFont("WW", "sans", 12);
    // A child of the root, so the window's clip doesn't apply. It is hidden by lying at x = 240 on
    // a canvas 200 wide, and no rasterisation is counted for it.
    outside->setPosition(kW + 40, 50);
    root->addChild(outside);

    // Searches a strip 20 wide and 9 high around a row's centre. One yellow pixel is enough, since
    // the exact glyph shapes depend on the font.
    auto yellowNear = [&](float y) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int x = 40; x < 60; ++x) {
                const Color4B c = at(static_cast<float>(x), y + static_cast<float>(dy));
                if (c.r > 128 && c.g > 128 && c.b < 64) return true;
            }
        return false;
    };
    draw(root);
    // Rows at 80 (across the top edge), 60 and 40 show; 20 reaches into the window too.
    EXPECT_EQ(renderer.labelRasterizations(), 4u);
    EXPECT_TRUE(yellowNear(60.f));
    EXPECT_TRUE(yellowNear(40.f));

    // Scrolled up by one row: the next one is drawn in the very frame it comes into view.
    rows->setPosition(0, 40);
    draw(root);
    EXPECT_EQ(renderer.labelRasterizations(), 6u);
    EXPECT_TRUE(yellowNear(40.f));  // the row that was at 0
    EXPECT_TRUE(yellowNear(60.f));

    // Labels out of sight keep what they had: scrolling back redoes nothing.
    rows->setPosition(0, 0);
    // Long enough for unused textures to be dropped. Meanwhile the two rows that came in last are
    // out of sight, yet their pictures must still be there on the way back.
    for (std::uint64_t i = 0; i < SdlRenderer::kEvictAfterFrames + 61; ++i) pass.renderFrame(root, setup());
    rows->setPosition(0, 40);
    draw(root);
    EXPECT_EQ(renderer.labelRasterizations(), 6u);
    root->release();
}

// ---------------------------------------------------------------- transitions

class RenderSdlTransitionTest : public RenderSdlTest {
protected:
    void SetUp() override {
        // An override replaces the base version, so the canvas check has to be called by hand.
        RenderSdlTest::SetUp();
        // The old scene: red on the left, green on the right; the new one blue.
        from = Scene::create();
        // Two colours side by side show that the old scene keeps its left and right when it is
        // drawn through a layer.
        from->addChild(LayerColor::create(kRed, kW / 2, kH));
        LayerColor* right = LayerColor::create(kGreen, kW / 2, kH);
        right->setPosition(kW / 2, 0);
        from->addChild(right);
        to = Scene::create();
        to->addChild(LayerColor::create(kBlue, kW, kH));
        Director::getInstance()->runWithScene(from.get());
        harness.frames(1);
    }
    // The extra frame starts the transition and adds no progress, so frames = 0 draws its very
    // beginning and 30 its middle. The result is drawn at once, ready for at().
    void runTo(TransitionScene* t, int frames) {
        Director::getInstance()->replaceScene(t);
        harness.frames(1 + frames);
        ASSERT_TRUE(Director::getInstance()->isTransitioning());
        draw(Director::getInstance()->getRunningScene());
    }
    RefPtr<Scene> from;
    RefPtr<Scene> to;
};

TEST_F(RenderSdlTransitionTest, FadeDarkensTheOldSceneThenLightensTheNew) {
    // A quarter in, the cover is half opaque. No colour is given and the expected pixels are
    // darkened, so the default cover is black: 255 becomes about 128.
    runTo(TransitionFade::create(1.f, to.get()), 15);
    EXPECT_TRUE(near(at(50, 50), Color4B(128, 0, 0, 255)));
    EXPECT_TRUE(near(at(150, 50), Color4B(0, 128, 0, 255)));
    // At three quarters the cover is half opaque again, now over the new scene.
    harness.frames(30);
    draw(Director::getInstance()->getRunningScene());
    EXPECT_TRUE(near(at(50, 50), Color4B(0, 0, 128, 255)));
}

TEST_F(RenderSdlTransitionTest, SlideInCoversTheOldSceneFromTheTop) {
    // Half way, the new scene's lower edge is at y = 50. The slide is measured by the height of
    // the frame being drawn, 100 here, so the samples at 75 and 25 lie on either side of the edge.
    runTo(TransitionSlideInT::create(1.f, to.get()), 30);
    EXPECT_TRUE(near(at(50, 75), kBlue));
    EXPECT_TRUE(near(at(150, 75), kBlue));
    EXPECT_TRUE(near(at(50, 25), kRed));
    EXPECT_TRUE(near(at(150, 25), kGreen));
}

TEST_F(RenderSdlTransitionTest, TheLayerGoesWhenUnusedAndComesBackForTheNextTransition) {
    runTo(TransitionFadeDown::create(1.f, to.get()), 0);
    EXPECT_TRUE(renderer.holdsLayer());
    // 90 frames are more than the 60 of the transition, so the new scene is running by itself
    // afterwards.
    harness.frames(90);  // the transition is over
    ASSERT_FALSE(Director::getInstance()->isTransitioning());
    // Drawn without a transition, these frames have no use for the layer, and the renderer is
    // expected to let it go.
    for (std::uint64_t i = 0; i <= SdlRenderer::kEvictAfterFrames + 60; ++i) draw(Director::getInstance()->getRunningScene());
    EXPECT_FALSE(renderer.holdsLayer());

    // Back to the old scene, through a layer made anew: the old look at the start.
    Director::getInstance()->replaceScene(TransitionFadeDown::create(1.f, from.get()));
    harness.frames(1);
    ASSERT_TRUE(Director::getInstance()->isTransitioning());
    draw(Director::getInstance()->getRunningScene());
    EXPECT_TRUE(renderer.holdsLayer());
    // Blue is the outgoing scene this time. At the start the tiles still cover everything, so this
    // colour has come through the newly made layer.
    EXPECT_TRUE(near(at(50, 50), kBlue));
}

TEST_F(RenderSdlTransitionTest, FadeDownStartsAsTheOldSceneAndUncoversTheNewFromTheTop) {
    runTo(TransitionFadeDown::create(1.f, to.get()), 0);
    EXPECT_TRUE(near(at(50, 50), kRed));
    EXPECT_TRUE(near(at(150, 50), kGreen));
    // Points near two opposite corners: at full size the tiles reach the edges of the canvas, with
    // no gap that would let blue through.
    EXPECT_TRUE(near(at(3, 3), kRed));
    EXPECT_TRUE(near(at(196, 96), kGreen));

    harness.frames(45);  // three quarters: the top half is gone, the bottom rows going
    draw(Director::getInstance()->getRunningScene());
    EXPECT_TRUE(near(at(50, 90), kBlue));
    EXPECT_TRUE(near(at(150, 60), kBlue));
    const float tileW = static_cast<float>(kW) / kFadeDownColumns, tileH = static_cast<float>(kH) / kFadeDownRows;
    // The centre of the third tile in the bottom row. Tiles shrink about their centre, so this
    // point stays covered while the tile's edges already show the new scene.
    const Color4B bottomTile = at(tileW * 2.5f, tileH * 0.5f);
    // The last row is half faded at this point, so red and blue should both be near 128. The low
    // bound asks just that both scenes show through.
    EXPECT_GT(bottomTile.r, 60);
    EXPECT_GT(bottomTile.b, 60);
}

}  // namespace
