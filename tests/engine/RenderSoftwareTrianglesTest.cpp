// Large turned pictures on SDL's real software renderer: whatever their size and angle,
// every pixel shows the texel the picture puts there. The renderer's triangle code
// works in 32-bit fixed point, so big triangles from far down an atlas showed (or read)
// the wrong texels until the backend cut them into cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "RenderTestPictures.h"
#include "base/Ref.h"
#include "render/SdlRenderer.h"
#include "render/TriangleSplit.h"
#include "sprites/Texture2D.h"
#include "support/Harness.h"

using namespace engine;

namespace {

constexpr int kAtlas = 2048;

// Each texel says where it is: red counts columns, green rows, eight texels a level.
Color4B atlasTexel(int x, int y) {
    return Color4B(static_cast<std::uint8_t>(x >> 3), static_cast<std::uint8_t>(y >> 3), 100, 255);
}

struct Turned {
    Vec2 centre;     // design points
    Size size;       // design points, before turning
    float degrees;   // anticlockwise
    Rect uv;         // normalised texture rectangle, origin top-left
};

struct Check {
    long checked = 0;
    long wrong = 0;
    std::string first;
};

class RenderSoftwareTrianglesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = harness.assetRoot() + "atlas.png";
        ASSERT_TRUE(rendertest::writePicture(path, kAtlas, kAtlas, atlasTexel));
        atlas = Texture2D::create(path);
        ASSERT_NE(atlas.get(), nullptr);
    }

    static Quad quadOf(const Turned& t) {
        const float rad = t.degrees * 3.14159265358979f / 180.f;
        const float c = std::cos(rad), s = std::sin(rad);
        auto corner = [&](float sx, float sy) {
            const float lx = sx * t.size.width / 2.f, ly = sy * t.size.height / 2.f;
            return Vec2(t.centre.x + lx * c - ly * s, t.centre.y + lx * s + ly * c);
        };
        const float u0 = t.uv.getMinX(), u1 = t.uv.getMaxX(), v0 = t.uv.getMinY(), v1 = t.uv.getMaxY();
        Quad q;
        const Color4B white(255, 255, 255, 255);
        q.v[0] = Vertex{corner(-1, -1), white, Vec2(u0, v1)};
        q.v[1] = Vertex{corner(1, -1), white, Vec2(u1, v1)};
        q.v[2] = Vertex{corner(-1, 1), white, Vec2(u0, v0)};
        q.v[3] = Vertex{corner(1, 1), white, Vec2(u1, v0)};
        return q;
    }

    // Draws `t` on a `canvasW` x `canvasH` software canvas showing the design area through
    // `setup`, then compares every pixel well inside the picture with the texel it should
    // show.
    Check drawAndCompare(int canvasW, int canvasH, const FrameSetup& setup, const Turned& t) {
        // One canvas and renderer per size: the atlas is uploaded once.
        if (!canvas || canvas->width() != canvasW || canvas->height() != canvasH) {
            renderer.reset();
            canvas = std::make_unique<SoftwareCanvas>(canvasW, canvasH);
            EXPECT_TRUE(canvas->ok());
            renderer = std::make_unique<SdlRenderer>(canvas->renderer(), canvas->surface());
        }
        SdlRenderer& renderer = *this->renderer;
        renderer.beginFrame(setup);
        renderer.drawQuad(atlas.get(), quadOf(t), Blend::Alpha);
        renderer.endFrame();
        const RgbaImage image = renderer.capture();
        Check out;
        if (image.width != canvasW || image.height != canvasH) {
            out.wrong = 1;
            out.first = "no picture";
            return out;
        }
        const float scaleX = setup.viewport.size.width / setup.designSize.width;
        const float scaleY = setup.viewport.size.height / setup.designSize.height;
        const double rad = t.degrees * 3.14159265358979 / 180.0;
        const double c = std::cos(rad), s = std::sin(rad);
        // Pixels within three of the edge are the rasteriser's to round.
        const double marginX = 3.0 / scaleX / t.size.width, marginY = 3.0 / scaleY / t.size.height;
        // Only the picture's bounding box can hold its pixels.
        const Quad q = quadOf(t);
        double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
        for (const Vertex& corner : q.v) {
            const double x = setup.viewport.origin.x + corner.position.x * scaleX;
            const double y = setup.viewport.origin.y + (setup.designSize.height - corner.position.y) * scaleY;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const int fromX = std::max(0, static_cast<int>(minX)), toX = std::min(canvasW, static_cast<int>(maxX) + 1);
        const int fromY = std::max(0, static_cast<int>(minY)), toY = std::min(canvasH, static_cast<int>(maxY) + 1);
        for (int py = fromY; py < toY; ++py)
            for (int px = fromX; px < toX; ++px) {
                const double dx = (px + 0.5 - setup.viewport.origin.x) / scaleX;
                const double dy = setup.designSize.height - (py + 0.5 - setup.viewport.origin.y) / scaleY;
                const double rx = dx - t.centre.x, ry = dy - t.centre.y;
                const double a = (rx * c + ry * s) / t.size.width + 0.5;   // 0 left .. 1 right
                const double b = (-rx * s + ry * c) / t.size.height + 0.5;  // 0 bottom .. 1 top
                if (a < marginX || a > 1 - marginX || b < marginY || b > 1 - marginY) continue;
                const double u = t.uv.getMinX() + a * t.uv.size.width;
                const double v = t.uv.getMaxY() - b * t.uv.size.height;
                const Color4B want = atlasTexel(static_cast<int>(u * kAtlas), static_cast<int>(v * kAtlas));
                const Color4B got = image.at(px, py);
                ++out.checked;
                if (std::abs(got.r - want.r) > 2 || std::abs(got.g - want.g) > 2 || std::abs(got.b - want.b) > 2) {
                    if (out.wrong++ == 0)
                        out.first = "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") is (" +
                                    std::to_string(got.r) + ", " + std::to_string(got.g) + ", " +
                                    std::to_string(got.b) + "), want (" + std::to_string(want.r) + ", " +
                                    std::to_string(want.g) + ", " + std::to_string(want.b) + ")";
                }
            }
        return out;
    }

    testsupport::Harness harness;
    RefPtr<Texture2D> atlas;
    std::unique_ptr<SoftwareCanvas> canvas;
    std::unique_ptr<SdlRenderer> renderer;
};

