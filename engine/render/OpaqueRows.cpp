/*
 * Finds the runs of fully opaque texels in a picture and answers whether a rectangle is opaque.
 * fromRgba scans the picture once into a flat list of runs plus an index of where each row starts.
 * covers looks up one run per row by binary search, and rowBands calls it row by row and caches
 * the grouped result.
 */
#include "render/OpaqueRows.h"

#include <algorithm>

namespace engine {

OpaqueRows OpaqueRows::fromRgba(const unsigned char* rgba, int width, int height) {
    OpaqueRows rows;
    // Sides fit the 16-bit runs (textures are capped far below that).
    if (!rgba || width <= 0 || height <= 0 || width > 0xffff) return rows;
    // A 64 x 64 picture may keep 4096 / 64 + 16 = 80 runs; the 16 leaves tiny pictures some room.
    const std::size_t maxRuns = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / kMaxRunsPerTexels + 16;
    std::vector<std::uint32_t> rowStart;
    std::vector<std::uint16_t> runs;
    rowStart.reserve(static_cast<std::size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
        const unsigned char* alpha = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4 + 3;
        int x = 0;
        while (x < width) {
            while (x < width && alpha[static_cast<std::size_t>(x) * 4] != 255) ++x;
            if (x == width) break;
            const int begin = x;
            while (x < width && alpha[static_cast<std::size_t>(x) * 4] == 255) ++x;
            runs.push_back(static_cast<std::uint16_t>(begin));
            runs.push_back(static_cast<std::uint16_t>(x));
            // `rows` is still untouched here, so giving up returns a 0 x 0 object for which covers
            // is false.
            if (runs.size() / 2 > maxRuns) return rows;
        }
    }
    // One entry past the last row, so that covers can read the end of any row at y + 1.
    rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
    runs.shrink_to_fit();
    rows._width = width;
    rows._height = height;
    rows._rowStart = std::move(rowStart);
    rows._runs = std::move(runs);
    return rows;
}

bool OpaqueRows::covers(int x0, int y0, int x1, int y1) const {
    if (x0 >= x1 || y0 >= y1 || x0 < 0 || y0 < 0 || x1 > _width || y1 > _height) return false;
    for (int y = y0; y < y1; ++y) {
        const std::uint16_t* first = _runs.data() + _rowStart[static_cast<std::size_t>(y)];
        const std::uint16_t* last = _runs.data() + _rowStart[static_cast<std::size_t>(y) + 1];
        // The last run that begins at or before x0 must reach x1.
        const std::size_t count = static_cast<std::size_t>(last - first) / 2;
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (first[mid * 2] <= x0) lo = mid + 1;
            else hi = mid;
        }
        // Runs in a row are separated by gaps, so a single run must hold the whole span. With runs
        // [2, 5) and [8, 12), columns [9, 11) find the second and pass; [4, 9) find the first,
        // which ends at 5, and fail.
        if (lo == 0 || first[(lo - 1) * 2 + 1] < x1) return false;
    }
    return true;
}

const std::vector<OpaqueRows::RowBand>& OpaqueRows::rowBands(int x0, int y0, int x1, int y1) const {
    static const std::vector<RowBand> kNone;
    if (x0 >= x1 || y0 >= y1 || x0 < 0 || y0 < 0 || x1 > _width || y1 > _height) return kNone;
    // Sides fit 16 bits each.
    const std::uint64_t key = static_cast<std::uint64_t>(x0) << 48 | static_cast<std::uint64_t>(y0) << 32 |
                              static_cast<std::uint64_t>(x1) << 16 | static_cast<std::uint64_t>(y1);
    auto found = _bandsOf.find(key);
    if (found != _bandsOf.end()) return found->second;
    // The whole cache is dropped when full, so a reference returned earlier must not be kept
    // across a later call.
    if (_bandsOf.size() >= kRememberedRectangles) _bandsOf.clear();
    std::vector<RowBand>& bands = _bandsOf[key];
    for (int row = 0; row < y1 - y0; ++row) {
        const bool opaque = covers(x0, y0 + row, x1, y0 + row + 1);
        if (bands.empty() || bands.back().opaque != opaque) bands.push_back(RowBand{row, row + 1, opaque});
        else bands.back().end = row + 1;
    }
    return bands;
}

}  // namespace engine
