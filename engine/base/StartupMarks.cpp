#include "base/StartupMarks.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <time.h>
#include <unistd.h>

namespace engine::startup {

namespace {

bool g_enabled = false;
std::vector<Mark>& store() {
    static std::vector<Mark> marks;
    return marks;
}

double nowSeconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's start on the boot clock, or a negative number where /proc says nothing.
double readProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it are plain.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Field 22 is the start time; the state (field 3) comes first after the name.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1.0;
    return static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double secondsSinceProcessStart() {
    // Read once: the start does not move, and a mark should cost only the clock.
    static const double start = readProcessStart();
    return start < 0.0 ? -1.0 : nowSeconds() - start;
}

void enable(bool on) { g_enabled = on; }
bool enabled() { return g_enabled; }

void mark(const char* name) {
    if (!g_enabled) return;
    store().push_back(Mark{name, secondsSinceProcessStart()});
}

std::vector<Mark> marks() { return store(); }
void clear() { store().clear(); }

}  // namespace engine::startup
