// Opaque pictures are copied rather than blended on the software renderer: the opacity
// map itself, and that every picture looks exactly as it does blended.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestPictures.h"
#include "render/OpaqueRows.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "app/Director.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/Texture2D.h"
#include "support/Harness.h"

using namespace engine;

namespace {

// ---------------------------------------------------------------- the opacity map

// 8 x 6: rows 0 and 5 transparent at both ends (rounded corners), a translucent texel
// at (5, 3), everything else opaque.
std::vector<unsigned char> cornerPicture() {
    const int w = 8, h = 6;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4, 200);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char& a = rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
            a = 255;
            if ((y == 0 || y == h - 1) && (x == 0 || x == w - 1)) a = 0;
            if (x == 5 && y == 3) a = 254;
        }
    return rgba;
}

struct CoverCase {
    const char* name;
    int x0, y0, x1, y1;
    bool covered;
};

class OpaqueRowsCovers : public ::testing::TestWithParam<CoverCase> {};

TEST_P(OpaqueRowsCovers, TellsWhetherEveryTexelIsOpaque) {
    const std::vector<unsigned char> rgba = cornerPicture();
    const OpaqueRows rows = OpaqueRows::fromRgba(rgba.data(), 8, 6);
    const CoverCase& c = GetParam();
    EXPECT_EQ(rows.covers(c.x0, c.y0, c.x1, c.y1), c.covered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpaqueRowsCovers,
    ::testing::Values(CoverCase{"InsideTheCornersLeftOfTheTranslucentTexel", 1, 0, 5, 6, true},
                      CoverCase{"MiddleRowsWholeWidthAboveTheTranslucentTexel", 0, 1, 8, 3, true},
                      CoverCase{"ARowWithTheTranslucentTexel", 0, 3, 8, 4, false},
                      CoverCase{"LeftOfTheTranslucentTexel", 0, 1, 5, 5, true},
                      CoverCase{"ACornerTexel", 0, 0, 1, 1, false},
                      CoverCase{"TheWholePicture", 0, 0, 8, 6, false},
                      CoverCase{"EmptyRectangle", 2, 2, 2, 4, false},
                      CoverCase{"PastTheRightEdge", 4, 1, 9, 2, false},
                      CoverCase{"AboveTheTop", 1, -1, 3, 2, false}),
    [](const ::testing::TestParamInfo<CoverCase>& p) { return std::string(p.param.name); });

TEST(OpaqueRowsTest, RowBandsAlternateBetweenOpaqueRowsAndTheRest) {
    const std::vector<unsigned char> rgba = cornerPicture();
    const OpaqueRows rows = OpaqueRows::fromRgba(rgba.data(), 8, 6);
    auto summary = [](const std::vector<OpaqueRows::RowBand>& bands) {
        std::string s;
        for (const OpaqueRows::RowBand& b : bands)
            s += std::to_string(b.begin) + "-" + std::to_string(b.end) + (b.opaque ? "o " : "t ");
        return s;
    };
    // The corners' rows, the translucent texel's row and the rest.
    EXPECT_EQ(summary(rows.rowBands(0, 0, 8, 6)), "0-1t 1-3o 3-4t 4-5o 5-6t ");
    // Left of the translucent texel and inside the corners, all of it.
    EXPECT_EQ(summary(rows.rowBands(1, 0, 5, 6)), "0-6o ");
    // Asked again, the same answer.
    EXPECT_EQ(summary(rows.rowBands(0, 0, 8, 6)), "0-1t 1-3o 3-4t 4-5o 5-6t ");
    EXPECT_TRUE(rows.rowBands(0, 0, 9, 6).empty());
}

TEST(OpaqueRowsTest, ScatteredOpacityKeepsNoRunsAndCoversNothing) {
    // A checkerboard of alpha: a run per two texels, more than the map keeps.
    const int w = 64, h = 64;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = (x + y) % 2 ? 255 : 0;
    const OpaqueRows rows = OpaqueRows::fromRgba(rgba.data(), w, h);
    EXPECT_EQ(rows.width(), 0);
    EXPECT_FALSE(rows.covers(1, 0, 2, 1));
    EXPECT_FALSE(OpaqueRows::fromRgba(nullptr, 4, 4).covers(0, 0, 1, 1));
}

// ---------------------------------------------------------------- the same pixels

constexpr int kW = 320;
constexpr int kH = 200;

// A rounded panel: opaque but for transparent corners of radius 6, with a pattern so
// that a shifted or stretched copy shows.
Color4B panelTexel(int x, int y, int w, int h) {
    const int r = 6;
    const int cx = x < r ? r : (x >= w - r ? w - r - 1 : x);
    const int cy = y < r ? r : (y >= h - r ? h - r - 1 : y);
    // Away from the corners one of the two offsets is 0, so the edges stay opaque.
    const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy)) * (x != cx && y != cy);
    const auto alpha = static_cast<unsigned char>(d <= r - 1 ? 255 : (d >= r ? 0 : 128));
    return Color4B(static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 5),
                   static_cast<unsigned char>((x + y) * 3), alpha);
}

class OpaqueCopyTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(canvas.ok());
        panelTexture = picture("panel.png", 60, 40, [](int x, int y) { return panelTexel(x, y, 60, 40); });
        opaqueTexture = picture("opaque.png", 50, 30, [](int x, int y) {
            return Color4B(static_cast<unsigned char>(x * 5), static_cast<unsigned char>(y * 8), 90, 255);
        });
        // An atlas: an opaque frame at (2, 2) 30 x 20 with transparent padding round it,
        // and the panel at (36, 0).
        atlasTexture = picture("atlas.png", 100, 40, [](int x, int y) {
            if (x >= 2 && x < 32 && y >= 2 && y < 22)
                return Color4B(static_cast<unsigned char>(x * 8), 40, static_cast<unsigned char>(y * 9), 255);
            if (x >= 36 && x < 96) return panelTexel(x - 36, y, 60, 40);
            return Color4B(255, 255, 255, 0);
        });
        ASSERT_TRUE(panelTexture && opaqueTexture && atlasTexture);
    }

    Texture2D* picture(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& colour) {
        const std::string path = harness.assetRoot() + name;
        EXPECT_TRUE(rendertest::writePicture(path, w, h, colour));
        return Texture2D::create(path);
    }

    RgbaImage drawn(const Node* root, bool shortcuts) {
        renderer.setShortcuts(shortcuts);
        FrameSetup s;
        s.designSize = Size(kW, kH);
        s.viewport = Rect(0, 0, kW, kH);
        pass.renderFrame(root, s);
        return renderer.capture();
    }

    // The scene drawn both ways: the same pixels (to within `tolerance` a channel), with
    // `copies` quads copied and `fills` filled directly.
    void expectSamePixels(const Node* root, std::size_t copies, std::size_t fills = 0, int tolerance = 0) {
        const RgbaImage blended = drawn(root, false);
        const std::size_t copiesBefore = renderer.opaqueCopyCount(), fillsBefore = renderer.directFillCount();
        const RgbaImage quick = drawn(root, true);
        EXPECT_EQ(renderer.opaqueCopyCount() - copiesBefore, copies);
        EXPECT_EQ(renderer.directFillCount() - fillsBefore, fills);
        ASSERT_EQ(blended.pixels.size(), quick.pixels.size());
        int differing = 0;
        for (std::size_t i = 0; i < blended.pixels.size(); ++i)
            differing += std::abs(blended.pixels[i] - quick.pixels[i]) > tolerance;
        EXPECT_EQ(differing, 0);
    }

    Sprite* sprite(Texture2D* texture, float x, float y) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(x, y);
        return s;
    }
    Sprite* frame(Texture2D* texture, const Rect& rect, float x, float y) {
        Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
        s->setPosition(x, y);
        return s;
    }

    testsupport::Harness harness;
    SoftwareCanvas canvas{kW, kH};
    SdlRenderer renderer{canvas.renderer(), canvas.surface()};
    RenderPass pass{renderer};
    Texture2D* panelTexture = nullptr;
    Texture2D* opaqueTexture = nullptr;
    Texture2D* atlasTexture = nullptr;
};

TEST_F(OpaqueCopyTest, PicturesThatCanBeCopiedLookAsBlended) {
    Node* root = LayerColor::create(Color4B(20, 90, 160, 255), kW, kH);  // a solid fill: copied
    root->addChild(sprite(opaqueTexture, 40, 40));                      // opaque whole: copied
    root->addChild(sprite(panelTexture, 120, 50));                      // rounded panel: in bands
    Sprite* tinted = sprite(panelTexture, 200, 50);                     // tinted panel: in bands
    tinted->setColor(Color3B(255, 128, 0));
    root->addChild(tinted);
    root->addChild(frame(atlasTexture, Rect(2, 2, 30, 20), 270, 40));   // an atlas frame: copied
    root->addChild(frame(atlasTexture, Rect(36, 0, 60, 40), 60, 150));  // the panel from the atlas: in bands
    root->addChild(sprite(panelTexture, 130.5f, 140.25f));              // lands on whole pixels: in bands
    expectSamePixels(root, 7);
}

