/*
 * Builds autoreleased frames that each hold a reference to their texture, with both factories
 * going through one null check.
 */
#include "sprites/SpriteFrame.h"

#include "sprites/Texture2D.h"

namespace engine {

SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInTexture, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture) return nullptr;
    auto* frame = new SpriteFrame();
    frame->_texture = texture;
    frame->_rect = rectInTexture;
    frame->_rotated = rotated;
    frame->_offset = offset;
    frame->_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInTexture) {
    // With nothing trimmed, the original size is the rect's own size and the offset is zero.
    return create(texture, rectInTexture, false, Vec2::ZERO, rectInTexture.size);
}

}  // namespace engine
