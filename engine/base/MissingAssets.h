#pragma once
// Every asset that the game asked for and that was not there: frames, picture files,
// fonts, sounds and skeletons, by the name the game used. A test walks the screens
// on the real asset pack and expects this to stay empty. Thread-safe.

#include <string>
#include <vector>

namespace engine {

class MissingAssets {
public:
    enum class Kind { Frame, Picture, Font, Sound, Skeleton };
    struct Entry {
        Kind kind;
        std::string name;
        bool operator==(const Entry&) const = default;
    };

    static void note(Kind kind, const std::string& name);
    // In the order first noted, each name once.
    static std::vector<Entry> entries();
    static void clear();
    static const char* kindName(Kind kind);
};

}  // namespace engine
