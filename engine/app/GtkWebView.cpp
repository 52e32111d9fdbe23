#include "app/GtkWebView.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/WebHostProcess.h"
#include "base/HeapTrim.h"
#include "base/Log.h"
#include "base/UrlOpener.h"
#include "ui/WebViewBackend.h"

namespace engine::platform {

namespace {

using webhost::Kind;
using webhost::Message;

// How long a host told to end may take to end its pages and WebKit's processes.
constexpr std::chrono::milliseconds kEndGrace{5000};

class HostBackend;

// A web host and the views it shows.
struct Host {
    std::unique_ptr<WebHostProcess> process;
    std::map<std::uint32_t, HostBackend*> views;
    bool sandboxed = false;  // as it said when it was ready
    bool unusable = false;  // it said its web engine could not start
};

struct State {
    EmbedTarget target;
    // Taking new views; null until the first, and again once the last has gone.
    std::unique_ptr<Host> live;
    // Told to end (or ended by themselves), until their processes are reaped.
    std::vector<std::unique_ptr<Host>> ending;
    std::uint32_t nextView = 1;
    // What the last host to start said of GTK.
    bool started = false;
    // A host said it cannot start the web engine here: no later view is made.
    bool unavailable = false;
    // Loads of views whose host has gone, failed at the next pump.
    std::vector<std::pair<std::uint32_t, std::string>> failLater;
    // Every view alive, by id.
    std::map<std::uint32_t, HostBackend*> views;
};

// Never destroyed: a view may outlive the statics at exit (the host's socket closes with
// the process, and a host takes that as the word to end).
State& state() {
    static State& s = *new State;
    return s;
}

#if ZP_HAVE_WEBKIT
const char* hostProgram() { return ZP_WEB_HOST; }
#else
const char* hostProgram() { return nullptr; }
#endif

void retire(std::unique_ptr<Host> host);

// A page shown by the host: the game's side of it.
class HostBackend : public WebViewBackend {
public:
    HostBackend(Client& client, Host& host) : _client(client), _host(&host), _id(state().nextView++) {
        host.views[_id] = this;
        state().views[_id] = this;
        Message m;
        m.kind = Kind::Open;
        m.view = _id;
        host.process->send(m);
    }

    ~HostBackend() override {
        State& s = state();
        s.views.erase(_id);
        if (!_host) return;
        _host->views.erase(_id);
        Message m;
        m.kind = Kind::Close;
        m.view = _id;
        _host->process->send(m);
        if (_host->views.empty() && s.live.get() == _host) retire(std::move(s.live));
    }

    void loadURL(const std::string& url) override {
        _address = url;
        if (!_host || _host->unusable) {
            state().failLater.emplace_back(_id, url);
            return;
        }
        Message m;
        m.kind = Kind::Load;
        m.view = _id;
        m.text = url;
        _host->process->send(m);
    }
    void setScalesPageToFit(bool) override {
        // Pages lay themselves out to the view's width here.
    }
    bool canGoBack() const override { return _host && _canGoBack; }
    void goBack() override {
        if (!canGoBack()) return;
        Message m;
        m.kind = Kind::Back;
        m.view = _id;
        _host->process->send(m);
    }

    void place(const Rect& design, bool shown) override {
        if (!_host) return;
        const EmbedTarget& target = state().target;
        Rect r;
        const bool placeable = target.toWindow && target.toWindow(design, r);
        shown = shown && placeable && r.size.width >= 1.f && r.size.height >= 1.f;
        int x = _x, y = _y, w = _w, h = _h;
        if (placeable) {
            x = static_cast<int>(std::lround(r.origin.x)), y = static_cast<int>(std::lround(r.origin.y));
            w = std::max(1, static_cast<int>(std::lround(r.size.width)));
            h = std::max(1, static_cast<int>(std::lround(r.size.height)));
        }
        if (x == _x && y == _y && w == _w && h == _h && shown == _shown) return;
        _x = x, _y = y, _w = w, _h = h, _shown = shown;
        Message m;
        m.kind = Kind::Place;
        m.view = _id;
        m.x = x, m.y = y, m.w = w, m.h = h;
        m.flag = shown;
        _host->process->send(m);
    }

    // From the host, in pump().
    void hear(const Message& m) {
        switch (m.kind) {
            case Kind::Ask: {
                Host* host = _host;
                const std::uint32_t id = _id;
                const bool allowed = _client.backendShouldStartLoading(m.text);
                // The rule may have closed the page: its host then forgets the question.
                if (!host->views.count(id)) return;
                Message answer;
                answer.kind = Kind::Answer;
                answer.view = id;
                answer.ask = m.ask;
                answer.flag = allowed;
                host->process->send(answer);
                return;
            }
            case Kind::Finished:
                _address = m.text;
                _client.backendDidFinishLoading(m.text);
                return;
            case Kind::Failed:
                _client.backendDidFailLoading(m.text);
                return;
            case Kind::History:
                _canGoBack = m.flag;
                return;
            default:
                return;
        }
    }

