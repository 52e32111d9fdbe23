/*
 * Keeps one shared factory in a function-local static, made on first use; with none set, the
 * backend is null.
 */
#include "ui/WebViewBackend.h"

namespace engine {

namespace {
WebViewBackendFactory& factory() {
    static WebViewBackendFactory f;
    return f;
}
}  // namespace

void setWebViewBackendFactory(WebViewBackendFactory f) { factory() = std::move(f); }

std::unique_ptr<WebViewBackend> makeWebViewBackend(WebViewBackend::Client& client) {
    return factory() ? factory()(client) : nullptr;
}

}  // namespace engine
