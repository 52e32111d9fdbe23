/*
 * Turns the text files under /proc into a process list and memory figures. descendants() first
 * takes one snapshot of each process's parent and name, then walks it down from this process,
 * reading the memory figures only for those it reaches. Nothing is kept between calls. A file that
 * cannot be opened, as when a process has just ended, gives 0 or an empty list, not an error.
 */
#include "support/ProcessTree.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace testsupport {

namespace {

// `field` includes its colon and must start the line. atol skips the blanks after it and stops at
// the unit, so "VmRSS:   1234 kB" gives 1234.
long statusKb(const std::string& pid, const std::string& field) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    return 0;
}

long residentKbOf(const std::string& pid) { return statusKb(pid, "VmRSS:"); }

long proportionalKbOf(const std::string& pid) {
    std::ifstream rollup("/proc/" + pid + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
    return 0;
}

}  // namespace

std::vector<ProcessInfo> descendants() {
    // Every process's parent and name, then the tree down from this one.
    std::map<pid_t, std::pair<pid_t, std::string>> all;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            // Names that are not numbers, such as "self", become 0 and are skipped.
            const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
            if (pid <= 0) continue;
            std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            // A command name may itself hold blanks and parentheses, hence the first '(' and the
            // last ')': "42 (a) b) S 7" gives the name "a) b", state S and parent 7.
            const auto open = text.find('('), close = text.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            std::istringstream rest(text.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            all[pid] = {parent, text.substr(open + 1, close - open - 1)};
        }
        closedir(proc);
    }
    std::vector<ProcessInfo> out;
    // Pids whose children are still to be found; this process starts the walk but is not in the
    // result.
    std::vector<pid_t> parents{getpid()};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const auto& [pid, info] : all) {
            if (info.first != parent) continue;
            out.push_back(ProcessInfo{pid, info.second, residentKbOf(std::to_string(pid)),
                                      proportionalKbOf(std::to_string(pid))});
            parents.push_back(pid);
        }
    }
    return out;
}

long ownResidentKb() { return residentKbOf("self"); }
long ownAnonymousKb() { return statusKb("self", "RssAnon:"); }
long ownProportionalKb() { return proportionalKbOf("self"); }

std::vector<std::string> environmentOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
    std::vector<std::string> out;
    std::string entry;
    // Entries end in a NUL, not a newline.
    while (std::getline(file, entry, '\0'))
        if (!entry.empty()) out.push_back(entry);
    return out;
}

}  // namespace testsupport
