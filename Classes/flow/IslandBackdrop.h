#pragma once
// The animated island backdrop that the menu, the parent pages, the exit scene and
// every lesson show behind their content: sky, two clouds, three islands and three
// bands of sea, two strips each, drifting left for ever.

#include <array>

#include "base/Types.h"

namespace engine {
class Layer;
class Sprite;
}  // namespace engine

class IslandBackdrop {
public:
    static constexpr float kSeaStripWidth = 1295.f;

    engine::Sprite* sky = nullptr;
    engine::Sprite* cloud1 = nullptr;
    engine::Sprite* cloud2 = nullptr;
    engine::Sprite* island3 = nullptr;
    engine::Sprite* island2 = nullptr;
    engine::Sprite* island1 = nullptr;
    // Strips 1 and 2 at y 106, 3 and 4 at y 76, 5 and 6 at y 33.
    engine::Sprite* sea[6] = {};

    // The order the six strips are added in, by their index in `sea`. Where two strips of
    // a band meet, the later one is drawn over the earlier.
    using StripOrder = std::array<int, 6>;
    static constexpr StripOrder kStripOrder = {0, 1, 2, 3, 4, 5};

    // Adds the twelve sprites at z 0 in drawing order, the strips in `strips` order. The
    // main menu puts its own figures between the first and the second band: it calls the
    // two halves itself.
    void build(engine::Layer* layer, float rel, float visibleWidth, const StripOrder& strips = kStripOrder);
    // Sky, clouds, islands and the first band of sea.
    void buildUpper(engine::Layer* layer, float rel, float visibleWidth);
    // The second and third bands of sea.
    void buildLower(engine::Layer* layer, float rel);
    // The endless drifts; the visible width is read once, here.
    void startLoops(float rel, float visibleWidth);

private:
    // Sky, clouds and islands.
    void buildSky(engine::Layer* layer, float rel, float visibleWidth);
};
