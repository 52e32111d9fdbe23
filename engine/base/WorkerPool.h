#pragma once
// A few threads that share one job's parts with the thread asking for it: `run` hands
// the parts out one at a time to whoever is free, the caller included, and returns when
// the last has finished. A caller whose helpers are slow to wake (a loaded machine) does
// the parts itself rather than wait for them. Idle threads sleep on a condition, taking
// no CPU; they are started with the first job that needs them and joined on destruction.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    // `helpers` threads besides the caller; 0 runs every part on the caller.
    explicit WorkerPool(int helpers = defaultHelpers());
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Calls `part(i)` once for every i in [0, parts) and returns when all have returned.
    // `part` must not throw. Callers on several threads take turns.
    void run(int parts, const std::function<void(int)>& part);

    int helpers() const { return _helpers; }
    // Threads running now: 0 until the first job of more than one part.
    int threadsStarted() const;

    // One core fewer than the process may run on, at most 5: a frame-sized job split
    // further gains nothing (the frame scale's memory traffic is shared) and takes cores
    // from the rest of the machine.
    static int defaultHelpers();

private:
    void helperLoop();
    // Under _mutex: takes the next part and runs it unlocked; false when none is left.
    bool runNextPart(std::unique_lock<std::mutex>& lock);

    const int _helpers;
    std::mutex _turn;  // one job at a time
    mutable std::mutex _mutex;
    std::condition_variable _wake;      // helpers: parts to take, or stop
    std::condition_variable _finished;  // the caller: the last part is done
    const std::function<void(int)>* _part = nullptr;
    int _parts = 0;
    int _next = 0;
    int _unfinished = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace engine
