// The web engine's module: WebKitGTK pages inside the game's X11 window. It is loaded
// with the first web view a run makes, so the web engine's libraries cost a run that
// shows no page nothing. Everything here runs on the main thread.
//
// WebKit's processes (network, web) are started by the views and end with the context:
// it is made with the first view and dropped once the last one has gone, so a closed
// page leaves no process behind; the next page makes a new one.

#include "app/webengine/WebEngineModule.h"

#include "app/GtkWebViewNavigation.h"

#include "ui/WebViewBackend.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>


#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace engine::platform {

namespace {

// GTK's pending work per frame is bounded, so a busy page cannot stall the game.
constexpr int kMaxIterationsPerFrame = 200;

struct GtkState {
    void (*log)(const char* line) = +[](const char*) {};
    bool tried = false;
    bool ok = false;
    // Made with the first view, dropped after the last: WebKit's processes go with it.
    WebKitWebContext* context = nullptr;
    int views = 0;
    bool sandboxTried = false;
    bool sandboxWorks = false;
    EmbedTarget target;
    // The environment WebKit's processes get, as environ-style pointers into `target`.
    std::vector<char*> environment;
    // Windows of views that went, destroyed at the next pump, outside any signal.
    std::vector<GtkWidget*> doomed;
};

GtkState& gtkState() {
    static GtkState s;
    return s;
}

// WebKit starts its processes from inside its own calls and signals, each with a copy of
// this process's environment at that moment (GSubprocessLauncher). While the game is in
// WebKit or GTK with pages about, the process's environment is the children's one; only
// this (main) thread switches it, by swapping the pointer to an array that stays alive,
// so another thread reading a variable meanwhile sees one whole environment or the other
// (the children's, without the game's settings, for that moment).
class ChildEnvironment {
public:
    explicit ChildEnvironment(bool needed = true) : _saved(environ) {
        if (needed && !gtkState().environment.empty()) environ = gtkState().environment.data();
    }
    ~ChildEnvironment() { environ = _saved; }
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

private:
    char** _saved;
};

void takeEnvironment(const EmbedTarget& target) {
    GtkState& s = gtkState();
    s.target = target;
    s.environment.clear();
    for (std::string& entry : s.target.environment) s.environment.push_back(entry.data());
    if (!s.environment.empty()) s.environment.push_back(nullptr);
}

// Whether bubblewrap can make the sandbox here (it needs namespaces, which a container
// or a locked-down kernel may refuse); asked once, as WebKit would start it.
bool sandboxCanStart() {
    GtkState& s = gtkState();
    if (s.sandboxTried) return s.sandboxWorks;
    s.sandboxTried = true;
    gchar* bwrap = g_find_program_in_path("bwrap");
    if (!bwrap) {
        s.log("web view: bubblewrap is not installed; pages run without WebKit's sandbox");
        return false;
    }
    const gchar* argv[] = {bwrap, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--unshare-all",
                           "--die-with-parent", "true", nullptr};
    gint status = -1;
    GError* error = nullptr;
    const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), s.environment.empty() ? nullptr : s.environment.data(),
                                      static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, nullptr, nullptr, &status, &error);
    s.sandboxWorks = ran && g_spawn_check_wait_status(status, nullptr);
    if (error) g_error_free(error);
    g_free(bwrap);
    if (!s.sandboxWorks) s.log("web view: bubblewrap cannot make a sandbox here; pages run without WebKit's sandbox");
    return s.sandboxWorks;
}

WebKitWebContext* context() {
    GtkState& s = gtkState();
    if (s.context) return s.context;
    s.context = webkit_web_context_new_ephemeral();
    // One page at a time, none kept for later: no page cache, no process kept warm.
    webkit_web_context_set_cache_model(s.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_sandbox_enabled(s.context, sandboxCanStart());
    webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(s.context),
                                                      WEBKIT_TLS_ERRORS_POLICY_FAIL);
    if (!s.target.trustedCertificate.empty()) {
        GTlsCertificate* certificate = g_tls_certificate_new_from_pem(s.target.trustedCertificate.c_str(), -1, nullptr);
        if (certificate) {
            webkit_web_context_allow_tls_certificate_for_host(s.context, certificate, s.target.trustedHost.c_str());
            g_object_unref(certificate);
        }
    }
    g_signal_connect(s.context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                         webkit_download_cancel(download);
                     }),
                     nullptr);
    return s.context;
}

