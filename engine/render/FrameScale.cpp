#include "render/FrameScale.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/SurfaceFill.h"

namespace engine {

namespace {

// Pixman's name for the surface's layout; 0 when it has none of the ones taken.
pixman_format_code_t pixmanFormat(const SDL_Surface* s) {
    if (!s || !s->format || s->format->BytesPerPixel != 4 || s->pitch % 4 != 0) return pixman_format_code_t(0);
    switch (s->format->format) {
        case SDL_PIXELFORMAT_XRGB8888: return PIXMAN_x8r8g8b8;
        case SDL_PIXELFORMAT_ARGB8888: return PIXMAN_a8r8g8b8;
        case SDL_PIXELFORMAT_XBGR8888: return PIXMAN_x8b8g8r8;
        case SDL_PIXELFORMAT_ABGR8888: return PIXMAN_a8b8g8r8;
        default: return pixman_format_code_t(0);
    }
}

// An image over `h` rows of the surface from row `top`.
pixman_image_t* imageOver(SDL_Surface* s, int top, int w, int h) {
    auto* rows = static_cast<uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(top) * s->pitch;
    return pixman_image_create_bits(pixmanFormat(s), w, h, reinterpret_cast<uint32_t*>(rows), s->pitch);
}

struct Band {
    int top = 0, bottom = 0;  // output rows
    pixman_image_t* source = nullptr;
    pixman_image_t* target = nullptr;
};

// Fewer rows than this a band costs more in handing out than it saves.
constexpr int kMinBandRows = 64;

int defaultBands(int rows, const WorkerPool* pool) {
    if (!pool || pool->helpers() == 0) return 1;
    // A band for each thread, the caller's included: the caller's share of the work is
    // smallest so, and a helper slow to wake leaves its band to the caller.
    return std::max(1, std::min(pool->helpers() + 1, rows / kMinBandRows));
}

}  // namespace

bool canScaleFrame(const SDL_Surface* surface) { return pixmanFormat(surface) != 0; }

bool scaleFrame(SDL_Surface* frame, int fromWide, int fromHigh, SDL_Surface* output, const Rect& to, SDL_Color bars,
                WorkerPool* pool, int bands) {
    if (!canScaleFrame(frame) || !canScaleFrame(output) || fromWide <= 0 || fromHigh <= 0 || fromWide > frame->w ||
        fromHigh > frame->h || !(to.size.width > 0.f) || !(to.size.height > 0.f))
        return false;
    // The output pixels whose centres lie inside the rectangle.
    const int x0 = std::clamp(static_cast<int>(std::lround(to.getMinX())), 0, output->w);
    const int x1 = std::clamp(static_cast<int>(std::lround(to.getMaxX())), 0, output->w);
    const int y0 = std::clamp(static_cast<int>(std::lround(to.getMinY())), 0, output->h);
    const int y1 = std::clamp(static_cast<int>(std::lround(to.getMaxY())), 0, output->h);
    if ((SDL_MUSTLOCK(frame) && SDL_LockSurface(frame) != 0)) return false;
    if (SDL_MUSTLOCK(output) && SDL_LockSurface(output) != 0) {
        if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
        return false;
    }
    bool ok = true;
    if (x1 > x0 && y1 > y0) {
        // Output pixel centre (x + 0.5, y + 0.5) to the frame's: offset, then scaled.
        const double sx = fromWide / static_cast<double>(to.size.width);
        const double sy = fromHigh / static_cast<double>(to.size.height);
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(sx);
        t.matrix[0][2] = pixman_double_to_fixed(-to.origin.x * sx);
        t.matrix[1][1] = pixman_double_to_fixed(sy);
        t.matrix[1][2] = pixman_double_to_fixed(-to.origin.y * sy);
        // Unscaled and on whole pixels, each output pixel is one frame pixel, unblurred.
        const bool oneToOne = sx == 1.0 && sy == 1.0 && to.origin.x == std::floor(to.origin.x) &&
                              to.origin.y == std::floor(to.origin.y);
        const int bandCount = std::clamp(bands > 0 ? bands : defaultBands(y1 - y0, pool), 1, y1 - y0);
        // Each band's own images: pixman settles an image's state on its first use, so
        // no image is shared between threads; the frame's pixels are, read-only.
        std::vector<Band> work(static_cast<std::size_t>(bandCount));
        for (int i = 0; i < bandCount && ok; ++i) {
            Band& band = work[static_cast<std::size_t>(i)];
            band.top = y0 + static_cast<int>(static_cast<long long>(y1 - y0) * i / bandCount);
            band.bottom = y0 + static_cast<int>(static_cast<long long>(y1 - y0) * (i + 1) / bandCount);
            band.source = imageOver(frame, 0, fromWide, fromHigh);
            band.target = imageOver(output, band.top, output->w, band.bottom - band.top);
            ok = band.source && band.target;
            if (!ok) break;
            pixman_image_set_transform(band.source, &t);
            pixman_image_set_filter(band.source, oneToOne ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr,
                                    0);
            // The frame's edge pixels stretch to its edge rather than fading to nothing.
            pixman_image_set_repeat(band.source, PIXMAN_REPEAT_PAD);
        }
        if (ok) {
            // A band's first row is output row `top` at its row 0: it is sampled from the
            // source position the whole output's row `top` has. Pixman's position of a row
            // is linear in the row's number, whether stepped to or computed afresh, so
            // each band's pixels are those of the one whole-output scale.
            const auto scaleBand = [&work, x0, x1](int i) {
                const Band& band = work[static_cast<std::size_t>(i)];
                pixman_image_composite32(PIXMAN_OP_SRC, band.source, nullptr, band.target, x0, band.top, 0, 0, x0, 0,
                                         x1 - x0, band.bottom - band.top);
            };
            if (pool && bandCount > 1)
                pool->run(bandCount, scaleBand);
            else
                for (int i = 0; i < bandCount; ++i) scaleBand(i);
        }
        for (Band& band : work) {
            if (band.source) pixman_image_unref(band.source);
            if (band.target) pixman_image_unref(band.target);
        }
    }
    if (SDL_MUSTLOCK(output)) SDL_UnlockSurface(output);
    if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
    if (!ok) return false;
    const SDL_Rect barRects[4] = {{0, 0, output->w, y0},
                                  {0, y1, output->w, output->h - y1},
                                  {0, y0, x0, y1 - y0},
                                  {x1, y0, output->w - x1, y1 - y0}};
    for (const SDL_Rect& bar : barRects)
        if (bar.w > 0 && bar.h > 0) solidFill(output, bar, bars);
    return true;
}

}  // namespace engine
