#pragma once
// Real web pages inside the game's window, drawn by WebKitGTK: each WebView's page sits
// in an X11 child window of the SDL window at the node's rectangle. GTK and the web
// engine start with the first view made (a run that never shows a page pays nothing),
// on an ephemeral context (nothing written to the user's folders). The web engine's own
// processes start with a page and end when the last page has gone; they get the
// environment of the game's other children (UrlOpener::childEnvironment) and, where
// bubblewrap can run, WebKit's sandbox. Pages get no context menu and no downloads; only
// the view's own loads and the links the user clicks reach the should-load callback
// (GtkWebViewNavigation.h). Every callback comes from pump(), on the main thread.
//
// Where the web engine is missing or GTK cannot reach an X11 display, no view is made,
// and the WebView reports its loads as failed.

#include <functional>
#include <string>
#include <vector>

#include "base/Types.h"

namespace engine::platform {

struct EmbedTarget {
    // The X11 window the pages go into.
    unsigned long x11Window = 0;
    // A rectangle in design points (y up) to one in the window's pixels (y down from the
    // top); false when nothing of it can be shown now.
    std::function<bool(const Rect& design, Rect& window)> toWindow;
    // The back key pressed or released while a page has the keyboard: Escape, and
    // Backspace when no text field of the page has the focus.
    std::function<void(bool pressed)> backKey;
    // What the web engine's processes are started with ("NAME=value" entries).
    std::vector<std::string> environment;
    // A certificate (PEM) the pages trust for `trustedHost` beside the system's: a
    // test's own server. None in the game, which trusts only what the system does.
    std::string trustedCertificate;
    std::string trustedHost;
};

class GtkWebViews {
public:
    // Whether this build has the web engine at all.
    static bool compiledIn();
    // Makes every later WebView a real one in `target`.
    static void install(EmbedTarget target);
    // Views made after this have no backend; live ones are left as they are.
    static void uninstall();
    // Once a frame: runs GTK's pending work (bounded) and finishes views that went.
    static void pump();
    // GTK was started and is usable.
    static bool started();
    // The web engine's processes are running (a page is open, or has only just gone).
    static bool running();
    // They run in WebKit's sandbox.
    static bool sandboxed();
};

}  // namespace engine::platform