TEST_F(OpaqueCopyTest, PicturesThatMustBeBlendedAreNotCopied) {
    Node* root = LayerColor::create(Color4B(200, 30, 60, 255), kW, kH);
    Sprite* faded = sprite(opaqueTexture, 40, 40);
    faded->setOpacity(128);
    root->addChild(faded);
    Sprite* scaled = sprite(panelTexture, 120, 60);
    scaled->setScale(1.5f);
    root->addChild(scaled);
    Sprite* mirrored = sprite(panelTexture, 220, 60);
    mirrored->setFlippedX(true);
    root->addChild(mirrored);
    Sprite* turned = sprite(opaqueTexture, 270, 150);
    turned->setRotation(30.f);
    root->addChild(turned);
    // The atlas frame taken one texel wider reaches its transparent padding.
    root->addChild(frame(atlasTexture, Rect(1, 2, 31, 20), 60, 150));
    Sprite* added = sprite(opaqueTexture, 160, 150);
    added->setBlendMode(Sprite::BlendMode::Additive);
    root->addChild(added);
    // Only the background fill.
    expectSamePixels(root, 1);
}

TEST_F(OpaqueCopyTest, ACopyIsNotDimmedByAnEarlierFadedDrawOfItsTexture) {
    Node* root = LayerColor::create(Color4B(10, 200, 120, 255), kW, kH);
    Sprite* faded = sprite(opaqueTexture, 40, 40);  // drawn by SDL, through the texture's modulation
    faded->setOpacity(60);
    faded->setColor(Color3B(90, 90, 90));
    root->addChild(faded);
    root->addChild(sprite(opaqueTexture, 200, 100));  // then copied
    expectSamePixels(root, 2);
}

TEST_F(OpaqueCopyTest, TranslucentFillsAreBlendedDirectlyWithinAStepOfAChannel) {
    Node* root = LayerColor::create(Color4B(250, 240, 10, 255), kW, kH);
    root->addChild(sprite(opaqueTexture, 40, 40));
    root->addChild(sprite(panelTexture, 120, 50));
    root->addChild(LayerColor::create(Color4B(0, 0, 0, 150), kW, kH));  // a dim layer over everything
    LayerColor* band = LayerColor::create(Color4B(30, 200, 90, 77), 100, 40);
    band->setPosition(150, 120);
    root->addChild(band);
    // Gone entirely: drawn nowhere, either way.
    root->addChild(LayerColor::create(Color4B(255, 255, 255, 0), kW, kH));
    expectSamePixels(root, 3, 2, 1);
}

TEST_F(OpaqueCopyTest, OpaqueFillsLandExactlyWhereSdlFillsThem) {
    Node* root = LayerColor::create(Color4B(30, 60, 90, 255), kW, kH);
    LayerColor* offEdge = LayerColor::create(Color4B(250, 200, 10, 255), 90.5f, 50.25f);  // past the right edge
    offEdge->setPosition(260.25f, 10.75f);
    root->addChild(offEdge);
    ClippingNode* clip = ClippingNode::create(Rect(20, 100, 80, 60));
    LayerColor* clipped = LayerColor::create(Color4B(10, 220, 140, 255), 150, 150);  // cut by the clip
    clipped->setPosition(0, 80);
    clip->addChild(clipped);
    root->addChild(clip);
    LayerColor* sideways = LayerColor::create(Color4B(120, 0, 200, 255), 40, 20);  // a quarter turned
    sideways->setPosition(200, 120);
    sideways->setRotation(90.f);
    root->addChild(sideways);
    expectSamePixels(root, 4);
}

// A frame whose first quad may cover it: drawn after a frame of another colour, so a
// clear left out where something shows through would leave that colour behind.
struct CoverFrameCase {
    const char* name;
    std::function<Node*(OpaqueCopyTest&)> scene;
    bool clearSkipped;
};

class FirstQuadCoversFrame : public OpaqueCopyTest, public ::testing::WithParamInterface<CoverFrameCase> {};

TEST_P(FirstQuadCoversFrame, LeavesOutTheClearOnlyWhereNothingShowsThrough) {
    const CoverFrameCase& c = GetParam();
    RefPtr<Node> before = LayerColor::create(Color4B(255, 0, 255, 255), kW, kH);
    RefPtr<Node> root = c.scene(*this);
    drawn(before.get(), false);
    const RgbaImage reference = drawn(root.get(), false);
    drawn(before.get(), true);
    const std::size_t skipped = renderer.skippedClearCount();
    const RgbaImage quick = drawn(root.get(), true);
    EXPECT_EQ(renderer.skippedClearCount() - skipped, c.clearSkipped ? 1u : 0u);
    ASSERT_EQ(reference.pixels.size(), quick.pixels.size());
    int differing = 0;
    // To within the step a translucent fill may differ by; what showed through would be far off.
    for (std::size_t i = 0; i < reference.pixels.size(); ++i)
        differing += std::abs(reference.pixels[i] - quick.pixels[i]) > 1;
    EXPECT_EQ(differing, 0);
}

