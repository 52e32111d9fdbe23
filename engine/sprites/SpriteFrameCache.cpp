/*
 * Loads property lists of frame geometry and serves the frames by name. A load resolves the list's
 * path, parses every entry into a temporary vector, and registers the frames only if the whole
 * list was good. _frames answers lookups by name, while _lists remembers which frame objects each
 * list brought in; comparing the two by pointer tells whether a list is still intact and which
 * frames removal may take out. Removing a list also lets its sheet leave TextureCache when no
 * other loaded list uses it.
 */
#include "sprites/SpriteFrameCache.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "sprites/SpriteFrame.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"

namespace engine {

namespace {

SpriteFrameCache* g_frameCache = nullptr;

// ---- plist reading: a <dict> is a run of <key> elements each followed by its value.

pugi::xml_node dictValue(const pugi::xml_node& dict, const char* key) {
    // With pugixml's default parsing, blank text and comments make no nodes, so the next sibling
    // of a key is its value. The first match wins when a key is repeated.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string_view(k.child_value()) == key) return k.next_sibling();
    // An empty node tests false and gives empty nodes in turn, so callers can chain lookups
    // without checking each step.
    return {};
}

std::optional<std::string> asString(const pugi::xml_node& v) {
    if (!v || std::string_view(v.name()) != "string") return std::nullopt;
    // An empty string element gives an empty string, not nullopt; callers that need text check for
    // that themselves.
    return std::string(v.child_value());
}

std::optional<bool> asBool(const pugi::xml_node& v) {
    if (!v) return std::nullopt;
    std::string_view n = v.name();
    if (n == "true") return true;
    if (n == "false") return false;
    if (n == "integer") return std::atoi(v.child_value()) != 0;
    return std::nullopt;
}

std::optional<float> asNumber(const pugi::xml_node& v) {
    if (!v) return std::nullopt;
    std::string_view n = v.name();
    if (n != "integer" && n != "real" && n != "string") return std::nullopt;
    const char* text = v.child_value();
    char* end = nullptr;
    float value = std::strtof(text, &end);
    // strtof accepts "inf" and "nan", so those are turned away here along with text that holds no
    // number.
    if (end == text || !std::isfinite(value)) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Only trailing blanks may follow the number: "12 " reads as 12, while "12px" gives nothing.
    if (*end != '\0') return std::nullopt;
    return value;
}

// The numbers of "{{x,y},{w,h}}" or "{x,y}" in order; braces, commas and blanks only
// separate them. Nothing when the text has anything else or not `count` numbers.
bool parseNumbers(const std::string& text, std::size_t count, float* out) {
    // For count 4, "{{2,4},{30,20}}" fills `out` with 2, 4, 30, 20. The nesting of the braces is
    // not checked.
    std::size_t found = 0;
    const char* p = text.c_str();
    while (*p) {
        char c = *p;
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float value = std::strtof(p, &end);
        // The found == count test comes before the write, so a surplus number fails instead of
        // running past the end of `out`.
        if (end == p || !std::isfinite(value) || found == count) return false;
        out[found++] = value;
        p = end;
    }
    return found == count;
}

std::optional<Rect> asRect(const pugi::xml_node& v) {
    auto s = asString(v);
    float n[4];
    if (!s || !parseNumbers(*s, 4, n)) return std::nullopt;
    return Rect(n[0], n[1], n[2], n[3]);
}

std::optional<Vec2> asPoint(const pugi::xml_node& v) {
    auto s = asString(v);
    float n[2];
    if (!s || !parseNumbers(*s, 2, n)) return std::nullopt;
    return Vec2(n[0], n[1]);
}

std::optional<Size> asSize(const pugi::xml_node& v) {
    auto s = asString(v);
    float n[2];
    if (!s || !parseNumbers(*s, 2, n)) return std::nullopt;
    return Size(n[0], n[1]);
}

// What readFrame gathers from any of the key sets. Rotation and offset keep these defaults when
// their keys are absent.
struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// An optional key must, when present, hold a value of the right kind.
template <class T, class F>
bool optionalKey(const pugi::xml_node& dict, const char* key, F read, T& out) {
    pugi::xml_node v = dictValue(dict, key);
    // An absent key leaves `out` as the caller set it, which is how defaults survive; a value of
    // the wrong kind fails without touching `out`.
    if (!v) return true;
    auto value = read(v);
    if (!value) return false;
    out = *value;
    return true;
}

// Geometry of one frame entry, whichever key set the packer used; false with an error
// text when the entry cannot be read.
bool readFrame(const pugi::xml_node& dict, FrameGeometry& g, std::string& error) {
    auto fail = [&error](const char* why) {
        error = why;
        return false;
    };
    // The key that holds the rectangle decides the format. The tests run in order, so an entry
    // with both textureRect and frame is read as format 3.
    if (dictValue(dict, "textureRect")) {  // format 3
        auto rect = asRect(dictValue(dict, "textureRect"));
        if (!rect) return fail("bad textureRect");
        g.rect = *rect;
        // Set before the optional keys are read, so an entry without spriteSourceSize counts as
        // untrimmed.
        g.originalSize = rect->size;
        if (!optionalKey(dict, "textureRotated", asBool, g.rotated) ||
            !optionalKey(dict, "spriteOffset", asPoint, g.offset) ||
            !optionalKey(dict, "spriteSourceSize", asSize, g.originalSize))
            return fail("bad textureRotated, spriteOffset or spriteSourceSize");
        if (pugi::xml_node aliases = dictValue(dict, "aliases")) {
            if (std::string_view(aliases.name()) != "array") return fail("bad aliases");
            for (pugi::xml_node a = aliases.first_child(); a; a = a.next_sibling()) {
                auto alias = asString(a);
                if (!alias || alias->empty()) return fail("bad alias");
                g.aliases.push_back(*alias);
            }
        }
    } else if (dictValue(dict, "frame")) {  // formats 1 and 2 (and 0 files written with these keys)
        auto rect = asRect(dictValue(dict, "frame"));
        if (!rect) return fail("bad frame");
        g.rect = *rect;
        g.originalSize = rect->size;
        if (!optionalKey(dict, "rotated", asBool, g.rotated) || !optionalKey(dict, "offset", asPoint, g.offset) ||
            !optionalKey(dict, "sourceSize", asSize, g.originalSize))
            return fail("bad rotated, offset or sourceSize");
        // Read only to check that it is well formed; the value is dropped, since the offset
        // already places the trimmed picture.
        Rect colorRect;
        if (!optionalKey(dict, "sourceColorRect", asRect, colorRect)) return fail("bad sourceColorRect");
    } else if (dictValue(dict, "x")) {  // format 0: plain numbers
        auto x = asNumber(dictValue(dict, "x"));
        auto y = asNumber(dictValue(dict, "y"));
        auto w = asNumber(dictValue(dict, "width"));
        auto h = asNumber(dictValue(dict, "height"));
        if (!x || !y || !w || !h) return fail("bad x, y, width or height");
        g.rect = Rect(*x, *y, *w, *h);
        g.originalSize = g.rect.size;
        if (!optionalKey(dict, "offsetX", asNumber, g.offset.x) ||
            !optionalKey(dict, "offsetY", asNumber, g.offset.y) ||
            !optionalKey(dict, "originalWidth", asNumber, g.originalSize.width) ||
            !optionalKey(dict, "originalHeight", asNumber, g.originalSize.height))
            return fail("bad offset or original size");
        // Format 0 sizes may carry a minus sign: an originalWidth of -64 becomes 64 here, before
        // the negative check below could reject it.
        g.originalSize = Size(std::fabs(g.originalSize.width), std::fabs(g.originalSize.height));
    } else {
        return fail("no frame rectangle");
    }
    if (g.rect.size.width < 0 || g.rect.size.height < 0 || g.rect.origin.x < 0 || g.rect.origin.y < 0 ||
        g.originalSize.width < 0 || g.originalSize.height < 0)
        return fail("negative position or size");
    return true;
}

std::string directoryOf(const std::string& path) {
    // The slash is kept so that a file name can be appended: "ui/menu.plist" gives "ui/", and
    // "menu.plist" gives an empty string.
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_frameCache) g_frameCache = new SpriteFrameCache();
    return g_frameCache;
}

void SpriteFrameCache::destroyInstance() {
    delete g_frameCache;
    // Cleared so that a later getInstance builds a new, empty cache.
    g_frameCache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() = default;

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { addSpriteFramesWithFile(plist, ""); }

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The resolved path is the key in _lists, so loading, querying and removing must all resolve
    // the name the same way.
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    if (isLoadedAndIntact(full)) return;
    // Parsing fills a local vector, so a list that fails halfway leaves both maps as they were.
    std::vector<ParsedFrame> parsed;
    if (!parseList(full, textureFile, parsed)) return;
    addParsed(full, std::move(parsed));
}

bool SpriteFrameCache::parseList(const std::string& plistPath, const std::string& textureFile,
                                 std::vector<ParsedFrame>& out) {
    std::string data = FileUtils::getInstance().getStringFromFile(plistPath);
    if (data.empty()) {
        log::engine("SpriteFrameCache: cannot read '%s'", plistPath.c_str());
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size());
    if (!parsed) {
        log::engine("SpriteFrameCache: '%s' is not XML: %s at byte %td", plistPath.c_str(), parsed.description(),
                    parsed.offset);
        return false;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = dictValue(root, "frames");
    if (!root || !frames || std::string_view(frames.name()) != "dict") {
        log::engine("SpriteFrameCache: '%s' has no frames dictionary", plistPath.c_str());
        return false;
    }
    pugi::xml_node metadata = dictValue(root, "metadata");

    std::string texturePath;
    if (!textureFile.empty()) {
        texturePath = FileUtils::getInstance().fullPathForFilename(textureFile);
    } else {
        // textureFileName is tried first, and realTextureFileName only when that is absent or
        // empty. A relative name is taken from the list's folder: "ui/menu.plist" naming
        // "menu.png" gives "ui/menu.png".
        auto name = asString(dictValue(metadata, "textureFileName"));
        if (!name || name->empty()) name = asString(dictValue(metadata, "realTextureFileName"));
        if (name && !name->empty()) {
            texturePath = FileUtils::getInstance().isAbsolutePath(*name) ? *name : directoryOf(plistPath) + *name;
        } else {
            // No sheet named: by convention it is the list's own name with .png.
            auto dot = plistPath.find_last_of('.');
            auto slash = plistPath.find_last_of('/');
            // A dot before the last slash belongs to a folder, not an extension: "packs.v2/menu"
            // becomes "packs.v2/menu.png", while "ui/menu.plist" becomes "ui/menu.png".
            texturePath = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                              ? plistPath + ".png"
                              : plistPath.substr(0, dot) + ".png";
        }
    }
    // The sheet is loaded before any entry is read, because its pixel size bounds the rectangles
    // below.
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log::engine("SpriteFrameCache: '%s' needs sheet '%s', which cannot be loaded", plistPath.c_str(),
                    texturePath.c_str());
        return false;
    }

    const float sheetW = static_cast<float>(texture->getPixelsWide());
    const float sheetH = static_cast<float>(texture->getPixelsHigh());
    // Maps a name to its position in `out`, so a repeated name replaces the earlier frame in place
    // and `out` holds each name once.
    std::unordered_map<std::string, std::size_t> index;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        std::string name = key.child_value();
        pugi::xml_node entry = key.next_sibling();
        std::string error;
        FrameGeometry g;
        bool ok = false;
        if (name.empty())
            error = "empty frame name";
        else if (!entry || std::string_view(entry.name()) != "dict")
            error = "entry is not a dictionary";
        else
            ok = readFrame(entry, g, error);
        if (ok) {
            // Rotated pictures occupy the transposed rectangle in the sheet.
            float w = g.rotated ? g.rect.size.height : g.rect.size.width;
            float h = g.rotated ? g.rect.size.width : g.rect.size.height;
            // In a sheet 128 wide, a 30x50 picture at x = 90 fits upright (90 + 30 = 120), but
            // rotated it needs 50 columns and 140 is too far.
            if (g.rect.origin.x + w > sheetW || g.rect.origin.y + h > sheetH) {
                error = "rectangle outside the sheet";
                ok = false;
            }
        }
        if (!ok) {
            log::engine("SpriteFrameCache: '%s' frame '%s': %s; nothing loaded", plistPath.c_str(), name.c_str(),
                        error.c_str());
            // One bad entry fails the whole list, so frames already collected are dropped.
            out.clear();
            return false;
        }
        RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, g.rect, g.rotated, g.offset, g.originalSize);
        // Aliases share this one frame object, so getName gives the main name even when the frame
        // was looked up by an alias.
        frame->setName(name);
        // A name given twice keeps its last entry, as registering them in turn would.
        auto put = [&](const std::string& n) {
            auto at = index.find(n);
            if (at != index.end()) {
                out[at->second].frame = frame;
            } else {
                index.emplace(n, out.size());
                out.push_back({n, frame});
            }
        };
        put(name);
        for (const std::string& alias : g.aliases) put(alias);
    }
    return true;
}

