#include "app/webhost/PageView.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace engine::platform::webhost {

namespace {

// Whether a text field (or anything editable) of the page has the focus; a frame of
// another site cannot be looked into, so a focused frame counts as one.
constexpr const char* kTypingQuery =
    "(() => { const e = document.activeElement; return !!e && (e.isContentEditable || "
    "/^(input|textarea|select|iframe|frame)$/i.test(e.tagName)); })()";

// Where the page's answer about its focus goes: to the view, while it lives.
struct TypingAnswer {
    std::shared_ptr<bool> alive;
    PageView* view;
};

void decide(WebKitPolicyDecision* decision, bool use) {
    if (use)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
}

}  // namespace

std::unique_ptr<PageView> PageView::make(std::uint32_t id, const PageSurroundings& surroundings) {
    if (!surroundings.context || !surroundings.x11Window) return nullptr;
    std::unique_ptr<PageView> view(new PageView(id, surroundings));
    if (!view->embed()) return nullptr;
    return view;
}

PageView::PageView(std::uint32_t id, const PageSurroundings& surroundings) : _id(id), _surroundings(surroundings) {
    _window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_default_size(GTK_WINDOW(_window), 1, 1);
    _view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(_surroundings.context));
    // Drawn without GL: far less memory in both processes for a page of links.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(_view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(_window), GTK_WIDGET(_view));
    g_signal_connect(_view, "decide-policy", G_CALLBACK(&PageView::onDecide), this);
    g_signal_connect(_view, "load-changed", G_CALLBACK(&PageView::onLoadChanged), this);
    g_signal_connect(_view, "load-failed", G_CALLBACK(&PageView::onLoadFailed), this);
    g_signal_connect(_window, "key-press-event", G_CALLBACK(&PageView::onKey), this);
    g_signal_connect(_window, "key-release-event", G_CALLBACK(&PageView::onKey), this);
    g_signal_connect(_view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                    gpointer) -> gboolean { return TRUE; }),
                     this);
    g_signal_connect_swapped(webkit_web_view_get_back_forward_list(_view), "changed",
                             G_CALLBACK(+[](PageView* self) { self->sendHistory(); }), this);
    // The game's window going takes this one with it, and GTK destroys the widgets: the
    // page is gone then, whatever the game says of it later.
    g_signal_connect_swapped(_window, "destroy", G_CALLBACK(+[](PageView* self) {
                                 self->_window = nullptr;
                                 self->_view = nullptr;
                             }),
                             this);
}

PageView::~PageView() {
    *_alive = false;
    for (auto& [ask, pending] : _pending) {
        webkit_policy_decision_ignore(pending.decision);
        g_object_unref(pending.decision);
    }
    if (!_window) return;
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(_view), this);
    g_signal_handlers_disconnect_by_data(_view, this);
    g_signal_handlers_disconnect_by_data(_window, this);
    webkit_web_view_stop_loading(_view);
    // Destroyed from the host's own loop, never inside one of the view's signals.
    gtk_widget_destroy(_window);
}

// The page's window becomes a child of the game's window, not yet shown.
bool PageView::embed() {
    gtk_widget_realize(_window);
    GdkWindow* gdkWindow = gtk_widget_get_window(_window);
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return false;
    Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
    XReparentWindow(display, GDK_WINDOW_XID(gdkWindow), _surroundings.x11Window, 0, 0);
    XFlush(display);
    return true;
}

void PageView::send(Message m) const {
    m.view = _id;
    _surroundings.send(m);
}

void PageView::load(const std::string& url) {
    if (!_view) {
        Message m;
        m.kind = Kind::Failed;
        m.text = url;
        send(m);
        return;
    }
    _gate.expectLoad(url);
    webkit_web_view_load_uri(_view, url.c_str());
}

void PageView::back() {
    if (!_view || !webkit_web_view_can_go_back(_view)) return;
    _gate.expectBack();
    webkit_web_view_go_back(_view);
}

void PageView::place(int x, int y, int w, int h, bool shown) {
    if (!_window) return;
    gtk_window_move(GTK_WINDOW(_window), x, y);
    gtk_window_resize(GTK_WINDOW(_window), w, h);
    if (shown == _shown) return;
    _shown = shown;
    if (shown)
        gtk_widget_show_all(_window);
    else
        gtk_widget_hide(_window);
}

void PageView::sendHistory() {
    if (!_view) return;
    const bool canGoBack = webkit_web_view_can_go_back(_view);
    if (canGoBack == _canGoBack) return;
    _canGoBack = canGoBack;
    Message m;
    m.kind = Kind::History;
    m.flag = canGoBack;
    send(m);
}

void PageView::backKey(bool pressed) const {
    Message m;
    m.kind = Kind::BackKey;
    m.flag = pressed;
    _surroundings.send(m);
}

