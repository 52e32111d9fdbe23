#include "render/FrameScale.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>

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

pixman_image_t* imageOver(SDL_Surface* s, int w, int h) {
    return pixman_image_create_bits(pixmanFormat(s), w, h, static_cast<uint32_t*>(s->pixels), s->pitch);
}

}  // namespace

bool canScaleFrame(const SDL_Surface* surface) { return pixmanFormat(surface) != 0; }

bool scaleFrame(SDL_Surface* frame, int fromWide, int fromHigh, SDL_Surface* output, const Rect& to, SDL_Color bars) {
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
        pixman_image_t* source = imageOver(frame, fromWide, fromHigh);
        pixman_image_t* target = imageOver(output, output->w, output->h);
        ok = source && target;
        if (ok) {
            // Output pixel centre (x + 0.5, y + 0.5) to the frame's: offset, then scaled.
            const double sx = fromWide / static_cast<double>(to.size.width);
            const double sy = fromHigh / static_cast<double>(to.size.height);
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            t.matrix[0][0] = pixman_double_to_fixed(sx);
            t.matrix[0][2] = pixman_double_to_fixed(-to.origin.x * sx);
            t.matrix[1][1] = pixman_double_to_fixed(sy);
            t.matrix[1][2] = pixman_double_to_fixed(-to.origin.y * sy);
            pixman_image_set_transform(source, &t);
            // Unscaled and on whole pixels, each output pixel is one frame pixel, unblurred.
            const bool oneToOne = sx == 1.0 && sy == 1.0 && to.origin.x == std::floor(to.origin.x) &&
                                  to.origin.y == std::floor(to.origin.y);
            pixman_image_set_filter(source, oneToOne ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
            // The frame's edge pixels stretch to its edge rather than fading to nothing.
            pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
            pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
        }
        if (source) pixman_image_unref(source);
        if (target) pixman_image_unref(target);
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
