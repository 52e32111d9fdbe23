#pragma once
// What nodes, input and downloads need of the running engine, without knowing who runs
// it: the scheduler, the action manager, the input dispatcher, the visible frame, the
// running scene and the clock. The director implements it and installs itself when it
// is made; lower layers reach the engine only through here.

#include "base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;
class TransitionScene;

class Services {
public:
    // The installed services; made on first use by the maker the top layer registers.
    static Services& get();
    static void install(Services* services);
    static void setMaker(void (*maker)());

    virtual Scheduler* getScheduler() const = 0;
    virtual ActionManager* getActionManager() const = 0;
    virtual EventDispatcher* getEventDispatcher() const = 0;
    // Design units.
    virtual Size getVisibleSize() const = 0;
    virtual Scene* getRunningScene() const = 0;
    // True while a transition scene runs: input is not dispatched then.
    virtual bool isTransitioning() const = 0;
    virtual double getTotalTime() const = 0;
    // Called by a transition when its time is up.
    virtual void finishTransition(TransitionScene* transition) = 0;

protected:
    ~Services() = default;
};

}  // namespace engine
