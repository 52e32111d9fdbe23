#pragma once
// A bar that shows a share of a sprite's picture: the percentage (0..100) of the picture
// revealed, growing from the midpoint along the axes whose bar change rate is 1. The
// sprite is only the picture: its position, scale and rotation are ignored; its colour
// and opacity tint the bar together with the timer's own.

#include "base/Ref.h"
#include "scene/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { BAR };

    // Null gives an empty timer until setSprite.
    static ProgressTimer* create(Sprite* sprite);

    // The content size follows the sprite's.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite.get(); }

    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }

    // 0..100; values outside are clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }

    // Where the bar grows from, in fractions of the content size: (0, y) grows to the
    // right, (1, y) to the left, (0.5, 0.5) out from the centre.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    // Per axis: 1 follows the percentage, 0 always shows the whole length.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }

    // The piece of the content box shown at the current percentage, in node space.
    Rect getRevealedRect() const;

    void draw(Renderer& renderer, const AffineTransform& worldTransform) const override;

    std::string getDescription() const override { return "ProgressTimer"; }

protected:
    ProgressTimer();
    ~ProgressTimer() override;

private:
    RefPtr<Sprite> _sprite;
    Type _type = Type::BAR;
    float _percentage = 0.f;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.f, 1.f};
};

}  // namespace engine
