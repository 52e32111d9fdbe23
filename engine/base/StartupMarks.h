#pragma once
// Marks along the way from the process start to the first frame, each with the time it
// was reached, for the frame statistics to say where the start-up went. Off unless
// enabled: a mark then costs one clock read.

#include <string>
#include <vector>

namespace engine::startup {

struct Mark {
    std::string name;
    double seconds = 0.0;  // since the process started
};

// Seconds since the process started (the kernel's start time, to its clock tick).
double secondsSinceProcessStart();

void enable(bool on);
bool enabled();
// Records `name` now, when enabled; only the main thread marks.
void mark(const char* name);
std::vector<Mark> marks();
void clear();

}  // namespace engine::startup
