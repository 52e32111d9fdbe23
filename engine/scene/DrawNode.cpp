/*
 * Collects polygons in node space and turns them into quads each time the node is drawn.
 * drawPolygon only stores; draw then tints the colours by the node's displayed colour and opacity,
 * maps corners through the world transform and hands fills and borders to the renderer. Polygons
 * stay until cleared, and later ones are submitted after earlier ones.
 */
#include "scene/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "scene/Renderer.h"

namespace engine {

namespace {

// Clamping first keeps out-of-range colours from wrapping in the byte; 0.5 gives 127.5, which
// rounds to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// The polygon's colour under the node's displayed colour and opacity.
Color4B shade(const Color4F& c, const Color3B& tint, uint8_t opacity) {
    return Color4B(toByte(c.r * tint.r / 255.f), toByte(c.g * tint.g / 255.f), toByte(c.b * tint.b / 255.f),
                   toByte(c.a * opacity / 255.f));
}

// A triangle as a quad whose second triangle has no area.
Quad triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    Quad q;
    const Vec2 at[4] = {a, b, c, c};
    for (std::size_t i = 0; i < 4; ++i) q.v[i] = {at[i], color, Vec2::ZERO};
    return q;
}

}  // namespace

DrawNode* DrawNode::create(float lineWidth) {
    auto* node = new DrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->_lineWidth = lineWidth;
    node->autorelease();
    return node;
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!points || count <= 0) return;
    // The corners are copied, so the caller may reuse its array; a negative border width becomes
    // zero, meaning no border.
    _polygons.push_back({std::vector<Vec2>(points, points + count), fill, std::max(borderWidth, 0.f), border});
}

Rect DrawNode::getPolygonBounds() const {
    bool any = false;
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    for (const Polygon& polygon : _polygons) {
        for (const Vec2& p : polygon.points) {
            // The first corner seeds the box. Starting from the zeros instead would stretch it to
            // the origin: corners with x from 5 to 8 would give a width of 8, not 3.
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
                continue;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect::ZERO;
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& world) const {
    const Color3B tint = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    for (const Polygon& polygon : _polygons) {
        const std::vector<Vec2>& p = polygon.points;
        if (p.size() < 3) continue;
        std::vector<Vec2> w;
        w.reserve(p.size());
        for (const Vec2& corner : p) w.push_back(world.apply(corner));
        // A fan from the first corner fills a convex polygon.
        const Color4B fill = shade(polygon.fill, tint, opacity);
        if (fill.a > 0)
            for (std::size_t i = 1; i + 1 < w.size(); ++i)
                renderer.drawQuad(nullptr, triangle(w[0], w[i], w[i + 1], fill), Blend::Alpha);
        // The border: each edge a band of its width, centred on the edge, in node space.
        const Color4B border = shade(polygon.border, tint, opacity);
        if (polygon.borderWidth <= 0.f || border.a == 0) continue;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec2& a = p[i];
            // The modulo joins the last corner back to the first, closing the outline.
            const Vec2& b = p[(i + 1) % p.size()];
            const Vec2 d = b - a;
            const float len = d.length();
            // A repeated corner gives an edge without direction, and the next line would divide by
            // zero.
            if (len <= 0.f) continue;
            // The perpendicular is as long as the edge, so dividing by len leaves half the border
            // width. For an edge from (0,0) to (10,0) and width 4, n is (0,2) and the band spans y
            // from -2 to 2.
            const Vec2 n = Vec2(-d.y, d.x) * (polygon.borderWidth / 2.f / len);
            Quad q;
            const Vec2 at[4] = {a - n, b - n, a + n, b + n};
            for (std::size_t k = 0; k < 4; ++k) q.v[k] = {world.apply(at[k]), border, Vec2::ZERO};
            renderer.drawQuad(nullptr, q, Blend::Alpha);
        }
    }
}

}  // namespace engine
