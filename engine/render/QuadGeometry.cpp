/*
 * Works out the corner positions and texture coordinates of sprite frames and plain rectangles,
 * and turns them into coloured quads. spritePicture yields corners in node space, clipPicture can
 * cut them down to an area, and toQuad applies the transform and colour last. Cutting has to come
 * before the transform, because it takes the picture to be an axis-aligned rectangle.
 */
#include "render/QuadGeometry.h"

#include <algorithm>
#include <utility>

#include "scene/Node.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/Texture2D.h"

namespace engine {

namespace {
// Indices into the position and uv arrays, whose initialisers below list the corners in this
// order.
enum Corner { BL = 0, BR = 1, TL = 2, TR = 3 };
}  // namespace

bool spritePicture(const Sprite& sprite, PictureCorners& out) {
    const SpriteFrame* frame = sprite.getSpriteFrame();
    const Texture2D* texture = frame ? frame->getTexture() : nullptr;
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return false;

    const Rect& r = frame->getRect();
    const Size& original = frame->getOriginalSize();
    const float w = r.size.width, h = r.size.height;
    // Trimmed away borders are shared out evenly, then the offset moves the centre.
    float x = (original.width - w) / 2.f + frame->getOffset().x;
    float y = (original.height - h) / 2.f + frame->getOffset().y;
    // Mirrors the margin within the content box: with original width 100, frame width 60 and
    // offset 5, x is 25, and flipped it is 100 - 25 - 60 = 15.
    if (sprite.isFlippedX()) x = original.width - x - w;
    if (sprite.isFlippedY()) y = original.height - y - h;
    out.position = {Vec2(x, y), Vec2(x + w, y), Vec2(x, y + h), Vec2(x + w, y + h)};

    const float tx = r.origin.x, ty = r.origin.y;
    if (frame->isRotated()) {
        // Stored a quarter turn clockwise: the picture's left edge runs along the top of
        // its h x w region in the sheet, its bottom edge down the region's left side.
        out.uv = {Vec2(tx, ty), Vec2(tx, ty + w), Vec2(tx + h, ty), Vec2(tx + h, ty + w)};
    } else {
        out.uv = {Vec2(tx, ty + h), Vec2(tx + w, ty + h), Vec2(tx, ty), Vec2(tx + w, ty)};
    }
    // Only the texture coordinates are swapped; positions keep their corner order, which
    // clipPicture needs to find the low and high corners.
    if (sprite.isFlippedX()) {
        std::swap(out.uv[BL], out.uv[BR]);
        std::swap(out.uv[TL], out.uv[TR]);
    }
    if (sprite.isFlippedY()) {
        std::swap(out.uv[BL], out.uv[TL]);
        std::swap(out.uv[BR], out.uv[TR]);
    }
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    for (Vec2& uv : out.uv) uv = Vec2(uv.x / tw, uv.y / th);
    return true;
}

bool clipPicture(const PictureCorners& picture, const Rect& area, PictureCorners& out) {
    const Vec2 lo = picture.position[BL], hi = picture.position[TR];
    const float x0 = std::max(lo.x, area.getMinX()), x1 = std::min(hi.x, area.getMaxX());
    const float y0 = std::max(lo.y, area.getMinY()), y1 = std::min(hi.y, area.getMaxY());
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    // Pictures that merely touch the area do not count as overlapping. The size checks also
    // protect the divisions by w and h below.
    if (x1 <= x0 || y1 <= y0 || w <= 0.f || h <= 0.f) return false;
    // Texture coordinates are affine over the picture, so the cut corners interpolate.
    const Vec2 origin = picture.uv[BL];
    // Whole edge vectors are used, so rotated and flipped frames need no special case. If u runs
    // from 0.2 to 0.6 over a width of 40, a cut 10 in lands on 0.3.
    const Vec2 alongX = picture.uv[BR] - origin, alongY = picture.uv[TL] - origin;
    auto uvAt = [&](float x, float y) { return origin + alongX * ((x - lo.x) / w) + alongY * ((y - lo.y) / h); };
    // All that is needed from `picture` has been copied by now, so `out` may be the same object.
    out.position = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)};
    out.uv = {uvAt(x0, y0), uvAt(x1, y0), uvAt(x0, y1), uvAt(x1, y1)};
    return true;
}

Quad toQuad(const PictureCorners& picture, const AffineTransform& transform, const Color4B& color) {
    Quad q;
    for (std::size_t i = 0; i < 4; ++i) q.v[i] = Vertex{transform.apply(picture.position[i]), color, picture.uv[i]};
    return q;
}

Quad rectQuad(const Rect& local, const AffineTransform& transform, const Color4B& color) {
    PictureCorners corners;
    const float x0 = local.getMinX(), x1 = local.getMaxX(), y0 = local.getMinY(), y1 = local.getMaxY();
    corners.position = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)};
    // Texture rows count from the top while y grows upwards, so the bottom corners get v = 1.
    corners.uv = {Vec2(0.f, 1.f), Vec2(1.f, 1.f), Vec2(0.f, 0.f), Vec2(1.f, 0.f)};
    return toQuad(corners, transform, color);
}

Color4B displayedColorOf(const Node& node) { return Color4B(node.getDisplayedColor(), node.getDisplayedOpacity()); }

}  // namespace engine