bool startGtk() {
    GtkState& s = gtkState();
    if (s.tried) return s.ok;
    s.tried = true;
    // The pages are reparented into an X11 window: GTK must speak X11 too.
    gdk_set_allowed_backends("x11");
    // The game's number parsing and formatting stay in the C locale.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        gtkState().log("web view: GTK could not start on an X11 display");
        return false;
    }
    s.ok = true;
    return s.ok;
}

// Whether a text field (or anything editable) of the page has the focus; a frame of
// another site cannot be looked into, so a focused frame counts as one.
constexpr const char* kTypingQuery =
    "(() => { const e = document.activeElement; return !!e && (e.isContentEditable || "
    "/^(input|textarea|select|iframe|frame)$/i.test(e.tagName)); })()";

class GtkBackend : public WebViewBackend {
public:
    static std::unique_ptr<WebViewBackend> make(Client& client) {
        if (!startGtk() || !gtkState().target.x11Window) return nullptr;
        auto backend = std::unique_ptr<GtkBackend>(new GtkBackend(client));
        if (!backend->embed()) return nullptr;
        return backend;
    }

    ~GtkBackend() override {
        ChildEnvironment environment;
        *_alive = false;
        g_signal_handlers_disconnect_by_data(_view, this);
        g_signal_handlers_disconnect_by_data(_window, this);
        webkit_web_view_stop_loading(_view);
        gtk_widget_hide(_window);
        // Perhaps inside one of the view's own signals: the widgets go at the next pump.
        gtkState().doomed.push_back(_window);
        --gtkState().views;
    }

    void loadURL(const std::string& url) override {
        ChildEnvironment environment;
        _gate.expectLoad(url);
        webkit_web_view_load_uri(_view, url.c_str());
    }
    void setScalesPageToFit(bool) override {
        // Pages lay themselves out to the view's width here.
    }
    bool canGoBack() const override { return webkit_web_view_can_go_back(_view); }
    void goBack() override {
        if (!webkit_web_view_can_go_back(_view)) return;
        ChildEnvironment environment;
        _gate.expectBack();
        webkit_web_view_go_back(_view);
    }

