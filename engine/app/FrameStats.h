#pragma once
// Frame statistics of a run: each frame's update, draw and present times and the screen
// it showed, summed up at the end as count, median, 99th percentile and worst, with the
// worst frame's screen, next to what the process holds in memory.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class Scene;
}  // namespace engine

namespace engine::platform {

struct MemoryFigures {
    std::size_t peakResidentBytes = 0;  // the process's high-water mark
    std::size_t residentBytes = 0;
    std::size_t textureBytes = 0;       // uploaded textures the renderer holds
    std::size_t pixelCopyBytes = 0;     // decoded pixels held on the CPU side
};

// What /proc says of this process, with the texture figures left to the caller.
MemoryFigures processMemory();
// Seconds since the process started (to the kernel's clock tick, 10 ms here).
double secondsSinceProcessStart();

// The screen a scene shows, for a report: the class of its layer, or of the scene a
// transition brings in ("TransitionFade>SceneMenu").
std::string describeScreen(const Scene* scene);

class FrameStats {
public:
    struct Frame {
        double update = 0.0;  // seconds
        double draw = 0.0;
        double present = 0.0;
        std::string screen;
        double total() const { return update + draw + present; }
    };

    void add(Frame frame) { _frames.push_back(std::move(frame)); }
    // When the first frame was shown, in seconds after the process started.
    void setFirstFrameShown(double seconds) { _firstFrameShown = seconds; }
    std::size_t count() const { return _frames.size(); }
    const std::vector<Frame>& frames() const { return _frames; }

    // The figure at quantile q (0 to 1) of one part of the frames, in seconds; nearest
    // rank, 0 when there are none.
    double quantile(double q, double (*part)(const Frame&)) const;
    const Frame* worst() const;

    // Lines for a person: frames, the three parts and the whole at the median, the 99th
    // percentile and the worst, the worst frame's screen, then the memory.
    std::string report(const MemoryFigures& memory) const;

private:
    std::vector<Frame> _frames;
    double _firstFrameShown = -1.0;
};

}  // namespace engine::platform