// The navigation waits, held, for the game's word.
void PageView::askGame(WebKitPolicyDecision* decision, const std::string& url, bool newWindow) {
    // An address too long to be asked about is not one the game would take.
    if (url.size() > kMaxMessageBytes / 2) {
        webkit_policy_decision_ignore(decision);
        return;
    }
    const std::uint32_t ask = _nextAsk++;
    _pending[ask] = Pending{WEBKIT_POLICY_DECISION(g_object_ref(decision)), url, newWindow};
    Message m;
    m.kind = Kind::Ask;
    m.ask = ask;
    m.text = url;
    send(m);
}

void PageView::answer(std::uint32_t ask, bool allowed) {
    auto it = _pending.find(ask);
    if (it == _pending.end()) return;
    Pending pending = std::move(it->second);
    _pending.erase(it);
    if (allowed) _gate.allowed(pending.url);
    // No second window ever: an allowed one loads in this view, as its own load.
    decide(pending.decision, allowed && !pending.newWindow);
    g_object_unref(pending.decision);
    if (pending.newWindow && allowed && _view) {
        _gate.expectLoad(pending.url, true);
        webkit_web_view_load_uri(_view, pending.url.c_str());
    }
}

gboolean PageView::onDecide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                            gpointer data) {
    auto* self = static_cast<PageView*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            return self->decideNavigation(decision, false);
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            return self->decideNavigation(decision, true);
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            return self->decideResponse(decision);
        default:
            return FALSE;
    }
}

gboolean PageView::decideNavigation(WebKitPolicyDecision* decision, bool newWindow) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    NavigationGate::Action a;
    a.url = raw ? raw : "";
    a.newWindow = newWindow;
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    a.linkClicked = kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    a.backForward = kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
    a.userGesture = webkit_navigation_action_is_user_gesture(action);
    a.redirect = webkit_navigation_action_is_redirect(action);
    const char* current = webkit_web_view_get_uri(_view);
    switch (_gate.onAction(a, current ? current : "")) {
        case NavigationGate::Verdict::Allow:
        case NavigationGate::Verdict::Defer:
            decide(decision, true);
            return TRUE;
        case NavigationGate::Verdict::Refuse:
            decide(decision, false);
            return TRUE;
        case NavigationGate::Verdict::AskPage:
            askGame(decision, a.url, newWindow);
            return TRUE;
    }
    return TRUE;
}

gboolean PageView::decideResponse(WebKitPolicyDecision* decision) {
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
    switch (_gate.onMainResponse(url)) {
        case NavigationGate::Verdict::Allow:
            decide(decision, true);
            break;
        case NavigationGate::Verdict::AskPage:
            // Redirected: the rule hears where it ended.
            askGame(decision, url, false);
            break;
        default:
            // The page moved itself, unasked: it stays where it is.
            decide(decision, false);
            break;
    }
    return TRUE;
}

void PageView::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        self->_failed = false;
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED) return;
    self->_gate.loadEnded();
    self->sendHistory();
    // A failed load also ends in "finished", carrying the earlier address: not a finish.
    if (self->_failed) {
        self->_failed = false;
        return;
    }
    const char* uri = webkit_web_view_get_uri(view);
    Message m;
    m.kind = Kind::Finished;
    m.text = uri ? uri : "";
    self->send(m);
}

gboolean PageView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    self->_failed = true;
    // A load stopped for another, or refused here, did not fail.
    const bool replaced =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (!replaced) {
        Message m;
        m.kind = Kind::Failed;
        m.text = uri ? uri : "";
        self->send(m);
    }
    return TRUE;  // no built-in error page
}

// A page that has the keyboard still lets the back key reach the game: Escape at once;
// Backspace once the page has said no text field of its has the focus, since there it
// deletes. Held down, a key repeats its press: the game hears one.
gboolean PageView::onKey(GtkWidget*, GdkEventKey* key, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    const bool pressed = key->type == GDK_KEY_PRESS;
    if (key->keyval == GDK_KEY_Escape) {
        if (pressed == self->_escapeHeld) return TRUE;
        self->_escapeHeld = pressed;
        self->backKey(pressed);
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
        webkit_web_view_evaluate_javascript(self->_view, kTypingQuery, -1, nullptr, nullptr, nullptr,
                                            &PageView::onTypingAnswer, new TypingAnswer{self->_alive, self});
    }
    return FALSE;  // the page has it too, for its text fields
}

void PageView::onTypingAnswer(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<TypingAnswer> answer(static_cast<TypingAnswer*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    // No answer (no page, no script): nothing there to type in.
    const bool typing = value && jsc_value_to_boolean(value);
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    if (typing || !*answer->alive) return;
    // The game acts on the press; the release follows at once.
    answer->view->backKey(true);
    answer->view->backKey(false);
}

}  // namespace engine::platform::webhost
