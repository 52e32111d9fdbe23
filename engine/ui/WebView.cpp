#include "ui/WebView.h"

#include <algorithm>
#include <new>

#include "base/Ref.h"
#include "base/Services.h"
#include "scene/Scheduler.h"
#include "ui/MessageBoxOverlay.h"

namespace engine {

WebView* WebView::create() {
    auto* view = new (std::nothrow) WebView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

WebView::~WebView() { close(); }

bool WebView::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _backend = makeWebViewBackend(*this);
    return true;
}

void WebView::loadURL(const std::string& url) {
    if (_closed) return;
    if (_backend) {
        _backend->loadURL(url);
        return;
    }
    // Nothing can show the page: it failed, as the caller learns on a later frame.
    RefPtr<WebView> self(this);
    // The captured reference keeps the node alive until the function runs; the closed check drops
    // the report if the view has ended by then.
    Services::get().getScheduler()->performFunctionInMainThread([self, url] {
        if (!self->_closed) self->backendDidFailLoading(url);
    });
}

void WebView::setScalesPageToFit(bool scales) {
    if (_backend) _backend->setScalesPageToFit(scales);
}

bool WebView::canGoBack() const { return _backend && _backend->canGoBack(); }

void WebView::goBack() {
    if (_backend) _backend->goBack();
}

void WebView::setVisible(bool visible) {
    Node::setVisible(visible);
    placeBackend();
}

// A view that has left the tree once stays closed when it is added again, so it is not scheduled.
void WebView::onEnter() {
    Node::onEnter();
    if (_closed) return;
    scheduleUpdate();
    placeBackend();
}

void WebView::onExit() {
    // Leaving the running tree ends the view; its page engine goes now.
    close();
    Node::onExit();
}

void WebView::update(float) { placeBackend(); }

bool WebView::shownInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void WebView::placeBackend() {
    if (!_backend) return;
    const Size size = getContentSize();
    const Vec2 a = convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = convertToWorldSpace(Vec2(size.width, size.height));
    const Rect rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    // A page lies over everything the game draws: it makes way while a message box shows.
    _backend->place(rect, isRunning() && shownInTree() && !MessageBoxOverlay::showing());
}

void WebView::close() {
    if (_closed) return;
    // Set before the backend is destroyed, so a nested close or event returns at once.
    _closed = true;
    _shouldStart = nullptr;
    _didFinish = nullptr;
    _didFail = nullptr;
    _backend.reset();
    // onExit calls close before the base class's onExit, so isRunning is asked before that step.
    if (isRunning()) unscheduleUpdate();
}

bool WebView::backendShouldStartLoading(const std::string& url) {
    if (_closed) return false;
    if (!_shouldStart) return true;
    RefPtr<WebView> keep(this);  // the callback may remove the node
    // A copy is called because close clears the member, which would otherwise destroy the function
    // while it is still running.
    ShouldStartLoading callback = _shouldStart;
    const bool allowed = callback(this, url);
    // A view removed by its own callback loads nothing more.
    return allowed && !_closed;
}

void WebView::backendDidFinishLoading(const std::string& url) {
    if (_closed || !_didFinish) return;
    RefPtr<WebView> keep(this);
    LoadEvent callback = _didFinish;
    callback(this, url);
}

void WebView::backendDidFailLoading(const std::string& url) {
    if (_closed || !_didFail) return;
    RefPtr<WebView> keep(this);
    LoadEvent callback = _didFail;
    callback(this, url);
}

}  // namespace engine
