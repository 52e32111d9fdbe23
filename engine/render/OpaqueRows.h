#pragma once
// Where a picture is fully opaque, row by row, as runs of texels whose alpha is 255.
// The software renderer copies an opaque piece without blending, many times faster
// than blending it, and exactly the same on screen.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class OpaqueRows {
public:
    OpaqueRows() = default;

    // From rows top to bottom, four bytes per texel in R, G, B, A order. A picture
    // whose opacity is too scattered to be worth the bytes keeps no runs (nothing
    // counts as opaque).
    static OpaqueRows fromRgba(const unsigned char* rgba, int width, int height);

    // Every texel of columns [x0, x1) and rows [y0, y1) is opaque. An empty rectangle,
    // or one reaching past the picture, is not.
    bool covers(int x0, int y0, int x1, int y1) const;

    // Rows of the rectangle, counted from its top, that are opaque across it or not.
    struct RowBand {
        int begin;  // [begin, end)
        int end;
        bool opaque;
    };
    // The rows [y0, y1) of columns [x0, x1) as alternating bands, top to bottom (empty
    // for a rectangle not inside the picture). Remembered per rectangle, as a frame is
    // drawn from the same one each time; main thread only.
    const std::vector<RowBand>& rowBands(int x0, int y0, int x1, int y1) const;
    // Rectangles remembered at most (a bar that fills draws a new one each frame).
    static constexpr std::size_t kRememberedRectangles = 256;

    // The picture's size; 0 x 0 when it keeps no runs.
    int width() const { return _width; }
    int height() const { return _height; }

    // Runs kept at most, per texel of the picture: past it the picture keeps none.
    static constexpr int kMaxRunsPerTexels = 64;

private:
    int _width = 0;
    int _height = 0;
    // Row r's runs are _runs[_rowStart[r] .. _rowStart[r + 1]), as begin/end pairs.
    std::vector<std::uint32_t> _rowStart;
    std::vector<std::uint16_t> _runs;
    mutable std::unordered_map<std::uint64_t, std::vector<RowBand>> _bandsOf;
};

}  // namespace engine