void SpriteFrameCache::addParsed(const std::string& plistPath, std::vector<ParsedFrame>&& parsed) {
    for (const ParsedFrame& p : parsed) _frames[p.name] = p.frame;
    // Moved only after the loop above has read it. The list keeps its own references, so its
    // frames stay comparable by pointer after a name in _frames is replaced or removed.
    _lists[plistPath] = std::move(parsed);
}

bool SpriteFrameCache::isLoadedAndIntact(const std::string& plistPath) const {
    auto list = _lists.find(plistPath);
    if (list == _lists.end()) return false;
    for (const ParsedFrame& p : list->second) {
        auto it = _frames.find(p.name);
        // Same name but another frame object counts as not intact, which makes the next load read
        // the list again.
        if (it == _frames.end() || it->second != p.frame) return false;
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    // Asks only whether the list is recorded; it stays true after some of its frames were replaced
    // or removed, unlike isLoadedAndIntact.
    return _lists.count(FileUtils::getInstance().fullPathForFilename(plist)) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto list = _lists.find(FileUtils::getInstance().fullPathForFilename(plist));
    if (list == _lists.end()) return;
    for (const ParsedFrame& p : list->second) {
        auto it = _frames.find(p.name);
        if (it != _frames.end() && it->second == p.frame) _frames.erase(it);
    }
    // These references keep the textures alive once the list and its frames are let go below.
    // Frames from one parse share one texture, so comparing with the last entry is enough to avoid
    // repeats.
    std::vector<RefPtr<Texture2D>> sheets;
    for (const ParsedFrame& p : list->second)
        if (Texture2D* t = p.frame->getTexture(); t && (sheets.empty() || sheets.back().get() != t))
            sheets.emplace_back(t);
    // Has to come before the sheetInUse calls, or this list would count as a user of its own
    // sheet.
    _lists.erase(list);
    // The sheet leaves the texture cache with its last list, so that its pixels go once
    // the sprites showing it are gone (the cache would otherwise keep them for the run).
    for (const RefPtr<Texture2D>& sheet : sheets) {
        if (sheetInUse(sheet.get())) continue;
        TextureCache* cache = TextureCache::getInstance();
        // The key may by now stand for another texture, so the entry goes only if it is still this
        // sheet.
        if (cache->getTextureForKey(sheet->getPath()) == sheet.get()) cache->removeTextureForKey(sheet->getPath());
    }
}

bool SpriteFrameCache::sheetInUse(const Texture2D* sheet) const {
    // Only lists count here. A frame added singly through addSpriteFrame does not keep the sheet
    // in the texture cache, though it holds its own reference to the texture.
    for (const auto& [path, frames] : _lists)
        for (const ParsedFrame& p : frames)
            if (p.frame->getTexture() == sheet) return true;
    return false;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // A frame that already has a name keeps it, so the key it is found under can differ from
    // getName.
    if (frame->getName().empty()) frame->setName(name);
    _frames[name] = frame;
}

// The list that brought the frame in still records it, so that list is no longer intact and
// loading it again restores the name.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    // The pointer is borrowed from the cache; a caller that keeps it beyond the frame's removal
    // needs its own reference.
    return it == _frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() {
    // Both maps are cleared together, so every list can be loaded afresh. Sheets stay in the
    // texture cache, unlike with removeSpriteFramesFromFile.
    _frames.clear();
    _lists.clear();
}

}  // namespace engine
