#pragma once
// Real web pages inside the game's window, drawn by WebKitGTK in a process of their own:
// the web host (webhost/), started with the first page and ended once the last page has
// gone, so neither GTK nor WebKit is ever loaded into the game and a closed page leaves
// nothing behind in it. Each WebView's page sits in an X11 child window of the SDL window
// at the node's rectangle. The host gets the environment of the game's other children
// (UrlOpener::childEnvironment) and runs its pages on an ephemeral context (nothing
// written to the user's folders) and, where bubblewrap can run, in WebKit's sandbox.
// Pages get no context menu and no downloads; only the view's own loads and the links
// the user clicks reach the should-load callback (GtkWebViewNavigation.h).
//
// The game and the host speak over a socket (WebHostProtocol.h) that the game never
// waits on: what the host says is read and acted on by pump(), on the main thread, and
// every callback comes from there. Where the web engine is missing, the host cannot
// start, or GTK cannot reach an X11 display, the WebView reports its loads as failed.

#include <chrono>
#include <functional>
#include <string>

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
    // Once a frame: what the web host said, acted on, and what the game has for it, sent.
    static void pump();
    // Before the window goes, at the end of a run: every page's host is told to end and
    // waited for, up to `patience`, so the pages leave the window while it is there. Pages
    // still open show nothing more and hear nothing more.
    static void endPages(std::chrono::milliseconds patience);
    // The last web host to start has started GTK and is usable.
    static bool started();
    // A web host is running (a page is open, or has only just gone).
    static bool running();
    // The running host's pages are in WebKit's sandbox.
    static bool sandboxed();
};

}  // namespace engine::platform
