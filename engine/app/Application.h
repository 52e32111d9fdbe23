#pragma once
// The application object: the game subclasses it as its delegate, and the platform
// drives its life cycle (context attributes, launch, background, foreground).

#include <functional>
#include <string>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one live application (the most recently made), or null.
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Opens a URL outside the game through the host's opener; false when none is set
    // or the host refuses.
    bool openURL(const std::string& url);
    using UrlOpener = std::function<bool(const std::string&)>;
    static void setUrlOpener(UrlOpener opener);

    static std::string getVersion();
    static void setVersion(const std::string& version);
};

}  // namespace engine

// The game's native entry point. The platform's library-load hook calls it once, with
// the host environment pointer (unused on Linux), before anything else of the game runs.
extern "C" void engine_application_main(void* hostEnv) __attribute__((weak));

namespace engine::platform {
// The library-load hook: what the host calls after loading the game.
void onLibraryLoaded(void* hostEnv);
}  // namespace engine::platform
