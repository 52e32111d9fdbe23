#include "render/TriangleSplit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The rasteriser keeps twice the area in fixed point with one fraction bit per axis:
// a triangle of area A pixels holds 8 A, times a texel coordinate, below 2^31.
constexpr double kFixedPointLimit = 2147483648.0;
// Untextured fills and the edge sums still need the area to fit; cells stay well below.
constexpr double kMaxFillCellArea = 4096.0 * 4096.0;
// No cell side longer than this, so the edge sums over a cell's bounding box stay small.
constexpr double kMaxCellSide = 2048.0;
constexpr int kMaxCells = 1 << 18;

struct Point {
    double x, y;
};

SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, double t) {
    auto mix = [t](double p, double q) { return p + (q - p) * t; };
    SDL_Vertex out;
    out.position.x = static_cast<float>(mix(a.position.x, b.position.x));
    out.position.y = static_cast<float>(mix(a.position.y, b.position.y));
    out.tex_coord.x = static_cast<float>(mix(a.tex_coord.x, b.tex_coord.x));
    out.tex_coord.y = static_cast<float>(mix(a.tex_coord.y, b.tex_coord.y));
    auto channel = [&](Uint8 p, Uint8 q) { return static_cast<Uint8>(std::lround(std::clamp(mix(p, q), 0.0, 255.0))); };
    out.color = SDL_Color{channel(a.color.r, b.color.r), channel(a.color.g, b.color.g), channel(a.color.b, b.color.b),
                          channel(a.color.a, b.color.a)};
    return out;
}

// The part of the quad's own (s, t) square that can reach the rectangle (x0, y0) - (x1,
// y1): the rectangle's corners mapped back. False when they don't meet.
bool visibleRange(const Point& p0, const Point& e1, const Point& e2, double det, double x0, double y0, double x1,
                  double y1, double& s0, double& s1, double& t0, double& t1) {
    s0 = 1.0, s1 = 0.0, t0 = 1.0, t1 = 0.0;
    for (const Point& c : {Point{x0, y0}, Point{x1, y0}, Point{x0, y1}, Point{x1, y1}}) {
        const double dx = c.x - p0.x, dy = c.y - p0.y;
        const double s = (dx * e2.y - dy * e2.x) / det;
        const double t = (e1.x * dy - e1.y * dx) / det;
        s0 = std::min(s0, s), s1 = std::max(s1, s);
        t0 = std::min(t0, t), t1 = std::max(t1, t);
    }
    s0 = std::max(s0, 0.0), s1 = std::min(s1, 1.0);
    t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
    return s0 < s1 && t0 < t1;
}

SDL_Vertex at(const SDL_Vertex (&corners)[4], double s, double t) {
    return lerp(lerp(corners[0], corners[1], s), lerp(corners[2], corners[3], s), t);
}

}  // namespace

bool cropToRect(const SDL_Vertex (&corners)[4], const SDL_Rect& rect, SDL_Vertex (&out)[4]) {
    const Point p0{corners[0].position.x, corners[0].position.y};
    const Point e1{corners[1].position.x - p0.x, corners[1].position.y - p0.y};
    const Point e2{corners[2].position.x - p0.x, corners[2].position.y - p0.y};
    const double det = e1.x * e2.y - e1.y * e2.x;
    double s0, s1, t0, t1;
    if (!std::isfinite(det) || std::fabs(det) < 1e-9 ||
        !visibleRange(p0, e1, e2, det, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, s0, s1, t0, t1))
        return false;
    out[0] = at(corners, s0, t0);
    out[1] = at(corners, s1, t0);
    out[2] = at(corners, s0, t1);
    out[3] = at(corners, s1, t1);
    return true;
}

double maxSoftwareCellArea(int texelSpan) {
    if (texelSpan <= 1) return kMaxFillCellArea;
    // A cell is two triangles of half its area: 8 * (area / 2) * span < 2^31, halved.
    return std::min(kMaxFillCellArea, kFixedPointLimit / (4.0 * texelSpan) / 2.0);
}

SplitResult splitForSoftware(const SDL_Vertex (&corners)[4], int texelSpan, const SDL_Rect& visible,
                             std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
    vertices.clear();
    indices.clear();
    for (const SDL_Vertex& c : corners)
        if (!std::isfinite(c.position.x) || !std::isfinite(c.position.y)) return SplitResult::Nothing;
    if (visible.w <= 0 || visible.h <= 0) return SplitResult::Nothing;
    const Point p0{corners[0].position.x, corners[0].position.y};
    const Point e1{corners[1].position.x - p0.x, corners[1].position.y - p0.y};
    const Point e2{corners[2].position.x - p0.x, corners[2].position.y - p0.y};
    const double det = e1.x * e2.y - e1.y * e2.x;
    if (std::fabs(det) < 1e-9) return SplitResult::Nothing;

    const double len1 = std::hypot(e1.x, e1.y), len2 = std::hypot(e2.x, e2.y);
    const double maxArea = maxSoftwareCellArea(texelSpan);
    if (std::fabs(det) <= maxArea && len1 <= kMaxCellSide && len2 <= kMaxCellSide) return SplitResult::Whole;

    // The part of the quad's own (s, t) square that can reach the visible rectangle: the
    // rectangle's corners mapped back, with a pixel to spare.
    double s0, s1, t0, t1;
    const double x0 = visible.x - 1.0, y0 = visible.y - 1.0;
    const double x1 = visible.x + visible.w + 1.0, y1 = visible.y + visible.h + 1.0;
    if (!visibleRange(p0, e1, e2, det, x0, y0, x1, y1, s0, s1, t0, t1)) return SplitResult::Nothing;

    // Halve the longer side of a cell until it is small enough.
    int n = 1, m = 1;
    for (;;) {
        const double ds = (s1 - s0) / n, dt = (t1 - t0) / m;
        const double side1 = len1 * ds, side2 = len2 * dt;
        if (std::fabs(det) * ds * dt <= maxArea && side1 <= kMaxCellSide && side2 <= kMaxCellSide) break;
        if (static_cast<long long>(n) * m * 2 > kMaxCells) return SplitResult::Nothing;
        if (side1 >= side2) n *= 2;
        else m *= 2;
    }

    // Grid points along t = t0 .. t1 (rows), s = s0 .. s1 (columns), by the same
    // arithmetic for every cell that shares them.
    const int cols = n + 1;
    vertices.reserve(static_cast<std::size_t>(cols) * (m + 1));
    for (int j = 0; j <= m; ++j) {
        const double t = t0 + (t1 - t0) * j / m;
        const SDL_Vertex left = lerp(corners[0], corners[2], t);
        const SDL_Vertex right = lerp(corners[1], corners[3], t);
        for (int i = 0; i <= n; ++i) vertices.push_back(lerp(left, right, s0 + (s1 - s0) * i / n));
    }
    auto at = [&](int i, int j) { return j * cols + i; };
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
            float minX = vertices[a].position.x, maxX = minX, minY = vertices[a].position.y, maxY = minY;
            for (int k : {b, c, d}) {
                minX = std::min(minX, vertices[k].position.x), maxX = std::max(maxX, vertices[k].position.x);
                minY = std::min(minY, vertices[k].position.y), maxY = std::max(maxY, vertices[k].position.y);
            }
            if (maxX < x0 || minX > x1 || maxY < y0 || minY > y1) continue;
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    if (indices.empty()) return SplitResult::Nothing;
    return SplitResult::Pieces;
}

}  // namespace engine
