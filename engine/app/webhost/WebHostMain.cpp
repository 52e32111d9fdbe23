// The web host: the game's pages, drawn by WebKitGTK in a process of their own. The game
// starts it with the first page, a socket at descriptor 3, and an environment already
// cleaned of its own settings; it ends when the game says Quit or closes the socket, or
// when the game itself ends. It ends WebKit's processes before it goes, so nothing of the
// pages outlives it.
//
//   zp_webhost --parent PID

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "app/WebHostProtocol.h"
#include "app/webhost/HostChildren.h"
#include "app/webhost/PageView.h"

namespace engine::platform::webhost {

namespace {

constexpr int kSocket = 3;
// How long WebKit's processes get to end after the pages have gone.
constexpr int kChildrenGraceMs = 3000;

struct Host {
    GMainLoop* loop = nullptr;
    MessageReader reader;
    std::mutex sending;  // GLib logs from any thread
    bool broken = false;
    bool quitting = false;
    bool gtk = false;
    bool sandboxed = false;
    unsigned long x11Window = 0;
    std::string trustedCertificate, trustedHost;
    WebKitWebContext* context = nullptr;
    std::map<std::uint32_t, std::unique_ptr<PageView>> views;
    // Views that could not be made: each of their loads fails.
    std::set<std::uint32_t> dead;
};

Host& host() {
    static Host& h = *new Host;
    return h;
}

void send(const Message& m) {
    Host& h = host();
    std::vector<char> bytes;
    if (!encode(m, bytes)) return;
    std::lock_guard lock(h.sending);
    std::size_t sent = 0;
    while (!h.broken && sent < bytes.size()) {
        const ssize_t n = ::send(kSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            h.broken = true;
    }
}

void logLine(const std::string& text, bool warning = true) {
    Message m;
    m.kind = Kind::Log;
    m.text = "web view: " + text;
    m.flag = warning;
    send(m);
}

// GLib's and GTK's messages go to the game's log; their debug lines nowhere.
GLogWriterOutput writeLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (level & G_LOG_LEVEL_DEBUG) return G_LOG_WRITER_HANDLED;
    std::string domain, message;
    for (gsize i = 0; i < count; ++i) {
        const std::string key = fields[i].key;
        const auto* value = static_cast<const char*>(fields[i].value);
        if (!value) continue;
        const std::size_t n = fields[i].length < 0 ? std::strlen(value) : static_cast<std::size_t>(fields[i].length);
        if (key == "MESSAGE") message.assign(value, n);
        if (key == "GLIB_DOMAIN") domain.assign(value, n);
    }
    const bool warning = level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
    logLine((domain.empty() ? "" : domain + ": ") + message, warning);
    return G_LOG_WRITER_HANDLED;
}

// Whether bubblewrap can make the sandbox here (it needs namespaces, which a container
// or a locked-down kernel may refuse); asked once, as WebKit would start it.
bool sandboxCanStart() {
    gchar* bwrap = g_find_program_in_path("bwrap");
    if (!bwrap) {
        logLine("bubblewrap is not installed; pages run without WebKit's sandbox");
        return false;
    }
    const gchar* argv[] = {bwrap, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--unshare-all",
                           "--die-with-parent", "true", nullptr};
    gint status = -1;
    GError* error = nullptr;
    const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                      static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, nullptr, nullptr, &status, &error);
    const bool works = ran && g_spawn_check_wait_status(status, nullptr);
    if (error) g_error_free(error);
    g_free(bwrap);
    if (!works) logLine("bubblewrap cannot make a sandbox here; pages run without WebKit's sandbox");
    return works;
}

WebKitWebContext* makeContext() {
    Host& h = host();
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    // One page at a time, none kept for later: no page cache, no process kept warm.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    h.sandboxed = sandboxCanStart();
    webkit_web_context_set_sandbox_enabled(context, h.sandboxed);
    webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context),
                                                      WEBKIT_TLS_ERRORS_POLICY_FAIL);
    if (!h.trustedCertificate.empty()) {
        GTlsCertificate* certificate = g_tls_certificate_new_from_pem(h.trustedCertificate.c_str(), -1, nullptr);
        if (certificate) {
            webkit_web_context_allow_tls_certificate_for_host(context, certificate, h.trustedHost.c_str());
            g_object_unref(certificate);
        }
    }
    g_signal_connect(context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                         webkit_download_cancel(download);
                     }),
                     nullptr);
    return context;
}

