#include "app/GtkWebView.h"

#include <dlfcn.h>

#include <string>

#include "app/webengine/WebEngineModule.h"
#include "base/Log.h"
#include "base/UrlOpener.h"
#include "ui/WebViewBackend.h"

namespace engine::platform {

namespace {

struct Loaded {
    bool tried = false;
    const WebEngineModule* module = nullptr;
    EmbedTarget target;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

void logLine(const char* line) { log::engine("%s", line); }

#if ZP_HAVE_WEBKIT
// The module lies in the build, beside the libraries; ZP_WEB_ENGINE_MODULE names it.
const WebEngineModule* loadModule() {
    Loaded& l = loaded();
    if (l.tried) return l.module;
    l.tried = true;
    void* handle = dlopen(ZP_WEB_ENGINE_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        log::engine("web view: the web engine cannot be loaded: %s", dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<ZpWebEngineModuleEntry>(dlsym(handle, "zp_web_engine_module"));
    const WebEngineModule* module = entry ? entry() : nullptr;
    if (!module || module->version != kWebEngineModuleVersion) {
        log::engine("web view: the web engine module does not match this build");
        return nullptr;
    }
    // Kept loaded for the life of the process: GTK cannot be unloaded.
    l.module = module;
    return module;
}
#else
const WebEngineModule* loadModule() { return nullptr; }
#endif

}  // namespace

bool GtkWebViews::compiledIn() {
#if ZP_HAVE_WEBKIT
    return true;
#else
    return false;
#endif
}

void GtkWebViews::install(EmbedTarget target) {
    if (!compiledIn()) {
        log::engine("web view: this build has no web engine");
        setWebViewBackendFactory(nullptr);
        return;
    }
    loaded().target = std::move(target);
    // The web engine is loaded with the first view asked for, not before.
    setWebViewBackendFactory([](WebViewBackend::Client& client) -> std::unique_ptr<WebViewBackend> {
        const WebEngineModule* module = loadModule();
        if (!module) return nullptr;
        // Read now: the secrets to hide are named while the game starts.
        loaded().target.environment = UrlOpener::childEnvironment();
        return module->make(client, loaded().target, &logLine);
    });
}

void GtkWebViews::uninstall() {
    setWebViewBackendFactory(nullptr);
    loaded().target = EmbedTarget{};
}

void GtkWebViews::pump() {
    if (const WebEngineModule* module = loaded().module) module->pump();
}

bool GtkWebViews::started() {
    const WebEngineModule* module = loaded().module;
    return module && module->started();
}

bool GtkWebViews::running() {
    const WebEngineModule* module = loaded().module;
    return module && module->running();
}

bool GtkWebViews::sandboxed() {
    const WebEngineModule* module = loaded().module;
    return module && module->sandboxed();
}

}  // namespace engine::platform