    // The host ended with this page open: the page it was loading or showing failed
    // (and is said to have, unless the run is ending).
    void lost(bool say) {
        _host = nullptr;
        _canGoBack = false;
        if (say && !_address.empty()) state().failLater.emplace_back(_id, _address);
    }
    void failed(const std::string& url) { _client.backendDidFailLoading(url); }

private:
    Client& _client;
    Host* _host;
    std::uint32_t _id;
    // The address last asked for or shown.
    std::string _address;
    bool _canGoBack = false;
    bool _shown = false;
    int _x = -1, _y = -1, _w = -1, _h = -1;
};

// The last page of `host` has gone, or it has gone itself: it is told to end and reaped.
void retire(std::unique_ptr<Host> host) {
    if (!host) return;
    Message quit;
    quit.kind = Kind::Quit;
    host->process->send(quit);
    host->process->end(kEndGrace);
    state().ending.push_back(std::move(host));
}

std::unique_ptr<Host> startHost() {
    State& s = state();
    const char* program = hostProgram();
    if (!program) return nullptr;
    std::string why;
    std::vector<std::string> argv = {program, "--parent", std::to_string(getpid())};
    // Read now: the secrets to hide are named while the game starts.
    auto process = WebHostProcess::start(argv, UrlOpener::childEnvironment(), why);
    if (!process) {
        log::engine("web view: the web host (%s) cannot be started: %s", program, why.c_str());
        return nullptr;
    }
    auto host = std::make_unique<Host>();
    host->process = std::move(process);
    Message init;
    init.kind = Kind::Init;
    init.window = s.target.x11Window;
    init.text = s.target.trustedCertificate;
    init.text2 = s.target.trustedHost;
    host->process->send(init);
    return host;
}

std::unique_ptr<WebViewBackend> makeBackend(WebViewBackend::Client& client) {
    State& s = state();
    if (s.unavailable || !s.target.x11Window) return nullptr;
    if (!s.live) s.live = startHost();
    if (!s.live) return nullptr;
    return std::make_unique<HostBackend>(client, *s.live);
}

// What a host says that is not about one view.
void hearHost(Host& host, const Message& m) {
    State& s = state();
    switch (m.kind) {
        case Kind::Ready:
            host.sandboxed = m.sandboxed;
            host.unusable = !m.flag;
            s.started = m.flag;
            if (!m.flag) s.unavailable = true;
            return;
        case Kind::BackKey:
            if (s.target.backKey) s.target.backKey(m.flag);
            return;
        case Kind::Log:
            if (m.flag)
                log::engine("%s", m.text.c_str());
            else
                log::engine(log::Priority::Info, "%s", m.text.c_str());
            return;
        default:
            return;
    }
}

void describeEnd(const WebHostProcess& process) {
    const int status = process.waitStatus();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (WIFSIGNALED(status))
        log::engine("web view: the web host ended on signal %d", WTERMSIG(status));
    else if (WIFEXITED(status))
        log::engine("web view: the web host ended with status %d", WEXITSTATUS(status));
}

// Everything `host` has said; false once it has closed its end.
bool listen(Host& host) {
    return host.process->receive([&](Message& m) {
        auto view = host.views.find(m.view);
        if (m.view == 0) {
            hearHost(host, m);
        } else if (view != host.views.end()) {
            // (The view may go in its own callback: nothing of it is used after.)
            view->second->hear(m);
        }
    });
}

// The live host has gone, or must: its pages lose their pages (and are said to have
// failed, when `say`), and it is retired.
void loseLiveHost(bool say) {
    std::unique_ptr<Host> gone = std::move(state().live);
    const auto views = gone->views;
    gone->views.clear();
    for (auto& [id, view] : views) view->lost(say);
    retire(std::move(gone));
}

// Hosts told to end: what they still say is heard, and those that have ended are reaped.
// True when one was.
bool reapEndedHosts() {
    State& s = state();
    std::vector<Host*> ending;
    for (auto& host : s.ending) ending.push_back(host.get());
    for (Host* host : ending) listen(*host);
    const auto before = s.ending.size();
    s.ending.erase(std::remove_if(s.ending.begin(), s.ending.end(),
                                  [](const std::unique_ptr<Host>& host) {
                                      if (!host->process->exited()) return false;
                                      describeEnd(*host->process);
                                      return true;
                                  }),
                   s.ending.end());
    return s.ending.size() < before;
}

}  // namespace

bool GtkWebViews::compiledIn() { return hostProgram() != nullptr; }

void GtkWebViews::install(EmbedTarget target) {
    State& s = state();
    if (!compiledIn()) {
        log::engine("web view: this build has no web engine");
        setWebViewBackendFactory(nullptr);
        return;
    }
    s.target = std::move(target);
    s.unavailable = false;
    setWebViewBackendFactory(&makeBackend);
}

void GtkWebViews::uninstall() {
    setWebViewBackendFactory(nullptr);
    // What the target's callbacks reach may go with it: live pages hide, keys go nowhere.
    state().target = EmbedTarget{};
}

void GtkWebViews::pump() {
    State& s = state();
    // (What a host says may close pages, and so retire it, or open one, and so start one.)
    Host* live = s.live.get();
    if (live && !listen(*live) && s.live.get() == live) {
        const std::size_t pages = live->views.size();
        if (pages == 1)
            log::engine("web view: the web host ended with a page open");
        else
            log::engine("web view: the web host ended with %zu pages open", pages);
        loseLiveHost(true);
    }
    // A host is gone: so is the memory the game kept for speaking to it.
    if (reapEndedHosts() && !s.live) releaseFreeHeapPages();
    if (!s.failLater.empty()) {
        auto fails = std::move(s.failLater);
        s.failLater.clear();
        for (auto& [id, url] : fails) {
            // (Each may close views, this one or others.)
            if (auto view = s.views.find(id); view != s.views.end()) view->second->failed(url);
        }
    }
}

void GtkWebViews::endPages(std::chrono::milliseconds patience) {
    State& s = state();
    // Nothing more is said of these pages: the run is ending.
    if (s.live) loseLiveHost(false);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (reapEndedHosts(), !s.ending.empty() && std::chrono::steady_clock::now() < deadline) usleep(2000);
}

bool GtkWebViews::started() { return state().started; }

bool GtkWebViews::running() { return state().live || !state().ending.empty(); }

bool GtkWebViews::sandboxed() {
    const State& s = state();
    return s.live && s.live->sandboxed;
}

}  // namespace engine::platform
