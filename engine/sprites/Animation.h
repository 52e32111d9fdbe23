#pragma once
// Frame animation: a list of sprite frames shown in turn, and the actions that play it
// on a sprite.

#include <vector>

#include "base/Ref.h"
#include "scene/Action.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
public:
    // Null frames are skipped. Zero loops count as one.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return _frames; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    unsigned getLoops() const { return _loops; }
    // One loop.
    float getDuration() const { return _delayPerUnit * static_cast<float>(_frames.size()); }
    // Put back the frame the sprite showed before, once the animation ends or is stopped.
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

private:
    Animation() = default;
    ~Animation() override;

    std::vector<RefPtr<SpriteFrame>> _frames;
    float _delayPerUnit = 0.f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

// Plays an animation on a Sprite target (other nodes are left alone). With n frames,
// frame i shows while t is in [i/n, (i+1)/n) of each loop; the end shows the last frame
// unless the animation restores the original one.
class Animate : public ActionInterval {
public:
    // nullptr without an animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return _animation.get(); }

    void startWithTarget(Node* target) override;
    // Frame boundaries are found in seconds where the caller gives them, so long
    // animations do not drift by a float fraction of their total.
    void advanceTo(double seconds, bool finished) override;
    void update(float t) override;
    void stop() override;

private:
    Animate() = default;
    ~Animate() override;
    long unitCount() const;
    void showUnit(double unit);

    RefPtr<Animation> _animation;
    RefPtr<SpriteFrame> _originalFrame;
    long _shownUnit = -1;  // loop * frames + frame last shown
};

// Sets the target sprite's horizontal flip.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    void update(float t) override;

private:
    explicit FlipX(bool flipped) : _flipped(flipped) {}
    bool _flipped;
};

}  // namespace engine
