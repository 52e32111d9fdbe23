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
    if (at == std::string::npos) return 0;
    std::istringstream in(text.substr(at + std::char_traits<char>::length(key)));
    std::size_t kib = 0;
    in >> kib;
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

bool generic(const std::string& d) { return d == "Node" || d == "Layer" || d == "Scene" || d.empty(); }

}  // namespace

MemoryFigures processMemory() {
    std::ifstream in("/proc/self/status");
    std::stringstream text;
    text << in.rdbuf();
    MemoryFigures m;
    m.peakResidentBytes = statusBytes(text.str(), "VmHWM:");
    m.residentBytes = statusBytes(text.str(), "VmRSS:");
    return m;
}

double secondsSinceProcessStart() { return startup::secondsSinceProcessStart(); }

std::string describeScreen(const Scene* scene) {
    if (!scene) return "none";
    if (const auto* t = dynamic_cast<const TransitionScene*>(scene))
        return t->getDescription() + ">" + describeScreen(t->getInScene());
    for (const Node* child : scene->getChildren())
        if (!generic(child->getDescription())) return child->getDescription();
    return scene->getDescription();
}

double FrameStats::quantile(double q, double (*part)(const Frame&)) const {
    if (_frames.empty()) return 0.0;
    std::vector<double> values;
    values.reserve(_frames.size());
    for (const Frame& f : _frames) values.push_back(part(f));
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size()));
    const auto index = static_cast<std::size_t>(std::max(1.0, rank)) - 1;
    return values[std::min(index, values.size() - 1)];
}

const FrameStats::Frame* FrameStats::worst() const {
    const auto it = std::max_element(_frames.begin(), _frames.end(),
                                     [](const Frame& a, const Frame& b) { return a.total() < b.total(); });
    return it == _frames.end() ? nullptr : &*it;
}

std::string FrameStats::report(const MemoryFigures& memory) const {
    using Part = double (*)(const Frame&);
    const std::pair<const char*, Part> parts[] = {
        {"update ", [](const Frame& f) { return f.update; }},
        {"draw   ", [](const Frame& f) { return f.draw; }},
        {"present", [](const Frame& f) { return f.present; }},
        {"frame  ", [](const Frame& f) { return f.total(); }},
    };
    std::ostringstream out;
    out << "frames: " << _frames.size() << "\n";
    if (_firstFrameShown >= 0.0) out << "first frame shown " << millis(_firstFrameShown) << " ms after the start\n";
    out << "ms          median     p99   worst\n";
    for (const auto& [name, part] : parts) {
        char line[96];
        std::snprintf(line, sizeof line, "  %s %8s %7s %7s\n", name, millis(quantile(0.5, part)).c_str(),
                      millis(quantile(0.99, part)).c_str(), millis(quantile(1.0, part)).c_str());
        out << line;
    }
    if (const Frame* w = worst()) out << "worst frame: " << millis(w->total()) << " ms on " << w->screen << "\n";
    // Per screen, in the order they were first shown.
    std::vector<std::string> order;
    std::unordered_map<std::string, FrameStats> byScreen;
    for (const Frame& f : _frames) {
        auto [it, fresh] = byScreen.try_emplace(f.screen);
        if (fresh) order.push_back(f.screen);
        it->second.add(f);
    }
    out << "per screen (frame ms): frames median p99 worst\n";
    for (const std::string& screen : order) {
        const FrameStats& s = byScreen[screen];
        const Part whole = [](const Frame& f) { return f.total(); };
        char line[160];
        std::snprintf(line, sizeof line, "  %-44s %6zu %7s %7s %7s\n", screen.c_str(), s.count(),
                      millis(s.quantile(0.5, whole)).c_str(), millis(s.quantile(0.99, whole)).c_str(),
                      millis(s.quantile(1.0, whole)).c_str());
        out << line;
    }
    out << "memory: peak resident " << megabytes(memory.peakResidentBytes) << ", resident "
        << megabytes(memory.residentBytes) << ", textures " << megabytes(memory.textureBytes)
        << ", decoded pixel copies " << megabytes(memory.pixelCopyBytes) << "\n";
    return out.str();
}

}  // namespace engine::platform
