/*
 * Draws a label's lines into a straight-alpha RGBA image. lookOf copies what affects the pixels
 * out of the label, and rasterizeLabel works from that copy alone: it takes a plain font, and a
 * second one for an outline, from a shared cache, sizes the canvas, then renders each line and
 * blends it in. Layout is worked out in design units and multiplied by the pixel scale only when a
 * line is placed. The font cache starts SDL_ttf on first use and shuts it down when it is
 * destroyed.
 */
#include "render/LabelRasterizer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "base/Log.h"

namespace engine {

namespace {

// Fonts per (file, point size, outline): an outline is a property of the open font, so
// outlined text needs its own. Main thread only, like the labels.
class RasterFonts {
public:
    static RasterFonts& instance() {
        static RasterFonts fonts;
        return fonts;
    }
    // The cache keeps ownership, so callers must not close the font. Null when SDL_ttf did not
    // start or the file cannot be opened.
    TTF_Font* open(const std::string& path, int pointSize, int outline) {
        if (!_initTried) {
            // Set before the attempt, so a failed start is logged once and later calls return null
            // without trying again.
            _initTried = true;
            _ready = TTF_Init() == 0;
            if (!_ready) log::engine("LabelRasterizer: TTF_Init failed: %s", TTF_GetError());
        }
        if (!_ready) return nullptr;
        auto key = std::make_tuple(path, pointSize, outline);
        auto it = _fonts.find(key);
        if (it != _fonts.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), pointSize);
        if (font && outline > 0) TTF_SetFontOutline(font, outline);
        if (!font) log::engine("LabelRasterizer: cannot open font '%s': %s", path.c_str(), TTF_GetError());
        // A failed open is stored as null too, so a missing file is tried and logged once per key
        // instead of on every rasterisation.
        _fonts.emplace(std::move(key), font);
        return font;
    }
    RasterFonts(const RasterFonts&) = delete;
    RasterFonts& operator=(const RasterFonts&) = delete;

private:
    RasterFonts() = default;
    ~RasterFonts() {
        // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
        for (auto& [key, font] : _fonts)
            if (font) TTF_CloseFont(font);
        if (_ready) TTF_Quit();
    }
    bool _initTried = false;
    bool _ready = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> _fonts;
};

// As the label measures: whole points, at least 1.
int pointSizeOf(float fontSize) {
    // Catches NaN and infinity before lround, which has no usable result for them. A size of 17.5
    // gives 18, and 0.4 gives 1.
    if (!std::isfinite(fontSize) || fontSize < 1.f) return 1;
    return static_cast<int>(std::lround(std::min(fontSize, 4096.f)));
}

// Straight-alpha "over" of a rendered line onto the canvas at (x, y), its alpha scaled
// by `alpha` / 255. SDL's own blit would darken edges on a transparent canvas.
void composite(RgbaImage& canvas, SDL_Surface* line, int x, int y, uint8_t alpha) {
    // RGBA32 means bytes in R, G, B, A order on either endianness, which the indexing of s and d
    // below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return;
    if (SDL_LockSurface(rgba) == 0) {
        const auto* src = static_cast<const unsigned char*>(rgba->pixels);
        for (int row = 0; row < rgba->h; ++row) {
            const int cy = y + row;
            // Rows and columns off the canvas are skipped, so an outline or an overlong line is
            // cropped at the edge.
            if (cy < 0 || cy >= canvas.height) continue;
            for (int col = 0; col < rgba->w; ++col) {
                const int cx = x + col;
                if (cx < 0 || cx >= canvas.width) continue;
                const unsigned char* s = src + static_cast<std::ptrdiff_t>(row) * rgba->pitch + col * 4;
                const float sa = static_cast<float>(s[3]) * static_cast<float>(alpha) / (255.f * 255.f);
                // Besides saving work, this keeps oa above zero for the division below.
                if (sa <= 0.f) continue;
                unsigned char* d = canvas.pixels.data() + (static_cast<std::size_t>(cy) * canvas.width + cx) * 4;
                const float da = static_cast<float>(d[3]) / 255.f;
                // Colours are weighted by alpha and divided by the result's alpha. White at alpha
                // 128 over an empty pixel gives oa = 0.502 and c = 255: it stays white with alpha
                // 128 instead of turning grey.
                const float oa = sa + da * (1.f - sa);
                for (int k = 0; k < 3; ++k) {
                    const float c = (static_cast<float>(s[k]) * sa + static_cast<float>(d[k]) * da * (1.f - sa)) / oa;
                    d[k] = static_cast<unsigned char>(std::lround(std::clamp(c, 0.f, 255.f)));
                }
                d[3] = static_cast<unsigned char>(std::lround(oa * 255.f));
            }
        }
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
}

// The caller frees the surface. Null when the line cannot be rendered.
SDL_Surface* renderLine(TTF_Font* font, const std::string& text, const Color4B& color) {
    // Opaque here; the colour's alpha is applied when compositing.
    return TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255});
}

}  // namespace

