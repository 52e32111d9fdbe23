#pragma once
// The text atlas that goes with a skeleton: page images, each followed by the regions
// packed into it. A page starts after a blank line (or at the top) with the image's file
// name, relative to the atlas; "key: value" lines after it describe the page until the
// first region name, then the region last named. Regions are read in the older layout
// (xy, size, orig, offset) and the newer one (bounds, offsets); unknown keys are skipped.
//
// A region's rect is in page pixels from the top-left and has the picture's own width and
// height. A rotated region lies in the page a quarter turn clockwise, covering
// rect.size.height x rect.size.width pixels, the same convention as SpriteFrame.

#include <cstddef>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace engine {

class Texture2D;

struct AtlasPage {
    std::string name;  // as written: a file name relative to the atlas file
    Size size;         // from the page's "size" line; zero when it has none
    RefPtr<Texture2D> texture;  // set by Atlas::loadTextures
};

struct AtlasRegion {
    std::string name;
    std::size_t page = 0;
    Rect rect;
    bool rotated = false;
    // The untrimmed picture's size, and where the packed (trimmed) picture's bottom-left
    // corner sits in it, pixels with y up. Untrimmed regions have rect.size and (0, 0).
    Size originalSize;
    Vec2 offset;
    int index = -1;  // frame number of an image sequence, -1 for a single picture
};

class Atlas {
public:
    // Replaces what the atlas held. False with a reason in `error` (the atlas is then empty).
    bool parse(const std::string& text, std::string& error);
    // Loads every page through the texture cache from `directory` (ending in '/', or empty)
    // plus the page's name. False with a reason naming the first page that failed.
    bool loadTextures(const std::string& directory, std::string& error);

    // The region of that name; of an image sequence, the lowest index.
    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<AtlasPage>& pages() const { return _pages; }
    const std::vector<AtlasRegion>& regions() const { return _regions; }
    Texture2D* textureOf(const AtlasRegion& region) const;

private:
    std::vector<AtlasPage> _pages;
    std::vector<AtlasRegion> _regions;
};

}  // namespace engine
