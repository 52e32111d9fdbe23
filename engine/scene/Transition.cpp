/*
 * Keeps two scenes alive for a set time and hands over from one to the other. initWithDuration
 * retains both, onEnter starts the incoming scene and a one-shot timer, and finish asks Services
 * to end the transition. onExit and cleanup wind down the outgoing scene, and the destructor drops
 * both references.
 */
#include "scene/Transition.h"

#include <algorithm>

#include "base/Services.h"

namespace engine {


TransitionScene::~TransitionScene() {
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) return false;
    _duration = std::max(0.f, duration);
    _inScene = scene;
    _inScene->retain();
    _outScene = Services::get().getRunningScene();
    if (_outScene) _outScene->retain();
    // Both references are already held here, so when this returns false the delete in build
    // releases them through the destructor.
    return _inScene != _outScene;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // getProgress counts from this moment: 0.5 s into a 2 s transition gives 0.25.
    _startTime = Services::get().getTotalTime();
    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
    scheduleOnce([this](float) { finish(); }, _duration, "transition.finish");
}

void TransitionScene::finish() {
    Services::get().finishTransition(this);
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (_outScene && _outScene->isRunning()) _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_outScene) _outScene->cleanup();
}

float TransitionScene::getProgress() const {
    // A zero duration counts as complete and avoids a division by zero.
    if (_duration <= 0.f) return 1.f;
    double t = (Services::get().getTotalTime() - _startTime) / _duration;
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade();
    t->_fadeColor = color;
    return build(t, duration, scene);
}

TransitionSlideInT* TransitionSlideInT::create(float duration, Scene* scene) {
    return build(new TransitionSlideInT(), duration, scene);
}

TransitionFadeDown* TransitionFadeDown::create(float duration, Scene* scene) {
    return build(new TransitionFadeDown(), duration, scene);
}

}  // namespace engine
