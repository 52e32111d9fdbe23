#pragma once
// A web page shown inside the game, as a node: it covers the node's rectangle (the
// anchor is its centre), shows and hides with the node (and hides while a message box
// shows, since a page lies above all the game draws), and goes when the node leaves
// the running tree or is destroyed. Its three callbacks run on the main thread; they
// are dropped when the view goes, so nothing calls into a removed view.
//
// Reloading is loading the address again. When no page can be shown here at all, each
// load is reported as failed on a later frame.

#include <functional>
#include <memory>
#include <string>

#include "scene/Node.h"
#include "ui/WebViewBackend.h"

namespace engine {

class WebView : public Node, private WebViewBackend::Client {
public:
    using ShouldStartLoading = std::function<bool(WebView* view, const std::string& url)>;
    using LoadEvent = std::function<void(WebView* view, const std::string& url)>;

    static WebView* create();
    ~WebView() override;
    bool init() override;

    void loadURL(const std::string& url);
    void setScalesPageToFit(bool scales);
    bool canGoBack() const;
    void goBack();

    void setOnShouldStartLoading(ShouldStartLoading callback) { _shouldStart = std::move(callback); }
    void setOnDidFinishLoading(LoadEvent callback) { _didFinish = std::move(callback); }
    void setOnDidFailLoading(LoadEvent callback) { _didFail = std::move(callback); }

    // A page engine stands behind the node (false also once the node has gone).
    bool hasBackend() const { return _backend != nullptr; }

    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    std::string getDescription() const override { return "WebView"; }

protected:
    WebView() = default;

private:
    bool backendShouldStartLoading(const std::string& url) override;
    void backendDidFinishLoading(const std::string& url) override;
    void backendDidFailLoading(const std::string& url) override;
    // Visible here and in every ancestor.
    bool shownInTree() const;
    void placeBackend();
    // Drops the backend and the callbacks for good.
    void close();

    std::unique_ptr<WebViewBackend> _backend;
    ShouldStartLoading _shouldStart;
    LoadEvent _didFinish;
    LoadEvent _didFail;
    bool _closed = false;
};

}  // namespace engine
