#pragma once
// The director runs the frame loop: it owns the scheduler, the action manager and the
// event dispatcher (installed as the engine's services for the layers below), holds the running scene and carries out scene changes.
//
// A frame (mainLoop) runs the scheduler (actions, updates, timers, queued functions),
// then any requested scene change, then drains the autorelease pool. A replacement
// requested during a frame takes effect at the end of that frame; of several requests
// in one frame the last wins. A request made while a transition runs waits for it
// to end.

#include <cstdint>
#include <functional>

#include "base/Services.h"
#include "base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Scene;
class Scheduler;
class TransitionScene;

class Director final : public Services {
public:
    static Director* getInstance();
    // Tears everything down (scenes, actions, timers, listeners) and starts afresh.
    static void destroyInstance();

    Scheduler* getScheduler() const override { return _scheduler; }
    ActionManager* getActionManager() const override { return _actionManager; }
    EventDispatcher* getEventDispatcher() const override { return _eventDispatcher; }

    GLView* getOpenGLView() const { return _view; }
    void setOpenGLView(GLView* view);
    // Design units; (1366, 768) until a view with a design resolution exists.
    Size getVisibleSize() const override;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const { return getVisibleSize(); }

    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }
    void setAnimationInterval(float seconds) { _animationInterval = seconds; }
    float getAnimationInterval() const { return _animationInterval; }
    void setDepthTest(bool on) { _depthTest = on; }
    bool isDepthTest() const { return _depthTest; }

    // The first scene; it starts running at the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const override { return _runningScene; }
    Scene* getPendingScene() const { return _nextScene; }
    // True while a transition scene is running: input is not dispatched then.
    bool isTransitioning() const override;

    // Drawing and scheduling pause while stopped (the application is in the background).
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }

    // Asks the platform to end the application after this frame.
    void end() { _ended = true; }
    bool hasEnded() const { return _ended; }

    // One frame of `dt` seconds.
    void mainLoop(float dt);
    double getTotalTime() const override { return _totalTime; }
    std::uint64_t getTotalFrames() const { return _totalFrames; }

    // Called by a transition when its time is up.
    void finishTransition(TransitionScene* transition) override;
    // Observers of scene switches (the renderer, the test harness).
    void setSceneChangeObserver(std::function<void(Scene*)> observer) { _sceneObserver = std::move(observer); }

private:
    Director();
    ~Director();
    void setNextScene();
    void setPending(Scene* scene);

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    GLView* _view = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    Scene* _afterTransition = nullptr;
    bool _displayStats = false;
    float _animationInterval = 1.f / 60.f;
    bool _depthTest = false;
    bool _animating = true;
    bool _ended = false;
    double _totalTime = 0.0;
    std::uint64_t _totalFrames = 0;
    std::function<void(Scene*)> _sceneObserver;
};

}  // namespace engine
