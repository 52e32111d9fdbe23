#pragma once
// A small HTTP server on 127.0.0.1 for the network tests, on a free port picked when it
// starts, serving from its own thread until destroyed. Routes can be added at any time and
// cover good answers and the faults a download has to survive: error statuses, connections
// dropped mid-body, bodies shorter than announced, slow drips, redirects. Every request's
// target (path and query) is recorded.
//
// With Scheme::Https it speaks TLS with a self-signed certificate for 127.0.0.1, which no
// properly verifying client accepts.
//
// Slow routes are bounded: they end when their bytes are sent, when the client goes away, or
// when the server stops, whichever comes first; the destructor never waits them out.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace testsupport {

class LoopbackServer {
public:
    enum class Scheme { Http, Https };

    // `requestsPerConnection` above 1 keeps connections alive for that many requests.
    explicit LoopbackServer(Scheme scheme = Scheme::Http, int requestsPerConnection = 1);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return _port; }
    // The TLS server's certificate (PEM), for a client that is to trust it.
    static const char* certificatePem();
    // "http://127.0.0.1:<port>" + path ("https://..." for a TLS server).
    std::string url(const std::string& path) const;

    // `body` with this status, whole, with its Content-Length. A compressible type (text/...)
    // is sent compressed when the client accepts it.
    void serve(const std::string& path, std::string body, int status = 200,
               std::string contentType = "application/octet-stream");
    // `body` in chunks, with no Content-Length.
    void serveChunked(const std::string& path, std::string body, std::size_t chunkBytes = 4096);
    void redirect(const std::string& path, const std::string& location, int status = 302);
    // Chunked: sends `firstBytes`, then closes the connection without ending the body.
    void dropMidBody(const std::string& path, std::string firstBytes);
    // Announces `declaredBytes`, sends `sent` (shorter), then closes the connection.
    void truncate(const std::string& path, std::size_t declaredBytes, std::string sent);
    // Announces `totalBytes` and sends them `chunkBytes` at a time, one chunk per `interval`.
    void drip(const std::string& path, std::size_t totalBytes, std::chrono::milliseconds interval,
              std::size_t chunkBytes = 1);
    // The same pace, with these bytes.
    void dripBody(const std::string& path, std::string body, std::chrono::milliseconds interval,
                  std::size_t chunkBytes = 1);
    // Client connections that sent requests so far (told apart by their port).
    std::size_t connections() const;

    // Targets of the requests received so far, in arrival order ("/a/b?x=1").
    std::vector<std::string> requests() const;
    std::size_t hits(const std::string& path) const;
    // Waits until `count` requests arrived, or `timeout` passed; true when they did.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Slow routes whose client went away before the last byte (it stopped reading).
    std::size_t abandonedDrips() const;
    bool waitForAbandonedDrips(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Route;
    void handle(const httplib::Request& request, httplib::Response& response);
    // Sleeps up to `d`; false when the server is stopping.
    bool pause(std::chrono::milliseconds d) const;

    Scheme _scheme;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = -1;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::map<std::string, std::shared_ptr<Route>> _routes;
    std::vector<std::string> _requests;
    std::set<int> _clientPorts;
    std::size_t _abandonedDrips = 0;
    bool _stopping = false;
};

// A port on 127.0.0.1 that is bound, never listened on, for the object's lifetime: every
// connection to it is refused at once.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path) const;

private:
    int _fd = -1;
    int _port = 0;
};

}  // namespace testsupport
