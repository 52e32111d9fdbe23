/*
 * Places the backdrop's sprites on a layer and then sets clouds and sea drifting left in endless
 * loops. All sprites share one z value, so the order of the calls is the drawing order. Building
 * stores the sprite pointers that startLoops uses, so it has to come first. A missing picture
 * leaves a null pointer, which the loops skip.
 */
#include "flow/IslandBackdrop.h"

#include "core/RuvelRes.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Layer.h"
#include "sprites/Sprite.h"

using namespace engine;

namespace {

// The pair of strips of each band: its height and how long one strip width takes.
struct Band {
    float y;
    float seconds;
};
// One strip is 1295 wide, so the bands move at about 43, 52 and 65 units a second: the lower the
// band, the faster it drifts, which gives depth.
constexpr Band kBands[3] = {{106.f, 30.f}, {76.f, 25.f}, {33.f, 20.f}};

Sprite* place(Layer* layer, const char* picture, float x, float y) {
    Sprite* s = RuvelRes::createSprite(picture);
    if (!s) return nullptr;
    s->setPosition(x, y);
    layer->addChild(s, 0);
    return s;
}

void loop(Sprite* s, FiniteTimeAction* a, FiniteTimeAction* b, FiniteTimeAction* c = nullptr) {
    if (!s) return;
    Sequence* seq = c ? Sequence::create(a, b, c) : Sequence::create(a, b);
    s->runAction(RepeatForever::create(seq));
}

}  // namespace

void IslandBackdrop::build(Layer* layer, float rel, float visibleWidth, const StripOrder& strips) {
    // The default order gives the same result as the general path below, by way of the two halves
    // that callers may also use singly.
    if (strips == kStripOrder) {
        buildUpper(layer, rel, visibleWidth);
        buildLower(layer, rel);
        return;
    }
    buildSky(layer, rel, visibleWidth);
    for (int i : strips) {
        // An order that names a strip twice, or one that is not there, adds it once at most.
        if (i < 0 || i >= 6 || sea[i]) continue;
        // Two strips to a band, the odd one starting a strip width to the right. Index 3 lands in
        // band 1 at x = rel + 512 + 1295 = rel + 1807, y 76.
        const int band = i / 2;
        sea[i] = place(layer, "Laut.png", rel + 512.f + (i % 2 ? kSeaStripWidth : 0.f), kBands[band].y);
    }
}

void IslandBackdrop::buildSky(Layer* layer, float rel, float visibleWidth) {
    sky = place(layer, "Background.png", rel + 512.f, 384.f);
    cloud1 = place(layer, "Awan.png", rel + 472.f, 505.f);
    cloud2 = place(layer, "Awan.png", rel + 472.f + visibleWidth, 505.f);
    island3 = place(layer, "Pulau3.png", rel + 868.f, 161.f);
    island2 = place(layer, "Pulau2.png", rel + 608.f, 162.f);
    island1 = place(layer, "Pulau1.png", rel + 228.f, 195.f);
}

void IslandBackdrop::buildUpper(Layer* layer, float rel, float visibleWidth) {
    buildSky(layer, rel, visibleWidth);
    sea[0] = place(layer, "Laut.png", rel + 512.f, kBands[0].y);
    sea[1] = place(layer, "Laut.png", rel + 512.f + kSeaStripWidth, kBands[0].y);
}

void IslandBackdrop::buildLower(Layer* layer, float rel) {
    for (int band = 1; band < 3; ++band) {
        // Band 1 fills sea[2] and sea[3], band 2 fills sea[4] and sea[5].
        sea[2 * band] = place(layer, "Laut.png", rel + 512.f, kBands[band].y);
        sea[2 * band + 1] = place(layer, "Laut.png", rel + 512.f + kSeaStripWidth, kBands[band].y);
    }
}

void IslandBackdrop::startLoops(float rel, float visibleWidth) {
    const float w = visibleWidth;
    // Drifts one width left, jumps to one width right of its start, and drifts back to the start,
    // so each round of 80 s ends where it began. The second cloud covers two widths in the same 80
    // s, which keeps the two a width apart.
    loop(cloud1, MoveBy::create(40.f, Vec2(-w, 0.f)), Place::create(Vec2(rel + 472.f + w, 505.f)),
         MoveBy::create(40.f, Vec2(-w, 0.f)));
    // The second cloud re-enters lower than it first crossed.
    loop(cloud2, MoveBy::create(80.f, Vec2(-2.f * w, 0.f)), Place::create(Vec2(rel + 472.f + w, 456.f)));
    for (int band = 0; band < 3; ++band) {
        const float d = kBands[band].seconds, y = kBands[band].y;
        const Vec2 reentry(rel + 512.f + kSeaStripWidth, y);
        // With rel 0 the even strip runs from 512 to -783, jumps to 1807 and returns to 512. The
        // odd one runs from 1807 to -783 in the same total time. Equal speeds keep the pair 1295
        // apart, so the sea shows no gap.
        loop(sea[2 * band], MoveBy::create(d, Vec2(-kSeaStripWidth, 0.f)), Place::create(reentry),
             MoveBy::create(d, Vec2(-kSeaStripWidth, 0.f)));
        loop(sea[2 * band + 1], MoveBy::create(2.f * d, Vec2(-2.f * kSeaStripWidth, 0.f)), Place::create(reentry));
    }
}
