// The window's web engine against pages served on 127.0.0.1, in an X server of the
// test's own (Xvfb). Skipped, saying why, only where no X server can be started.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Director.h"
#include "app/GtkWebView.h"
#include "scene/Scene.h"
#include "support/LoopbackServer.h"
#include "support/XServer.h"
#include "ui/WebView.h"

using namespace engine;

// The desktop libraries keep allocations for the life of the process (font caches, type
// registrations, the JavaScript engine's statics): not ours to free. (Their threads, which
// the thread checker cannot see into, are covered by tsan.supp beside this file.)
//
// With the web engine loaded by dlopen, the leak checker's own walk over its threads at
// exit crashes; this process is left out of the leak check (the address checks stay on),
// and the suppressions stand for a checker that can walk them.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
           "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n"
           "leak:libharfbuzz.so\nleak:libjavascriptcoregtk-4.1.so\nleak:libwebkit2gtk-4.1.so\n"
           "leak:libX11.so\nleak:libdbus-1.so\n";
}

namespace {

constexpr int kWindowW = 800, kWindowH = 600;

using testsupport::XServer;

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

std::string page(const std::string& title, const std::string& extra = "") {
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>" + extra + "</body></html>";
}

class GtkWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XServer::instance().ok()) GTEST_SKIP() << "no X server can be started: " << XServer::instance().why();
        ASSERT_TRUE(platform::GtkWebViews::compiledIn()) << "this build has no web engine";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("web view test", 0, 0, kWindowW, kWindowH, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // The game draws its own frames around the page, as it does in play. (A renderer
        // may make the window anew, so its X11 id is read after.)
        renderer = SDL_CreateRenderer(window, -1, 0);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        xWindow = info.info.x11.window;
        platform::EmbedTarget target;
        target.x11Window = static_cast<unsigned long>(xWindow);
        // Design points are window pixels here, with y flipped.
        target.toWindow = [](const Rect& d, Rect& w) {
            w = Rect(d.origin.x, static_cast<float>(kWindowH) - d.origin.y - d.size.height, d.size.width,
                     d.size.height);
            return true;
        };
        target.backKey = [this](bool pressed) { backKeys.push_back(pressed); };
        platform::GtkWebViews::install(target);
        Director::destroyInstance();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(1.f / 60.f);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);

        server.serve("/a", page("A", "<script>window.onload = () => setTimeout(() => { location.href = '/refused'; }, 20);</script>"),
                     200, "text/html");
        server.serve("/b", "<html><body style='margin:0;background:#ff0000'></body></html>", 200, "text/html");
        server.serve("/refused", page("refused"), 200, "text/html");
        // One link over the whole page, asking for a new window.
        server.serve("/links",
                     "<html><body style='margin:0'><a target='_blank' href='/b' "
                     "style='display:block;width:100vw;height:100vh'>open</a></body></html>",
                     200, "text/html");
    }
    void TearDown() override {
        if (view) view->removeFromParent();
        Director::destroyInstance();
        platform::GtkWebViews::pump();
        platform::GtkWebViews::uninstall();
        if (display) XCloseDisplay(display);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void makeView() {
        view = WebView::create();
        ASSERT_TRUE(view->hasBackend());
        view->setPosition(400.f, 300.f);
        view->setContentSize(Size(400.f, 300.f));
        view->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            events.push_back("start " + path(url));
            return path(url) != "/refused";
        });
        view->setOnDidFinishLoading([this](WebView*, const std::string& url) { events.push_back("finish " + path(url)); });
        view->setOnDidFailLoading([this](WebView*, const std::string& url) { events.push_back("fail " + path(url)); });
        scene->addChild(view);
    }
    // The address without its scheme, host and port.
    std::string path(const std::string& url) const {
        const std::string origin = server.url("");
        return url.rfind(origin, 0) == 0 ? url.substr(origin.size()) : url;
    }
    bool has(const std::string& event) const {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }
    // Frames of the game and of GTK until `done` holds; false after a generous deadline.
    bool runUntil(const std::function<bool()>& done, double seconds = 30.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            Director::getInstance()->mainLoop(1.f / 60.f);
            platform::GtkWebViews::pump();
            SDL_PumpEvents();
            SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            if (done()) return true;
            SDL_Delay(2);
        }
        return done();
    }
    // The game window's pixel at (x, y) is a strong red.
    bool redAt(int x, int y) {
        XImage* image = XGetImage(display, xWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const unsigned long r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        return r > 200 && g < 60 && b < 60;
    }
    bool blueAt(int x, int y) {
        XImage* image = XGetImage(display, xWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return (pixel & 0xff) > 200 && ((pixel >> 16) & 0xff) < 60;
    }
    // The page's X window: the one child of the game's window.
    bool childWindow(XWindowAttributes& attributes) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, xWindow, &root, &parent, &children, &count)) return false;
        const bool found = count == 1 && XGetWindowAttributes(display, children[0], &attributes);
        if (children) XFree(children);
        return found;
    }

    testsupport::LoopbackServer server;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Window xWindow = 0;
    Display* display = nullptr;
    Scene* scene = nullptr;
    WebView* view = nullptr;
    std::vector<std::string> events;
    std::vector<bool> backKeys;
};

