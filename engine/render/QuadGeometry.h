#pragma once
// Building quads from node-space pictures: where a sprite's frame lies in the node and
// which texels each corner shows, and cutting a piece out of such a picture.

#include <array>

#include "base/Types.h"
#include "scene/Renderer.h"

namespace engine {

class Node;
class Sprite;

// A picture in a node's own space: corners in Quad order (bottom-left, bottom-right,
// top-left, top-right) and the normalised texture coordinates each corner shows.
struct PictureCorners {
    std::array<Vec2, 4> position;
    std::array<Vec2, 4> uv;
};

// The sprite's frame placed in its content box: a trimmed frame sits at its offset from
// the centre, a rotated one has its texture coordinates turned back, and flips mirror
// both. False without a frame or texture.
bool spritePicture(const Sprite& sprite, PictureCorners& out);

// The piece of `picture` inside the node-space rectangle `area`; false when they do not
// overlap. The picture's corners must form an axis-aligned rectangle.
bool clipPicture(const PictureCorners& picture, const Rect& area, PictureCorners& out);

// The corners through `transform`, all with one colour.
Quad toQuad(const PictureCorners& picture, const AffineTransform& transform, const Color4B& color);

// A node-space rectangle through `transform`, one colour, showing the whole texture.
Quad rectQuad(const Rect& local, const AffineTransform& transform, const Color4B& color);

// The node's displayed colour and opacity as one vertex colour.
Color4B displayedColorOf(const Node& node);

}  // namespace engine
