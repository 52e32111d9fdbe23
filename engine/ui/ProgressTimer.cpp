/*
 * Draws the part of a sprite's picture that falls inside a rectangle worked out from the
 * percentage, the midpoint and the change rate. The setters clamp what they store, so
 * getRevealedRect can take its inputs as in range. Nothing is cached: draw works out the rectangle
 * afresh, clips the picture's corners to it and sends a single quad.
 */
#include "ui/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "render/QuadGeometry.h"
#include "scene/Renderer.h"
#include "sprites/Sprite.h"

namespace engine {

namespace {
// NaN is tested first because std::clamp would return it unchanged: its comparisons are both
// false.
float clamp01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }

// The product is formed in int, so it cannot overflow, and the division rounds down: 128 * 128 /
// 255 gives 64.
uint8_t mul(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }
}  // namespace

ProgressTimer::ProgressTimer() = default;
ProgressTimer::~ProgressTimer() = default;

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (!timer->init()) {
        delete timer;
        return nullptr;
    }
    timer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    _sprite = sprite;
    // The size is copied at this moment; a later change of the sprite's size needs another
    // setSprite.
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) {
    _percentage = std::isnan(percentage) ? 0.f : std::clamp(percentage, 0.f, 100.f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { _midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y)); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { _barChangeRate = Vec2(clamp01(rate.x), clamp01(rate.y)); }

Rect ProgressTimer::getRevealedRect() const {
    const float shown = _percentage / 100.f;
    // Each axis shows the fraction f of its length, split around the midpoint m so that
    // m * (1 - f) lies before it: f grows from m towards both ends in proportion.
    auto span = [&](float mid, float rate, float length, float& lo, float& hi) {
        // At 25 percent, rate 1, midpoint 0.5 and length 200, f is 0.25, lo is 75 and hi is 125.
        // With rate 0, f is 1, so the span is 0 to 200.
        const float f = (1.f - rate) + rate * shown;
        lo = mid * (1.f - f) * length;
        hi = lo + f * length;
    };
    float x0, x1, y0, y1;
    span(_midpoint.x, _barChangeRate.x, _contentSize.width, x0, x1);
    span(_midpoint.y, _barChangeRate.y, _contentSize.height, y0, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& worldTransform) const {
    if (!_sprite) return;
    PictureCorners picture, shown;
    if (!spritePicture(*_sprite, picture) || !clipPicture(picture, getRevealedRect(), shown)) return;
    const Color3B& own = getDisplayedColor();
    const Color3B& tint = _sprite->getColor();
    const Color4B color(mul(own.r, tint.r), mul(own.g, tint.g), mul(own.b, tint.b),
                        mul(getDisplayedOpacity(), _sprite->getOpacity()));
    const Blend blend = _sprite->getBlendMode() == Sprite::BlendMode::Additive ? Blend::Additive : Blend::Alpha;
    renderer.drawQuad(_sprite->getTexture(), toQuad(shown, worldTransform, color), blend);
}

}  // namespace engine