    void place(const Rect& design, bool shown) override {
        Rect r;
        const bool placeable = gtkState().target.toWindow && gtkState().target.toWindow(design, r);
        shown = shown && placeable && r.size.width >= 1.f && r.size.height >= 1.f;
        if (placeable) {
            const int x = static_cast<int>(std::lround(r.origin.x)), y = static_cast<int>(std::lround(r.origin.y));
            const int w = std::max(1, static_cast<int>(std::lround(r.size.width)));
            const int h = std::max(1, static_cast<int>(std::lround(r.size.height)));
            if (x != _x || y != _y || w != _w || h != _h) {
                _x = x, _y = y, _w = w, _h = h;
                gtk_window_move(GTK_WINDOW(_window), x, y);
                gtk_window_resize(GTK_WINDOW(_window), w, h);
            }
        }
        if (shown != _shown) {
            _shown = shown;
            if (shown)
                gtk_widget_show_all(_window);
            else
                gtk_widget_hide(_window);
        }
    }

private:
    explicit GtkBackend(Client& client) : _client(client) {
        ChildEnvironment environment;
        ++gtkState().views;
        _window = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_default_size(GTK_WINDOW(_window), 1, 1);
        _view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context()));
        // Drawn without GL: far less memory in both processes for a page of links.
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(_view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        gtk_container_add(GTK_CONTAINER(_window), GTK_WIDGET(_view));
        g_signal_connect(_view, "decide-policy", G_CALLBACK(&GtkBackend::onDecide), this);
        g_signal_connect(_view, "load-changed", G_CALLBACK(&GtkBackend::onLoadChanged), this);
        g_signal_connect(_view, "load-failed", G_CALLBACK(&GtkBackend::onLoadFailed), this);
        g_signal_connect(_window, "key-press-event", G_CALLBACK(&GtkBackend::onKey), this);
        g_signal_connect(_window, "key-release-event", G_CALLBACK(&GtkBackend::onKey), this);
        g_signal_connect(_view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                               WebKitHitTestResult*, gpointer) -> gboolean {
                             return TRUE;
                         }),
                         this);
    }

    // The page's window becomes a child of the game's window, not yet shown.
    bool embed() {
        gtk_widget_realize(_window);
        GdkWindow* gdkWindow = gtk_widget_get_window(_window);
        if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return false;  // the destructor tidies up
        Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
        XReparentWindow(display, GDK_WINDOW_XID(gdkWindow), gtkState().target.x11Window, 0, 0);
        XFlush(display);
        return true;
    }

    static void backKey(bool pressed) {
        const auto& back = gtkState().target.backKey;
        if (back) back(pressed);
    }

    // A page that has the keyboard still lets the back key reach the game: Escape at once;
    // Backspace once the page has said no text field of its has the focus, since there it
    // deletes. Held down, a key repeats its press: the game hears one.
    static gboolean onKey(GtkWidget*, GdkEventKey* key, gpointer data) {
        auto* self = static_cast<GtkBackend*>(data);
        const bool pressed = key->type == GDK_KEY_PRESS;
        if (key->keyval == GDK_KEY_Escape) {
            if (pressed == self->_escapeHeld) return TRUE;
            self->_escapeHeld = pressed;
            backKey(pressed);
            return TRUE;
        }
        if (key->keyval != GDK_KEY_BackSpace) return FALSE;
        if (!pressed) {
            self->_backspaceHeld = false;
        } else if (!self->_backspaceHeld && key->time != self->_backspacePressTime) {
            // (WebKit hands a press the page did not want back to GTK, which brings it here
            // again, with the same time.)
            self->_backspaceHeld = true;
            self->_backspacePressTime = key->time;
            auto* alive = new std::shared_ptr<bool>(self->_alive);
            webkit_web_view_evaluate_javascript(self->_view, kTypingQuery, -1, nullptr, nullptr, nullptr,
                                                &GtkBackend::onTypingAnswer, alive);
        }
        return FALSE;  // the page has it too, for its text fields
    }

    static void onTypingAnswer(GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<bool>> alive(static_cast<std::shared_ptr<bool>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        // No answer (no page, no script): nothing there to type in.
        const bool typing = value && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        if (typing || !**alive) return;
        // The game acts on the press; the release follows at once.
        backKey(true);
        backKey(false);
    }

    // The client may destroy this backend: false then, whatever it answered.
    bool ask(const std::string& url) {
        std::shared_ptr<bool> alive = _alive;
        const bool allowed = _client.backendShouldStartLoading(url);
        if (!*alive) return false;
        if (allowed) _gate.allowed(url);
        return allowed;
    }

    static void decide(WebKitPolicyDecision* decision, bool use) {
        if (use)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
    }

    static gboolean onDecide(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer data) {
        auto* self = static_cast<GtkBackend*>(data);
        switch (type) {
            case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
                WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                NavigationGate::Action a;
                a.url = raw ? raw : "";
                a.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
                const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
                a.linkClicked = kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
                a.backForward = kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
                a.userGesture = webkit_navigation_action_is_user_gesture(action);
                a.redirect = webkit_navigation_action_is_redirect(action);
                const char* current = webkit_web_view_get_uri(view);
                switch (self->_gate.onAction(a, current ? current : "")) {
                    case NavigationGate::Verdict::Allow:
                    case NavigationGate::Verdict::Defer:
                        decide(decision, true);
                        return TRUE;
                    case NavigationGate::Verdict::Refuse:
                        decide(decision, false);
                        return TRUE;
                    case NavigationGate::Verdict::AskPage:
                        break;
                }
                const bool allowed = self->ask(a.url);
                // No second window ever: an allowed one loads in this view, as its own load.
                decide(decision, allowed && !a.newWindow);
                if (a.newWindow && allowed) {
                    self->_gate.expectLoad(a.url, true);
                    webkit_web_view_load_uri(self->_view, a.url.c_str());
                }
                return TRUE;
            }
            case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
                auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
                // What the view cannot show would be a download: none.
                if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
                    decide(decision, false);
                    return TRUE;
                }
                if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) {
                    decide(decision, true);
                    return TRUE;
                }
                const char* raw = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response));
                const std::string url = raw ? raw : "";
                switch (self->_gate.onMainResponse(url)) {
                    case NavigationGate::Verdict::Allow:
                        decide(decision, true);
                        break;
                    case NavigationGate::Verdict::AskPage:
                        // Redirected: the rule hears where it ended.
                        decide(decision, self->ask(url));
                        break;
                    default:
                        // The page moved itself, unasked: it stays where it is.
                        decide(decision, false);
                        break;
                }
                return TRUE;
            }
            default:
                return FALSE;
        }
    }

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<GtkBackend*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            self->_failed = false;
            return;
        }
        if (event != WEBKIT_LOAD_FINISHED) return;
        self->_gate.loadEnded();
        // A failed load also ends in "finished", carrying the earlier address: not a finish.
        if (self->_failed) {
            self->_failed = false;
            return;
        }
        const char* uri = webkit_web_view_get_uri(view);
        self->_client.backendDidFinishLoading(uri ? uri : "");
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<GtkBackend*>(data);
        self->_failed = true;
        // A load stopped for another, or refused here, did not fail.
        const bool replaced = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                              g_error_matches(error, WEBKIT_POLICY_ERROR,
                                              WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
        if (!replaced) self->_client.backendDidFailLoading(uri ? uri : "");
        return TRUE;  // no built-in error page
    }

    Client& _client;
    GtkWidget* _window = nullptr;
    WebKitWebView* _view = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    NavigationGate _gate;
    bool _failed = false;
    bool _shown = false;
    bool _escapeHeld = false;
    bool _backspaceHeld = false;
    guint32 _backspacePressTime = 0;
    int _x = -1, _y = -1, _w = -1, _h = -1;
};


