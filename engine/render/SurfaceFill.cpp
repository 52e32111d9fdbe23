/*
 * Fills a rectangle of an SDL surface with one colour on the CPU, either mixed over the pixels
 * already there or replacing them. Both functions cut the rectangle to the surface and count an
 * empty remainder as success. The blending one returns false only before it has written a pixel,
 * so a caller can still draw the fill another way.
 */
#include "render/SurfaceFill.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// round(x / 255) for x up to 255 * 255 + 128 once 128 is added: (t + (t >> 8)) >> 8.
inline std::uint32_t byRound255(std::uint32_t t) { return (t + (t >> 8)) >> 8; }

}  // namespace

// Each byte p becomes (p * (255 - a) + c * a) / 255, rounded. With p = 100, c = 200 and a = 128:
// 12700 + 25728 = 38428, which byRound255 turns into 150. The surface's own clip rectangle is not
// consulted.
bool blendFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour) {
    if (!surface || !surface->format || surface->format->BytesPerPixel != 4) return false;
    const SDL_PixelFormat& f = *surface->format;
    // What each byte of a pixel, as laid out in memory, gets blended towards: its channel
    // of the colour, or full for the alpha (or padding) byte.
    std::uint16_t add[4];
    int channels = 0;
    for (int i = 0; i < 4; ++i) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
        // SDL's masks describe the pixel as a native integer, so the byte at address i is the low
        // end on little-endian machines and the high end on others.
        const std::uint32_t mask = 0xffu << (8 * i);
#else
        const std::uint32_t mask = 0xffu << (8 * (3 - i));
#endif
        std::uint32_t value = 255;
        if (f.Rmask == mask) value = colour.r, ++channels;
        else if (f.Gmask == mask) value = colour.g, ++channels;
        else if (f.Bmask == mask) value = colour.b, ++channels;
        else if (f.Amask != 0 && f.Amask != mask) return false;
        // Holds the colour's share and the rounding 128, so each pixel needs one multiply and one
        // add. Blending towards 255 keeps an opaque alpha byte at 255.
        add[i] = static_cast<std::uint16_t>(value * colour.a + 128);
    }
    // Turns away 4-byte formats whose channels are not whole bytes, such as 10 bits each.
    if (channels != 3) return false;
    SDL_Rect area;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&rect, &whole, &area) || colour.a == 0) return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    // Every lane stays within 255 * 255 + 128 + 255: 16 bits hold it.
    const std::uint16_t keep = static_cast<std::uint16_t>(255 - colour.a);
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::uint8_t* row = static_cast<std::uint8_t*>(surface->pixels) +
                            static_cast<std::ptrdiff_t>(y) * surface->pitch + static_cast<std::ptrdiff_t>(area.x) * 4;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i keepLanes = _mm_set1_epi16(static_cast<short>(keep));
        const __m128i addLanes = _mm_setr_epi16(static_cast<short>(add[0]), static_cast<short>(add[1]),
                                                static_cast<short>(add[2]), static_cast<short>(add[3]),
                                                static_cast<short>(add[0]), static_cast<short>(add[1]),
                                                static_cast<short>(add[2]), static_cast<short>(add[3]));
        // The shifts must be the logical ones: lanes pass 32767 and would count as negative in an
        // arithmetic shift.
        auto blend = [&](__m128i lanes) {
            lanes = _mm_add_epi16(_mm_mullo_epi16(lanes, keepLanes), addLanes);
            return _mm_srli_epi16(_mm_add_epi16(lanes, _mm_srli_epi16(lanes, 8)), 8);
        };
        // Unaligned loads and stores, as area.x may start at any pixel.
        for (; x + 4 <= area.w; x += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + static_cast<std::ptrdiff_t>(x) * 4);
            const __m128i pixels = _mm_loadu_si128(at);
            const __m128i low = blend(_mm_unpacklo_epi8(pixels, zero));
            const __m128i high = blend(_mm_unpackhi_epi8(pixels, zero));
            _mm_storeu_si128(at, _mm_packus_epi16(low, high));
        }
#endif
        // The last one to three pixels, or the whole row without SSE2, with the same rounding.
        for (; x < area.w; ++x) {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
            for (int i = 0; i < 4; ++i)
                p[i] = static_cast<std::uint8_t>(byRound255(static_cast<std::uint32_t>(p[i]) * keep + add[i]));
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// Takes any pixel size; colour.a is ignored and alpha written as 255.
bool solidFill(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color colour) {
    if (!surface || !surface->format) return false;
    SDL_Rect area;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&rect, &whole, &area)) return true;
    // SDL's fill keeps to the surface's clip, which a renderer drawing into it may have
    // left set: the rectangle given is the whole of it.
    SDL_Rect kept;
    SDL_GetClipRect(surface, &kept);
    SDL_SetClipRect(surface, nullptr);
    const bool ok = SDL_FillRect(surface, &area, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, 255)) == 0;
    // Put back on failure too.
    SDL_SetClipRect(surface, &kept);
    return ok;
}

}  // namespace engine
