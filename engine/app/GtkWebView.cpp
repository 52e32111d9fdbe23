#include "app/GtkWebView.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "app/webengine/WebEngineModule.h"
#include "base/HeapTrim.h"
#include "base/Log.h"
#include "base/UrlOpener.h"
#include "ui/WebViewBackend.h"

namespace engine::platform {

namespace {

struct Loaded {
    bool tried = false;
    const WebEngineModule* module = nullptr;
    EmbedTarget target;
    // The files mapped before the web engine came: the rest are its libraries.
    std::set<std::string> filesBefore;
    bool wasRunning = false;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

void logLine(const char* line) { log::engine("%s", line); }

// Each file mapping of this process: its range and its file.
template <class Visit>
void forEachMappedFile(Visit visit) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 || pathAt <= 0) continue;
        std::string path(line + pathAt);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
        if (path.empty() || path.front() != '/') continue;
        visit(start, end, path);
    }
    std::fclose(maps);
}

// The web engine's processes have ended: what the game held for them goes back too.
// GTK and WebKit cannot be unloaded, so their libraries' pages are handed back to the
// kernel instead (read in again, from the page cache, when the next page opens), and so
// are the heap's free pages.
void giveBackWebEngineMemory() {
    releaseFreeHeapPages();
#ifdef MADV_PAGEOUT
    const std::set<std::string>& before = loaded().filesBefore;
    forEachMappedFile([&](unsigned long start, unsigned long end, const std::string& path) {
        if (!before.count(path)) madvise(reinterpret_cast<void*>(start), end - start, MADV_PAGEOUT);
    });
#endif
}

#if ZP_HAVE_WEBKIT
// The module lies in the build, beside the libraries; ZP_WEB_ENGINE_MODULE names it.
const WebEngineModule* loadModule() {
    Loaded& l = loaded();
    if (l.tried) return l.module;
    l.tried = true;
    forEachMappedFile([&](unsigned long, unsigned long, const std::string& path) { l.filesBefore.insert(path); });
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
    Loaded& l = loaded();
    if (!l.module) return;
    l.module->pump();
    const bool running = l.module->running();
    if (l.wasRunning && !running) giveBackWebEngineMemory();
    l.wasRunning = running;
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
