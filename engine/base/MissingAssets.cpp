/*
 * Keeps one process-wide list of failed asset lookups behind a mutex, so that threads can report
 * into it while readers work on their own copy.
 */
#include "base/MissingAssets.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<MissingAssets::Entry> g_entries;
}  // namespace

void MissingAssets::note(Kind kind, const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Entry e{kind, name};
    // Equality covers kind and name together: a Font "a" and a Picture "a" make two entries, a
    // second Font "a" none.
    if (std::find(g_entries.begin(), g_entries.end(), e) == g_entries.end()) g_entries.push_back(std::move(e));
}

std::vector<MissingAssets::Entry> MissingAssets::entries() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_entries;
}

void MissingAssets::clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_entries.clear();
}

const char* MissingAssets::kindName(Kind kind) {
    switch (kind) {
        case Kind::Frame: return "frame";
        case Kind::Picture: return "picture";
        case Kind::Font: return "font";
        case Kind::Sound: return "sound";
        case Kind::Skeleton: return "skeleton";
    }
    // Reached only by a value outside the enumerators.
    return "asset";
}

}  // namespace engine
