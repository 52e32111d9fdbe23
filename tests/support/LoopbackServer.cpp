#include "support/LoopbackServer.h"

#include <chrono>

#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
// The server library is a prebuilt, uninstrumented shared object: ThreadSanitizer cannot see
// the synchronisation inside it (its function-local statics are read through an inline guard
// check), and flags its threads' first reads of those statics as races. Memory functions it
// calls are left unchecked; the tests' own handlers and everything in the engine still are.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
#endif

namespace testsupport {

namespace {

// Self-signed, for 127.0.0.1, made for these tests only and trusted by nobody.
constexpr const char* kCertificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUNt+Z7GDOECFOExvcHVErWn6jNfMwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyNzE1NDgxNFoYDzIxMjYxMjAz
MTU0ODE0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASgHmgu5MwFfxkXE33X0VWUl8vr/EbR2EBwy/fp4zvVyuSmGA6DzNxM
F3nqrv5P1Vc6qDjz8rLZWxdtFhLRgH7xo2QwYjAdBgNVHQ4EFgQUckB/5iAhKVk/
k2dvx+2BdqD5PiQwHwYDVR0jBBgwFoAUckB/5iAhKVk/k2dvx+2BdqD5PiQwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQDh21vn7NU6GlptXupdx1Skjl8vBuJIFj8ra0xTQapjAwIgSNH0bQ0R3po6pZVj
2d0ceBsGQqMTxJly5o1JN7NigMo=
-----END CERTIFICATE-----
)";
constexpr const char* kPrivateKeyPem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgjcmK0JByP7GPC8Is
Lm7E1pIhSYloECNAk/dDQ1/dY8GhRANCAASgHmgu5MwFfxkXE33X0VWUl8vr/EbR
2EBwy/fp4zvVyuSmGA6DzNxMF3nqrv5P1Vc6qDjz8rLZWxdtFhLRgH7x
-----END PRIVATE KEY-----
)";

// The TLS server reads its certificate and key from files: written to a scratch folder,
// removed as soon as the server has loaded them.
std::unique_ptr<httplib::Server> makeTlsServer() {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "loopback-tls-XXXXXX").string();
    if (!::mkdtemp(dir.data())) throw std::runtime_error("LoopbackServer: cannot make a scratch folder");
    const std::string cert = dir + "/cert.pem";
    const std::string key = dir + "/key.pem";
    std::ofstream(cert) << kCertificatePem;
    std::ofstream(key) << kPrivateKeyPem;
    auto server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!server->is_valid()) throw std::runtime_error("LoopbackServer: the TLS server did not start");
    return server;
}

}  // namespace

const char* LoopbackServer::certificatePem() { return kCertificatePem; }

struct LoopbackServer::Route {
    enum class Kind { Fixed, Chunked, Redirect, Drop, Truncate, Drip };
    Kind kind = Kind::Fixed;
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::string location;
    std::size_t declaredBytes = 0;
    std::size_t chunkBytes = 1;
    std::chrono::milliseconds interval{0};
};

LoopbackServer::LoopbackServer(Scheme scheme, int requestsPerConnection)
    : _scheme(scheme),
      _server(scheme == Scheme::Https ? makeTlsServer() : std::make_unique<httplib::Server>()) {
    // Enough threads that slow routes never hold up the quick ones of the same test.
    _server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // One request per connection unless asked: a stop never waits for an idle kept-alive
    // connection.
    _server->set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, requestsPerConnection)));
    // An idle kept-alive connection holds up the stop for at most this long.
    if (requestsPerConnection > 1) _server->set_keep_alive_timeout(1);
    _server->set_read_timeout(2, 0);
    _server->set_write_timeout(2, 0);
    _server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });

    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("LoopbackServer: cannot bind a port on 127.0.0.1");
    // The socket listens already: clients may connect before the thread accepts.
    _thread = std::thread([this] {
        // The library writes with plain send(): a client that went away would raise SIGPIPE.
        // Blocked here, in the thread that makes the server's worker threads (they inherit it),
        // such a write just fails.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        _server->listen_after_bind();
    });
    // stop() does nothing until the accept loop runs: a server destroyed before that would
    // never stop. Wait for it (bounded) so the destructor always can.
    for (int i = 0; i < 5000 && !_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return (_scheme == Scheme::Https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(_port) + path;
}

void LoopbackServer::serve(const std::string& path, std::string body, int status, std::string contentType) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Fixed;
    route->status = status;
    route->body = std::move(body);
    route->contentType = std::move(contentType);
    std::lock_guard lock(_mutex);
    _routes[path] = route;
}

void LoopbackServer::serveChunked(const std::string& path, std::string body, std::size_t chunkBytes) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Chunked;
    route->body = std::move(body);
    route->chunkBytes = std::max<std::size_t>(1, chunkBytes);
    std::lock_guard lock(_mutex);
    _routes[path] = route;
}

