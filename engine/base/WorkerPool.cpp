/*
 * Splits a job into numbered parts that the caller and the helper threads claim under one mutex.
 * run publishes the job in the shared fields and wakes helpers; runNextPart then serves both
 * sides, advancing _next on a claim and lowering _unfinished on completion. The job's function is
 * borrowed, so run waits for _unfinished to reach zero before returning.
 */
#include "base/WorkerPool.h"

#include <sched.h>

#include <algorithm>

namespace engine {

int WorkerPool::defaultHelpers() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    // Four usable cores give 3 helpers; one core, or an unknown count of 0, gives none.
    return std::clamp(cores - 1, 0, 5);
}

WorkerPool::WorkerPool(int helpers) : _helpers(std::max(0, helpers)) {}

WorkerPool::~WorkerPool() {
    {
        // Set under the lock, so a helper between testing its condition and sleeping cannot miss
        // the wake-up.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& t : _threads) t.join();
}

int WorkerPool::threadsStarted() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_threads.size());
}

bool WorkerPool::runNextPart(std::unique_lock<std::mutex>& lock) {
    if (_next >= _parts) return false;
    const int index = _next++;
    const std::function<void(int)>& part = *_part;
    lock.unlock();
    part(index);
    lock.lock();
    if (--_unfinished == 0) _finished.notify_one();
    return true;
}

void WorkerPool::helperLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || _next < _parts; });
        if (_stopping) return;
        runNextPart(lock);
    }
}

void WorkerPool::run(int parts, const std::function<void(int)>& part) {
    if (parts <= 0) return;
    if (_helpers == 0 || parts == 1) {
        for (int i = 0; i < parts; ++i) part(i);
        return;
    }
    // Held for the whole job, so a part must not call run with several parts on this pool.
    std::lock_guard<std::mutex> turn(_turn);
    std::unique_lock<std::mutex> lock(_mutex);
    if (_threads.empty())
        for (int i = 0; i < _helpers; ++i) _threads.emplace_back([this] { helperLoop(); });
    _part = &part;
    _parts = parts;
    _next = 0;
    _unfinished = parts;
    // The caller takes a part too, so only parts - 1 helpers can have one to take.
    if (parts - 1 >= _helpers)
        _wake.notify_all();
    else
        for (int i = 0; i < parts - 1; ++i) _wake.notify_one();
    while (runNextPart(lock)) {
    }
    // No part is left to claim, but helpers may still be running theirs.
    _finished.wait(lock, [this] { return _unfinished == 0; });
    _part = nullptr;
    _parts = 0;
    _next = 0;
}

}  // namespace engine