// The table the engine finds with dlsym.
std::unique_ptr<WebViewBackend> makeView(WebViewBackend::Client& client, const EmbedTarget& target,
                                         void (*log)(const char* line)) {
    GtkState& s = gtkState();
    takeEnvironment(target);
    if (log) s.log = log;
    ChildEnvironment environment;
    return GtkBackend::make(client);
}

void pump() {
    GtkState& s = gtkState();
    if (!s.ok) return;
    // Without a context no process of WebKit's can start.
    ChildEnvironment environment(s.context != nullptr);
    std::vector<GtkWidget*> doomed;
    doomed.swap(s.doomed);
    for (GtkWidget* w : doomed) gtk_widget_destroy(w);
    // The last page has gone: its context goes too, and WebKit's processes with it.
    if (s.views == 0 && s.context) {
        g_object_unref(s.context);
        s.context = nullptr;
    }
    int n = 0;
    while (n < kMaxIterationsPerFrame && g_main_context_iteration(nullptr, FALSE)) ++n;
}

bool started() { return gtkState().ok; }
bool running() { return gtkState().context != nullptr; }
bool sandboxed() {
    WebKitWebContext* c = gtkState().context;
    return c && webkit_web_context_get_sandbox_enabled(c);
}

const WebEngineModule kModule{kWebEngineModuleVersion, &makeView, &pump, &started, &running, &sandboxed};

}  // namespace
}  // namespace engine::platform

extern "C" const engine::platform::WebEngineModule* zp_web_engine_module() { return &engine::platform::kModule; }
