#pragma once
// Frame statistics of a run: each frame's update, draw and present times and the screen
// it showed, summed up at the end as count, median, 99th percentile and worst, with the
// worst frame's screen, next to what the process holds in memory. Each time is kept on
// the wall clock and in the main thread's CPU time: on a loaded machine the wall clock
// also counts the time the thread waited for a core, and a present that waits for the
// display's refresh costs wall time but no CPU.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Scene;
}  // namespace engine

namespace engine::platform {

struct MemoryFigures {
    std::size_t peakResidentBytes = 0;  // the process's high-water mark
    std::size_t residentBytes = 0;
    std::size_t residentFileBytes = 0;  // of it, mapped files: code and data of the libraries
    std::size_t textureBytes = 0;       // uploaded textures the renderer holds
    std::size_t pixelCopyBytes = 0;     // decoded pixels held on the CPU side
};

// What /proc says of this process, with the texture figures left to the caller.
MemoryFigures processMemory();
// Seconds since the process started (to the kernel's clock tick, 10 ms here).
double secondsSinceProcessStart();
// The calling thread's CPU time so far, in seconds.
double threadCpuSeconds();

// The screen a scene shows, for a report: the class of its layer, or of the scene a
// transition brings in ("TransitionFade>SceneMenu").
std::string describeScreen(const Scene* scene);

class FrameStats {
public:
    struct Frame {
        double update = 0.0;  // seconds on the wall clock
        double draw = 0.0;
        double present = 0.0;
        std::string screen;
        double updateCpu = 0.0;  // seconds of the main thread's CPU
        double drawCpu = 0.0;
        double presentCpu = 0.0;
        double total() const { return update + draw + present; }
        double totalCpu() const { return updateCpu + drawCpu + presentCpu; }
    };
    enum class Part { Update, Draw, Present, Whole };
    enum class Clock { Wall, Cpu };

    // Kept as 28 bytes a frame, the screen by number: a window left running for hours
    // records a frame every 16 ms.
    void add(const Frame& frame);
    // When the first frame was shown, in seconds after the process started.
    void setFirstFrameShown(double seconds) { _firstFrameShown = seconds; }
    std::size_t count() const { return _samples.size(); }

    // The figure at quantile q (0 to 1) of one part of the frames, in seconds; nearest
    // rank, 0 when there are none.
    double quantile(double q, Part part, Clock clock = Clock::Wall) const;
    // The longest frame; a zero frame on no screen when there are none.
    Frame worst() const;

    // Lines for a person: frames, the three parts and the whole at the median, the 99th
    // percentile and the worst (wall, then CPU), the worst frame's screen, per screen,
    // then the memory.
    std::string report(const MemoryFigures& memory) const;

private:
    struct Sample {
        float update;
        float draw;
        float present;
        float updateCpu;
        float drawCpu;
        float presentCpu;
        std::uint32_t screen;
    };
    static double value(const Sample& s, Part part, Clock clock);
    double quantileOf(double q, Part part, Clock clock, std::uint32_t screen, bool oneScreen) const;

    std::vector<Sample> _samples;
    std::vector<std::string> _screens;
    std::unordered_map<std::string, std::uint32_t> _screenNumbers;
    double _firstFrameShown = -1.0;
};

}  // namespace engine::platform
