#pragma once
// Textures by full path. A cached texture is reused only while its file keeps the size
// and modification time it had when loaded, so a picture downloaded again shows anew.
// Main thread only, like the scene graph that uses it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "sprites/Texture2D.h"

namespace engine {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Relative paths resolve under the asset root. nullptr when the file cannot be loaded;
    // a failing file is not retried (nor logged again) until it changes on disk.
    Texture2D* addImage(const std::string& path);
    // The cached texture, without looking at the file.
    Texture2D* getTextureForKey(const std::string& path) const;
    // Drops the cache's reference; sprites using the texture keep theirs.
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    // Textures held (failed files are remembered but not counted).
    std::size_t textureCount() const;
    // Each texture held, in the order they were loaded; and a number that changes
    // whenever the set of them does.
    std::vector<Texture2D*> texturesInLoadOrder() const;
    std::uint64_t generation() const { return _generation; }

private:
    TextureCache() = default;
    ~TextureCache();

    // What the file looked like when we read it; size -1 means it was missing.
    struct Stamp {
        std::int64_t size = -1;
        std::int64_t mtime = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::string& fullPath);

    struct Entry {
        RefPtr<Texture2D> texture;  // null: the file failed to load
        Stamp stamp;
        std::uint64_t serial = 0;
    };
    std::unordered_map<std::string, Entry> _textures;
    std::uint64_t _generation = 0;
};

}  // namespace engine
