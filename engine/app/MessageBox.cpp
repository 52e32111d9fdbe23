/*
 * Keeps a record of every box asked for, added under a lock before the showing is handed to the
 * scheduler for the main thread, so a record can be there before its box is.
 */
#include "app/MessageBox.h"

#include <mutex>

#include "app/Director.h"
#include "base/Log.h"
#include "scene/Scheduler.h"
#include "ui/MessageBoxOverlay.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<platform::MessageBoxRecord> g_shown;
}  // namespace

void messageBox(const std::string& message, const std::string& title) {
    {
        // The lock covers the list alone and is released before logging and scheduling.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_shown.push_back(platform::MessageBoxRecord{message, title});
    }
    log::engine(log::Priority::Info, "message box: %s", message.c_str());
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [message, title] { MessageBoxOverlay::show(title, message); });
}

namespace platform {

// A copy made under the lock, so later boxes don't change what the caller holds.
std::vector<MessageBoxRecord> shownMessageBoxes() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_shown;
}

void clearMessageBoxes() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_shown.clear();
}

}  // namespace platform
}  // namespace engine