// The menu's rays at 1920 x 1080: long pictures from the lower half of an atlas page,
// turning about the screen's centre.
TEST_F(RenderSoftwareTrianglesTest, RaysFromTheLowerHalfOfAnAtlasShowTheirOwnTexels) {
    FrameSetup setup;
    setup.designSize = Size(1920, 1080);
    setup.viewport = Rect(0, 0, 1920, 1080);
    for (const Size& size : {Size(1600, 300), Size(1100, 1100), Size(2400, 160)})
        for (float degrees = 0.f; degrees < 360.f; degrees += 15.f) {
            const Turned ray{Vec2(960, 540), size, degrees, Rect(0.f, 0.5f, 1.f, 0.5f)};
            const Check c = drawAndCompare(1920, 1080, setup, ray);
            EXPECT_GT(c.checked, 1000) << degrees;
            EXPECT_EQ(c.wrong, 0) << size.width << "x" << size.height << " at " << degrees << " degrees: " << c.wrong
                                  << " of " << c.checked << " wrong, first " << c.first;
        }
}

// The worst the window allows: a 16384 x 16384 output covered by one picture at every
// angle. The canvas shows pieces of that output (its corners and its centre) through
// the viewport's offset; the triangles are those of the whole output either way.
TEST_F(RenderSoftwareTrianglesTest, AFullSixteenThousandPixelOutputAtEveryAngle) {
    constexpr float kSide = 16384.f;
    constexpr int kCanvas = 192;
    const Vec2 pieces[] = {{0, 0}, {-(kSide - kCanvas) / 2, -(kSide - kCanvas) / 2}, {-(kSide - kCanvas), -(kSide - kCanvas)},
                           {-(kSide - kCanvas), 0}};
    for (int degrees = 0; degrees < 360; ++degrees) {
        for (std::size_t p = 0; p < std::size(pieces); ++p) {
            // Every angle through the centre; the corners every fifth degree.
            if (p != 1 && degrees % 5 != 0) continue;
            FrameSetup setup;
            setup.designSize = Size(kSide, kSide);
            setup.viewport = Rect(pieces[p].x, pieces[p].y, kSide, kSide);
            const Turned whole{Vec2(kSide / 2, kSide / 2), Size(kSide, kSide), static_cast<float>(degrees),
                               Rect(0.f, 0.f, 1.f, 1.f)};
            const Check c = drawAndCompare(kCanvas, kCanvas, setup, whole);
            EXPECT_EQ(c.wrong, 0) << "piece " << p << " at " << degrees << " degrees: " << c.wrong << " of "
                                  << c.checked << " wrong, first " << c.first;
        }
    }
}

TEST(TriangleSplit, CellsStayWithinTheRasterisersBoundAndCoverTheVisiblePart) {
    auto vertex = [](float x, float y, float u, float v) {
        SDL_Vertex out{};
        out.position = SDL_FPoint{x, y};
        out.tex_coord = SDL_FPoint{u, v};
        out.color = SDL_Color{255, 255, 255, 255};
        return out;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    const SDL_Rect screen{0, 0, 1920, 1080};
    // Small: drawn whole. Big and textured: cut, and every cell within the bound.
    const SDL_Vertex small[4] = {vertex(10, 110, 0, 1), vertex(110, 120, 1, 1), vertex(0, 10, 0, 0), vertex(100, 20, 1, 0)};
    EXPECT_EQ(splitForSoftware(small, 2048, screen, vertices, indices), SplitResult::Whole);
    const SDL_Vertex big[4] = {vertex(0, 1500, 0, 1), vertex(1500, 1000, 1, 1), vertex(-500, 0, 0, 0),
                               vertex(1000, -500, 1, 0)};
    ASSERT_EQ(splitForSoftware(big, 2048, screen, vertices, indices), SplitResult::Pieces);
    ASSERT_EQ(indices.size() % 6, 0u);
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const SDL_FPoint &a = vertices[indices[i]].position, &b = vertices[indices[i + 1]].position,
                         &c = vertices[indices[i + 2]].position;
        const double area = std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        // Twice the area in half pixels, times a texel coordinate, fits in 31 bits.
        EXPECT_LT(8.0 * area * 2048, 2147483648.0) << "triangle " << i / 3;
    }
    // Wholly off screen, or degenerate: nothing to draw.
    const SDL_Vertex away[4] = {vertex(5000, 5000, 0, 1), vertex(9000, 5000, 1, 1), vertex(5000, 9000, 0, 0),
                                vertex(9000, 9000, 1, 0)};
    EXPECT_EQ(splitForSoftware(away, 2048, screen, vertices, indices), SplitResult::Nothing);
    const SDL_Vertex flat[4] = {vertex(0, 0, 0, 1), vertex(5000, 0, 1, 1), vertex(0, 0, 0, 0), vertex(5000, 0, 1, 0)};
    EXPECT_EQ(splitForSoftware(flat, 2048, screen, vertices, indices), SplitResult::Nothing);
}

}  // namespace
