// The game's native entry point: the engine's library-load hook calls it once.

#include <memory>

#include "base/Log.h"
#include "core/AppDelegate.h"

namespace {
// The delegate lives until the process ends.
std::unique_ptr<AppDelegate> g_appDelegate;
}  // namespace

extern "C" void engine_application_main(void* /*hostEnv*/) {
    engine::log::android(engine::log::Priority::Debug, "main", "engine_application_main");
    g_appDelegate = std::make_unique<AppDelegate>();
}
