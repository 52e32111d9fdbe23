#pragma once
// Scene transitions. While one runs, both scenes are in the running tree and keep
// ticking; the outgoing scene is exited, cleaned up and released when it ends, and
// no touch or key reaches either scene (the dispatcher asks the director).

#include "scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    enum class Kind { Fade, SlideInFromTop, FadeDownTiles };

    ~TransitionScene() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    virtual Kind getKind() const = 0;
    // 0 at the start, 1 at the end; drives how the renderer draws both scenes.
    float getProgress() const;
    std::string getDescription() const override { return "TransitionScene"; }

protected:
    bool initWithDuration(float duration, Scene* scene);
    void finish();
    template <class T>
    static T* build(T* t, float duration, Scene* scene) {
        if (t->init() && t->initWithDuration(duration, scene)) {
            t->autorelease();
            return t;
        }
        delete t;
        return nullptr;
    }

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.f;
    double _startTime = 0.0;
};

// The old scene fades out to a colour (black by default), then the new one fades in.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    Kind getKind() const override { return Kind::Fade; }
    const Color3B& getFadeColor() const { return _fadeColor; }
    std::string getDescription() const override { return "TransitionFade"; }

private:
    Color3B _fadeColor;
};

// The new scene slides in from above the screen over the old one.
class TransitionSlideInT : public TransitionScene {
public:
    static TransitionSlideInT* create(float duration, Scene* scene);
    Kind getKind() const override { return Kind::SlideInFromTop; }
    std::string getDescription() const override { return "TransitionSlideInT"; }
};

// The old scene fades out in tiles from the top row down, uncovering the new one.
class TransitionFadeDown : public TransitionScene {
public:
    static TransitionFadeDown* create(float duration, Scene* scene);
    Kind getKind() const override { return Kind::FadeDownTiles; }
    std::string getDescription() const override { return "TransitionFadeDown"; }
};

}  // namespace engine
