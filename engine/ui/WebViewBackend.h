#pragma once
// What draws and navigates the pages of a WebView node. The platform installs a factory
// (a real web engine in a window; a scripted one in tests); without one, or when the
// factory cannot make a view, the node reports every load as failed.
//
// A backend calls its client only from the main thread, never from inside one of the
// backend's own calls, and never after it has been destroyed.

#include <functional>
#include <memory>
#include <string>

#include "base/Types.h"

namespace engine {

class WebViewBackend {
public:
    class Client {
    public:
        virtual ~Client() = default;
        // A navigation the page or the engine wants to make; false refuses it.
        virtual bool backendShouldStartLoading(const std::string& url) = 0;
        virtual void backendDidFinishLoading(const std::string& url) = 0;
        virtual void backendDidFailLoading(const std::string& url) = 0;
    };

    virtual ~WebViewBackend() = default;
    virtual void loadURL(const std::string& url) = 0;
    virtual void setScalesPageToFit(bool scales) = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    // Where the page shows, in design points (y up from the bottom), and whether it does.
    virtual void place(const Rect& designRect, bool shown) = 0;
};

using WebViewBackendFactory = std::function<std::unique_ptr<WebViewBackend>(WebViewBackend::Client& client)>;

// Null: no web views can be made (every load fails).
void setWebViewBackendFactory(WebViewBackendFactory factory);
std::unique_ptr<WebViewBackend> makeWebViewBackend(WebViewBackend::Client& client);

}  // namespace engine
