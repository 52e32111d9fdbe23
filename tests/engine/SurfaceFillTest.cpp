// A translucent fill blended straight into a surface: every channel as straight-alpha
// "over" gives it, nothing outside the rectangle touched, whatever the pixel layout;
// and an opaque one set there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/SurfaceFill.h"

using namespace engine;

namespace {

// Fills small surfaces and reads pixels back, comparing them with values worked out from what was
// there before. The parameterised test lays down a known pattern, blends one colour over a
// rectangle, then judges pixels inside and outside it separately; FillCase supplies the layout,
// the rectangle and the run's name. Two plain tests cover the surfaces blendFill turns down and a
// solidFill whose rectangle lies outside the surface's clip.
struct FillCase {
    const char* name;
    Uint32 format;
    SDL_Rect rect;
};

class SurfaceFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(SurfaceFillTest, BlendsTheRectangleAndLeavesTheRest) {
    const FillCase& c = GetParam();
    // Odd sizes, so the fill has a tail beyond whole groups of pixels.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 11, 5, 32, c.format);
    ASSERT_NE(s, nullptr);
    // Nothing wraps on 11 x 5: red ends at 230, green at 200, blue falls to 110, alpha climbs from
    // 90 to 240. Pixel (4, 2) is 92, 100, 164, 150.
    auto original = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 23), static_cast<Uint8>(y * 50), static_cast<Uint8>(200 - x * 9),
                         static_cast<Uint8>(90 + x * 15)};
    };
    // The row is found in bytes through the pitch, then x counts whole Uint32s, so this holds only
    // for 32-bit layouts.
    auto pixel = [&](int x, int y) -> Uint32& {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    };
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const SDL_Color o = original(x, y);
            pixel(x, y) = SDL_MapRGBA(s->format, o.r, o.g, o.b, o.a);
        }
    const SDL_Color colour{250, 40, 120, 77};
    ASSERT_TRUE(blendFill(s, c.rect, colour));

    SDL_Rect inside;
    const SDL_Rect whole{0, 0, s->w, s->h};
    // The expected area is the rectangle cut to the surface: {3, -2, 20, 4} leaves x 3 to 10 and y
    // 0 to 1.
    SDL_IntersectRect(&c.rect, &whole, &inside);
    const bool hasAlpha = s->format->Amask != 0;
    // Kept as a fraction so that 0.51 demands rounding to the nearest value. Red 92 under 250 at
    // alpha 77 gives (92 * 178 + 250 * 77) / 255 = 139.7: 140 passes, 139 does not.
    auto over = [&](int d, int src) { return (d * (255 - colour.a) + src * colour.a) / 255.0; };
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel(x, y), s->format, &r, &g, &b, &a);
            const SDL_Color o = original(x, y);
            const SDL_Point p{x, y};
            if (!SDL_PointInRect(&p, &inside)) {
                EXPECT_EQ(r, o.r) << x << "," << y;
                EXPECT_EQ(g, o.g) << x << "," << y;
                EXPECT_EQ(b, o.b) << x << "," << y;
                continue;
            }
            EXPECT_LE(std::fabs(r - over(o.r, colour.r)), 0.51) << x << "," << y;
            EXPECT_LE(std::fabs(g - over(o.g, colour.g)), 0.51) << x << "," << y;
            EXPECT_LE(std::fabs(b - over(o.b, colour.b)), 0.51) << x << "," << y;
            if (hasAlpha) {
                // Alpha blends towards 255, not towards the fill's own 77: 150 becomes 181.7, so
                // 182 is expected.
                EXPECT_LE(std::fabs(a - over(o.a, 255)), 0.51) << x << "," << y;
            }
        }
    SDL_FreeSurface(s);
}

// The two overhanging rectangles cross all four edges between them: one the top and right, the
// other the left and bottom. The names become part of the test names, so they must be unique and
// purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SurfaceFillTest,
    ::testing::Values(FillCase{"PaddedRgbWhole", SDL_PIXELFORMAT_RGB888, {0, 0, 11, 5}},
                      FillCase{"PaddedRgbPartlyOutside", SDL_PIXELFORMAT_RGB888, {3, -2, 20, 4}},
                      FillCase{"RgbaWithItsAlpha", SDL_PIXELFORMAT_RGBA32, {1, 1, 9, 3}},
                      FillCase{"ArgbWithItsAlpha", SDL_PIXELFORMAT_ARGB8888, {-4, 2, 10, 10}}),
    [](const ::testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

TEST(SurfaceFillRefusals, OtherLayoutsAreRefusedUntouched) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 16, SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0x1234);
    EXPECT_FALSE(blendFill(s, SDL_Rect{0, 0, 4, 4}, SDL_Color{0, 0, 0, 128}));
    // Index 5 is pixel (1, 1) of the four-pixel rows, well inside the refused rectangle.
    EXPECT_EQ(static_cast<Uint16*>(s->pixels)[5], 0x1234);
    SDL_FreeSurface(s);
    EXPECT_FALSE(blendFill(nullptr, SDL_Rect{0, 0, 1, 1}, SDL_Color{0, 0, 0, 128}));
}

TEST(SolidFill, SetsTheWholeRectangleOpaqueWhateverClipTheSurfaceWasLeftWith) {
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGBA32}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 9, 6, 32, format);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 1, 2, 3, 4));
        // As a renderer drawing into the surface may leave it.
        const SDL_Rect staleClip{0, 0, 2, 2};
        // Set only after the background fill, because SDL_FillRect keeps to the clip. This clip
        // and the rectangle share no pixel, so a fill obeying it would change nothing.
        SDL_SetClipRect(s, &staleClip);
        ASSERT_TRUE(solidFill(s, SDL_Rect{3, -1, 10, 4}, SDL_Color{200, 100, 50, 7}));
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x], s->format,
                            &r, &g, &b, &a);
                // {3, -1, 10, 4} on a 9 x 6 surface covers x 3 to 8 and y 0 to 2.
                const bool inside = x >= 3 && y < 3;
                EXPECT_EQ(r, inside ? 200 : 1) << x << "," << y;
                EXPECT_EQ(b, inside ? 50 : 3) << x << "," << y;
                if (s->format->Amask) {
                    // The colour's alpha of 7 must not be stored: the filled pixels end up at 255.
                    EXPECT_EQ(a, inside ? 255 : 4) << x << "," << y;
                }
            }
        // The surface's own clip is left as it was.
        SDL_Rect clip;
        SDL_GetClipRect(s, &clip);
        EXPECT_TRUE(SDL_RectEquals(&clip, &staleClip));
        SDL_FreeSurface(s);
    }
}

}  // namespace
