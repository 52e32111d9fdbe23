#pragma once
// The platform's message box: the engine's own (MessageBoxOverlay), over the running
// scene, headless as in a window. It comes on a later frame, outside whatever callback
// asked for it; every box asked for is also recorded.

#include <string>
#include <vector>

namespace engine {

// Any thread.
void messageBox(const std::string& message, const std::string& title);

namespace platform {

struct MessageBoxRecord {
    std::string message;
    std::string title;
    bool operator==(const MessageBoxRecord&) const = default;
};

std::vector<MessageBoxRecord> shownMessageBoxes();
void clearMessageBoxes();

}  // namespace platform
}  // namespace engine
