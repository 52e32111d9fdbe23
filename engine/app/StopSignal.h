#pragma once
// Ctrl-C and SIGTERM as a request to stop. Once caught, the first SIGINT and the first
// SIGTERM only set a flag; the frame loops look at it before each frame and end the way
// they always end, so the store is closed, the cross-promotion service stopped and the
// throwaway folder removed. A second one of the same signal kills at once, for a run
// that hangs on its way out.

#include <string>

namespace engine::platform {

// Installs the handlers and tells SDL to install none of its own (it would turn the
// signal into a quit event, which a headless run never reads). Call before SDL starts.
void catchStopSignals();

// The signal that asked the run to stop, 0 while none has.
int stopSignal();

// What the handler does: the loops stop as if `signal` had come. For tests.
void requestStop(int signal);
void clearStopRequest();

// "SIGINT", "SIGTERM", or "signal N".
std::string signalName(int signal);

// The exit code of a process that stopped on `signal`, as a shell reports it (128 + N).
inline int exitCodeFor(int signal) { return 128 + signal; }

}  // namespace engine::platform
