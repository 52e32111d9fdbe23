#pragma once
// Drives an application on this machine: loads it through the library-load hook,
// makes its view, launches it and runs frames until it ends.

#include <string>

namespace engine::platform {

struct RunOptions {
    std::string viewName = "engine";
    float frameWidth = 1366.f;
    float frameHeight = 768.f;
    // Frames to run before returning; negative runs until the director ends.
    long maxFrames = -1;
};

// Returns the process exit code.
int runHeadless(const RunOptions& options);

}  // namespace engine::platform
