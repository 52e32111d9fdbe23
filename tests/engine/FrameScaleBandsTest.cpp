// The frame scale split into bands of rows, on the worker pool or not, lays the same
// pixels as one pixman call over the whole output: for every output size and layout the
// game meets (filling, letterboxed, pillarboxed, on fractional origins, cropped, shrunk,
// one to one) and for band counts from one to a band a row.

#include <gtest/gtest.h>

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/WorkerPool.h"
#include "render/FrameScale.h"

using namespace engine;

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Every pixel its own colour, so any pixel sampled from elsewhere shows.
Surface noisyFrame(int w, int h, Uint32 format, std::uint32_t seed) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    for (int y = 0; y < h; ++y) {
        // The pitch counts bytes and may exceed w * 4, so the row is found through a byte pointer
        // before the cast to pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed;
        }
    }
    return s;
}

// Both libraries name the channels from the high bits of a 32-bit word down, so equal orders pair
// up. Formats not listed fall to the default, which in these layouts is only ABGR8888.
pixman_format_code_t pixmanFormatOf(const SDL_Surface* s) {
    switch (s->format->format) {
        case SDL_PIXELFORMAT_XRGB8888: return PIXMAN_x8r8g8b8;
        case SDL_PIXELFORMAT_ARGB8888: return PIXMAN_a8r8g8b8;
        case SDL_PIXELFORMAT_XBGR8888: return PIXMAN_x8b8g8r8;
        default: return PIXMAN_a8b8g8r8;
    }
}

// The scale as one pixman call over the whole output, the bars left as they were.
void wholeOutputScale(SDL_Surface* frame, int fromWide, int fromHigh, SDL_Surface* output, const Rect& to) {
    // Edges round to the nearest pixel, halves away from zero, then are held to the output. The
    // letterboxed layout runs from 60.3 to 1139.7, so rows 60 to 1139 are painted; the cropped one
    // starts at -100.25, which rounds to -100 and is clamped to 0.
    const int x0 = std::clamp(static_cast<int>(std::lround(to.getMinX())), 0, output->w);
    const int x1 = std::clamp(static_cast<int>(std::lround(to.getMaxX())), 0, output->w);
    const int y0 = std::clamp(static_cast<int>(std::lround(to.getMinY())), 0, output->h);
    const int y1 = std::clamp(static_cast<int>(std::lround(to.getMaxY())), 0, output->h);
    // The image wraps the frame's own pixels. Its size is the part to scale while its stride is
    // the whole frame's pitch, so for the 1400 wide canvas columns 1366 and up are never sampled.
    pixman_image_t* source = pixman_image_create_bits(pixmanFormatOf(frame), fromWide, fromHigh,
                                                      static_cast<std::uint32_t*>(frame->pixels), frame->pitch);
    pixman_image_t* target = pixman_image_create_bits(pixmanFormatOf(output), output->w, output->h,
                                                      static_cast<std::uint32_t*>(output->pixels), output->pitch);
    // Pixman's transform leads from output to source, so the factors are source over output: 1366
    // / 1920 is about 0.711 source pixels for each output pixel.
    const double sx = fromWide / static_cast<double>(to.size.width);
    const double sy = fromHigh / static_cast<double>(to.size.height);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(sx);
    // The offset takes the rectangle's origin to source 0. With the top at 60.3, the centre of row
    // 60 lands at (60.5 - 60.3) * 0.7115, about 0.14.
    t.matrix[0][2] = pixman_double_to_fixed(-to.origin.x * sx);
    t.matrix[1][1] = pixman_double_to_fixed(sy);
    t.matrix[1][2] = pixman_double_to_fixed(-to.origin.y * sy);
    pixman_image_set_transform(source, &t);
    // Nearest sampling copies pixels exactly, but only fits when the size is unchanged and the
    // origin is whole, as in the layout at 17,16. A fractional origin still needs blending.
    const bool oneToOne = sx == 1.0 && sy == 1.0 && to.origin.x == std::floor(to.origin.x) &&
                          to.origin.y == std::floor(to.origin.y);
    pixman_image_set_filter(source, oneToOne ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // A sample within half a pixel of the frame's edge blends with a neighbour beyond it. Padding
    // repeats the edge pixel there; without it the picture's rim would mix with transparent black.
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    // The source position equals the target position because the transform already counts from the
    // output's corner. Passing 0,0 would shift the picture by the width of the bars.
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
    pixman_image_unref(source);
    pixman_image_unref(target);
}

// Pixels outside the scaled rectangle (the bars), each masked as the scale paints them.
std::vector<bool> scaledPixels(const SDL_Surface* output, const Rect& to) {
    const int x0 = std::clamp(static_cast<int>(std::lround(to.getMinX())), 0, output->w);
    const int x1 = std::clamp(static_cast<int>(std::lround(to.getMaxX())), 0, output->w);
    const int y0 = std::clamp(static_cast<int>(std::lround(to.getMinY())), 0, output->h);
    const int y1 = std::clamp(static_cast<int>(std::lround(to.getMaxY())), 0, output->h);
    std::vector<bool> inside(static_cast<std::size_t>(output->w * output->h));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) inside[static_cast<std::size_t>(y * output->w + x)] = true;
    return inside;
}