TEST_F(GtkWebViewTest, LoadsRefusesFailsAndGoesBackInsideTheWindow) {
    makeView();
    XWindowAttributes a;
    ASSERT_TRUE(runUntil([&] { return childWindow(a); }));
    view->loadURL(server.url("/a"));
    ASSERT_TRUE(runUntil([&] { return has("finish /a"); }));
    // The page's own navigation is refused: it stays on its page and nothing more is said of it.
    ASSERT_TRUE(runUntil([&] { return has("start /refused"); }));

    // The page sits at the node's rectangle, shown and hidden with it.
    ASSERT_TRUE(runUntil([&] { return childWindow(a) && a.map_state == IsViewable; }));
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(a.y, 150);
    EXPECT_EQ(a.width, 400);
    EXPECT_EQ(a.height, 300);
    view->setVisible(false);
    EXPECT_TRUE(runUntil([&] { return childWindow(a) && a.map_state == IsUnmapped; }));
    view->setVisible(true);
    EXPECT_TRUE(runUntil([&] { return childWindow(a) && a.map_state == IsViewable; }));

    view->loadURL(server.url("/b"));
    ASSERT_TRUE(runUntil([&] { return has("finish /b"); }));
    // Its red page is drawn inside the game's window, at the node's rectangle.
    EXPECT_TRUE(runUntil([&] { return redAt(400, 300) && blueAt(100, 100); }));

    // A closed port fails once, and no finish follows the failure.
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    view->loadURL(closed);
    ASSERT_TRUE(runUntil([&] { return has("fail " + closed); }));

    // Back to the last page shown.
    ASSERT_TRUE(runUntil([&] { return view->canGoBack(); }));
    view->goBack();
    ASSERT_TRUE(runUntil([&] { return events.back() == "finish /a" || events.back() == "start /refused"; }));

    const std::vector<std::string> expected = {"start /a", "finish /a", "start /refused", "start /b", "finish /b",
                                               "start " + closed, "fail " + closed};
    ASSERT_GE(events.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + static_cast<long>(expected.size())), expected);
    const std::vector<std::string> back(events.begin() + static_cast<long>(expected.size()), events.end());
    EXPECT_TRUE(std::find(back.begin(), back.end(), "finish /a") != back.end()) << ::testing::PrintToString(events);
    EXPECT_TRUE(std::find(back.begin(), back.end(), "finish " + closed) == back.end());

    // Gone with its node.
    view->removeFromParent();
    view = nullptr;
    EXPECT_TRUE(runUntil([&] { return !childWindow(a); }));
}

TEST_F(GtkWebViewTest, ANewWindowLinkLoadsInTheViewAndEscapeIsTheGamesBackKey) {
    makeView();
    view->loadURL(server.url("/links"));
    ASSERT_TRUE(runUntil([&] { return has("finish /links"); }));
    // A real click in the middle of the page, through the X server.
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), 400, 300, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(runUntil([&] { return has("finish /b"); }));
    EXPECT_EQ(events, (std::vector<std::string>{"start /links", "finish /links", "start /b", "finish /b"}));
    XWindowAttributes a;
    EXPECT_TRUE(childWindow(a));  // still the one page window

    // Escape typed into the page reaches the game once pressed and once released.
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    XTestFakeKeyEvent(display, escape, True, CurrentTime);
    XTestFakeKeyEvent(display, escape, False, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(runUntil([&] { return backKeys.size() >= 2; }));
    EXPECT_EQ(backKeys, (std::vector<bool>{true, false}));
}

}  // namespace
