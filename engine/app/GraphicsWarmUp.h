#pragma once
// Loads the OpenGL libraries and the Mesa driver behind them on a thread of its own,
// while the window's first frames are drawn in software, so that the OpenGL renderer
// made afterwards finds them loaded. Mesa's driver pulls in LLVM, whose
// loading alone takes tens of milliseconds. Libraries that are not there are skipped:
// the renderer then finds whatever it finds, as without this.

#include <atomic>
#include <thread>

namespace engine::platform {

class GraphicsWarmUp {
public:
    GraphicsWarmUp() = default;
    ~GraphicsWarmUp();
    GraphicsWarmUp(const GraphicsWarmUp&) = delete;
    GraphicsWarmUp& operator=(const GraphicsWarmUp&) = delete;

    // Starts loading; nothing when started already.
    void start();
    // The loading has ended (or never started).
    bool done() const { return !_thread.joinable() || _done; }
    // Waits for the loading to end.
    void finish();

private:
    std::thread _thread;
    std::atomic<bool> _done{false};
};

}  // namespace engine::platform
