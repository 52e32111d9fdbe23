#pragma once
// A node that draws filled polygons with a border, in its own space. It also serves as
// the stencil of a clipping node, which then clips its children to the polygons' bounds.

#include <vector>

#include "scene/Node.h"

namespace engine {

class DrawNode : public Node {
public:
    struct Polygon {
        std::vector<Vec2> points;
        Color4F fill;
        float borderWidth = 0.f;
        Color4F border;
    };

    static constexpr float kDefaultLineWidth = 2.f;

    // `lineWidth`: the width of the lines the node is asked to draw later.
    static DrawNode* create(float lineWidth = kDefaultLineWidth);

    // A convex polygon of `count` corners, in order; fewer than three draw nothing but
    // still count for the bounds.
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    void clear() { _polygons.clear(); }

    const std::vector<Polygon>& getPolygons() const { return _polygons; }
    // The smallest upright rectangle holding every corner; empty without polygons.
    Rect getPolygonBounds() const;
    float getLineWidth() const { return _lineWidth; }
    void setLineWidth(float width) { _lineWidth = width; }

    void draw(Renderer& renderer, const AffineTransform& worldTransform) const override;

    std::string getDescription() const override { return "DrawNode"; }

protected:
    DrawNode() = default;

private:
    std::vector<Polygon> _polygons;
    float _lineWidth = kDefaultLineWidth;
};

}  // namespace engine
