#pragma once
// A page engine that loads nothing: it records what its WebView asked of it and lets a
// test play the engine's part (a navigation request, a finished or failed load). Its
// record outlives the view, so a test can check that nothing reached a removed view.

#include <memory>
#include <string>
#include <vector>

#include "ui/WebViewBackend.h"

namespace engine {

class ScriptedWebView {
public:
    struct Record {
        std::vector<std::string> loads;  // loadURL calls, in order
        std::vector<std::string> history;  // pages navigated to and kept
        bool scalesPageToFit = false;
        bool shown = false;
        Rect rect;
        int goBacks = 0;
        int canGoBackAsked = 0;
        bool alive = true;
    };

    // Installs the scripted engine as every new WebView's backend; forgets earlier views.
    static void install();
    // Back to no backend at all.
    static void uninstall();
    // Every view made since install, oldest first.
    static std::vector<std::shared_ptr<ScriptedWebView>> made();
    static std::shared_ptr<ScriptedWebView> latest();

    const Record& record() const;
    bool alive() const { return record().alive; }
    // The page (or the engine, for a load) asks to go to `url`; kept in the history when
    // the view allows it and it is not a redirect. The view's answer; false once it is gone.
    bool navigate(const std::string& url, bool redirect = false);
    // The request for the last loadURL.
    bool startLastLoad();
    // The current page finished or failed (the last kept or requested address).
    void finish();
    void fail();
    std::string current() const;

    struct State;
    explicit ScriptedWebView(std::shared_ptr<State> state) : _state(std::move(state)) {}

private:
    std::shared_ptr<State> _state;
};

struct ScriptedWebView::State {
    Record record;
    WebViewBackend::Client* client = nullptr;
    std::string current;
};

}  // namespace engine
