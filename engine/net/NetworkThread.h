#pragma once
// The process's one network thread and its one libcurl transfer set. Every HttpWorker (so
// every file downloader and the HTTP client) hands its transfers to it, so connections, name
// lookups and TLS sessions are kept and reused across all of them.
//
// - Each worker is a Client with its own cap on transfers at once and its own cancellation.
// - Transfers to one server (scheme, host and port) are capped too, so a list of pictures
//   from one keep-alive host goes over a couple of reused connections instead of one each.
// - The thread starts with the first transfer and is stopped at process exit; only then are
//   transfers dropped without waiting for curl's name-lookup threads.
//
// Internal to engine/net: use HttpWorker.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpClient.h"

namespace engine {

class NetworkThread {
public:
    // Transfers to one server at once, over all clients.
    static constexpr std::size_t kMaxTransfersPerServer = 2;

    struct Client {
        std::size_t maxParallel = 1;
        // Guarded by the thread's mutex.
        std::size_t running = 0;
        bool cancelled = false;
    };

    static NetworkThread& instance();

    std::shared_ptr<Client> join(std::size_t maxParallel);
    // Any thread. A cancelled client's job (or any after exit) ends at once as Aborted, on
    // the calling thread.
    void submit(const std::shared_ptr<Client>& client, HttpWorker::Job job);
    // Any thread but the network thread: ends the client's waiting jobs (on the calling
    // thread) and running ones (on the network thread) as Aborted, and returns once none of
    // its jobs runs any more. Later submits are aborted. Idempotent.
    void cancel(const std::shared_ptr<Client>& client);

    // How many transfers run now, over all clients (tests and benchmarks).
    std::size_t runningTransfers() const;

    // scheme://host:port of an http/https URL, "" when it is none: one server.
    static std::string serverKey(const std::string& url);
    // The protocols a transfer of `url` may be redirected to: an https request never
    // falls back to plain http.
    static const char* redirectProtocolsFor(const std::string& url);

private:
    struct Pending {
        std::shared_ptr<Client> client;
        HttpWorker::Job job;
        std::string server;
    };
    struct Transfer;

    NetworkThread();
    void shutdown();
    void run();
    void start(Pending pending);
    void finish(void* easy, int code);
    void end(std::unique_ptr<Transfer> transfer, const HttpResult& result);

    void* _multi = nullptr;  // CURLM*
    void* _share = nullptr;  // CURLSH*: TLS sessions
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Pending> _pending;
    std::map<std::string, std::size_t> _perServer;  // running transfers by server
    std::size_t _running = 0;
    bool _shutting = false;
    bool _stopped = false;
    std::thread _thread;
    // Network thread only.
    std::vector<std::unique_ptr<Transfer>> _active;
};

}  // namespace engine