// `texture` stretched over the frame, `shortBy` pixels short of its right edge.
Node* stretched(Texture2D* texture, float shortBy = 0.f, std::uint8_t opacity = 255) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setAnchorPoint(Vec2(0.f, 0.f));
    s->setScale((kW - shortBy) / texture->getContentSize().width, static_cast<float>(kH) / texture->getContentSize().height);
    s->setOpacity(opacity);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstQuadCoversFrame,
    ::testing::Values(
        CoverFrameCase{"AnOpaqueFill", [](OpaqueCopyTest&) { return LayerColor::create(Color4B(9, 99, 199, 255), kW, kH); },
                       true},
        CoverFrameCase{"AnOpaquePictureStretched",
                       [](OpaqueCopyTest& f) { return stretched(f.opaqueTexture); }, true},
        CoverFrameCase{"AnAtlasFrameStretchedWithItsPaddingRound",
                       [](OpaqueCopyTest& f) {
                           Sprite* s = Sprite::createWithSpriteFrame(
                               SpriteFrame::createWithTexture(f.atlasTexture, Rect(2, 2, 30, 20)));
                           s->setAnchorPoint(Vec2(0.f, 0.f));
                           s->setScale(kW / 30.f, kH / 20.f);
                           return s;
                       },
                       true},
        CoverFrameCase{"AnAtlasFrameTakingInItsPadding",
                       [](OpaqueCopyTest& f) {
                           Sprite* s = Sprite::createWithSpriteFrame(
                               SpriteFrame::createWithTexture(f.atlasTexture, Rect(2, 1, 30, 21)));
                           s->setAnchorPoint(Vec2(0.f, 0.f));
                           s->setScale(kW / 30.f, kH / 21.f);
                           return s;
                       },
                       false},
        CoverFrameCase{"AnOpaquePictureAPixelShort",
                       [](OpaqueCopyTest& f) { return stretched(f.opaqueTexture, 1.f); }, false},
        CoverFrameCase{"APictureWithTransparentCorners",
                       [](OpaqueCopyTest& f) { return stretched(f.panelTexture); }, false},
        CoverFrameCase{"AFadedPicture", [](OpaqueCopyTest& f) { return stretched(f.opaqueTexture, 0.f, 200); },
                       false},
        CoverFrameCase{"ATranslucentFill",
                       [](OpaqueCopyTest&) { return LayerColor::create(Color4B(9, 99, 199, 254), kW, kH); }, false},
        CoverFrameCase{"AFillInsideAClip",
                       [](OpaqueCopyTest&) {
                           Node* clip = ClippingNode::create(Rect(0, 0, kW, kH - 10));
                           clip->addChild(LayerColor::create(Color4B(9, 99, 199, 255), kW, kH));
                           return clip;
                       },
                       false}),
    [](const ::testing::TestParamInfo<CoverFrameCase>& p) { return std::string(p.param.name); });

TEST_F(OpaqueCopyTest, ATransitionsLayerLooksAsBlended) {
    // The old scene goes into an offscreen layer, which SDL's own blending fills.
    RefPtr<Scene> from = Scene::create();
    from->addChild(LayerColor::create(Color4B(200, 100, 40, 255), kW, kH));
    from->addChild(sprite(opaqueTexture, 60, 60));
    from->addChild(sprite(panelTexture, 150, 80));
    from->addChild(LayerColor::create(Color4B(0, 0, 0, 120), kW, kH));
    RefPtr<Scene> to = Scene::create();
    to->addChild(LayerColor::create(Color4B(20, 40, 220, 255), kW, kH));
    to->addChild(sprite(panelTexture, 200, 100));
    Director::getInstance()->runWithScene(from.get());
    harness.frames(1);
    Director::getInstance()->replaceScene(TransitionFadeDown::create(1.f, to.get()));
    harness.frames(10);
    ASSERT_TRUE(Director::getInstance()->isTransitioning());
    // In the layer: the backdrop fill, the picture and the panel copied, the dim blended
    // by SDL; on the output: the new scene's fill and panel.
    expectSamePixels(Director::getInstance()->getRunningScene(), 5, 0, 1);
}

}  // namespace
