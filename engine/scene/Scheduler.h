#pragma once
// Interval callbacks per target and key, per-frame updates, and a thread-safe queue of
// functions to run on the main thread. Each frame runs, in order: the action manager,
// the per-frame updates, the interval callbacks, then the queued functions.
// Callbacks scheduled during a frame first count time on the next frame.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Node;
class ActionManager;

class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFEu;
    using Callback = std::function<void(float)>;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void setActionManager(ActionManager* manager) { _actionManager = manager; }

    // Calls `callback` after `delay`, then every `interval` seconds, `repeat` more times
    // (REPEAT_FOREVER: until unscheduled). Scheduling an existing key again replaces its
    // interval and keeps its callback running. An interval of 0 fires once per frame.
    void schedule(Callback callback, Node* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void unscheduleAllForTarget(const Node* target);
    void scheduleUpdate(Callback callback, Node* target, bool paused);
    void unscheduleUpdate(const Node* target);
    void unscheduleAll();
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    // Safe from any thread; the function runs on the main thread in a later frame.
    void performFunctionInMainThread(std::function<void()> function);
    std::size_t pendingMainThreadFunctions() const;

    void update(float dt);

private:
    struct Timer {
        Callback callback;
        Node* target = nullptr;
        std::string key;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;
        unsigned repeat = REPEAT_FOREVER;
        unsigned fired = 0;
        bool paused = false;
        bool fresh = true;  // scheduled since the last update: starts counting next frame
        bool dead = false;
        bool delayPassed = false;
    };
    struct Update {
        Callback callback;
        Node* target = nullptr;
        bool paused = false;
        bool fresh = true;
        bool dead = false;
    };
    Timer* findTimer(const std::string& key, const Node* target) const;
    void runTimer(Timer& t, float dt);
    void sweep();

    std::vector<Timer*> _timers;
    std::vector<Update*> _updates;
    ActionManager* _actionManager = nullptr;
    bool _updating = false;

    mutable std::mutex _queueMutex;
    std::vector<std::function<void()>> _queue;
};

}  // namespace engine
