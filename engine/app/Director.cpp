#include "app/Director.h"

#include "app/GLView.h"
#include "base/HeapTrim.h"
#include "base/Ref.h"
#include "scene/ActionManager.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"
#include "scene/Transition.h"
#include "ui/MessageBoxOverlay.h"

namespace engine {

namespace {
Director* g_director = nullptr;

void swapRetained(Scene*& slot, Scene* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

// A requested scene overruled before it ever ran is finished with. What it set up when it
// was made (actions, timers, listeners) retains it, so it must be stopped to be freed;
// scenes that live on (running, or the replacement, or what the replacement shows) are kept.
void discardUnstarted(Scene* old, Scene* replacement, Scene* running) {
    auto* next = dynamic_cast<TransitionScene*>(replacement);
    auto livesOn = [&](Scene* s) {
        return s == replacement || s == running || s->isRunning() || (next && next->getInScene() == s);
    };
    if (!old || livesOn(old)) return;
    if (auto* t = dynamic_cast<TransitionScene*>(old)) {
        // Not its own cleanup(): that also stops its outgoing scene, which is still running.
        t->Scene::cleanup();
        if (Scene* in = t->getInScene(); in && !livesOn(in)) in->cleanup();
    } else {
        old->cleanup();
    }
}

// Puts `scene` in a request slot, discarding what it overrules.
void request(Scene*& slot, Scene* scene, Scene* running) {
    RefPtr<Scene> old(slot);
    swapRetained(slot, scene);
    discardUnstarted(old.get(), scene, running);
}
}  // namespace

// Nodes made before anything asked for the director still find running services.
[[maybe_unused]] const bool g_makerRegistered = (Services::setMaker([] { Director::getInstance(); }), true);

Director* Director::getInstance() {
    if (!g_director) {
        g_director = new Director();
        Services::install(g_director);
    }
    return g_director;
}

void Director::destroyInstance() {
    delete g_director;
    g_director = nullptr;
    Services::install(nullptr);
}

Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _scheduler->setActionManager(_actionManager);
    _eventDispatcher = new EventDispatcher();
}

Director::~Director() {
    // The director is being torn down: make getInstance() and the services reach this one
    // until we are done, since node clean-up talks to its managers.
    g_director = this;
    Services::install(this);
    // Its nodes and its hold on the input belong to this engine.
    MessageBoxOverlay::reset();
    swapRetained(_nextScene, nullptr);
    swapRetained(_afterTransition, nullptr);
    if (_runningScene) {
        Scene* scene = _runningScene;
        // Mid-transition the incoming scene runs too, and only the transition's end would
        // exit it; stop it here like the running scene.
        auto* transition = dynamic_cast<TransitionScene*>(scene);
        Scene* incoming = transition ? transition->getInScene() : nullptr;
        if (scene->isRunning()) {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
        scene->cleanup();
        if (incoming) {
            if (incoming->isRunning()) {
                incoming->onExitTransitionDidStart();
                incoming->onExit();
            }
            incoming->cleanup();
        }
        _runningScene = nullptr;
        scene->release();
    }
    AutoreleasePool::instance().drain();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();
    AutoreleasePool::instance().drain();
    if (_view) _view->release();
    delete _eventDispatcher;
    delete _scheduler;
    delete _actionManager;
    AutoreleasePool::instance().drain();
}

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
}

Size Director::getVisibleSize() const { return _view ? _view->getVisibleSize() : Size(1366.f, 768.f); }
Vec2 Director::getVisibleOrigin() const { return _view ? _view->getVisibleOrigin() : Vec2::ZERO; }

bool Director::isTransitioning() const { return dynamic_cast<TransitionScene*>(_runningScene) != nullptr; }

void Director::setPending(Scene* scene) {
    request(isTransitioning() ? _afterTransition : _nextScene, scene, _runningScene);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    request(_nextScene, scene, _runningScene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == _runningScene) return;
    if (!_runningScene && !_nextScene) {
        runWithScene(scene);
        return;
    }
    setPending(scene);
}

void Director::finishTransition(TransitionScene* transition) {
    if (transition != _runningScene) return;
    // The transition's own hand-over to its incoming scene wins over anything queued
    // for after it; what was queued follows in the next frame.
    swapRetained(_nextScene, transition->getInScene());
}

void Director::setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;  // we own its reference now
    bool runningIsTransition = isTransitioning();
    bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;

    if (_runningScene && !nextIsTransition) {
        if (_runningScene->isRunning()) {
            _runningScene->onExitTransitionDidStart();
            _runningScene->onExit();
        }
        _runningScene->cleanup();
    }
    if (_runningScene) {
        // Under a transition the outgoing scene stays alive, owned by the transition.
        _runningScene->release();
    }
    _runningScene = next;
    // A finishing transition has already entered its incoming scene.
    if (!runningIsTransition || nextIsTransition) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
    if (!isTransitioning() && _afterTransition) {
        _nextScene = _afterTransition;
        _afterTransition = nullptr;
    }
    if (_sceneObserver) _sceneObserver(_runningScene);
}

void Director::mainLoop(float dt) {
    if (!_animating) return;
    _totalTime += dt;
    ++_totalFrames;
    _scheduler->update(dt);
    // A change asked for during this frame (or a chain of them) happens now.
    const bool changed = _nextScene != nullptr;
    if (changed) setNextScene();
    AutoreleasePool::instance().drain();
    // The screen that left (with the transition that held it) is freed by now.
    trimHeapAtFrameEnd(changed && !isTransitioning());
}

}  // namespace engine
