// The web engine's module: WebKitGTK pages inside the game's X11 window. It is loaded
// with the first web view a run makes, so the web engine's libraries cost a run that
// shows no page nothing. Everything here runs on the main thread.

#include "app/webengine/WebEngineModule.h"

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

namespace engine::platform {

namespace {

// GTK's pending work per frame is bounded, so a busy page cannot stall the game.
constexpr int kMaxIterationsPerFrame = 200;

struct GtkState {
    void (*log)(const char* line) = +[](const char*) {};
    bool tried = false;
    bool ok = false;
    WebKitWebContext* context = nullptr;
    EmbedTarget target;
    // Windows of views that went, destroyed at the next pump, outside any signal.
    std::vector<GtkWidget*> doomed;
};

GtkState& gtkState() {
    static GtkState s;
    return s;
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
    s.context = webkit_web_context_new_ephemeral();
    g_signal_connect(s.context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                         webkit_download_cancel(download);
                     }),
                     nullptr);
    s.ok = s.context != nullptr;
    return s.ok;
}

class GtkBackend : public WebViewBackend {
public:
    static std::unique_ptr<WebViewBackend> make(Client& client) {
        if (!startGtk() || !gtkState().target.x11Window) return nullptr;
        auto backend = std::unique_ptr<GtkBackend>(new GtkBackend(client));
        if (!backend->embed()) return nullptr;
        return backend;
    }

    ~GtkBackend() override {
        *_alive = false;
        g_signal_handlers_disconnect_by_data(_view, this);
        g_signal_handlers_disconnect_by_data(_window, this);
        webkit_web_view_stop_loading(_view);
        gtk_widget_hide(_window);
        // Perhaps inside one of the view's own signals: the widgets go at the next pump.
        gtkState().doomed.push_back(_window);
    }

    void loadURL(const std::string& url) override { webkit_web_view_load_uri(_view, url.c_str()); }
    void setScalesPageToFit(bool) override {
        // Pages lay themselves out to the view's width here.
    }
    bool canGoBack() const override { return webkit_web_view_can_go_back(_view); }
    void goBack() override { webkit_web_view_go_back(_view); }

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
        _window = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_default_size(GTK_WINDOW(_window), 1, 1);
        _view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(gtkState().context));
        gtk_container_add(GTK_CONTAINER(_window), GTK_WIDGET(_view));
        g_signal_connect(_view, "decide-policy", G_CALLBACK(&GtkBackend::onDecide), this);
        g_signal_connect(_view, "load-changed", G_CALLBACK(&GtkBackend::onLoadChanged), this);
        g_signal_connect(_view, "load-failed", G_CALLBACK(&GtkBackend::onLoadFailed), this);
        // A page that has the keyboard still lets the back key reach the game.
        auto onKey = +[](GtkWidget*, GdkEventKey* key, gpointer) -> gboolean {
            if (key->keyval != GDK_KEY_Escape) return FALSE;
            // Held down, the key repeats its press: the game hears one.
            static bool held = false;
            const bool pressed = key->type == GDK_KEY_PRESS;
            if (pressed == held) return TRUE;
            held = pressed;
            const auto& back = gtkState().target.backKey;
            if (back) back(pressed);
            return TRUE;
        };
        g_signal_connect(_window, "key-press-event", G_CALLBACK(onKey), this);
        g_signal_connect(_window, "key-release-event", G_CALLBACK(onKey), this);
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

    // The client may destroy this backend; `alive` tells whether it did.
    bool ask(const std::string& url, const std::shared_ptr<bool>& alive) {
        const bool allowed = _client.backendShouldStartLoading(url);
        return allowed && *alive;
    }

    static gboolean onDecide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer data) {
        auto* self = static_cast<GtkBackend*>(data);
        switch (type) {
            case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
                WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                const std::string url = raw ? raw : "";
                const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
                if (!newWindow && !self->_approved.empty() && url == self->_approved) {
                    // The new-window link asked about a moment ago.
                    self->_approved.clear();
                    webkit_policy_decision_use(decision);
                    return TRUE;
                }
                std::shared_ptr<bool> alive = self->_alive;
                const bool allowed = self->ask(url, alive);
                // No second window ever: an allowed one loads in this view.
                if (newWindow || !allowed)
                    webkit_policy_decision_ignore(decision);
                else
                    webkit_policy_decision_use(decision);
                if (newWindow && allowed && *alive) {
                    self->_approved = url;
                    webkit_web_view_load_uri(self->_view, url.c_str());
                }
                return TRUE;
            }
            case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
                // What the view cannot show would be a download: none.
                if (webkit_response_policy_decision_is_mime_type_supported(
                        WEBKIT_RESPONSE_POLICY_DECISION(decision)))
                    webkit_policy_decision_use(decision);
                else
                    webkit_policy_decision_ignore(decision);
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
    std::string _approved;
    bool _failed = false;
    bool _shown = false;
    int _x = -1, _y = -1, _w = -1, _h = -1;
};


// The table the engine finds with dlsym.
std::unique_ptr<WebViewBackend> makeView(WebViewBackend::Client& client, const EmbedTarget& target,
                                         void (*log)(const char* line)) {
    GtkState& s = gtkState();
    s.target = target;
    if (log) s.log = log;
    return GtkBackend::make(client);
}

void pump() {
    GtkState& s = gtkState();
    if (!s.ok) return;
    std::vector<GtkWidget*> doomed;
    doomed.swap(s.doomed);
    for (GtkWidget* w : doomed) gtk_widget_destroy(w);
    int n = 0;
    while (n < kMaxIterationsPerFrame && g_main_context_iteration(nullptr, FALSE)) ++n;
}

bool started() { return gtkState().ok; }

const WebEngineModule kModule{kWebEngineModuleVersion, &makeView, &pump, &started};

}  // namespace
}  // namespace engine::platform

extern "C" const engine::platform::WebEngineModule* zp_web_engine_module() { return &engine::platform::kModule; }
