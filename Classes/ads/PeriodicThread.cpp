#include "ads/PeriodicThread.h"

#include <algorithm>

namespace {

class SystemClock final : public PeriodicThread::Clock {
public:
    PeriodicThread::Millis now() const override {
        return std::chrono::duration_cast<PeriodicThread::Millis>(std::chrono::steady_clock::now().time_since_epoch());
    }

    void sleepUntil(PeriodicThread::Millis deadline, const std::atomic<bool>& stopRequested) override {
        std::chrono::steady_clock::time_point until{deadline};
        std::unique_lock lock(_mutex);
        _wakeup.wait_until(lock, until, [&] { return stopRequested.load(); });
    }

    void wake() override {
        // Taking the lock orders this wake after a sleeper's last look at the flag, so the
        // notification cannot fall between that look and its wait.
        { std::lock_guard lock(_mutex); }
        _wakeup.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _wakeup;
};

}  // namespace

std::shared_ptr<PeriodicThread::Clock> PeriodicThread::systemClock() { return std::make_shared<SystemClock>(); }

PeriodicThread::PeriodicThread(std::function<void()> callback, Millis period, std::shared_ptr<Clock> clock)
    : _callback(std::move(callback)),
      _period(std::max(period, Millis(1))),
      _clock(clock ? std::move(clock) : systemClock()) {
    _thread = std::thread([this] { run(); });
}

PeriodicThread::~PeriodicThread() { stop(); }

void PeriodicThread::stop() {
    _stop = true;
    _clock->wake();
    if (_thread.joinable()) _thread.join();
}

void PeriodicThread::run() {
    const Millis start = _clock->now();
    Millis next = start;
    while (!_stop) {
        if (_callback) _callback();
        // The next point of the rhythm that lies ahead of now.
        next += _period;
        const Millis now = _clock->now();
        if (next <= now) next += ((now - next) / _period + 1) * _period;
        while (!_stop && _clock->now() < next) _clock->sleepUntil(next, _stop);
    }
}
