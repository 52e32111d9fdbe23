#pragma once
// A particle emitter node. Particles live in the node's own space, so they move, scale
// and turn with the node. While active, the emitter adds `emission rate` particles a
// second at the source position (spread by the position variance) up to the pool cap;
// each flies off at its angle and speed, pulled by gravity, and goes from its start to
// its end size, spin and colour over its life. Every "variance" widens a value to
// value +- variance, drawn from Random::shared(), so a seeded run replays exactly.
//
// The emitter advances through its own per-frame update, scheduled when it enters the
// scene. It does not draw itself: a render pass asks collectParticles() for the
// particles and draws each as a square of the system's texture (rect), additively when
// isBlendAdditive(), through the node-to-world transform.

#include <array>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

struct ParticleQuad {
    Vec2 position;         // centre, node space
    float size = 0.f;      // side of the square, node units
    float rotation = 0.f;  // degrees, clockwise like Node::setRotation
    // Clamped to 0..255, times the node's displayed colour and opacity.
    Color4B color;

    // The square's corners in node space, in the renderer's Quad order (bottom-left,
    // bottom-right, top-left, top-right).
    std::array<Vec2, 4> corners() const;
};

class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1.f;
    static constexpr float kStartSizeEqualToEndSize = -1.f;

    // An emitter that emits nothing until given an emission rate.
    static ParticleSystem* create();
    // "sun": an endless warm glow rising around the emitter; "fireworks": one bright burst
    // thrown up and out that falls back. nullptr, with a log line, for other names. Both
    // blend additively and have no texture until one is set.
    static ParticleSystem* createWithPreset(const std::string& preset);

    // The whole texture; null clears it.
    void setTexture(Texture2D* texture);
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // The frame's texture and rect, rotation included.
    void setSpriteFrame(const SpriteFrame* frame);
    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getTextureRect() const { return _textureRect; }
    bool isTextureRectRotated() const { return _textureRectRotated; }
    // Normalised texture coordinates (0..1 from the texture's top-left) of the rect's
    // corners in Quad order; the whole texture without one.
    std::array<Vec2, 4> getTextureCoords() const;

    void setBlendAdditive(bool additive) { _blendAdditive = additive; }
    bool isBlendAdditive() const { return _blendAdditive; }

    // --- emission ---
    // Seconds of emission; kDurationInfinity for endless.
    void setDuration(float seconds) { _duration = seconds; }
    float getDuration() const { return _duration; }
    // Particles per second.
    void setEmissionRate(float rate) { _emissionRate = rate; }
    float getEmissionRate() const { return _emissionRate; }
    // The pool cap: no more particles live at once. Lowering it drops the newest.
    void setTotalParticles(unsigned count);
    unsigned getTotalParticles() const { return _totalParticles; }
    // Where particles start, node space, and how far from it they may start.
    void setSourcePosition(const Vec2& p) { _sourcePosition = p; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    const Vec2& getPosVar() const { return _posVar; }

    // --- each particle ---
    void setLife(float seconds) { _life = seconds; }
    float getLife() const { return _life; }
    void setLifeVar(float seconds) { _lifeVar = seconds; }
    float getLifeVar() const { return _lifeVar; }
    // Units per second.
    void setSpeed(float speed) { _speed = speed; }
    float getSpeed() const { return _speed; }
    void setSpeedVar(float v) { _speedVar = v; }
    float getSpeedVar() const { return _speedVar; }
    // Direction of travel, degrees counter-clockwise from +x (90 is up).
    void setAngle(float degrees) { _angle = degrees; }
    float getAngle() const { return _angle; }
    void setAngleVar(float degrees) { _angleVar = degrees; }
    float getAngleVar() const { return _angleVar; }
    // Units per second squared.
    void setGravity(const Vec2& g) { _gravity = g; }
    const Vec2& getGravity() const { return _gravity; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSize() const { return _startSize; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getStartSizeVar() const { return _startSizeVar; }
    // kStartSizeEqualToEndSize keeps each particle at its start size.
    void setEndSize(float size) { _endSize = size; }
    float getEndSize() const { return _endSize; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    float getEndSizeVar() const { return _endSizeVar; }
    // Degrees, clockwise.
    void setStartSpin(float degrees) { _startSpin = degrees; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpinVar(float degrees) { _startSpinVar = degrees; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setEndSpin(float degrees) { _endSpin = degrees; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpinVar(float degrees) { _endSpinVar = degrees; }
    float getEndSpinVar() const { return _endSpinVar; }
    // Components may exceed 1 (or go below 0); they are kept so and only clamped in the
    // draw colours, which lets a colour stay saturated for a while before it fades.
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    const Color4F& getEndColorVar() const { return _endColorVar; }

    // --- state ---
    // False once the duration has passed or stopSystem() was called; live particles
    // still play out.
    bool isActive() const { return _active; }
    std::size_t getParticleCount() const { return _particles.size(); }
    bool isFull() const { return _particles.size() >= _totalParticles; }
    // Seconds since the emission started.
    float getElapsed() const { return _elapsed; }
    // Ends the emission; live particles play out.
    void stopSystem();
    // Removes every particle and starts the emission afresh.
    void resetSystem();
    // Removes the node from its parent once inactive with no particles left.
    void setAutoRemoveOnFinish(bool remove) { _autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }

    // Ages the particles by dt seconds, then emits.
    void update(float dt) override;
    void onEnter() override;

    // Replaces `out` with the live particles, oldest first.
    void collectParticles(std::vector<ParticleQuad>& out) const;
    // Draws every live particle with the system's texture (vertex colours alone without one).
    void draw(Renderer& renderer, const AffineTransform& worldTransform) const override;

    std::string getDescription() const override { return "ParticleSystem"; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float life = 0.f;  // as drawn for this particle
        float age = 0.f;
        float startSize = 0.f, endSize = 0.f;
        float startSpin = 0.f, endSpin = 0.f;
        Color4F startColor, endColor;
    };

    void emitOne();
    void applyPreset(const std::string& preset);

    RefPtr<Texture2D> _texture;
    Rect _textureRect;
    bool _textureRectRotated = false;
    bool _blendAdditive = false;

    float _duration = kDurationInfinity;
    float _emissionRate = 0.f;
    unsigned _totalParticles = 100;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 1.f, _lifeVar = 0.f;
    float _speed = 0.f, _speedVar = 0.f;
    float _angle = 90.f, _angleVar = 0.f;
    Vec2 _gravity;
    float _startSize = 16.f, _startSizeVar = 0.f;
    float _endSize = kStartSizeEqualToEndSize, _endSizeVar = 0.f;
    float _startSpin = 0.f, _startSpinVar = 0.f;
    float _endSpin = 0.f, _endSpinVar = 0.f;
    Color4F _startColor{1.f, 1.f, 1.f, 1.f};
    Color4F _startColorVar{0.f, 0.f, 0.f, 0.f};
    Color4F _endColor{1.f, 1.f, 1.f, 1.f};
    Color4F _endColorVar{0.f, 0.f, 0.f, 0.f};

    bool _active = true;
    bool _autoRemoveOnFinish = false;
    float _elapsed = 0.f;
    double _emitCounter = 0.0;  // particles owed; double so long runs keep the rate
    std::vector<Particle> _particles;
};

}  // namespace engine
