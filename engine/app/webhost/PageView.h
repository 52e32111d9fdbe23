#pragma once
// One page of the web host: a WebKit view in a GTK popup window, reparented into the
// game's X11 window. Which navigations the game's rule hears is the NavigationGate's
// choice; each question goes to the game as an Ask and the navigation waits, held, for
// its Answer (the game answers at its next frame), so nothing here ever waits on it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/GtkWebViewNavigation.h"
#include "app/WebHostProtocol.h"

namespace engine::platform::webhost {

struct PageSurroundings {
    WebKitWebContext* context = nullptr;
    unsigned long x11Window = 0;
    std::function<void(const Message&)> send;
};

class PageView {
public:
    // Null when its window cannot be put into the game's.
    static std::unique_ptr<PageView> make(std::uint32_t id, const PageSurroundings& surroundings);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    void load(const std::string& url);
    void back();
    void place(int x, int y, int w, int h, bool shown);
    void answer(std::uint32_t ask, bool allowed);

private:
    struct Pending {
        WebKitPolicyDecision* decision = nullptr;
        std::string url;
        bool newWindow = false;
    };

    PageView(std::uint32_t id, const PageSurroundings& surroundings);
    bool embed();
    void send(Message m) const;
    void askGame(WebKitPolicyDecision* decision, const std::string& url, bool newWindow);
    void sendHistory();

    static gboolean onDecide(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer self);
    gboolean decideNavigation(WebKitPolicyDecision* decision, bool newWindow);
    gboolean decideResponse(WebKitPolicyDecision* decision);
    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                                 gpointer self);
    static gboolean onKey(GtkWidget* widget, GdkEventKey* key, gpointer self);
    static void onTypingAnswer(GObject* view, GAsyncResult* result, gpointer alive);
    void backKey(bool pressed) const;

    std::uint32_t _id;
    PageSurroundings _surroundings;
    GtkWidget* _window = nullptr;
    WebKitWebView* _view = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    NavigationGate _gate;
    std::map<std::uint32_t, Pending> _pending;
    std::uint32_t _nextAsk = 1;
    bool _failed = false;
    bool _shown = false;
    bool _canGoBack = false;
    bool _escapeHeld = false;
    bool _backspaceHeld = false;
    guint32 _backspacePressTime = 0;
};

}  // namespace engine::platform::webhost
