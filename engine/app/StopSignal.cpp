#include "app/StopSignal.h"

#include <SDL_hints.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace engine::platform {

namespace {

// Lock-free, so the handler may store into it.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal) { g_stopSignal.store(signal, std::memory_order_relaxed); }

}  // namespace

void catchStopSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a read or wait cut short would fail somewhere that never expects
    // EINTR. The loops wait at most a frame, so the flag is seen soon all the same.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return g_stopSignal.load(std::memory_order_relaxed); }

void requestStop(int signal) { g_stopSignal.store(signal, std::memory_order_relaxed); }

void clearStopRequest() { g_stopSignal.store(0, std::memory_order_relaxed); }

std::string signalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace engine::platform
