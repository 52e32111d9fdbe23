/*
 * Runs callbacks for nodes once per frame or at intervals, and drains a queue of functions that
 * other threads can fill. Entries live on the heap and retain their target until sweep deletes
 * them and releases it. Removal first marks an entry dead; the sweep follows at once outside
 * update, or after the timers when _updating is set, so a callback can unschedule itself without
 * freeing the entry that is running. The mutex covers the function queue alone, so the timer and
 * update lists belong to the thread that calls update.
 */
#include "scene/Scheduler.h"

#include <algorithm>

#include "scene/ActionManager.h"
#include "scene/Node.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-5;
}

Scheduler::~Scheduler() {
    unscheduleAll();
    sweep();
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Node* target) const {
    // Dead timers are passed over, so a key unscheduled earlier in the frame can be scheduled
    // again before the sweep.
    for (Timer* t : _timers)
        if (!t->dead && t->target == target && t->key == key) return t;
    return nullptr;
}

void Scheduler::schedule(Callback callback, Node* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (Timer* existing = findTimer(key, target)) {
        // A live timer with this key and target keeps its callback, delay, repeat count, pause
        // state and elapsed time; the new values for those are dropped.
        existing->interval = std::max(0.f, interval);
        return;
    }
    auto* t = new Timer();
    t->callback = std::move(callback);
    t->target = target;
    t->key = key;
    t->interval = std::max(0.f, interval);
    t->delay = std::max(0.f, delay);
    t->repeat = repeat;
    t->paused = paused;
    t->delayPassed = delay <= 0.f;
    if (target) target->retain();  // the callback refers to its target
    _timers.push_back(t);
}

void Scheduler::unschedule(const std::string& key, const Node* target) {
    if (Timer* t = findTimer(key, target)) t->dead = true;
    if (!_updating) sweep();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
    for (Timer* t : _timers)
        if (t->target == target) t->dead = true;
    for (Update* u : _updates)
        if (u->target == target) u->dead = true;
    if (!_updating) sweep();
}

void Scheduler::scheduleUpdate(Callback callback, Node* target, bool paused) {
    // A target has at most one live update; a second call keeps the first callback and its pause
    // state.
    for (Update* u : _updates)
        if (!u->dead && u->target == target) return;
    auto* u = new Update();
    u->callback = std::move(callback);
    u->target = target;
    u->paused = paused;
    if (target) target->retain();
    _updates.push_back(u);
}

void Scheduler::unscheduleUpdate(const Node* target) {
    for (Update* u : _updates)
        if (u->target == target) u->dead = true;
    if (!_updating) sweep();
}

void Scheduler::unscheduleAll() {
    for (Timer* t : _timers) t->dead = true;
    for (Update* u : _updates) u->dead = true;
    if (!_updating) sweep();
}

void Scheduler::pauseTarget(const Node* target) {
    for (Timer* t : _timers)
        if (t->target == target) t->paused = true;
    for (Update* u : _updates)
        if (u->target == target) u->paused = true;
}

void Scheduler::resumeTarget(const Node* target) {
    for (Timer* t : _timers)
        if (t->target == target) t->paused = false;
    for (Update* u : _updates)
        if (u->target == target) u->paused = false;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(function));
}

std::size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(_queueMutex);
    return _queue.size();
}

void Scheduler::sweep() {
    std::vector<Node*> toRelease;
    auto deadTimer = [&](Timer* t) {
        if (!t->dead) return false;
        if (t->target) toRelease.push_back(t->target);
        delete t;
        return true;
    };
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), deadTimer), _timers.end());
    auto deadUpdate = [&](Update* u) {
        if (!u->dead) return false;
        if (u->target) toRelease.push_back(u->target);
        delete u;
        return true;
    };
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), deadUpdate), _updates.end());
    // Released last: a target's destructor may unschedule again.
    for (Node* n : toRelease) n->release();
}

void Scheduler::runTimer(Timer& t, float dt) {
    if (t.fresh) {
        t.fresh = false;
        return;
    }
    t.elapsed += dt;
    if (!t.delayPassed) {
        if (t.elapsed + kTimeEpsilon < t.delay) return;
        // Time past the delay carries into the first interval: with a delay of 1.0 and 1.25
        // elapsed, the callback gets 1.0 and 0.25 remains.
        t.elapsed -= t.delay;
        t.delayPassed = true;
        t.callback(static_cast<float>(t.delay));
        if (t.dead) return;
        // The delayed call counts as the first, so repeat 0 ends here and repeat 2 leaves two
        // interval calls: fired goes 1, 2, 3, and 3 > 2 stops it.
        if (t.repeat != REPEAT_FOREVER && t.fired++ >= t.repeat) {
            t.dead = true;
            return;
        }
        return;
    }
    // At most one call per frame for a zero interval; catch up on long frames otherwise.
    if (t.interval <= 0.0) {
        t.callback(static_cast<float>(t.elapsed));
        t.elapsed = 0.0;
    } else {
        int guard = 0;
        // An interval of 0.5 and 1.25 elapsed give two calls and leave 0.25. After 64 calls in one
        // frame the loop stops, and the time still owed stays in elapsed for later frames.
        while (!t.dead && t.elapsed + kTimeEpsilon >= t.interval && guard++ < 64) {
            t.elapsed -= t.interval;
            t.callback(static_cast<float>(t.interval));
            if (t.repeat != REPEAT_FOREVER && ++t.fired > t.repeat) t.dead = true;
        }
        // The epsilon lets a call fire slightly early, which can leave elapsed just below zero.
        if (t.elapsed < 0.0) t.elapsed = 0.0;
        return;
    }
    if (t.repeat != REPEAT_FOREVER && ++t.fired > t.repeat) t.dead = true;
}

void Scheduler::update(float dt) {
    // Set before the actions run too, so anything unscheduled from here to the end of the timers
    // is marked and not freed.
    _updating = true;
    if (_actionManager) _actionManager->update(dt);

    // Index loops: callbacks may schedule more, which wait for the next frame.
    std::size_t count = _updates.size();
    for (std::size_t i = 0; i < count; ++i) {
        Update* u = _updates[i];
        if (u->dead || u->paused) continue;
        if (u->fresh) {
            u->fresh = false;
            continue;
        }
        u->callback(dt);
    }
    count = _timers.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer* t = _timers[i];
        if (t->dead || t->paused) continue;
        runTimer(*t, dt);
    }
    _updating = false;
    sweep();

    std::vector<std::function<void()>> queued;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Swapping under the lock and calling outside it lets a queued function enqueue another
        // without deadlock; the new one waits for the next update.
        queued.swap(_queue);
    }
    for (auto& fn : queued) fn();
}

}  // namespace engine
