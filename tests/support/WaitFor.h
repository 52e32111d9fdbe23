#pragma once
// Waiting in a test for what another thread or the network brings about: look at the very
// condition the test asserts, doing `between` (a frame, say) between looks, until it holds.
// The deadline only keeps a broken build from hanging; it is no timing of the code.

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline constexpr std::chrono::seconds kWaitPatience{60};

// True as soon as `done` holds; false if it still does not once `patience` has passed.
inline bool waitFor(const std::function<bool()>& done, const std::function<void()>& between = {},
                    std::chrono::milliseconds patience = kWaitPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        if (between) between();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
