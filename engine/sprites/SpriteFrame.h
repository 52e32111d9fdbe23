#pragma once
// A picture within a texture. The rect is in texture pixels from the top-left and has
// the picture's own width and height; a rotated picture lies in the texture turned a
// quarter turn, so it covers rect.size.height x rect.size.width pixels there.
// Trimmed pictures keep their untrimmed size as the original size, and the offset of
// the trimmed centre from the untrimmed centre (y up).

#include <string>

#include "base/Ref.h"
#include "base/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // Autoreleased; nullptr without a texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInTexture, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // An untrimmed, unrotated picture.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInTexture);

    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    // The name the frame was registered under in the frame cache; empty for loose frames.
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

private:
    SpriteFrame() = default;
    ~SpriteFrame() override;

    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
    std::string _name;
};

}  // namespace engine
