// A software frame that lands scaled or among bars is drawn at its design size and
// scaled onto the output once: the frame scale itself, the quick paths holding on the
// canvas, and the picture against the same frame drawn quad by quad at the output's size.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "RenderTestPictures.h"
#include "app/Director.h"
#include "render/FrameScale.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "sprites/Texture2D.h"
#include "support/Harness.h"

using namespace engine;

namespace {

Uint32& pixelAt(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

SDL_Color colourAt(SDL_Surface* s, int x, int y) {
    SDL_Color c{};
    SDL_GetRGBA(pixelAt(s, x, y), s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// ---------------------------------------------------------------- the frame scale

TEST(FrameScale, UnscaledOnWholePixelsIsAnExactCopyWithBarsRound) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, 11, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(frame && output);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) pixelAt(frame, x, y) = SDL_MapRGB(frame->format, x * 30, y * 50, 99);
    SDL_FillRect(output, nullptr, SDL_MapRGBA(output->format, 1, 2, 3, 0));
    // Only the first 6 x 4 of the frame, at (3, 2): one bar on each side.
    ASSERT_TRUE(scaleFrame(frame, 6, 4, output, Rect(3, 2, 6, 4), SDL_Color{200, 10, 20, 255}));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 11; ++x) {
            const SDL_Color c = colourAt(output, x, y);
            const bool inside = x >= 3 && x < 9 && y >= 2 && y < 6;
            const SDL_Color want = inside ? SDL_Color{static_cast<Uint8>((x - 3) * 30),
                                                      static_cast<Uint8>((y - 2) * 50), 99, 255}
                                          : SDL_Color{200, 10, 20, 255};
            EXPECT_EQ(c.r, want.r) << x << "," << y;
            EXPECT_EQ(c.g, want.g) << x << "," << y;
            EXPECT_EQ(c.b, want.b) << x << "," << y;
            EXPECT_EQ(c.a, 255) << x << "," << y;
        }
    SDL_FreeSurface(frame);
    SDL_FreeSurface(output);
}

TEST(FrameScale, ScaledFlatAreasKeepTheirColourAndPartsOutsideTheOutputAreCut) {
    // Left half red, right half blue, 1.5 times as large and overhanging the output's
    // right edge by a fraction of a pixel, as 1366 design units on 1920 pixels do.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, 60, 30, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(frame && output);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            pixelAt(frame, x, y) = x < 20 ? SDL_MapRGB(frame->format, 255, 0, 0) : SDL_MapRGB(frame->format, 0, 0, 255);
    ASSERT_TRUE(scaleFrame(frame, 40, 20, output, Rect(0, 0, 60.4f, 30), SDL_Color{0, 255, 0, 255}));
    for (int y = 0; y < 30; ++y) {
        EXPECT_EQ(colourAt(output, 0, y).r, 255) << y;
        EXPECT_EQ(colourAt(output, 28, y).r, 255) << y;
        EXPECT_EQ(colourAt(output, 32, y).b, 255) << y;
        EXPECT_EQ(colourAt(output, 59, y).b, 255) << y;  // no bar: the frame reaches past it
        EXPECT_EQ(colourAt(output, 59, y).g, 0) << y;
        // The seam is blended, not stepped.
        const SDL_Color seam = colourAt(output, 30, y);
        EXPECT_GT(seam.r, 0) << y;
        EXPECT_GT(seam.b, 0) << y;
    }
    SDL_FreeSurface(frame);
    SDL_FreeSurface(output);
}

TEST(FrameScale, RefusesLayoutsItCannotTakeUntouched) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_TRUE(frame && output);
    SDL_FillRect(output, nullptr, 0x123456);
    EXPECT_FALSE(canScaleFrame(frame));
    EXPECT_FALSE(scaleFrame(frame, 4, 4, output, Rect(0, 0, 4, 4), SDL_Color{0, 0, 0, 255}));
    EXPECT_FALSE(scaleFrame(output, 5, 4, output, Rect(0, 0, 4, 4), SDL_Color{0, 0, 0, 255}));  // past the frame
    EXPECT_FALSE(scaleFrame(output, 4, 4, output, Rect(0, 0, 0, 4), SDL_Color{0, 0, 0, 255}));  // empty
    EXPECT_EQ(pixelAt(output, 2, 2) & 0xffffff, 0x123456u);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(output);
}

