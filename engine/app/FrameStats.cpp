/*
 * Collects the timings of frames and turns them into a text report, with helpers that read the
 * process's memory and CPU time from Linux. add() appends one sample per frame and numbers each
 * distinct screen name; the quantiles, worst() and report() only read those samples, so they also
 * work before the first frame. Every quantile goes through quantileOf(), which picks figures with
 * value() and sorts a fresh copy, so the cost falls on reporting rather than on recording. Times
 * stay in seconds until millis() formats them.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <time.h>
#include <unistd.h>
#include <sstream>
#include <unordered_map>

#include "base/StartupMarks.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

namespace engine::platform {

namespace {

// "VmHWM:   12345 kB" -> bytes.
std::size_t statusBytes(const std::string& text, const char* key) {
    const auto at = text.find(key);
    // A missing key gives 0, so a figure the kernel does not list reads as zero rather than as an
    // error.
    if (at == std::string::npos) return 0;
    std::istringstream in(text.substr(at + std::char_traits<char>::length(key)));
    std::size_t kib = 0;
    in >> kib;
    // The extraction skips the padding and stops before the unit, so 12345 becomes 12345 * 1024 =
    // 12641280 bytes.
    return kib * 1024;
}

std::string megabytes(std::size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string millis(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds * 1000.0);
    return text;
}

// Descriptions that say nothing about which screen is shown. The match is exact: "SceneMenu" is
// not generic.
bool generic(const std::string& d) { return d == "Node" || d == "Layer" || d == "Scene" || d.empty(); }

}  // namespace

MemoryFigures processMemory() {
    std::ifstream in("/proc/self/status");
    std::stringstream text;
    // Copies the whole file at once, so the three figures come from one reading. If it cannot be
    // opened the text stays empty and each of them is 0.
    text << in.rdbuf();
    MemoryFigures m;
    m.peakResidentBytes = statusBytes(text.str(), "VmHWM:");
    m.residentBytes = statusBytes(text.str(), "VmRSS:");
    m.residentFileBytes = statusBytes(text.str(), "RssFile:");
    return m;
}

double secondsSinceProcessStart() { return startup::secondsSinceProcessStart(); }

// The clock belongs to the calling thread, so only the difference between two calls on the same
// thread measures work.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string describeScreen(const Scene* scene) {
    if (!scene) return "none";
    // Tested before the children, so a transition is named together with its incoming scene. The
    // recursion also unfolds a transition nested in another, and ends in "none" when there is no
    // incoming scene.
    if (const auto* t = dynamic_cast<const TransitionScene*>(scene))
        return t->getDescription() + ">" + describeScreen(t->getInScene());
    // The first child with a telling description names the screen; with none, the scene's own
    // description does.
    for (const Node* child : scene->getChildren())
        if (!generic(child->getDescription())) return child->getDescription();
    return scene->getDescription();
}

void FrameStats::add(const Frame& frame) {
    // The number offered is the size of _screens before the push, hence the index the name is
    // about to get: screens A, B, A are numbered 0, 1, 0. The map and the vector must grow
    // together, or samples would point at the wrong name.
    auto [it, fresh] = _screenNumbers.try_emplace(frame.screen, static_cast<std::uint32_t>(_screens.size()));
    if (fresh) _screens.push_back(frame.screen);
    _samples.push_back({static_cast<float>(frame.update), static_cast<float>(frame.draw),
                        static_cast<float>(frame.present), static_cast<float>(frame.updateCpu),
                        static_cast<float>(frame.drawCpu), static_cast<float>(frame.presentCpu), it->second});
}

double FrameStats::value(const Sample& s, Part part, Clock clock) {
    const bool cpu = clock == Clock::Cpu;
    const double update = cpu ? s.updateCpu : s.update;
    const double draw = cpu ? s.drawCpu : s.draw;
    const double present = cpu ? s.presentCpu : s.present;
    switch (part) {
        case Part::Update: return update;
        case Part::Draw: return draw;
        case Part::Present: return present;
        case Part::Whole: break;
    }
    return update + draw + present;
}

double FrameStats::quantile(double q, Part part, Clock clock) const { return quantileOf(q, part, clock, 0, false); }

// With oneScreen false the screen number is ignored and all samples count.
double FrameStats::quantileOf(double q, Part part, Clock clock, std::uint32_t screen, bool oneScreen) const {
    std::vector<double> values;
    for (const Sample& s : _samples)
        if (!oneScreen || s.screen == screen) values.push_back(value(s, part, clock));
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size()));
    // Ranks start at 1, indices at 0. With 10 values, q 0.5 gives rank 5 and index 4, and q 0.99
    // gives ceil(9.9) = 10 and index 9. Rank 0, from q 0, is raised to 1 first, as the unsigned
    // subtraction would otherwise wrap.
    const auto index = static_cast<std::size_t>(std::max(1.0, rank)) - 1;
    return values[std::min(index, values.size() - 1)];
}

FrameStats::Frame FrameStats::worst() const {
    // Ranked by wall time alone; of equally long frames the earliest is returned.
    const auto it = std::max_element(_samples.begin(), _samples.end(), [](const Sample& a, const Sample& b) {
        return value(a, Part::Whole, Clock::Wall) < value(b, Part::Whole, Clock::Wall);
    });
    if (it == _samples.end()) return {};
    // Frame holds the screen between the wall and CPU times, while Sample holds it last, so the
    // order here must follow Frame.
    return {it->update, it->draw, it->present, _screens[it->screen], it->updateCpu, it->drawCpu, it->presentCpu};
}

std::string FrameStats::report(const MemoryFigures& memory) const {
    const std::pair<const char*, Part> parts[] = {
        {"update", Part::Update},
        {"draw", Part::Draw},
        {"present", Part::Present},
        {"frame", Part::Whole},
    };
    std::ostringstream out;
    out << "frames: " << _samples.size() << "\n";
    // A negative value means that no first frame was recorded, and the line is left out.
    if (_firstFrameShown >= 0.0) out << "first frame shown " << millis(_firstFrameShown) << " ms after the start\n";
    // Headings and figures in the same columns.
    constexpr const char* kColumns = "%-9s %12s %7s %7s %12s %7s %7s\n";
    char line[192];
    std::snprintf(line, sizeof line, kColumns, "ms", "wall median", "p99", "worst", "CPU median", "p99", "worst");
    out << line;
    // Each row is ranked on its own, so the medians of the three parts need not add up to the
    // median of the whole frame.
    for (const auto& [name, part] : parts) {
        // The temporary strings behind these pointers live until the end of the full expression,
        // which is after snprintf has used them.
        std::snprintf(line, sizeof line, kColumns, ("  " + std::string(name)).c_str(),
                      millis(quantile(0.5, part)).c_str(), millis(quantile(0.99, part)).c_str(),
                      millis(quantile(1.0, part)).c_str(), millis(quantile(0.5, part, Clock::Cpu)).c_str(),
                      millis(quantile(0.99, part, Clock::Cpu)).c_str(),
                      millis(quantile(1.0, part, Clock::Cpu)).c_str());
        out << line;
    }
    if (!_samples.empty()) {
        const Frame w = worst();
        // The CPU figure is that of this same frame, not the highest CPU time of the run.
        out << "worst frame: " << millis(w.total()) << " ms on " << w.screen << " (CPU " << millis(w.totalCpu())
            << " ms)\n";
    }
    // Per screen, in the order they were first shown.
    std::vector<std::size_t> counts(_screens.size(), 0);
    // add() gives out only numbers below _screens.size(), so the index is in range, and each
    // listed screen has at least one frame.
    for (const Sample& s : _samples) ++counts[s.screen];
    out << "per screen (frame ms): frames, wall median p99 worst, CPU median p99 worst\n";
    for (std::uint32_t screen = 0; screen < _screens.size(); ++screen) {
        std::snprintf(line, sizeof line, "  %-44s %6zu %7s %7s %7s   %7s %7s %7s\n", _screens[screen].c_str(),
                      counts[screen], millis(quantileOf(0.5, Part::Whole, Clock::Wall, screen, true)).c_str(),
                      millis(quantileOf(0.99, Part::Whole, Clock::Wall, screen, true)).c_str(),
                      millis(quantileOf(1.0, Part::Whole, Clock::Wall, screen, true)).c_str(),
                      millis(quantileOf(0.5, Part::Whole, Clock::Cpu, screen, true)).c_str(),
                      millis(quantileOf(0.99, Part::Whole, Clock::Cpu, screen, true)).c_str(),
                      millis(quantileOf(1.0, Part::Whole, Clock::Cpu, screen, true)).c_str());
        out << line;
    }
    out << "memory: peak resident " << megabytes(memory.peakResidentBytes) << ", resident "
        << megabytes(memory.residentBytes) << " (libraries and mapped files " << megabytes(memory.residentFileBytes)
        << "), textures " << megabytes(memory.textureBytes)
        << ", decoded pixel copies " << megabytes(memory.pixelCopyBytes) << "\n";
    return out.str();
}

}  // namespace engine::platform
