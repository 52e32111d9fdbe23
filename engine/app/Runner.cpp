#include "app/Runner.h"

#include "app/Application.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"

namespace engine::platform {

int runHeadless(const RunOptions& options) {
    onLibraryLoaded(nullptr);
    Application* app = Application::getInstance();
    if (!app) {
        log::engine("no application to run");
        return 1;
    }
    app->initGLContextAttrs();
    Director* director = Director::getInstance();
    // As on a device, the surface exists before the launch handler runs.
    director->setOpenGLView(GLView::create(options.viewName, options.frameWidth, options.frameHeight));
    if (!app->applicationDidFinishLaunching()) return 1;
    for (long frame = 0; !director->hasEnded() && (options.maxFrames < 0 || frame < options.maxFrames); ++frame)
        director->mainLoop(director->getAnimationInterval());
    AudioEngine::end();
    return 0;
}

}  // namespace engine::platform
