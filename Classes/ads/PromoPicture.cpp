#include "ads/PromoPicture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "ads/PromoPictureDecoder.h"
#include "base/Ref.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"

using namespace engine;

namespace {

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

std::optional<PromoPicture::Info> pngSize(std::ifstream& in) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[24];
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t w = be32(header + 16);
    const std::uint32_t h = be32(header + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return PromoPicture::Info{static_cast<int>(w), static_cast<int>(h)};
}

// The first start-of-frame segment's size; segments before it are skipped by their length.
std::optional<PromoPicture::Info> jpegSize(std::ifstream& in) {
    in.seekg(0);
    unsigned char soi[2];
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    // A header larger than this is no picture the service sends.
    constexpr int kMaxSegments = 256;
    for (int i = 0; i < kMaxSegments; ++i) {
        int c = in.get();
        if (c != 0xFF) return std::nullopt;
        while (c == 0xFF) c = in.get();
        if (c == EOF) return std::nullopt;
        const int marker = c;
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
        unsigned char len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2)) return std::nullopt;
        const int length = (len[0] << 8) | len[1];
        if (length < 2) return std::nullopt;
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            unsigned char sof[5];
            if (length < 7 || !in.read(reinterpret_cast<char*>(sof), 5)) return std::nullopt;
            const int h = (sof[1] << 8) | sof[2];
            const int w = (sof[3] << 8) | sof[4];
            if (w == 0 || h == 0) return std::nullopt;
            return PromoPicture::Info{w, h};
        }
        in.seekg(length - 2, std::ios::cur);
        if (!in) return std::nullopt;
    }
    return std::nullopt;
}

struct Stamp {
    std::int64_t size = -1;
    std::int64_t mtime = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    Stamp stamp;
    if (!fs::is_regular_file(path, ec)) return stamp;
    const auto size = fs::file_size(path, ec);
    if (ec) return stamp;
    const auto mtime = fs::last_write_time(path, ec);
    if (ec) return stamp;
    stamp.size = static_cast<std::int64_t>(size);
    stamp.mtime = static_cast<std::int64_t>(mtime.time_since_epoch().count());
    return stamp;
}

struct Verdict {
    Stamp stamp;
    std::optional<PromoPicture::Info> info;
};

// Main thread only.
std::unordered_map<std::string, Verdict> g_verdicts;

struct Held {
    RefPtr<Texture2D> texture;
    std::int64_t pixels = 0;
};
std::unordered_map<std::string, Held> g_held;

}  // namespace

int PromoPicture::maxSide(Use use) {
    switch (use) {
        case Use::Icon: return kIconMaxSide;
        case Use::MapAd: return kMapAdMaxSide;
        case Use::ExitAd: return kExitAdMaxSide;
    }
    return kIconMaxSide;
}

std::optional<PromoPicture::Info> PromoPicture::readHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    if (auto png = pngSize(in)) return png;
    in.clear();
    return jpegSize(in);
}

std::optional<PromoPicture::Info> PromoPicture::inspect(const std::string& path, int maxSideAllowed) {
    const std::optional<Info> header = readHeader(path);
    if (!header || header->width > maxSideAllowed || header->height > maxSideAllowed) return std::nullopt;
    // The header alone can look right on a broken file: decode it, now that its size is known
    // to be bounded.
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return std::nullopt;
    const bool same = surface->w == header->width && surface->h == header->height;
    SDL_FreeSurface(surface);
    if (!same) return std::nullopt;
    return header;
}

std::optional<PromoPicture::Info> PromoPicture::inspectOnWorker(const std::string& path, int maxSideAllowed) {
    std::optional<Info> info = inspect(path, maxSideAllowed);
    SDL_TLSCleanup();
    return info;
}

void PromoPicture::remember(const std::string& path, const std::optional<Info>& info) {
    g_verdicts[path] = Verdict{stampOf(path), info};
}

std::optional<PromoPicture::Info> PromoPicture::usable(const std::string& path) {
    const Stamp stamp = stampOf(path);
    if (stamp.size < 1) return std::nullopt;
    auto it = g_verdicts.find(path);
    if (it != g_verdicts.end() && it->second.stamp == stamp) return it->second.info;
    // No download vouched for this file as it is now: look at it once here.
    std::optional<Info> info = inspect(path, kLargestSide);
    g_verdicts[path] = Verdict{stamp, info};
    return info;
}

void PromoPicture::forgetAll() {
    g_verdicts.clear();
    PromoPictureDecoder::forgetAll();
    releaseUnused();
}

void PromoPicture::releaseUnused() {
    TextureCache* cache = TextureCache::getInstance();
    for (auto it = g_held.begin(); it != g_held.end();) {
        Texture2D* texture = it->second.texture.get();
        const bool cached = cache->getTextureForKey(it->first) == texture;
        // Only our reference (and the cache's) left: nothing draws it.
        if (texture->getReferenceCount() <= (cached ? 2u : 1u)) {
            if (cached) cache->removeTextureForKey(it->first);
            it = g_held.erase(it);
        } else {
            ++it;
        }
    }
}

std::int64_t PromoPicture::heldPixels() {
    std::int64_t total = 0;
    for (const auto& [path, held] : g_held) total += held.pixels;
    return total;
}

Texture2D* PromoPicture::texture(const std::string& path, const Info& info) {
    auto it = g_held.find(path);
    if (it != g_held.end()) {
        Texture2D* texture = TextureCache::getInstance()->addImage(path);
        if (texture == it->second.texture.get()) return texture;
        // The file changed: the old texture is no longer this picture.
        g_held.erase(it);
    }
    if (heldPixels() + info.pixels() > kBudgetPixels) releaseUnused();
    if (heldPixels() + info.pixels() > kBudgetPixels) return nullptr;
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    // The file must still be the picture that was checked.
    if (!texture || texture->getPixelsWide() != info.width || texture->getPixelsHigh() != info.height) return nullptr;
    g_held[path] = Held{texture, info.pixels()};
    return texture;
}

