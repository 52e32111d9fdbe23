#pragma once
// The platform's message box. Every box asked for is recorded; in a window it is also
// shown (through SDL) on a later frame, outside whatever callback asked for it.

#include <functional>
#include <string>
#include <vector>

namespace engine {

void messageBox(const std::string& message, const std::string& title);

namespace platform {

struct MessageBoxRecord {
    std::string message;
    std::string title;
    bool operator==(const MessageBoxRecord&) const = default;
};

using MessageBoxPresenter = std::function<void(const MessageBoxRecord& box)>;
// Null: recorded only (headless).
void setMessageBoxPresenter(MessageBoxPresenter presenter);
std::vector<MessageBoxRecord> shownMessageBoxes();
void clearMessageBoxes();

}  // namespace platform
}  // namespace engine