struct Layout {
    const char* name;
    int frameW, frameH;   // the frame as drawn: its first fromW x fromH pixels are scaled
    int fromW, fromH;
    int outW, outH;
    // In output pixels; it may have fractional edges or reach past the output.
    Rect to;
    Uint32 frameFormat = SDL_PIXELFORMAT_XRGB8888;
    Uint32 outputFormat = SDL_PIXELFORMAT_XRGB8888;
};

const Layout kLayouts[] = {
    {"1920x1080 filled", 1366, 768, 1366, 768, 1920, 1080, Rect(0, 0, 1920, 1080)},
    {"2560x1440 filled", 1366, 768, 1366, 768, 2560, 1440, Rect(0, 0, 2560, 1440)},
    // The design area's aspect is not the output's: bars on fractional edges.
    {"1920x1200 letterboxed", 1366, 768, 1366, 768, 1920, 1200, Rect(0, 60.3f, 1920, 1079.4f)},
    {"2560x1080 pillarboxed", 1366, 768, 1366, 768, 2560, 1080, Rect(319.55f, 0, 1920.9f, 1080)},
    {"1921x1079 odd, off the grid", 1366, 768, 1366, 768, 1921, 1079, Rect(0.5f, 0.25f, 1920, 1078.6f)},
    {"cropped on every side", 1366, 768, 1366, 768, 1920, 1080, Rect(-100.25f, -50.5f, 2200, 1240)},
    {"shrunk to 1280x720", 1366, 768, 1366, 768, 1280, 720, Rect(0, 0, 1280, 720)},
    {"one to one among bars", 1366, 768, 1366, 768, 1400, 800, Rect(17, 16, 1366, 768)},
    {"part of a larger canvas", 1400, 800, 1366, 768, 1920, 1080, Rect(0, 0, 1920, 1080)},
    {"alpha frame onto swapped channels", 1366, 768, 1366, 768, 1920, 1080, Rect(0, 0, 1920, 1080),
     SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888},
    {"tiny, stretched unevenly", 40, 20, 40, 20, 97, 53, Rect(1.5f, 2.25f, 93, 49.5f)},
};

TEST(FrameScaleBands, EveryBandingLaysTheWholeOutputScalesPixels) {
    WorkerPool pool(3);
    const SDL_Color bars{12, 34, 56, 255};
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Surface frame = noisyFrame(l.frameW, l.frameH, l.frameFormat, 7);
        // The seeds differ between want and got, so a pixel that scaleFrame leaves unpainted shows
        // up as a difference. The noise left in want's bars is never compared, as barPixel stands
        // in for it.
        Surface want = noisyFrame(l.outW, l.outH, l.outputFormat, 99);
        wholeOutputScale(frame.get(), l.fromW, l.fromH, want.get(), l.to);
        const std::vector<bool> inside = scaledPixels(want.get(), l.to);
        // Whole 32-bit words are compared, so the top byte counts too: the bars are 0x000C2238 in
        // XRGB8888 and 0xFF38220C in ABGR8888.
        const Uint32 barPixel = SDL_MapRGBA(want->format, bars.r, bars.g, bars.b, 255);
        const int rows = l.outH;
        // For 1080 rows the last two entries are 360 and 1080. The count comes from the whole
        // output, so with bars it exceeds the number of scaled rows.
        for (int bands : {1, 2, 3, 7, 8, 0, rows / 3, rows}) {
            for (WorkerPool* on : {static_cast<WorkerPool*>(nullptr), &pool}) {
                SCOPED_TRACE(std::to_string(bands) + (on ? " bands on the pool" : " bands on the caller"));
                Surface got = noisyFrame(l.outW, l.outH, l.outputFormat, 5);
                ASSERT_TRUE(scaleFrame(frame.get(), l.fromW, l.fromH, got.get(), l.to, bars, on, bands));
                int differing = 0, firstX = -1, firstY = -1;
                for (int y = 0; y < l.outH; ++y) {
                    const auto* g = reinterpret_cast<const std::uint32_t*>(static_cast<Uint8*>(got->pixels) +
                                                                           y * got->pitch);
                    const auto* w = reinterpret_cast<const std::uint32_t*>(static_cast<Uint8*>(want->pixels) +
                                                                           y * want->pitch);
                    for (int x = 0; x < l.outW; ++x) {
                        const bool in = inside[static_cast<std::size_t>(y * l.outW + x)];
                        // The scale's alpha is the output's business only inside.
                        const std::uint32_t expected = in ? w[x] : barPixel;
                        // The counter is only reached on a mismatch, so the position kept is the
                        // first one, and a bad picture gives one failure instead of one per pixel.
                        if (g[x] != expected && differing++ == 0) firstX = x, firstY = y;
                    }
                }
                EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
            }
        }
    }
}

}  // namespace
