#pragma once
// Drives an application on this machine: loads it through the library-load hook,
// makes its view, launches it and runs frames until it ends.

#include <string>
#include <vector>

namespace engine::platform {

// What the desktop runner's command line asks for.
struct LaunchArgs {
    int width = 1366;
    int height = 768;
    bool fullscreen = false;
    bool mute = false;
    bool stats = false;
    bool help = false;
    long frames = -1;  // negative: not asked for
    std::string tourFile;
    std::string shotsDir;
};

constexpr int kMaxWindowSide = 16384;
constexpr long kMaxRunFrames = 100'000'000;

// Parses the arguments after the program name:
//   --size WIDTHxHEIGHT (1 to kMaxWindowSide each), --fullscreen, --mute, --stats,
//   --tour FILE, --shots DIR, --frames N (0 to kMaxRunFrames), --help.
// False with one line naming the argument at fault and what it must be. Paths are
// returned as given (not empty).
bool parseLaunchArgs(const std::vector<std::string>& args, LaunchArgs& out, std::string& error);

struct RunOptions {
    std::string viewName = "engine";
    float frameWidth = 1366.f;
    float frameHeight = 768.f;
    // Frames to run before returning; negative runs until the director ends.
    long maxFrames = -1;
};

// Returns the process exit code; `framesRun`, when given, the frames that ran. A stop
// request (StopSignal.h) ends the run before its next frame.
int runHeadless(const RunOptions& options, long* framesRun = nullptr);

}  // namespace engine::platform
