#include "ads/PromoPicture.h"

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "ads/PromoPictureDecoder.h"
#include "base/Ref.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"

using namespace engine;

namespace {

// libpng's own reader: safe on any thread, where SDL's shared error state is not.
// With no `out`, the header alone (no pixel is read); with one, a picture over the cap is
// refused before any pixel is read.
bool readPng(const std::string& path, int maxSideAllowed, PromoPicture::Info& info, std::vector<unsigned char>* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    info = PromoPicture::Info{static_cast<int>(std::min<png_uint_32>(image.width, 0x7fffffff)),
                              static_cast<int>(std::min<png_uint_32>(image.height, 0x7fffffff))};
    if (!out || info.width > maxSideAllowed || info.height > maxSideAllowed) {
        png_image_free(&image);
        return !out;
    }
    image.format = PNG_FORMAT_RGBA;
    out->assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, out->data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!ok) out->clear();
    return ok;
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
    Info info;
    if (!readPng(path, 0, info, nullptr)) return std::nullopt;
    return info;
}

std::optional<PromoPicture::Info> PromoPicture::inspect(const std::string& path, int maxSideAllowed) {
    // The header's size is checked against the cap before any pixel is read; the decode
    // then proves the picture whole.
    Info info;
    std::vector<unsigned char> pixels;
    if (!readPng(path, maxSideAllowed, info, &pixels)) return std::nullopt;
    return info;
}

bool PromoPicture::decode(const std::string& path, const Info& info, std::vector<unsigned char>& out) {
    Info found;
    return readPng(path, std::max(info.width, info.height), found, &out) && found.width == info.width &&
           found.height == info.height;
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

