#include "sprites/Texture2D.h"

#include "platform/MissingAssets.h"
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/Log.h"

namespace engine {

namespace {

// Width and height from the IHDR chunk, which a valid PNG always puts first.
bool readPngSize(const std::string& path, int& width, int& height) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[24];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0) return false;
    if (std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    auto be32 = [](const unsigned char* p) {
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
               std::uint32_t{p[3]};
    };
    std::uint32_t w = be32(header + 16);
    std::uint32_t h = be32(header + 20);
    // Zero or over 2^31 is not a valid PNG; let the decoder have the last word on it.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Decoded copy of the file in R, G, B, A byte order, or null.
SDL_Surface* decodeRGBA(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

}  // namespace

Texture2D* Texture2D::create(const std::string& path) {
    int width = 0, height = 0;
    if (!readPngSize(path, width, height)) {
        // Not a PNG we can size from its header (or no file at all): decode to find out.
        SDL_Surface* surface = path.empty() ? nullptr : IMG_Load(path.c_str());
        if (!surface || surface->w <= 0 || surface->h <= 0) {
            MissingAssets::note(MissingAssets::Kind::Picture, path);
            log::engine("Texture2D: cannot load image '%s': %s", path.c_str(),
                        surface ? "empty image" : IMG_GetError());
            if (surface) SDL_FreeSurface(surface);
            return nullptr;
        }
        width = surface->w;
        height = surface->h;
        SDL_FreeSurface(surface);
    }
    auto* texture = new Texture2D();
    texture->_path = path;
    texture->_width = width;
    texture->_height = height;
    texture->autorelease();
    return texture;
}

const std::vector<unsigned char>& Texture2D::getPixelsRGBA() const {
    if (_decoded) return _pixels;
    _decoded = true;
    SDL_Surface* surface = decodeRGBA(_path);
    if (!surface) {
        log::engine("Texture2D: cannot decode '%s': %s", _path.c_str(), IMG_GetError());
        return _pixels;
    }
    if (surface->w != _width || surface->h != _height) {
        // The file changed under us; pixels of another size would not match our frames.
        log::engine("Texture2D: '%s' is now %dx%d, expected %dx%d", _path.c_str(), surface->w, surface->h,
                    _width, _height);
        SDL_FreeSurface(surface);
        return _pixels;
    }
    const auto rowBytes = static_cast<std::size_t>(surface->w) * 4;
    _pixels.resize(rowBytes * static_cast<std::size_t>(surface->h));
    if (SDL_LockSurface(surface) == 0) {
        const auto* src = static_cast<const unsigned char*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(_pixels.data() + rowBytes * static_cast<std::size_t>(y),
                        src + static_cast<std::ptrdiff_t>(y) * surface->pitch, rowBytes);
        SDL_UnlockSurface(surface);
    } else {
        _pixels.clear();
    }
    SDL_FreeSurface(surface);
    return _pixels;
}

bool Texture2D::adoptPixelsRGBA(std::vector<unsigned char>&& pixels) {
    if (_decoded || pixels.size() != static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4)
        return false;
    _pixels = std::move(pixels);
    _decoded = true;
    return true;
}

}  // namespace engine
