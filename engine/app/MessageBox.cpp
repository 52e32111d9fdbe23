#include "app/MessageBox.h"

#include <mutex>

#include "app/Director.h"
#include "base/Log.h"
#include "scene/Scheduler.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<platform::MessageBoxRecord> g_shown;
platform::MessageBoxPresenter g_presenter;
}  // namespace

void messageBox(const std::string& message, const std::string& title) {
    platform::MessageBoxRecord box{message, title};
    platform::MessageBoxPresenter presenter;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_shown.push_back(box);
        presenter = g_presenter;
    }
    log::engine(log::Priority::Info, "message box: %s", message.c_str());
    if (presenter)
        Director::getInstance()->getScheduler()->performFunctionInMainThread([presenter, box] { presenter(box); });
}

namespace platform {

void setMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_presenter = std::move(presenter);
}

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
