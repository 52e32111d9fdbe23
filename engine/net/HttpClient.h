#pragma once
// HTTP for the engine, on libcurl: GET transfers run on a network thread, results come back
// to the main thread through the scheduler's main-thread queue.
//
// - HttpLimits: the bounds every transfer runs under (timeouts, slow-transfer cut-off, body
//   size, redirects). Only http and https are ever spoken, for the first request and for
//   every redirect; TLS peers and host names are always verified.
// - HttpWorker: one user's share of the process's one network thread (NetworkThread.h),
//   up to N transfers at once; the file downloaders and the HTTP client are built on it.
// - MainThreadMailbox: hands functions from any thread to the main thread, and can be
//   closed so that nothing queued runs any more.
// - HttpClient: the process-wide fire-and-forget GET client.
//
// Logs name a URL's host only, never its path or query (they may carry tokens).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpUrl.h"

namespace engine {

struct HttpLimits {
    // Time allowed to reach the server (name lookup, TCP and TLS handshakes).
    std::chrono::milliseconds connectTimeout{15'000};
    // The whole transfer, connecting included; a transfer still running then fails.
    std::chrono::milliseconds transferTimeout{600'000};
    // A transfer slower than this many bytes per second for `lowSpeedTime` fails.
    // A zero rate turns the cut-off off.
    long lowSpeedBytesPerSecond = 256;
    std::chrono::seconds lowSpeedTime{30};
    // Largest body accepted, counted as it arrives (after content decoding); a larger one fails.
    std::uint64_t maxBodyBytes = 256ull << 20;
    // Redirects followed before the transfer fails.
    long maxRedirects = 5;
};

struct HttpResult {
    enum class Outcome {
        Ok,          // a 2xx answer, body complete
        HttpStatus,  // the final answer was not 2xx (see `status`)
        InvalidUrl,  // not an absolute http or https URL with a host; nothing was sent
        Network,     // could not connect, connection lost, body cut short, protocol error...
        Timeout,     // connect timeout, transfer timeout or the slow-transfer cut-off
        TooLarge,    // the body grew past maxBodyBytes
        Redirect,    // too many redirects, or a redirect to a scheme other than http/https
        SinkFailed,  // the body consumer refused data (e.g. the disk is full)
        Aborted,     // the worker was stopped first
    };
    Outcome outcome = Outcome::Aborted;
    long status = 0;             // final HTTP status; 0 when no answer arrived
    int curlCode = 0;            // the transfer's CURLcode; 0 when curl did not run
    std::uint64_t bodyBytes = 0; // body bytes received (decoded)
    std::string message;         // readable cause, empty on success; carries no URL query

    bool ok() const { return outcome == Outcome::Ok; }
};

const char* outcomeName(HttpResult::Outcome outcome);


// One user's share of the process's network thread (see NetworkThread.h): its own cap on
// transfers at once, its own cancellation; connections and TLS sessions are shared.
class HttpWorker {
public:
    struct Job {
        std::string url;
        HttpLimits limits;
        // Network thread: each piece of the body, with the status of the answer it belongs to.
        // Returning false stops the transfer (outcome SinkFailed). May be empty.
        std::function<bool(long status, const char* data, std::size_t size)> onBody;
        // Exactly once per job: how it ended. On the network thread, except for a job that
        // ended as Aborted before it started (on the thread that submitted or stopped).
        // Never called while the network thread's lock is held, so it may submit again.
        std::function<void(const HttpResult& result)> onDone;
    };

    // At most `maxParallel` of this worker's transfers (at least 1) run at once; others
    // wait their turn.
    explicit HttpWorker(std::size_t maxParallel = 4);
    // stop().
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Any thread. After stop() the job ends at once, as Aborted, on the calling thread.
    void submit(Job job);
    // Ends every running and waiting job as Aborted and returns once none runs any more.
    // Running transfers are cut at once: the thread is woken, never waited out.
    // Idempotent; not from inside onBody/onDone.
    void stop();

private:
    std::shared_ptr<void> _client;  // NetworkThread::Client
};

// Functions handed from any thread to the main thread. A closed mailbox runs nothing more:
// what is queued is dropped, even what was taken for the current frame but not yet run.
// Held by shared_ptr: a queued pump keeps it alive, so the owner may go away at any time.
// Network threads never touch the director: the mailbox is emptied by a function the main
// thread puts in the scheduler's queue, re-queued each frame while results are expected. A
// director torn down meanwhile drops that function; the next expect() queues it again.
class MainThreadMailbox : public std::enable_shared_from_this<MainThreadMailbox> {
public:
    static std::shared_ptr<MainThreadMailbox> create();
    MainThreadMailbox(const MainThreadMailbox&) = delete;
    MainThreadMailbox& operator=(const MainThreadMailbox&) = delete;

    // Main thread: one more function will be posted. While some are expected the mailbox is
    // emptied once per frame (each run function counts as one that came).
    void expect();
    // Any thread: `fn` runs on the main thread during a later frame, unless closed first.
    void post(std::function<void()> fn);
    // Main thread (may be called from inside a function the mailbox runs).
    void close();
    // Any thread: functions posted and not yet run.
    std::size_t queued() const;

private:
    MainThreadMailbox() = default;
    void arm();
    void drain();
    bool isClosed() const;

    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _queue;
    bool _closed = false;
    // Main thread only.
    std::size_t _expected = 0;
    bool _armed = false;
};

// Fire-and-forget GETs for the whole process (analytics pings and the like). Requests run on
// one network thread, a few at a time; an answer is read only when a response callback asks
// for it, and that callback runs on the main thread during a later frame. Failures are
// logged (host only) and otherwise harmless. Main thread only.
class HttpClient {
public:
    struct Response {
        std::string url;
        bool succeeded = false;  // a 2xx answer arrived complete
        long status = 0;         // 0 when no answer arrived
        HttpResult::Outcome outcome = HttpResult::Outcome::Aborted;
        std::string body;        // the answer's body, whatever the status
        std::string errorMessage;
    };
    struct Request {
        std::string url;
        std::function<void(const Response&)> onResponse;  // may be empty
    };

    // Made on first use; destroyed by destroyInstance() or at exit.
    static HttpClient* getInstance();
    // Cancels what is in flight (no response callback runs any more) and joins the network
    // thread. The next getInstance() makes a fresh client.
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(const std::string& url);
    void send(Request request);

    // Limits of requests sent from now on. Defaults: HttpLimits with a 30 s transfer timeout
    // and a 1 MiB body.
    void setLimits(const HttpLimits& limits) { _limits = limits; }
    const HttpLimits& getLimits() const { return _limits; }

private:
    HttpClient();
    ~HttpClient();

    struct Callbacks;  // response callbacks by request, touched on the main thread only

    HttpLimits _limits;
    std::uint64_t _nextId = 1;
    std::shared_ptr<Callbacks> _callbacks;
    std::shared_ptr<MainThreadMailbox> _mailbox;
    std::unique_ptr<HttpWorker> _worker;
};

}  // namespace engine
