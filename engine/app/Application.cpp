/*
 * Keeps the process-wide application state (the live instance, the URL opener and the version
 * string) in file statics, and passes the library-load hook on to the game's entry point when one
 * is linked.
 */
#include "app/Application.h"

#include "base/Log.h"
#include "base/UrlOpener.h"

namespace engine {

namespace {
Application* g_instance = nullptr;
Application::UrlOpener g_urlOpener = platform::UrlOpener::open;
std::string g_version = "1.0.0";
}  // namespace

Application::Application() { g_instance = this; }

// An older object destroyed after a newer one was made must leave the newer one registered.
Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

bool Application::openURL(const std::string& url) { return g_urlOpener ? g_urlOpener(url) : false; }

void Application::setUrlOpener(UrlOpener opener) { g_urlOpener = std::move(opener); }

std::string Application::getVersion() { return g_version; }
void Application::setVersion(const std::string& version) { g_version = version; }

namespace platform {
void onLibraryLoaded(void* hostEnv) {
    if (engine_application_main)
        engine_application_main(hostEnv);
    else
        log::engine("no native entry point is linked");
}
}  // namespace platform

}  // namespace engine
