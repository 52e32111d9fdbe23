#include "support/FixturePack.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/Director.h"
#include "base/FileUtils.h"
#include "base/Ref.h"
#include "sprites/SpriteFrameCache.h"
#include "sprites/TextureCache.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr int kPadding = 1;  // keeps neighbouring frames from touching

bool makeParent(const std::string& path) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return true;
    fs::create_directories(parent, ec);
    return fs::is_directory(parent, ec);
}

// Sheet pixels as stored in the PNG: R, G, B, A bytes.
SDL_Surface* newSurface(int width, int height) {
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
}

bool fill(SDL_Surface* surface, const SDL_Rect& rect, unsigned rgb) {
    Uint32 pixel = SDL_MapRGBA(surface->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                               static_cast<Uint8>(rgb), 255);
    return SDL_FillRect(surface, &rect, pixel) == 0;
}

bool save(SDL_Surface* surface, const std::string& path) {
    bool ok = makeParent(path) && IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string withSlash(const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir : dir + '/';
}

}  // namespace

unsigned fixtureFrameColor(std::size_t index) {
    // Odd multipliers walk every byte value before repeating: 256 distinct colours.
    auto i = static_cast<unsigned>(index);
    unsigned r = (40 + 53 * i) & 0xFF, g = (200 + 97 * i) & 0xFF, b = (90 + 29 * i) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

std::string writeFixturePack(const std::string& assetRoot, const std::string& packName,
                             const std::vector<FixtureFrame>& frames) {
    const std::string base = withSlash(assetRoot) + "tpack/" + packName;
    const std::string sheetName = fs::path(base + ".png").filename().string();

    // Shelves of frames in a sheet about as wide as high, as real packs are, so a pack
    // of many frames stays within the sides a texture may have.
    double area = 0.0;
    int widest = 1;
    for (const FixtureFrame& f : frames) {
        area += static_cast<double>(f.width + kPadding) * (f.height + kPadding);
        widest = std::max(widest, f.width + 2 * kPadding);
    }
    const int kSheetWidth = std::max(widest, std::min(8192, static_cast<int>(std::ceil(std::sqrt(area * 1.25)))));
    std::vector<SDL_Point> at(frames.size());
    int sheetW = 1, sheetH = 1;
    {
        int x = kPadding, y = kPadding, shelf = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const FixtureFrame& f = frames[i];
            if (f.width <= 0 || f.height <= 0) return "";
            if (x > kPadding && x + f.width + kPadding > kSheetWidth) {
                x = kPadding;
                y += shelf + kPadding;
                shelf = 0;
            }
            at[i] = SDL_Point{x, y};
            x += f.width + kPadding;
            shelf = std::max(shelf, f.height);
            sheetW = std::max(sheetW, x);
            sheetH = std::max(sheetH, y + shelf + kPadding);
        }
    }
    SDL_Surface* sheet = newSurface(sheetW, sheetH);
    if (!sheet) return "";
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0, 0, 0, 0));

    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FixtureFrame& f = frames[i];
        const int x = at[i].x, y = at[i].y;
        if (!fill(sheet, SDL_Rect{x, y, f.width, f.height}, fixtureFrameColor(i))) {
            SDL_FreeSurface(sheet);
            return "";
        }
        plist << "<key>" << xmlEscape(f.name) << "</key>\n<dict>\n"
              << "<key>frame</key><string>{{" << x << ',' << y << "},{" << f.width << ',' << f.height
              << "}}</string>\n"
              << "<key>offset</key><string>{0,0}</string>\n"
              << "<key>rotated</key><false/>\n"
              << "<key>sourceColorRect</key><string>{{0,0},{" << f.width << ',' << f.height << "}}</string>\n"
              << "<key>sourceSize</key><string>{" << f.width << ',' << f.height << "}</string>\n"
              << "</dict>\n";
    }
    plist << "</dict>\n<key>metadata</key>\n<dict>\n"
          << "<key>format</key><integer>2</integer>\n"
          << "<key>realTextureFileName</key><string>" << xmlEscape(sheetName) << "</string>\n"
          << "<key>size</key><string>{" << sheetW << ',' << sheetH << "}</string>\n"
          << "<key>textureFileName</key><string>" << xmlEscape(sheetName) << "</string>\n"
          << "</dict>\n</dict>\n</plist>\n";

    if (!save(sheet, base + ".png")) return "";
    std::ofstream out(base + ".plist", std::ios::binary | std::ios::trunc);
    out << plist.str();
    out.close();
    return out ? base + ".plist" : "";
}

bool writeFixturePng(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    SDL_Surface* surface = newSurface(width, height);
    if (!surface) return false;
    if (!fill(surface, SDL_Rect{0, 0, width, height}, fixtureFrameColor(static_cast<std::size_t>(width + height)))) {
        SDL_FreeSurface(surface);
        return false;
    }
    return save(surface, path);
}

TempDir::TempDir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "engine-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern + '/';
}

TempDir::~TempDir() {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
}

namespace {
void resetEngine() {
    engine::Director::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    // Without a director nothing drained the pool: objects a test made would look leaked.
    engine::AutoreleasePool::instance().drain();
}
}  // namespace

ScopedAssets::ScopedAssets() : previousRoot(engine::FileUtils::getInstance().getAssetRoot()) {
    resetEngine();
    engine::FileUtils::getInstance().setAssetRoot(dir.path);
}

ScopedAssets::~ScopedAssets() {
    resetEngine();
    engine::FileUtils::getInstance().setAssetRoot(previousRoot);
}

}  // namespace testsupport