// GTK on the game's X11 display, and the context the pages share.
void start(const Message& init) {
    Host& h = host();
    h.x11Window = static_cast<unsigned long>(init.window);
    h.trustedCertificate = init.text;
    h.trustedHost = init.text2;
    // The pages are reparented into an X11 window: GTK must speak X11 too.
    gdk_set_allowed_backends("x11");
    // Pages see the same C locale the game keeps.
    gtk_disable_setlocale();
    h.gtk = h.x11Window != 0 && gtk_init_check(nullptr, nullptr);
    if (!h.gtk) logLine("GTK could not start on an X11 display");
    if (h.gtk) h.context = makeContext();
    Message ready;
    ready.kind = Kind::Ready;
    ready.flag = h.gtk;
    ready.sandboxed = h.sandboxed;
    send(ready);
}

void failed(std::uint32_t view, const std::string& url) {
    Message m;
    m.kind = Kind::Failed;
    m.view = view;
    m.text = url;
    send(m);
}

// The loop ends, and the socket is read no more.
void quit() {
    Host& h = host();
    h.quitting = true;
    g_main_loop_quit(h.loop);
}

void hear(const Message& m) {
    Host& h = host();
    auto view = h.views.find(m.view);
    PageView* page = view == h.views.end() ? nullptr : view->second.get();
    switch (m.kind) {
        case Kind::Init:
            start(m);
            return;
        case Kind::Open: {
            PageSurroundings surroundings{h.context, h.x11Window, &send};
            auto made = h.gtk ? PageView::make(m.view, surroundings) : nullptr;
            if (made)
                h.views[m.view] = std::move(made);
            else
                h.dead.insert(m.view);
            return;
        }
        case Kind::Close:
            if (view != h.views.end()) h.views.erase(view);
            h.dead.erase(m.view);
            return;
        case Kind::Load:
            if (page)
                page->load(m.text);
            else if (h.dead.count(m.view))
                failed(m.view, m.text);
            return;
        case Kind::Back:
            if (page) page->back();
            return;
        case Kind::Place:
            if (page) page->place(m.x, m.y, m.w, m.h, m.flag);
            return;
        case Kind::Answer:
            if (page) page->answer(m.ask, m.flag);
            return;
        case Kind::Quit:
            quit();
            return;
        default:
            return;
    }
}

gboolean onSocket(gint fd, GIOCondition, gpointer) {
    Host& h = host();
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            h.reader.feed(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The game has closed its end, or gone.
        quit();
        break;
    }
    Message m;
    while (!h.quitting && h.reader.next(m)) hear(m);
    if (h.reader.broken()) quit();
    return h.quitting ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The pages go, then their context, and with it WebKit's processes: waited for, as long
// as they take to end by themselves, and killed after that.
void endPages() {
    Host& h = host();
    h.views.clear();
    if (h.context) {
        g_object_unref(h.context);
        h.context = nullptr;
    }
    const gint64 deadline = g_get_monotonic_time() + kChildrenGraceMs * 1000;
    while (hasLiveChildren() && g_get_monotonic_time() < deadline) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(5000);
    }
    killChildren();
}

}  // namespace

int run(int argc, char** argv) {
    long parent = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--parent") == 0) parent = std::strtol(argv[i + 1], nullptr, 10);
    if (fcntl(kSocket, F_GETFD) < 0) {
        std::fprintf(stderr, "zp_webhost: started without the game's socket at descriptor 3\n");
        return 2;
    }
    // Ends with the game, whatever way the game ends; WebKit's processes, orphaned by one
    // of theirs, come back to this one, to be waited for.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (parent > 0 && getppid() != parent) return 0;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    fcntl(kSocket, F_SETFD, FD_CLOEXEC);
    g_log_set_writer_func(&writeLog, nullptr, nullptr);

    Host& h = host();
    h.loop = g_main_loop_new(nullptr, FALSE);
    g_unix_fd_add(kSocket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &onSocket, nullptr);
    g_main_loop_run(h.loop);
    if (h.gtk) endPages();
    // GTK and WebKit cannot be torn down: the process ends without running their exit
    // handlers (or the leak checker's over them).
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace engine::platform::webhost

int main(int argc, char** argv) { return engine::platform::webhost::run(argc, argv); }