void LoopbackServer::redirect(const std::string& path, const std::string& location, int status) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Redirect;
    route->status = status;
    route->location = location;
    std::lock_guard lock(_mutex);
    _routes[path] = route;
}

void LoopbackServer::dropMidBody(const std::string& path, std::string firstBytes) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Drop;
    route->body = std::move(firstBytes);
    std::lock_guard lock(_mutex);
    _routes[path] = route;
}

void LoopbackServer::truncate(const std::string& path, std::size_t declaredBytes, std::string sent) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Truncate;
    route->declaredBytes = declaredBytes;
    route->body = std::move(sent);
    std::lock_guard lock(_mutex);
    _routes[path] = route;
}

void LoopbackServer::drip(const std::string& path, std::size_t totalBytes, std::chrono::milliseconds interval,
                          std::size_t chunkBytes) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Drip;
    route->declaredBytes = totalBytes;
    route->interval = interval;
    route->chunkBytes = std::max<std::size_t>(1, chunkBytes);
    std::lock_guard lock(_mutex);
    _routes[path] = route;
}

void LoopbackServer::dripBody(const std::string& path, std::string body, std::chrono::milliseconds interval,
                              std::size_t chunkBytes) {
    drip(path, body.size(), interval, chunkBytes);
    std::lock_guard lock(_mutex);
    _routes[path]->body = std::move(body);
}

std::size_t LoopbackServer::connections() const {
    std::lock_guard lock(_mutex);
    return _clientPorts.size();
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::size_t LoopbackServer::hits(const std::string& path) const {
    std::lock_guard lock(_mutex);
    return static_cast<std::size_t>(std::count_if(_requests.begin(), _requests.end(), [&](const std::string& target) {
        return target.substr(0, target.find('?')) == path;
    }));
}

bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

std::size_t LoopbackServer::abandonedDrips() const {
    std::lock_guard lock(_mutex);
    return _abandonedDrips;
}

bool LoopbackServer::waitForAbandonedDrips(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _abandonedDrips >= count; });
}

bool LoopbackServer::pause(std::chrono::milliseconds d) const {
    std::unique_lock lock(_mutex);
    return !_changed.wait_for(lock, d, [&] { return _stopping; });
}

void LoopbackServer::handle(const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<Route> route;
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(req.target);
        _clientPorts.insert(req.remote_port);
        auto it = _routes.find(req.path);
        if (it != _routes.end()) route = it->second;
    }
    _changed.notify_all();
    if (!route) {
        res.status = 404;
        res.set_content("no such route", "application/octet-stream");
        return;
    }

    using Kind = Route::Kind;
    switch (route->kind) {
        case Kind::Fixed:
            res.status = route->status;
            res.set_content(route->body, route->contentType);
            break;
        case Kind::Redirect:
            res.set_redirect(route->location, route->status);
            break;
        case Kind::Chunked:
            res.set_chunked_content_provider(route->contentType, [route](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= route->body.size()) {
                    sink.done();
                    return true;
                }
                std::size_t n = std::min(route->chunkBytes, route->body.size() - offset);
                return sink.write(route->body.data() + offset, n);
            });
            break;
        case Kind::Drop:
            // Returning false from a provider makes the server close the connection.
            res.set_chunked_content_provider(route->contentType, [route](std::size_t offset, httplib::DataSink& sink) {
                if (offset == 0 && !route->body.empty()) return sink.write(route->body.data(), route->body.size());
                return false;
            });
            break;
        case Kind::Truncate:
            res.set_content_provider(route->declaredBytes, route->contentType,
                                     [route](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         if (offset >= route->body.size()) return false;
                                         std::size_t n = std::min(length, route->body.size() - offset);
                                         return sink.write(route->body.data() + offset, n);
                                     });
            break;
        case Kind::Drip:
            res.set_content_provider(
                route->declaredBytes, route->contentType,
                [this, route](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (!pause(route->interval)) return false;  // the server is stopping
                    std::string bytes(std::min(length, route->chunkBytes), 'd');
                    if (!route->body.empty()) bytes = route->body.substr(offset, bytes.size());
                    if (!sink.is_writable() || !sink.write(bytes.data(), bytes.size())) {
                        {
                            std::lock_guard lock(_mutex);
                            ++_abandonedDrips;
                        }
                        _changed.notify_all();
                        return false;
                    }
                    return true;
                });
            break;
    }
}

RefusingPort::RefusingPort() {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("RefusingPort: cannot bind a port on 127.0.0.1");
    _port = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    if (_fd >= 0) ::close(_fd);
}

std::string RefusingPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

}  // namespace testsupport
