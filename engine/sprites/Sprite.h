#pragma once
// A node that shows one sprite frame. Its content size is the frame's untrimmed size,
// so layout does not shift when a packer trims transparent borders.

#include <string>

#include "base/Ref.h"
#include "scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    enum class BlendMode { Normal, Additive };

    // No picture yet: content size 0 until one of the init* calls below gives it one.
    static Sprite* create();
    // A picture file, relative to the asset root or absolute; nullptr when unloadable.
    static Sprite* create(const std::string& file);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init() override;

    // Change the picture of a sprite in place. Position, scale, rotation, anchor, colour,
    // opacity, visibility, tag, name, tree and actions stay as they are; the content size
    // follows the new picture. On failure nothing changes and the result is false.
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Shows another frame; a null frame or an unknown name changes nothing.
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // The frame shown; for a sprite made from a file or texture, one covering the texture.
    SpriteFrame* getSpriteFrame() const { return _frame.get(); }
    Texture2D* getTexture() const;
    Rect getTextureRect() const;
    bool isTextureRectRotated() const;

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendMode(BlendMode mode) { _blendMode = mode; }
    BlendMode getBlendMode() const { return _blendMode; }

    // The frame name or file the picture came from: the name for a named frame, the file
    // as given for initWithFile, else the texture's path. Empty without a picture.
    const std::string& getPictureName() const { return _pictureName; }

    std::string getDescription() const override { return "Sprite"; }

protected:
    Sprite();
    ~Sprite() override;

private:
    void show(SpriteFrame* frame, const std::string& pictureName);
    static std::string nameOf(const SpriteFrame* frame);

    RefPtr<SpriteFrame> _frame;
    std::string _pictureName;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendMode _blendMode = BlendMode::Normal;
};

}  // namespace engine
