/*
 * Creates layers whose fill is stored as ordinary node colour and opacity, and gradients that keep
 * two end colours of their own. A gradient goes through the same initWithColor() with white, then
 * displayed() combines each end with the node's current tint and opacity on request.
 */
#include "scene/LayerColor.h"

#include "base/Services.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color) {
    Size visible = Services::get().getVisibleSize();
    return create(color, visible.width, visible.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Must follow Layer::init(), which sets the visible size and would overwrite the requested
    // one.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.f, -1.f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& direction) {
    auto* layer = new LayerGradient();
    Size visible = Services::get().getVisibleSize();
    // The node itself stays white and opaque: the ends carry the colours.
    if (!layer->initWithColor(Color4B::WHITE, visible.width, visible.height)) {
        delete layer;
        return nullptr;
    }
    layer->_startColor = Color3B(start.r, start.g, start.b);
    layer->_startOpacity = start.a;
    layer->_endColor = Color3B(end.r, end.g, end.b);
    layer->_endOpacity = end.a;
    layer->_vector = direction;
    layer->autorelease();
    return layer;
}

// Products are computed as int, so they cannot overflow a byte before the division, which
// truncates. An end alpha of 200 under a displayed opacity of 128 gives 25600 / 255 = 100. The
// stored end values stay unchanged, so repeated fades lose no precision.
Color4B LayerGradient::displayed(const Color3B& c, uint8_t alpha) const {
    const Color3B& tint = getDisplayedColor();
    return Color4B(static_cast<uint8_t>(c.r * tint.r / 255), static_cast<uint8_t>(c.g * tint.g / 255),
                   static_cast<uint8_t>(c.b * tint.b / 255),
                   static_cast<uint8_t>(alpha * getDisplayedOpacity() / 255));
}

}  // namespace engine
