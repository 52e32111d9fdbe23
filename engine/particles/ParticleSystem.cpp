/*
 * Simulates a pool of particles and turns it into textured quads. Each update moves the live
 * particles, drops the expired ones and then lets emitOne append new ones, so _particles stays in
 * birth order and within the cap. Settings are read only when a particle is born, except gravity,
 * which acts on the live ones too. Drawing leaves the pool untouched: draw asks collectParticles
 * for interpolated, tinted squares, pairs their corners with getTextureCoords and hands the
 * renderer one quad per particle.
 */
#include "particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "base/Random.h"
#include "sprites/SpriteFrame.h"
#include "sprites/Texture2D.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// value +- variance
float spread(float value, float variance) {
    // Maps a 0..1 draw to -1..1 before scaling: value 1.4, variance 0.4 and a draw of 0.75 give
    // 1.6. A draw is consumed even when the variance is 0, so changing a variance does not shift
    // the later random values.
    return value + variance * (Random::shared().nextFloat01() * 2.f - 1.f);
}

Color4F spread(const Color4F& c, const Color4F& v) {
    // Named draws, so the order of the random values does not depend on argument order.
    float r = spread(c.r, v.r);
    float g = spread(c.g, v.g);
    float b = spread(c.b, v.b);
    float a = spread(c.a, v.a);
    return {r, g, b, a};
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// A draw colour component: the particle's, clamped, times the node's displayed one.
uint8_t tinted(float v, uint8_t tint) { return static_cast<uint8_t>(toByte(v) * tint / 255); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

std::array<Vec2, 4> ParticleQuad::corners() const {
    const float h = size / 2.f;
    const float rad = -rotation * kDegToRad;  // clockwise on screen with y up
    const float c = std::cos(rad), s = std::sin(rad);
    // Rotates an offset about the centre, then moves it to the particle's position. With size 2
    // and rotation 90, c is 0 and s is -1, so the bottom-left offset (-1, -1) lands at (-1, 1), a
    // clockwise quarter turn.
    auto at = [&](float x, float y) { return Vec2(position.x + c * x - s * y, position.y + s * x + c * y); };
    return {at(-h, -h), at(h, -h), at(-h, h), at(h, h)};
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create() {
    auto* system = new ParticleSystem();
    if (!system->init()) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::createWithPreset(const std::string& preset) {
    // applyPreset treats every name but "sun" as the burst, so this test is what keeps unknown
    // names out. A new preset needs a branch there as well as its name here.
    if (preset != "sun" && preset != "fireworks") {
        log::engine("ParticleSystem: no preset \"%s\"", preset.c_str());
        return nullptr;
    }
    ParticleSystem* system = create();
    if (system) system->applyPreset(preset);
    return system;
}

void ParticleSystem::applyPreset(const std::string& preset) {
    _blendAdditive = true;
    if (preset == "sun") {
        // A soft warm ball: large blobs drifting up and outwards, shrinking as they fade,
        // emitted at the rate that keeps the pool about full.
        _duration = kDurationInfinity;
        setTotalParticles(90);
        _life = 1.4f;
        _lifeVar = 0.4f;
        // About 64.3 particles a second, each living 1.4 s on average, makes 90 alive at once, the
        // cap set above.
        _emissionRate = 90.f / 1.4f;
        _angle = 90.f;
        _angleVar = 360.f;
        _speed = 22.f;
        _speedVar = 8.f;
        _gravity = Vec2(0.f, 40.f);
        _posVar = Vec2(10.f, 10.f);
        _startSize = 40.f;
        _startSizeVar = 12.f;
        _endSize = 14.f;
        _endSizeVar = 6.f;
        _startSpinVar = 180.f;
        _startColor = Color4F(1.f, 0.62f, 0.18f, 0.85f);
        _startColorVar = Color4F(0.05f, 0.12f, 0.06f, 0.1f);
        _endColor = Color4F(1.f, 0.32f, 0.06f, 0.f);
        _endColorVar = Color4F(0.f, 0.06f, 0.03f, 0.f);
    } else {
        // One short burst thrown up in a wide fan; gravity brings the sparks back down.
        // Start colours spread past 1 so each spark is a saturated hue of its own.
        _duration = 0.12f;
        setTotalParticles(220);
        // About 1833 a second, which owes 220 particles over the 0.12 s. Frames that overshoot the
        // duration would owe more, but the cap holds the burst at 220, as the shortest life, 1.1
        // s, outlasts it.
        _emissionRate = 220.f / 0.12f;
        _life = 1.6f;
        _lifeVar = 0.5f;
        _angle = 90.f;
        _angleVar = 60.f;
        _speed = 300.f;
        _speedVar = 100.f;
        _gravity = Vec2(0.f, -380.f);
        _posVar = Vec2(3.f, 3.f);
        _startSize = 16.f;
        _startSizeVar = 6.f;
        _endSize = 5.f;
        _endSizeVar = 3.f;
        _startSpinVar = 180.f;
        _endSpinVar = 360.f;
        _startColor = Color4F(1.f, 0.8f, 0.45f, 1.f);
        _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.f);
        _endColor = Color4F(1.f, 0.45f, 0.25f, 0.f);
        _endColorVar = Color4F(0.3f, 0.3f, 0.3f, 0.f);
    }
}

// ---------------------------------------------------------------- texture

void ParticleSystem::setTexture(Texture2D* texture) {
    setTextureWithRect(texture, texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void ParticleSystem::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    _texture = texture;
    _textureRect = texture ? rect : Rect::ZERO;
    _textureRectRotated = false;
}

void ParticleSystem::setSpriteFrame(const SpriteFrame* frame) {
    if (!frame) {
        setTexture(nullptr);
        return;
    }
    setTextureWithRect(frame->getTexture(), frame->getRect());
    // Must follow setTextureWithRect, which resets this flag for plain rects.
    _textureRectRotated = frame->isRotated();
}

std::array<Vec2, 4> ParticleSystem::getTextureCoords() const {
    const float tw = _texture ? static_cast<float>(_texture->getPixelsWide()) : 0.f;
    const float th = _texture ? static_cast<float>(_texture->getPixelsHigh()) : 0.f;
    // Also keeps the divisions below away from a zero texture size. The bottom corners get v = 1
    // because v grows downwards from the top-left.
    if (tw <= 0.f || th <= 0.f) return {Vec2(0.f, 1.f), Vec2(1.f, 1.f), Vec2(0.f, 0.f), Vec2(1.f, 0.f)};
    const float x = _textureRect.origin.x, y = _textureRect.origin.y;
    const float w = _textureRect.size.width, h = _textureRect.size.height;
    std::array<Vec2, 4> uv;
    // A rotated rect keeps its unrotated width and height, so the width runs down the texture and
    // the height across it. A rect at (10, 20), 30 wide and 8 high, covers x 10..18 and y 20..50,
    // with its bottom-left corner at (10, 20) and its bottom-right at (10, 50).
    if (_textureRectRotated) {
        // Stored a quarter turn clockwise, as SpriteFrame describes.
        uv = {Vec2(x, y), Vec2(x, y + w), Vec2(x + h, y), Vec2(x + h, y + w)};
    } else {
        uv = {Vec2(x, y + h), Vec2(x + w, y + h), Vec2(x, y), Vec2(x + w, y)};
    }
    for (Vec2& p : uv) p = Vec2(p.x / tw, p.y / th);
    return uv;
}

// ---------------------------------------------------------------- emission

void ParticleSystem::setTotalParticles(unsigned count) {
    _totalParticles = count;
    if (_particles.size() > count) _particles.resize(count);
    // A generous cap need not cost memory up front.
    _particles.reserve(std::min(count, 1024u));
}

void ParticleSystem::stopSystem() {
    _active = false;
    _emitCounter = 0.0;
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0.f;
    _emitCounter = 0.0;
    _particles.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::emitOne() {
    Particle p;
    // One fixed order of draws per particle, whatever the settings, so runs replay.
    p.life = std::max(0.f, spread(_life, _lifeVar));
    p.position = _sourcePosition + Vec2(spread(0.f, _posVar.x), spread(0.f, _posVar.y));
    p.startColor = spread(_startColor, _startColorVar);
    p.endColor = spread(_endColor, _endColorVar);
    p.startSize = std::max(0.f, spread(_startSize, _startSizeVar));
    float endSize = spread(_endSize, _endSizeVar);
    // The end size was drawn above even when the sentinel discards it, which keeps the number of
    // draws the same. Only exactly -1 copies the start size; other negative results become 0.
    p.endSize = _endSize == kStartSizeEqualToEndSize ? p.startSize : std::max(0.f, endSize);
    p.startSpin = spread(_startSpin, _startSpinVar);
    p.endSpin = spread(_endSpin, _endSpinVar);
    const float angle = spread(_angle, _angleVar) * kDegToRad;
    const float speed = spread(_speed, _speedVar);
    // A speed variance larger than the speed can draw a negative speed, which sends the particle
    // the opposite way.
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0.f) dt = 0.f;
    for (Particle& p : _particles) {
        p.age += dt;
        // Velocity changes before position, so this frame's gravity already counts in the move:
        // 300 up under -380 for 0.1 s becomes 262 and moves 26.2.
        p.velocity += _gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission so that their slots can be refilled in the same update.
    // New ones keep age 0 until the next update.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.life; });

    if (_active) {
        if (_emissionRate > 0.f) {
            // The fraction left over carries to the next frame: 90 a second at 0.02 s owes 1.8,
            // emits one and keeps 0.8, then reaches 2.6 and emits two.
            _emitCounter += static_cast<double>(_emissionRate) * dt;
            while (_emitCounter >= 1.0 && _particles.size() < _totalParticles) {
                emitOne();
                _emitCounter -= 1.0;
            }
            // A full pool does not bank particles for a burst once slots free up.
            if (_particles.size() >= _totalParticles) _emitCounter = 0.0;
        }
        _elapsed += dt;
        // Checked after emitting, so the update that crosses the duration still emits for its
        // whole dt, and a duration of 0 gets one update of emission. A negative duration never
        // ends.
        if (_duration >= 0.f && _elapsed >= _duration) stopSystem();
    }

    // Keep this last: removal may drop the final reference to the node, after which no member may
    // be touched.
    if (_autoRemoveOnFinish && !_active && _particles.empty() && getParent()) removeFromParent();
}

void ParticleSystem::collectParticles(std::vector<ParticleQuad>& out) const {
    out.clear();
    out.reserve(_particles.size());
    const Color3B& tint = getDisplayedColor();
    const float opacity = static_cast<float>(getDisplayedOpacity()) / 255.f;
    for (const Particle& p : _particles) {
        // A particle born with life 0 can still be collected before the next update removes it; it
        // shows its end state, and the division is avoided.
        const float t = p.life > 0.f ? std::min(1.f, p.age / p.life) : 1.f;
        ParticleQuad q;
        q.position = p.position;
        q.size = std::max(0.f, lerp(p.startSize, p.endSize, t));
        q.rotation = lerp(p.startSpin, p.endSpin, t);
        // Interpolates the raw components and clamps afterwards. A green going from 1.3 to 0.45 is
        // still 255 at a quarter of the life and 223 at half, before the tint.
        q.color = Color4B(tinted(lerp(p.startColor.r, p.endColor.r, t), tint.r),
                          tinted(lerp(p.startColor.g, p.endColor.g, t), tint.g),
                          tinted(lerp(p.startColor.b, p.endColor.b, t), tint.b),
                          toByte(std::clamp(lerp(p.startColor.a, p.endColor.a, t), 0.f, 1.f) * opacity));
        out.push_back(q);
    }
}

}  // namespace engine

#include "scene/Renderer.h"

namespace engine {

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& worldTransform) const {
    std::vector<ParticleQuad> particles;
    collectParticles(particles);
    if (particles.empty()) return;
    // Worked out once, as all the particles share the same texture rect.
    const std::array<Vec2, 4> uv = getTextureCoords();
    const Blend blend = isBlendAdditive() ? Blend::Additive : Blend::Alpha;
    for (const ParticleQuad& p : particles) {
        const std::array<Vec2, 4> corners = p.corners();
        Quad out;
        // Corners and coordinates are matched by index, so corners() and getTextureCoords() must
        // keep the same order.
        for (std::size_t i = 0; i < 4; ++i) out.v[i] = Vertex{worldTransform.apply(corners[i]), p.color, uv[i]};
        renderer.drawQuad(getTexture(), out, blend);
    }
}

}  // namespace engine
