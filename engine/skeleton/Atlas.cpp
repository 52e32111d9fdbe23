/*
 * Reads a text atlas into pages and regions, then attaches textures to the pages. parse goes line
 * by line and carries two pieces of state: whether the next name starts a page, and the region
 * still being collected. A region is stored when a new name, a blank line or the end of the text
 * closes it, which lets its properties come in any order. loadTextures must follow a successful
 * parse before textureOf can return a texture, and a new parse drops the old pages with their
 * textures.
 */
#include "skeleton/Atlas.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"

namespace engine {

namespace {

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Comma-separated numbers; nullopt when any of them is not one or the count is wrong.
std::optional<std::vector<float>> numbers(std::string_view value, std::size_t count) {
    std::vector<float> out;
    while (true) {
        std::size_t comma = value.find(',');
        // Copied into a string because strtof needs a terminating zero, which a view into the
        // middle of the text does not have.
        std::string item(trim(value.substr(0, comma)));
        // Catches an empty value as well as stray commas: "1,,2" and "1,2," both fail here.
        if (item.empty()) return std::nullopt;
        char* end = nullptr;
        errno = 0;
        float f = std::strtof(item.c_str(), &end);
        // The end check rejects trailing text such as "12px", errno catches values out of float
        // range, and isfinite turns away "inf" and "nan", which strtof accepts.
        if (errno != 0 || end != item.c_str() + item.size() || !std::isfinite(f)) return std::nullopt;
        out.push_back(f);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    if (out.size() != count) return std::nullopt;
    return out;
}

// What a region's lines said, checked once its last line is read.
struct PendingRegion {
    AtlasRegion region;
    std::optional<Vec2> xy;
    std::optional<Size> size;
    std::optional<Size> orig;
    std::optional<Vec2> offset;
};

}  // namespace

bool Atlas::parse(const std::string& text, std::string& error) {
    _pages.clear();
    _regions.clear();
    auto fail = [&](std::size_t line, const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why;
        _pages.clear();
        _regions.clear();
        return false;
    };

    std::optional<PendingRegion> pending;
    std::size_t pendingLine = 0;
    auto finishRegion = [&]() -> bool {
        // Nothing pending counts as success, so callers can run this at any boundary without
        // checking first.
        if (!pending) return true;
        PendingRegion& p = *pending;
        if (!p.xy || !p.size) return false;
        if (p.size->width < 0.f || p.size->height < 0.f) return false;
        p.region.rect = Rect(*p.xy, *p.size);
        // A region without trimming data is its own original: a size of 30 x 40 gives an original
        // size of 30 x 40 and a zero offset.
        p.region.originalSize = p.orig ? *p.orig : *p.size;
        p.region.offset = p.offset ? *p.offset : Vec2::ZERO;
        _regions.push_back(std::move(p.region));
        pending.reset();
        return true;
    };

    bool expectPage = true;
    std::size_t lineNo = 0;
    std::string_view rest(text);
    while (!rest.empty()) {
        ++lineNo;
        std::size_t nl = rest.find('\n');
        std::string_view line = trim(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);

        if (line.empty()) {
            // The error points at the line with the region's name, since the current line is
            // merely where the gap was noticed.
            if (!finishRegion()) return fail(pendingLine, "region without position and size");
            expectPage = true;
            continue;
        }
        std::size_t colon = line.find(':');
        // A line without a colon is a name. The first one after a blank line or at the top is a
        // page, and later ones are regions until the next blank line.
        if (colon == std::string_view::npos) {
            if (!finishRegion()) return fail(pendingLine, "region without position and size");
            if (expectPage) {
                _pages.push_back(AtlasPage{std::string(line), Size::ZERO, nullptr});
                expectPage = false;
            } else {
                pending.emplace();
                pending->region.name = std::string(line);
                // expectPage is cleared only after a page is added, so _pages is not empty here
                // and the subtraction cannot wrap.
                pending->region.page = _pages.size() - 1;
                pendingLine = lineNo;
            }
            continue;
        }
        if (expectPage) return fail(lineNo, "a property before any page name");

        std::string_view key = trim(line.substr(0, colon));
        std::string_view value = trim(line.substr(colon + 1));
        auto bad = [&]() { return fail(lineNo, "bad value for \"" + std::string(key) + "\""); };

        if (!pending) {
            // Page properties: only the size matters here; format, filter and repeat are the
            // renderer's business and read from the image itself.
            if (key == "size") {
                auto v = numbers(value, 2);
                if (!v) return bad();
                // With no region pending and expectPage false, the last page is the one these
                // properties describe.
                _pages.back().size = Size((*v)[0], (*v)[1]);
            }
            continue;
        }

        PendingRegion& p = *pending;
        if (key == "rotate") {
            if (value == "true" || value == "90") {
                p.region.rotated = true;
            } else if (value == "false" || value == "0") {
                p.region.rotated = false;
            } else {
                return bad();
            }
        } else if (key == "xy") {
            auto v = numbers(value, 2);
            if (!v) return bad();
            p.xy = Vec2((*v)[0], (*v)[1]);
        } else if (key == "size") {
            auto v = numbers(value, 2);
            if (!v) return bad();
            p.size = Size((*v)[0], (*v)[1]);
        } else if (key == "bounds") {
            auto v = numbers(value, 4);
            if (!v) return bad();
            // "bounds: 2, 4, 30, 40" puts the region at (2, 4) with a size of 30 x 40, the same as
            // separate xy and size lines.
            p.xy = Vec2((*v)[0], (*v)[1]);
            p.size = Size((*v)[2], (*v)[3]);
        } else if (key == "orig") {
            auto v = numbers(value, 2);
            if (!v) return bad();
            p.orig = Size((*v)[0], (*v)[1]);
        } else if (key == "offset") {
            auto v = numbers(value, 2);
            if (!v) return bad();
            p.offset = Vec2((*v)[0], (*v)[1]);
        } else if (key == "offsets") {
            auto v = numbers(value, 4);
            if (!v) return bad();
            // The order is offset first, then original size: "offsets: 1, 2, 64, 64" gives (1, 2)
            // and 64 x 64.
            p.offset = Vec2((*v)[0], (*v)[1]);
            p.orig = Size((*v)[2], (*v)[3]);
        } else if (key == "index") {
            auto v = numbers(value, 1);
            // The limit keeps the cast within int range; a fraction is cut off, so 2.5 becomes 2.
            if (!v || std::fabs((*v)[0]) > 1e9f) return bad();
            p.region.index = static_cast<int>((*v)[0]);
        }
        // split, pad and the rest describe nine-patch use, which skeletons do not need.
    }
    // Text may end without a blank line, so the last region is closed here.
    if (!finishRegion()) return fail(pendingLine, "region without position and size");
    if (_pages.empty()) return fail(lineNo, "no page");
    return true;
}

bool Atlas::loadTextures(const std::string& directory, std::string& error) {
    for (AtlasPage& page : _pages) {
        // Pages before a failing one keep the textures they already received.
        page.texture = TextureCache::getInstance()->addImage(directory + page.name);
        if (!page.texture) {
            error = "cannot load page image " + page.name;
            return false;
        }
    }
    return true;
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    const AtlasRegion* best = nullptr;
    // The strict comparison keeps the first of equal indexes, and -1 beats frame 0. The pointer
    // refers into _regions, so another parse makes it invalid.
    for (const AtlasRegion& r : _regions)
        if (r.name == name && (!best || r.index < best->index)) best = &r;
    return best;
}

Texture2D* Atlas::textureOf(const AtlasRegion& region) const {
    // Null also covers a page whose texture has not been loaded.
    return region.page < _pages.size() ? _pages[region.page].texture.get() : nullptr;
}

}  // namespace engine
