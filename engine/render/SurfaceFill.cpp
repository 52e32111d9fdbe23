#include "render/SurfaceFill.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// x / 255 for x up to 255 * 255, without a division.
inline std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

bool eightBitChannel(std::uint32_t mask, std::uint8_t shift) { return mask == 0 || mask == (0xffu << shift); }

}  // namespace

bool blendFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour) {
    if (!surface || !surface->format || surface->format->BytesPerPixel != 4) return false;
    const SDL_PixelFormat& f = *surface->format;
    if (!eightBitChannel(f.Rmask, f.Rshift) || !eightBitChannel(f.Gmask, f.Gshift) ||
        !eightBitChannel(f.Bmask, f.Bshift) || !eightBitChannel(f.Amask, f.Ashift) || !f.Rmask || !f.Gmask ||
        !f.Bmask)
        return false;
    SDL_Rect area;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&rect, &whole, &area) || colour.a == 0) return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const std::uint32_t a = colour.a, keep = 255 - a;
    // The colour's share, premultiplied once.
    const std::uint32_t r = div255(colour.r * a), g = div255(colour.g * a), b = div255(colour.b * a);
    const std::uint8_t rs = f.Rshift, gs = f.Gshift, bs = f.Bshift, as = f.Ashift;
    const bool hasAlpha = f.Amask != 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * surface->pitch) +
                    area.x;
        for (int x = 0; x < area.w; ++x) {
            const std::uint32_t p = row[x];
            std::uint32_t out = (div255(((p >> rs) & 0xff) * keep) + r) << rs |
                                (div255(((p >> gs) & 0xff) * keep) + g) << gs |
                                (div255(((p >> bs) & 0xff) * keep) + b) << bs;
            if (hasAlpha) out |= (div255(((p >> as) & 0xff) * keep) + a) << as;
            row[x] = out;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

}  // namespace engine
