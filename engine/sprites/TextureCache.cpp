/*
 * Maps resolved paths to entries holding a texture, its file's stamp and a serial number. addImage
 * answers from an entry while the stamp matches and otherwise loads again, keeping a failure as an
 * entry with a null texture. One counter supplies both the serials and the generation, so loads
 * and removals move it forward.
 */
#include "sprites/TextureCache.h"

#include <algorithm>
#include <filesystem>

#include "base/FileUtils.h"
#include "sprites/Texture2D.h"

namespace engine {

namespace {
TextureCache* g_cache = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!g_cache) g_cache = new TextureCache();
    return g_cache;
}

void TextureCache::destroyInstance() {
    delete g_cache;
    g_cache = nullptr;
}

TextureCache::~TextureCache() = default;

TextureCache::Stamp TextureCache::stampOf(const std::string& fullPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    Stamp stamp;
    // A missing file yields the default stamp, which equals itself, so a remembered failure keeps
    // matching until the file appears.
    if (fullPath.empty() || !fs::is_regular_file(fullPath, ec)) return stamp;
    auto size = fs::file_size(fullPath, ec);
    if (ec) return stamp;
    auto mtime = fs::last_write_time(fullPath, ec);
    if (ec) return stamp;
    stamp.size = static_cast<std::int64_t>(size);
    stamp.mtime = static_cast<std::int64_t>(mtime.time_since_epoch().count());
    return stamp;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    Stamp stamp = stampOf(full);
    auto it = _textures.find(full);
    // A match may hold null, the remembered failure. The stamp was taken before loading, so a file
    // rewritten during the load mismatches next time and is read again.
    if (it != _textures.end() && it->second.stamp == stamp) return it->second.texture.get();

    Entry entry;
    entry.stamp = stamp;
    entry.serial = ++_generation;
    entry.texture = Texture2D::create(full);
    if (!entry.texture && full.empty()) return nullptr;  // nothing to remember a failure under
    // Taken before the move below empties entry.texture.
    Texture2D* texture = entry.texture.get();
    _textures[full] = std::move(entry);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = _textures.find(FileUtils::getInstance().fullPathForFilename(path));
    return it == _textures.end() ? nullptr : it->second.texture.get();
}

void TextureCache::removeTextureForKey(const std::string& path) {
    if (_textures.erase(FileUtils::getInstance().fullPathForFilename(path))) ++_generation;
}

void TextureCache::removeAllTextures() {
    _textures.clear();
    ++_generation;
}

std::vector<Texture2D*> TextureCache::texturesInLoadOrder() const {
    std::vector<const Entry*> entries;
    for (const auto& [key, entry] : _textures)
        if (entry.texture) entries.push_back(&entry);
    // The map has no useful order; serials are unique and grow with each load.
    std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
    std::vector<Texture2D*> out;
    out.reserve(entries.size());
    for (const Entry* e : entries) out.push_back(e->texture.get());
    return out;
}

std::size_t TextureCache::textureCount() const {
    std::size_t n = 0;
    for (const auto& [key, entry] : _textures)
        if (entry.texture) ++n;
    return n;
}

}  // namespace engine