// ---------------------------------------------------------------- whole frames

constexpr float kDesignW = 320.f;
constexpr float kDesignH = 200.f;

// A frame of the design size on an output of some size: fitted, centred, with bars.
FrameSetup fitted(int outW, int outH, float designW = kDesignW) {
    const float scale = std::min(outW / designW, outH / kDesignH);
    FrameSetup s;
    s.designSize = Size(designW, kDesignH);
    s.viewport = Rect((outW - designW * scale) / 2.f, (outH - kDesignH * scale) / 2.f, designW * scale,
                      kDesignH * scale);
    s.clearColor = Color4B(5, 6, 7, 255);
    return s;
}

class DesignSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opaque with a pattern (copied), and one with transparent corners (in bands).
        const std::string opaquePath = harness.assetRoot() + "opaque.png";
        const std::string panelPath = harness.assetRoot() + "panel.png";
        ASSERT_TRUE(rendertest::writePicture(opaquePath, 64, 40, [](int x, int y) {
            return Color4B(static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 6), 120, 255);
        }));
        ASSERT_TRUE(rendertest::writePicture(panelPath, 50, 30, [](int x, int y) {
            const bool corner = (x < 3 || x >= 47) && (y < 3 || y >= 27);
            return Color4B(200, static_cast<unsigned char>(x * 5), 40, corner ? 0 : 255);
        }));
        opaque = Texture2D::create(opaquePath);
        panel = Texture2D::create(panelPath);
        ASSERT_TRUE(opaque && panel);
    }

    // A backdrop with flat areas wide enough that their middles stay flat when scaled.
    Node* scene() {
        Node* root = LayerColor::create(Color4B(30, 140, 200, 255), kDesignW, kDesignH);
        LayerColor* block = LayerColor::create(Color4B(240, 220, 20, 255), 120, 80);
        block->setPosition(20, 100);
        root->addChild(block);
        root->addChild(LayerColor::create(Color4B(0, 0, 0, 90), kDesignW, kDesignH));  // a dim layer
        for (auto [texture, x, y] : {std::tuple{opaque, 200.f, 60.f}, std::tuple{panel, 90.f, 50.f}}) {
            Sprite* s = Sprite::createWithTexture(texture);
            s->setPosition(x, y);
            root->addChild(s);
        }
        return root;
    }

    RgbaImage draw(SdlRenderer& renderer, const Node* root, const FrameSetup& setup) {
        RenderPass pass(renderer);
        pass.renderFrame(root, setup);
        return renderer.capture();
    }

    testsupport::Harness harness;
    Texture2D* opaque = nullptr;
    Texture2D* panel = nullptr;
};

TEST_F(DesignSizeTest, AFrameATexelAPixelIsDrawnOnTheOutputAsBefore) {
    SoftwareCanvas canvas(320, 200);
    SdlRenderer plain(canvas.renderer(), canvas.surface());
    RefPtr<Node> root = scene();
    const RgbaImage before = draw(plain, root.get(), fitted(320, 200));
    SdlRenderer renderer(canvas.renderer(), canvas.surface());
    renderer.setDrawAtDesignSize(true);
    const RgbaImage now = draw(renderer, root.get(), fitted(320, 200));
    EXPECT_FALSE(renderer.drawsAtDesignSize());
    EXPECT_EQ(now.pixels, before.pixels);
}

struct OutputCase {
    const char* name;
    int width, height;
};

class DesignSizeOutputs : public DesignSizeTest, public ::testing::WithParamInterface<OutputCase> {};

