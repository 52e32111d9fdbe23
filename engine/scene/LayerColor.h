#pragma once
// Solid and two-colour gradient layers. Their colour and alpha live in the node's own
// colour and opacity, so tint and fade actions work on them like on any node.

#include "scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // The visible size.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    std::string getDescription() const override { return "LayerColor"; }

protected:
    LayerColor() = default;
    bool initWithColor(const Color4B& color, float width, float height);
};

// Blends from the start colour to the end colour along `vector` (from start towards
// end; default (0, -1): start at the top). Each end keeps its own alpha; the node's
// opacity and colour scale both ends when drawn.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& direction);

    const Color3B& getStartColor() const { return _startColor; }
    const Color3B& getEndColor() const { return _endColor; }
    uint8_t getStartOpacity() const { return _startOpacity; }
    uint8_t getEndOpacity() const { return _endOpacity; }
    const Vec2& getVector() const { return _vector; }
    void setStartColor(const Color3B& c) { _startColor = c; }
    void setEndColor(const Color3B& c) { _endColor = c; }
    void setStartOpacity(uint8_t o) { _startOpacity = o; }
    void setEndOpacity(uint8_t o) { _endOpacity = o; }
    void setVector(const Vec2& v) { _vector = v; }

    // What each end looks like on screen: its colour times the displayed colour, its
    // alpha times the displayed opacity (each / 255).
    Color4B getDisplayedStartColor() const { return displayed(_startColor, _startOpacity); }
    Color4B getDisplayedEndColor() const { return displayed(_endColor, _endOpacity); }
    uint8_t getDisplayedStartOpacity() const { return getDisplayedStartColor().a; }
    uint8_t getDisplayedEndOpacity() const { return getDisplayedEndColor().a; }

    std::string getDescription() const override { return "LayerGradient"; }

private:
    LayerGradient() = default;
    Color4B displayed(const Color3B& c, uint8_t alpha) const;

    Color3B _startColor;
    Color3B _endColor;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _vector{0.f, -1.f};
};

}  // namespace engine
