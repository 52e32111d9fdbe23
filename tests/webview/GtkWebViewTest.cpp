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
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Director.h"
#include "app/GLView.h"
#include "app/GtkWebView.h"
#include "app/MessageBox.h"
#include "base/UrlOpener.h"
#include "render/RenderPass.h"
#include "render/SdlRenderer.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/ProcessTree.h"
#include "support/WaitFor.h"
#include "support/XServer.h"
#include "ui/MessageBoxOverlay.h"
#include "ui/WebView.h"

using namespace engine;

// The leak checker's walk over this process's threads at exit (an X server's client
// with the desktop's libraries, a TLS server and the engine's workers) crashes in its
// tracer now and then on a loaded machine; this process is left out of the leak check
// (the address checks stay on). The suppression stands for a checker that can walk it:
// SDL's session bus connection keeps its buffers for the life of the process.
extern "C" int __lsan_is_turned_off() { return 1; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

constexpr int kWindowW = 800, kWindowH = 600;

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
    // SDL's video stays up for the whole run: quitting it would unload the X libraries it
    // loads itself, and the leak checker could no longer name what they keep.
    static void SetUpTestSuite() {
        if (!testsupport::XServer::instance().ok()) return;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        // In software throughout, the frame put on the window as it is: otherwise SDL
        // makes an OpenGL context of its own to show it.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    }

    void SetUp() override {
        if (!testsupport::XServer::instance().ok()) GTEST_SKIP() << "no X server can be started: " << testsupport::XServer::instance().why();
        ASSERT_TRUE(platform::GtkWebViews::compiledIn()) << "this build has no web engine";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("web view test", 0, 0, kWindowW, kWindowH, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // The game draws its own frames around the page, as it does in play, in software
        // as on a machine without a GPU. (A renderer may make the window anew, so its X11
        // id is read after.)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        xWindow = info.info.x11.window;
        sdlRenderer = std::make_unique<SdlRenderer>(renderer);
        pass = std::make_unique<RenderPass>(*sdlRenderer);
        // A secret of the game's, kept from every program it starts.
        setenv("ZORVANPELKARO_CONSOLE_PASSWORD", "0123456789abcdef", 1);
        platform::UrlOpener::hideFromChildren("ZORVANPELKARO_");
        platform::UrlOpener::setLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
        target.x11Window = static_cast<unsigned long>(xWindow);
        // Design points are window pixels here, with y flipped.
        target.toWindow = [](const Rect& d, Rect& w) {
            w = Rect(d.origin.x, static_cast<float>(kWindowH) - d.origin.y - d.size.height, d.size.width,
                     d.size.height);
            return true;
        };
        target.backKey = [this](bool pressed) { backKeys.push_back(pressed); };
        target.trustedCertificate = testsupport::LoopbackServer::certificatePem();
        target.trustedHost = "127.0.0.1";
        platform::GtkWebViews::install(target);
        Director::destroyInstance();
        Director::getInstance()->setOpenGLView(GLView::create("web view test", kWindowW, kWindowH));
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
        // As the desktop runner ends: the pages leave the window before it goes.
        platform::GtkWebViews::uninstall();
        platform::GtkWebViews::endPages(std::chrono::seconds(30));
        platform::UrlOpener::setLauncher(nullptr);
        pass.reset();
        sdlRenderer.reset();
        if (display) XCloseDisplay(display);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The page's should-load rule; by default it refuses "/refused" alone.
    using Rule = std::function<bool(const std::string& url)>;
    void makeView(Rule rule = {}) {
        view = WebView::create();
        ASSERT_TRUE(view->hasBackend());
        view->setPosition(400.f, 300.f);
        view->setContentSize(Size(400.f, 300.f));
        view->setOnShouldStartLoading([this, rule](WebView*, const std::string& url) {
            events.push_back("start " + path(url));
            return rule ? rule(url) : path(url) != "/refused";
        });
        view->setOnDidFinishLoading([this](WebView*, const std::string& url) { events.push_back("finish " + path(url)); });
        view->setOnDidFailLoading([this](WebView*, const std::string& url) { events.push_back("fail " + path(url)); });
        scene->addChild(view);
    }
    // A page whose rule, as the game's pages have it, keeps its own first load and hands
    // every later navigation it hears to the browser.
    void makeStorePageView() {
        makeView([this](const std::string& url) {
            if (pageLoaded) platform::UrlOpener::open(url);
            return !pageLoaded;
        });
        view->setOnDidFinishLoading([this](WebView*, const std::string& url) {
            events.push_back("finish " + path(url));
            pageLoaded = true;
        });
    }
    bool pageLoaded = false;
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
            FrameSetup setup;
            setup.designSize = Size(kWindowW, kWindowH);
            setup.viewport = Rect(0.f, 0.f, kWindowW, kWindowH);
            setup.clearColor = Color4B(0, 0, 255, 255);
            pass->renderFrame(Director::getInstance()->getRunningScene(), setup, MessageBoxOverlay::node());
            sdlRenderer->present();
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
    // A real click at (x, y) of the game's window, through the X server.
    void click(int x, int y) {
        int rootX = 0, rootY = 0;
        Window child;
        XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        // Moved there from elsewhere, so the page sees the pointer come.
        XTestFakeMotionEvent(display, -1, rootX - 5, rootY - 5, CurrentTime);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
    void typeKey(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    }
    // The window's pixel at (x, y) as 0xRRGGBB.
    unsigned long pixelAt(int x, int y) {
        XImage* image = XGetImage(display, xWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }
    // The web host and WebKit's processes started for the pages (and the sandbox holding them).
    static std::vector<testsupport::ProcessInfo> webProcesses() {
        std::vector<testsupport::ProcessInfo> out;
        for (const auto& p : testsupport::descendants())
            if (p.name.rfind("WebKit", 0) == 0 || p.name == "bwrap" || p.name == "xdg-dbus-proxy" || p.name == "zp_webhost")
                out.push_back(p);
        return out;
    }
    static pid_t webHost() {
        for (const auto& p : testsupport::descendants())
            if (p.name == "zp_webhost") return p.pid;
        return 0;
    }
    // A page loaded and then closed, its web engine's processes gone with it.
    void openAndClose(const std::string& url) {
        makeView();
        view->loadURL(url);
        ASSERT_TRUE(runUntil([&] { return has("finish " + path(url)); }));
        view->removeFromParent();
        view = nullptr;
        ASSERT_TRUE(runUntil([&] { return !platform::GtkWebViews::running() && webProcesses().empty(); }));
        events.clear();
    }

    // A page shown at /page.
    void showPage() {
        server.serve("/page", page("page"), 200, "text/html");
        makeView();
        view->loadURL(server.url("/page"));
        ASSERT_TRUE(runUntil([&] { return has("finish /page"); }));
    }
    // The game's window goes, as at the end of a run; its frames go on without drawing.
    void closeGameWindow() {
        pass.reset();
        sdlRenderer.reset();
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    void framesWithoutWindow(int n) {
        for (int i = 0; i < n; ++i) {
            Director::getInstance()->mainLoop(1.f / 60.f);
            platform::GtkWebViews::pump();
            SDL_Delay(2);
        }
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
    testsupport::LoopbackServer tls{testsupport::LoopbackServer::Scheme::Https};
    platform::EmbedTarget target;
    std::unique_ptr<SdlRenderer> sdlRenderer;
    std::unique_ptr<RenderPass> pass;
    std::vector<std::string> opened;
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
    // The page moving itself, unasked, is refused without reaching the rule: the request
    // goes out, its answer is never shown.
    ASSERT_TRUE(runUntil([&] { return server.hits("/refused") >= 1; }));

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
    ASSERT_TRUE(runUntil([&] { return events.back() == "finish /a"; }));

    const std::vector<std::string> expected = {"start /a", "finish /a", "start /b", "finish /b",
                                               "start " + closed, "fail " + closed, "start /a", "finish /a"};
    EXPECT_EQ(events, expected);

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


// Whether bubblewrap can make WebKit's sandbox on this machine.
bool sandboxPossible() {
    return std::system("bwrap --ro-bind / / --dev /dev --proc /proc --unshare-all --die-with-parent true "
                       ">/dev/null 2>&1") == 0;
}

TEST_F(GtkWebViewTest, PagesComeOnlyFromTrustedServersAndTheirProcessesKeepNoSecrets) {
    tls.serve("/red", "<html><body style='margin:0;background:#ff0000'></body></html>", 200, "text/html");
    // As in the game: the system's certificates alone; the test's own server is refused.
    platform::EmbedTarget untrusted = target;
    untrusted.trustedCertificate.clear();
    platform::GtkWebViews::install(untrusted);
    makeView();
    view->loadURL(tls.url("/red"));
    ASSERT_TRUE(runUntil([&] { return has("fail " + tls.url("/red")); }));
    view->removeFromParent();
    view = nullptr;
    ASSERT_TRUE(runUntil([&] { return !platform::GtkWebViews::running() && webProcesses().empty(); }));

    // Trusted by this test: the page draws inside the game's window.
    platform::GtkWebViews::install(target);
    events.clear();
    makeView();
    view->loadURL(tls.url("/red"));
    ASSERT_TRUE(runUntil([&] { return has("finish " + tls.url("/red")); }));
    EXPECT_TRUE(runUntil([&] { return redAt(400, 300) && blueAt(100, 100); }));

    const auto processes = webProcesses();
    ASSERT_FALSE(processes.empty());
    bool bwrap = false;
    for (const auto& p : processes) {
        bwrap = bwrap || p.name == "bwrap";
        for (const std::string& entry : testsupport::environmentOf(p.pid))
            EXPECT_NE(entry.rfind("ZORVANPELKARO_", 0), 0u) << p.name << " has " << entry;
    }
    if (sandboxPossible()) {
        EXPECT_TRUE(platform::GtkWebViews::sandboxed());
        EXPECT_TRUE(bwrap);
    } else {
        EXPECT_FALSE(platform::GtkWebViews::sandboxed());
    }
    // The game itself keeps its settings.
    EXPECT_STREQ(std::getenv("ZORVANPELKARO_CONSOLE_PASSWORD"), "0123456789abcdef");
}

// As the catalogue does: once its page has loaded, whatever the rule hears goes to the browser.
TEST_F(GtkWebViewTest, FramesAnchorsAndScriptsOfALoadedPageOpenNothing) {
    server.serve("/inner", page("inner"), 200, "text/html");
    server.serve("/done", "", 204, "text/plain");
    server.serve("/frames", page("frames", R"(<script>
        window.onload = () => {
            let n = 0;
            const add = () => {
                const f = document.createElement('iframe');
                f.src = '/inner?n=' + n;
                document.body.appendChild(f);
                if (++n < 4) { setTimeout(add, 30); return; }
                setTimeout(() => {
                    location.hash = 'end';
                    window.open('/b');
                    f.src = 'http://localhost:' + location.port + '/inner?elsewhere';
                    setTimeout(() => fetch('/done'), 100);
                }, 30);
            };
            add();
        };</script>)"),
                 200, "text/html");
    makeStorePageView();
    view->loadURL(server.url("/frames"));
    ASSERT_TRUE(runUntil([&] { return server.hits("/done") >= 1; }));
    EXPECT_GE(server.hits("/inner"), 4u);
    EXPECT_EQ(events, (std::vector<std::string>{"start /frames", "finish /frames"}));
    EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
}

TEST_F(GtkWebViewTest, AClickedLinkToAnotherSiteReachesTheOpenerOnce) {
    const std::string elsewhere = "https://elsewhere.invalid/app";
    server.serve("/after", "", 204, "text/plain");
    server.serve("/inner", page("inner"), 200, "text/html");
    server.serve("/offsite", "<html><body style='margin:0'><iframe src='/inner'></iframe><a href='" + elsewhere +
                                 "' onclick='setTimeout(() => fetch(\"/after\"), 100)' "
                                 "style='display:block;width:100vw;height:100vh'>app</a></body></html>",
                 200, "text/html");
    makeStorePageView();
    view->loadURL(server.url("/offsite"));
    ASSERT_TRUE(runUntil([&] { return has("finish /offsite"); }));
    click(550, 400);  // on the link, clear of the frame at the top left
    ASSERT_TRUE(runUntil([&] { return server.hits("/after") >= 1 && !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{elsewhere});
    EXPECT_EQ(events, (std::vector<std::string>{"start /offsite", "finish /offsite", "start " + elsewhere}));
}

TEST_F(GtkWebViewTest, AFailedLoadShowsTheGamesOwnBoxWhileTheFramesGoOn) {
    platform::clearMessageBoxes();
    makeView();
    view->setOnDidFailLoading([this](WebView* v, const std::string&) {
        v->setVisible(false);
        messageBox("Connection Failed", "Could not connect to server.\nCheck your internet connection");
    });
    view->loadURL("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    ASSERT_TRUE(runUntil([] { return MessageBoxOverlay::showing(); }));
    // Drawn by the game in its own window: its OK button (beside its word), where the box says it is.
    const Rect ok = MessageBoxOverlay::okArea();
    const int x = static_cast<int>(ok.getMinX()) + 12, y = kWindowH - static_cast<int>(ok.getMidY());
    EXPECT_TRUE(runUntil([&] { return pixelAt(x, y) == 0x286ec8; })) << std::hex << pixelAt(x, y);
    const auto shownAt = Director::getInstance()->getTotalFrames();
    ASSERT_TRUE(runUntil([&] { return Director::getInstance()->getTotalFrames() > shownAt + 30; }));
    EXPECT_TRUE(MessageBoxOverlay::showing());
    Director::getInstance()->getEventDispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_FALSE(MessageBoxOverlay::showing());
    EXPECT_EQ(platform::shownMessageBoxes().size(), 1u);
}

TEST_F(GtkWebViewTest, BackspaceIsTheBackKeyOnlyOutsideTextFields) {
    server.serve("/typed", "", 204, "text/plain");
    server.serve("/typing", "<html><body style='margin:0'><input id='t' value='abc' autofocus "
                            "style='width:100vw;height:100vh' onkeydown='setTimeout(() => { t.remove(); fetch(\"/typed\"); })'></body></html>",
                 200, "text/html");
    makeView();
    view->loadURL(server.url("/typing"));
    ASSERT_TRUE(runUntil([&] { return has("finish /typing"); }));
    click(400, 300);  // the page has the keyboard, its text field the focus
    typeKey(XK_BackSpace);
    ASSERT_TRUE(runUntil([&] { return server.hits("/typed") >= 1; }));
    // The field had it; then, the field gone, the key is the game's.
    typeKey(XK_BackSpace);
    ASSERT_TRUE(runUntil([&] { return backKeys.size() >= 2; }));
    EXPECT_EQ(backKeys, (std::vector<bool>{true, false}));
}

TEST_F(GtkWebViewTest, ClosingThePageEndsTheWebEngineAndTwentyPagesLeaveNoMemoryBehind) {
    server.serve("/page", page("page"), 200, "text/html");
    // The game's memory with no page shown yet, its frames drawn a while, as on the menu.
    int frames = 0;
    ASSERT_TRUE(runUntil([&] { return ++frames > 120; }));
    const long menu = testsupport::ownResidentKb();
    openAndClose(server.url("/page"));
    EXPECT_FALSE(platform::GtkWebViews::running());
    EXPECT_TRUE(webProcesses().empty());
    for (int i = 1; i < 20; ++i) openAndClose(server.url("/page"));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The checkers keep freed memory aside for a while: no figure of theirs means anything.
    (void)menu;
#else
    EXPECT_LT(testsupport::ownResidentKb(), menu + 10 * 1024);
#endif
}

TEST_F(GtkWebViewTest, AWebHostThatDiesFailsItsPageOnceAndTheNextPageStartsAnother) {
    testsupport::LogCapture capture;
    showPage();
    const pid_t host = webHost();
    ASSERT_GT(host, 0);
    kill(host, SIGKILL);
    ASSERT_TRUE(runUntil([&] { return has("fail /page"); }));
    // Nothing of it is left, and nothing more is said of the page.
    ASSERT_TRUE(runUntil([&] { return !platform::GtkWebViews::running() && webProcesses().empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"start /page", "finish /page", "fail /page"}));
    EXPECT_FALSE(capture.linesWith("web host ended with a page open").empty());
    // Its node fails what it is asked to load now; a page made afterwards has a host again.
    events.clear();
    view->loadURL(server.url("/page"));
    ASSERT_TRUE(runUntil([&] { return has("fail /page"); }));
    view->removeFromParent();
    view = nullptr;
    events.clear();
    openAndClose(server.url("/page"));
}

TEST_F(GtkWebViewTest, APageClosedByItsOwnRuleGoesWithItsHost) {
    makeView([this](const std::string&) {
        view->removeFromParent();
        view = nullptr;
        return true;
    });
    view->loadURL(server.url("/a"));
    ASSERT_TRUE(runUntil([&] { return !view && !platform::GtkWebViews::running() && webProcesses().empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"start /a"});
    EXPECT_EQ(server.hits("/a"), 0u);
}

TEST_F(GtkWebViewTest, WhereTheHostFindsNoDisplayThePagesFailAndNoMoreAreMade) {
    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":4711", 1);  // what the host is started with
    makeView();
    setenv("DISPLAY", display.c_str(), 1);
    view->loadURL(server.url("/a"));
    ASSERT_TRUE(runUntil([&] { return has("fail /a"); }));
    EXPECT_FALSE(platform::GtkWebViews::started());
    EXPECT_FALSE(WebView::create()->hasBackend());
    view->removeFromParent();
    view = nullptr;
    ASSERT_TRUE(runUntil([&] { return !platform::GtkWebViews::running() && webProcesses().empty(); }));
}

// The game's window may go before its pages do (the window closed, the game ending): the
// page's window goes with it (GTK has its say about that), and the host still ends by
// itself, cleanly, when the page is closed.
TEST_F(GtkWebViewTest, TheGamesWindowGoingFirstLeavesTheHostToEndCleanly) {
    showPage();
    testsupport::LogCapture capture;
    closeGameWindow();
    framesWithoutWindow(30);
    view->removeFromParent();
    view = nullptr;
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::GtkWebViews::running(); },
                                     [&] { framesWithoutWindow(1); }));
    const auto said = capture.linesWith("web host ended");
    EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
}

// What the target's callbacks reach (the desktop runner) goes when it uninstalls: a page
// still open then never calls them again, and hides.
TEST_F(GtkWebViewTest, APageOpenWhenTheTargetGoesNeverCallsItAgain) {
    int placed = 0;
    platform::EmbedTarget counted = target;
    counted.toWindow = [&placed](const Rect& d, Rect& w) {
        ++placed;
        w = Rect(d.origin.x, static_cast<float>(kWindowH) - d.origin.y - d.size.height, d.size.width, d.size.height);
        return true;
    };
    platform::GtkWebViews::install(counted);
    makeView();
    view->loadURL(server.url("/b"));
    ASSERT_TRUE(runUntil([&] { return has("finish /b"); }));
    XWindowAttributes a;
    ASSERT_TRUE(runUntil([&] { return childWindow(a) && a.map_state == IsViewable; }));
    ASSERT_GT(placed, 0);
    platform::GtkWebViews::uninstall();
    const int before = placed;
    EXPECT_TRUE(runUntil([&] { return childWindow(a) && a.map_state == IsUnmapped; }));
    EXPECT_EQ(placed, before);
}

// As the desktop runner ends a run with a page open: the pages are ended before the
// window goes, so nothing of them is left for the window's end to tear down.
TEST_F(GtkWebViewTest, PagesEndedBeforeTheWindowLeaveItQuietly) {
    showPage();
    testsupport::LogCapture capture;
    platform::GtkWebViews::uninstall();
    platform::GtkWebViews::endPages(std::chrono::seconds(30));
    EXPECT_FALSE(platform::GtkWebViews::running());
    EXPECT_TRUE(webProcesses().empty());
    XWindowAttributes a;
    EXPECT_FALSE(childWindow(a));  // gone before the game's window
    closeGameWindow();
    framesWithoutWindow(30);
    const auto said = capture.linesWith("web");
    EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
    // The page's node hears nothing more.
    EXPECT_EQ(events, (std::vector<std::string>{"start /page", "finish /page"}));
}

}  // namespace
