#pragma once
// Pictures for the render tests, written at test time: every pixel's colour comes from
// a function, so a test can tell which texel landed where.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/Types.h"

namespace rendertest {

// Writes a PNG whose pixel (x, y), y down from the top, has colour `at(x, y)`.
inline bool writePicture(const std::string& path, int width, int height,
                         const std::function<engine::Color4B(int, int)>& at) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    auto* px = static_cast<unsigned char*>(s->pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            engine::Color4B c = at(x, y);
            unsigned char* p = px + static_cast<std::ptrdiff_t>(y) * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline bool writeSolid(const std::string& path, int width, int height, const engine::Color4B& color) {
    return writePicture(path, width, height, [&](int, int) { return color; });
}

}  // namespace rendertest