Color4B RgbaImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
    const unsigned char* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

LabelLook lookOf(const Label& label, float pixelScale) {
    LabelLook look;
    look.lines = label.getLines();
    look.fontPath = label.getFontPathUsed();
    look.fontSize = label.getFontSize();
    look.outlineSize = label.getOutlineSize();
    look.textColor = label.getTextColor();
    look.outlineColor = label.getOutlineColor();
    look.hAlignment = label.getHorizontalAlignment();
    look.vAlignment = label.getVerticalAlignment();
    look.contentSize = label.getContentSize();
    look.lineHeight = label.getLineHeight();
    // rasterizeLabel divides line widths by this scale, so zero, negative and non-finite values
    // become 1.
    look.pixelScale = pixelScale > 0.f && std::isfinite(pixelScale) ? pixelScale : 1.f;
    return look;
}

bool rasterizeLabel(const LabelLook& look, RgbaImage& out) {
    // Cleared first, so each early return below leaves an empty image even if `out` held an
    // earlier picture.
    out = RgbaImage{};
    const float scale = look.pixelScale;
    const int width = static_cast<int>(std::ceil(look.contentSize.width * scale));
    const int height = static_cast<int>(std::ceil(look.contentSize.height * scale));
    if (width <= 0 || height <= 0 || look.lines.empty() || look.fontPath.empty()) return false;
    const int pointSize = pointSizeOf(look.fontSize * scale);
    // A thin outline on a small scale must not vanish: size 1 at scale 0.3 rounds to 0 and is
    // raised to 1 pixel.
    const int outlineSize =
        look.outlineSize > 0 ? std::max(1, static_cast<int>(std::lround(look.outlineSize * scale))) : 0;
    TTF_Font* font = RasterFonts::instance().open(look.fontPath, pointSize, 0);
    if (!font) return false;
    TTF_Font* outlineFont =
        outlineSize > 0 ? RasterFonts::instance().open(look.fontPath, pointSize, outlineSize) : nullptr;

    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);

    // Laid out in design units as the label measured, placed in pixels.
    const float outline = static_cast<float>(look.outlineSize);
    const float innerW = look.contentSize.width - 2.f * outline;
    const float innerH = look.contentSize.height - 2.f * outline;
    const float block = look.lineHeight * static_cast<float>(look.lines.size());
    float top = outline;
    // With height 100, outline 2 and two lines of 20, innerH is 96 and block 40: centred text
    // starts at 2 + 28 = 30, bottom-aligned text at 2 + 56 = 58.
    if (look.vAlignment == TextVAlignment::CENTER) top += (innerH - block) / 2.f;
    if (look.vAlignment == TextVAlignment::BOTTOM) top += innerH - block;

    for (std::size_t i = 0; i < look.lines.size(); ++i) {
        const std::string& text = look.lines[i];
        // An empty line still takes up its height, because y below is computed from i.
        if (text.empty()) continue;
        SDL_Surface* glyphs = renderLine(font, text, look.textColor);
        if (!glyphs) continue;
        const float lineW = static_cast<float>(glyphs->w) / scale;
        float left = outline;
        if (look.hAlignment == TextHAlignment::CENTER) left += (innerW - lineW) / 2.f;
        if (look.hAlignment == TextHAlignment::RIGHT) left += innerW - lineW;
        const int x = static_cast<int>(std::lround(left * scale));
        const int y = static_cast<int>(std::lround((top + look.lineHeight * static_cast<float>(i)) * scale));
        if (outlineFont) {
            if (SDL_Surface* ring = renderLine(outlineFont, text, look.outlineColor)) {
                // The outlined surface has a border of outlineSize pixels on each side, so it
                // moves up and left by that much to line up with the glyphs.
                composite(out, ring, x - outlineSize, y - outlineSize, look.outlineColor.a);
                SDL_FreeSurface(ring);
            }
        }
        composite(out, glyphs, x, y, look.textColor.a);
        SDL_FreeSurface(glyphs);
    }
    return true;
}

}  // namespace engine