// Drawn both ways on the canvas (SDL blending everything is the reference), and against
// the old way, every quad scaled to the output by SDL.
TEST_P(DesignSizeOutputs, QuickPathsHoldOnTheCanvasAndThePictureIsTheScaledFrame) {
    const OutputCase& c = GetParam();
    const FrameSetup setup = fitted(c.width, c.height);
    RefPtr<Node> root = scene();
    SoftwareCanvas output(c.width, c.height);
    SdlRenderer renderer(output.renderer(), output.surface());
    renderer.setDrawAtDesignSize(true);
    renderer.setShortcuts(false);
    const RgbaImage reference = draw(renderer, root.get(), setup);
    EXPECT_TRUE(renderer.drawsAtDesignSize());
    renderer.setShortcuts(true);
    const std::size_t copies = renderer.opaqueCopyCount(), fills = renderer.directFillCount();
    const RgbaImage quick = draw(renderer, root.get(), setup);
    // The backdrop, the block and the picture copied, the panel in bands; the dim filled.
    EXPECT_EQ(renderer.opaqueCopyCount() - copies, 4u);
    EXPECT_EQ(renderer.directFillCount() - fills, 1u);
    ASSERT_EQ(quick.width, c.width);
    ASSERT_EQ(quick.height, c.height);
    ASSERT_EQ(reference.pixels.size(), quick.pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < quick.pixels.size(); ++i) differing += std::abs(quick.pixels[i] - reference.pixels[i]) > 1;
    EXPECT_EQ(differing, 0);

    SoftwareCanvas oldOutput(c.width, c.height);
    SdlRenderer old(oldOutput.renderer(), oldOutput.surface());
    const RgbaImage quadByQuad = draw(old, root.get(), setup);
    // The bars and the middles of flat areas alike; edges differ by the filtering.
    const int vx = static_cast<int>(setup.viewport.origin.x), vy = static_cast<int>(setup.viewport.origin.y);
    const float s = setup.viewport.size.width / kDesignW;
    auto at = [&](float dx, float dy) {
        return std::pair{vx + static_cast<int>(dx * s), vy + static_cast<int>((kDesignH - dy) * s)};
    };
    for (auto [x, y] : {std::pair{0, 0}, std::pair{c.width - 1, c.height - 1}, at(10.f, 10.f), at(80.f, 140.f),
                        at(300.f, 190.f)}) {
        EXPECT_EQ(quick.at(x, y), quadByQuad.at(x, y)) << x << "," << y;
    }
    long far = 0;
    for (std::size_t i = 0; i < quick.pixels.size(); ++i) far += std::abs(quick.pixels[i] - quadByQuad.pixels[i]) > 48;
    EXPECT_LT(far, static_cast<long>(quick.pixels.size() / 50));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DesignSizeOutputs,
                         ::testing::Values(OutputCase{"OneAndAHalfTimes", 480, 300},
                                           OutputCase{"WiderWithBarsLeftAndRight", 560, 300},
                                           OutputCase{"TallerWithBarsAboveAndBelow", 480, 400},
                                           OutputCase{"Smaller", 200, 125}),
                         [](const ::testing::TestParamInfo<OutputCase>& p) { return std::string(p.param.name); });

TEST_F(DesignSizeTest, PicturesAndTheTransitionLayerSurviveANewDesignSize) {
    SoftwareCanvas output(480, 300);
    SdlRenderer renderer(output.renderer(), output.surface());
    renderer.setDrawAtDesignSize(true);
    RefPtr<Scene> from = Scene::create();
    from->addChild(scene());
    RefPtr<Scene> to = Scene::create();
    to->addChild(LayerColor::create(Color4B(200, 30, 30, 255), kDesignW, kDesignH));
    Director::getInstance()->runWithScene(from.get());
    harness.frames(1);
    draw(renderer, Director::getInstance()->getRunningScene(), fitted(480, 300));
    Director::getInstance()->replaceScene(TransitionFadeDown::create(1.f, to.get()));
    harness.frames(10);
    ASSERT_TRUE(Director::getInstance()->isTransitioning());
    draw(renderer, Director::getInstance()->getRunningScene(), fitted(480, 300));
    EXPECT_TRUE(renderer.holdsLayer());

    // A narrower design area (a window of another shape): a new canvas, and everything
    // drawn as a fresh renderer draws it.
    const FrameSetup narrower = fitted(480, 300, 300.f);
    const RgbaImage drawn = draw(renderer, Director::getInstance()->getRunningScene(), narrower);
    SoftwareCanvas freshOutput(480, 300);
    SdlRenderer fresh(freshOutput.renderer(), freshOutput.surface());
    fresh.setDrawAtDesignSize(true);
    EXPECT_EQ(drawn.pixels, draw(fresh, Director::getInstance()->getRunningScene(), narrower).pixels);
    EXPECT_GT(renderer.textureUploads(), 2u);
}

}  // namespace
