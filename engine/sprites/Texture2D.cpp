#include "sprites/Texture2D.h"

#include "base/MissingAssets.h"
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "base/Log.h"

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

// Main thread only, like the textures themselves.
std::size_t g_pixelCopyBytes = 0;

}  // namespace

Texture2D::~Texture2D() { releasePixels(); }

std::size_t Texture2D::pixelCopyBytes() { return g_pixelCopyBytes; }

void Texture2D::releasePixels() const {
    g_pixelCopyBytes -= std::min(g_pixelCopyBytes, _pixels.size());
    std::vector<unsigned char>().swap(_pixels);
    _decoded = false;
}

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

bool Texture2D::decodeFile(const std::string& path, int width, int height, std::vector<unsigned char>& pixels) {
    pixels.clear();
    SDL_Surface* surface = decodeRGBA(path);
    if (!surface) {
        log::engine("Texture2D: cannot decode '%s': %s", path.c_str(), IMG_GetError());
        return false;
    }
    if (surface->w != width || surface->h != height) {
        // The file changed under us; pixels of another size would not match our frames.
        log::engine("Texture2D: '%s' is now %dx%d, expected %dx%d", path.c_str(), surface->w, surface->h, width,
                    height);
        SDL_FreeSurface(surface);
        return false;
    }
    const auto rowBytes = static_cast<std::size_t>(surface->w) * 4;
    bool ok = false;
    if (SDL_LockSurface(surface) == 0) {
        pixels.resize(rowBytes * static_cast<std::size_t>(surface->h));
        const auto* src = static_cast<const unsigned char*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(pixels.data() + rowBytes * static_cast<std::size_t>(y),
                        src + static_cast<std::ptrdiff_t>(y) * surface->pitch, rowBytes);
        SDL_UnlockSurface(surface);
        ok = true;
    }
    SDL_FreeSurface(surface);
    return ok;
}

const std::vector<unsigned char>& Texture2D::getPixelsRGBA() const {
    if (_decoded) return _pixels;
    _decoded = true;
    if (decodeFile(_path, _width, _height, _pixels)) g_pixelCopyBytes += _pixels.size();
    return _pixels;
}

}  // namespace engine
