#pragma once
// What the web engine's module offers the engine: a table of plain functions, found by
// name (`zp_web_engine_module`) once the module is loaded. Module and engine are built
// together, so the table may carry C++ types; the version guards against a stale file.

#include <memory>

#include "app/GtkWebView.h"
#include "ui/WebViewBackend.h"

namespace engine::platform {

inline constexpr int kWebEngineModuleVersion = 2;

struct WebEngineModule {
    int version;
    // A view in `target`, GTK started on first use; null when none can be made.
    std::unique_ptr<WebViewBackend> (*make)(WebViewBackend::Client& client, const EmbedTarget& target,
                                            void (*log)(const char* line));
    // Once a frame: GTK's pending work, bounded, and the widgets of views that went.
    void (*pump)();
    bool (*started)();
    bool (*running)();
    bool (*sandboxed)();
};

}  // namespace engine::platform

extern "C" {
using ZpWebEngineModuleEntry = const engine::platform::WebEngineModule* (*)();
}
