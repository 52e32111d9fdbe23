/*
 * Walks /proc afresh on each call and collects the processes whose parent is this one; both public
 * functions work from such a snapshot, so nothing is remembered between calls.
 */
#include "app/webhost/HostChildren.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine::platform::webhost {

namespace {

// The live children of this process.
std::vector<pid_t> liveChildren() {
    std::vector<pid_t> out;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    // An unreadable /proc gives the same result as having no children.
    if (!proc) return out;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        std::FILE* stat = std::fopen(path, "r");
        if (!stat) continue;
        char line[1024];
        const bool read = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        // "pid (name) state ppid ...": the name may hold anything, so after its last ')'.
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        char state = 0;
        long ppid = 0;
        // From "42 (a) b) S 7" this reads state S and parent 7.
        if (!close || std::sscanf(close + 1, " %c %ld", &state, &ppid) != 2) continue;
        if (ppid == self && state != 'Z' && state != 'X') out.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return out;
}

}  // namespace

bool hasLiveChildren() { return !liveChildren().empty(); }

void killChildren() {
    // Reaches direct children only, not theirs; kill does not wait, so one may still count as live
    // just afterwards.
    for (pid_t pid : liveChildren()) kill(pid, SIGKILL);
}

}  // namespace engine::platform::webhost
