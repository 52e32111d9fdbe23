#pragma once
// Turns a label into pixels with SDL2_ttf. The look is everything that changes those
// pixels, so a cache can tell a label that must be rasterised again from one that only
// moved, faded or was tinted (those are vertex colours and transforms, not pixels).

#include <string>
#include <vector>

#include "base/Types.h"
#include "text/Label.h"

namespace engine {

struct LabelLook {
    std::vector<std::string> lines;
    std::string fontPath;
    float fontSize = 0.f;
    int outlineSize = 0;
    Color4B textColor;
    Color4B outlineColor;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    Size contentSize;
    float lineHeight = 0.f;
    // Output pixels per design unit: text is rasterised at the size it is shown.
    float pixelScale = 1.f;
    bool operator==(const LabelLook&) const = default;
};

LabelLook lookOf(const Label& label, float pixelScale = 1.f);

// Straight-alpha pixels, four bytes R, G, B, A, rows from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    Color4B at(int x, int y) const;
};

// The text laid out in the label's content size times the pixel scale (rounded up to
// whole pixels), aligned as the label says, the outline under the glyphs. False, with
// an empty image, when there is nothing to draw or no font to draw with.
bool rasterizeLabel(const LabelLook& look, RgbaImage& out);

}  // namespace engine
