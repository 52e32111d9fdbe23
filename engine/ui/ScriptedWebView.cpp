/*
 * Makes one handle for each backend that the installed factory creates, and joins the two through
 * a shared State. Calls from the view reach the backend, which writes them into the record. The
 * handle works the other way: navigate, finish and fail call the view through the client pointer
 * in the State. The backend's destructor clears that pointer, so a handle can still be used and
 * read after its view has gone.
 */
#include "ui/ScriptedWebView.h"

namespace engine {

namespace {

std::vector<std::shared_ptr<ScriptedWebView>>& views() {
    static std::vector<std::shared_ptr<ScriptedWebView>> v;
    return v;
}

class ScriptedBackend : public WebViewBackend {
public:
    explicit ScriptedBackend(std::shared_ptr<ScriptedWebView::State> state) : _state(std::move(state)) {}
    ~ScriptedBackend() override {
        _state->client = nullptr;
        _state->record.alive = false;
        _state->record.shown = false;
    }
    void loadURL(const std::string& url) override { _state->record.loads.push_back(url); }
    void setScalesPageToFit(bool scales) override { _state->record.scalesPageToFit = scales; }
    bool canGoBack() const override {
        ++_state->record.canGoBackAsked;
        return _state->record.history.size() > 1;
    }
    // With pages A and B in the history, B is dropped and A becomes current; a single page stays.
    // The client is not asked.
    void goBack() override {
        ++_state->record.goBacks;
        auto& history = _state->record.history;
        if (history.size() > 1) history.pop_back();
        if (!history.empty()) _state->current = history.back();
    }
    void place(const Rect& rect, bool shown) override {
        _state->record.rect = rect;
        _state->record.shown = shown;
    }

private:
    std::shared_ptr<ScriptedWebView::State> _state;
};

}  // namespace

void ScriptedWebView::install() {
    views().clear();
    setWebViewBackendFactory([](WebViewBackend::Client& client) -> std::unique_ptr<WebViewBackend> {
        auto state = std::make_shared<State>();
        state->client = &client;
        // Handle and backend each own the State, so clearing the list does not pull it from under
        // a live backend.
        views().push_back(std::make_shared<ScriptedWebView>(state));
        return std::make_unique<ScriptedBackend>(state);
    });
}

void ScriptedWebView::uninstall() {
    views().clear();
    setWebViewBackendFactory(nullptr);
}

std::vector<std::shared_ptr<ScriptedWebView>> ScriptedWebView::made() { return views(); }

std::shared_ptr<ScriptedWebView> ScriptedWebView::latest() { return views().empty() ? nullptr : views().back(); }

const ScriptedWebView::Record& ScriptedWebView::record() const { return _state->record; }
std::string ScriptedWebView::current() const { return _state->current; }

bool ScriptedWebView::navigate(const std::string& url, bool redirect) {
    if (!_state->client) return false;
    std::shared_ptr<State> state = _state;  // the answer may destroy the view
    const bool allowed = state->client->backendShouldStartLoading(url);
    // The alive flag is read after the answer, so a view destroyed while answering gets no new
    // history entry.
    if (allowed && state->record.alive) {
        state->current = url;
        // A redirect to C turns the history A, B into A, C; with an empty history it is added like
        // a plain navigation.
        if (redirect && !state->record.history.empty())
            state->record.history.back() = url;
        else
            state->record.history.push_back(url);
    }
    return allowed;
}

// loadURL only records the address; the view is not asked about it until this call.
bool ScriptedWebView::startLastLoad() {
    if (_state->record.loads.empty()) return false;
    return navigate(_state->record.loads.back());
}

void ScriptedWebView::finish() {
    if (_state->client) _state->client->backendDidFinishLoading(_state->current);
}

void ScriptedWebView::fail() {
    if (_state->client) _state->client->backendDidFailLoading(_state->current);
}

}  // namespace engine
