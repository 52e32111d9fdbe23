#pragma once
// An operating-system thread that calls a function at once and then once per period until
// it is stopped. Looks keep a fixed rhythm: the k-th comes k periods after the start; a
// look that comes late (the machine slept) is made once, and the rhythm goes on from the
// next point of it that still lies ahead, so missed looks are never made up in a burst.
//
// The clock is injectable, so tests drive the rhythm without waiting for it. stop() (and
// the destructor) wakes the thread, waits for it to end and returns; the callback is never
// cut short, and it never runs again after stop() returns.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class PeriodicThread {
public:
    using Millis = std::chrono::milliseconds;

    // Time as the thread sees it, and the way it waits.
    class Clock {
    public:
        virtual ~Clock() = default;
        // Any thread: time since a fixed point.
        virtual Millis now() const = 0;
        // The periodic thread: returns once now() has reached `deadline`, or at once when
        // `stopRequested` holds. It is called again with the same deadline if it returns
        // early for another reason, so spurious returns are harmless.
        virtual void sleepUntil(Millis deadline, const std::atomic<bool>& stopRequested) = 0;
        // Any thread: `stopRequested` has just been set; a sleepUntil in progress returns.
        virtual void wake() = 0;
    };

    // The steady clock, waiting on a condition variable.
    static std::shared_ptr<Clock> systemClock();

    // Starts the thread. `callback` must not be empty; `period` is at least 1 ms.
    PeriodicThread(std::function<void()> callback, Millis period, std::shared_ptr<Clock> clock = systemClock());
    ~PeriodicThread();
    PeriodicThread(const PeriodicThread&) = delete;
    PeriodicThread& operator=(const PeriodicThread&) = delete;

    // Idempotent. Not from inside the callback.
    void stop();
    bool isRunning() const { return _thread.joinable(); }

private:
    void run();

    std::function<void()> _callback;
    Millis _period;
    std::shared_ptr<Clock> _clock;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};
