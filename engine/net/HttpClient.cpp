#include "net/HttpClient.h"
#include "net/NetworkThread.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "base/Log.h"
#include "base/Services.h"
#include "scene/Scheduler.h"

namespace engine {

const char* outcomeName(HttpResult::Outcome outcome) {
    switch (outcome) {
        case HttpResult::Outcome::Ok: return "ok";
        case HttpResult::Outcome::HttpStatus: return "http-status";
        case HttpResult::Outcome::InvalidUrl: return "invalid-url";
        case HttpResult::Outcome::Network: return "network";
        case HttpResult::Outcome::Timeout: return "timeout";
        case HttpResult::Outcome::TooLarge: return "too-large";
        case HttpResult::Outcome::Redirect: return "redirect";
        case HttpResult::Outcome::SinkFailed: return "sink-failed";
        case HttpResult::Outcome::Aborted: return "aborted";
    }
    return "unknown";
}

// ---------------------------------------------------------------------------------------
// HttpWorker

namespace {
std::shared_ptr<NetworkThread::Client> clientOf(const std::shared_ptr<void>& p) {
    return std::static_pointer_cast<NetworkThread::Client>(p);
}
}  // namespace

HttpWorker::HttpWorker(std::size_t maxParallel) : _client(NetworkThread::instance().join(maxParallel)) {}

HttpWorker::~HttpWorker() { stop(); }

void HttpWorker::submit(Job job) { NetworkThread::instance().submit(clientOf(_client), std::move(job)); }

void HttpWorker::stop() { NetworkThread::instance().cancel(clientOf(_client)); }

// ---------------------------------------------------------------------------------------
// MainThreadMailbox

std::shared_ptr<MainThreadMailbox> MainThreadMailbox::create() {
    return std::shared_ptr<MainThreadMailbox>(new MainThreadMailbox());
}

void MainThreadMailbox::expect() {
    if (isClosed()) return;
    ++_expected;
    arm();
}

void MainThreadMailbox::post(std::function<void()> fn) {
    std::unique_lock lock(_mutex);
    if (_closed) {
        lock.unlock();
        return;  // `fn` is dropped here, outside the lock
    }
    _queue.push_back(std::move(fn));
}

void MainThreadMailbox::close() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(_mutex);
    _closed = true;
    dropped.swap(_queue);
    // `dropped` dies after the lock is released (declared first, destroyed last).
}

std::size_t MainThreadMailbox::queued() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

bool MainThreadMailbox::isClosed() const {
    std::lock_guard lock(_mutex);
    return _closed;
}

void MainThreadMailbox::arm() {
    if (_armed || isClosed()) return;
    _armed = true;
    // If the director is torn down with the pump still queued, the pump is dropped unrun;
    // the token notices, so the next expect() arms the mailbox on the new director.
    struct Token {
        std::weak_ptr<MainThreadMailbox> box;
        bool fired = false;
        ~Token() {
            if (fired) return;
            if (auto b = box.lock()) b->_armed = false;
        }
    };
    auto token = std::make_shared<Token>();
    token->box = weak_from_this();
    Services::get().getScheduler()->performFunctionInMainThread([self = shared_from_this(), token] {
        token->fired = true;
        self->_armed = false;
        self->drain();
    });
}

void MainThreadMailbox::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        if (_closed) return;
        batch.swap(_queue);
    }
    for (auto& fn : batch) {
        // A function may close the mailbox (its owner destroyed itself): the rest must not run.
        if (isClosed()) break;
        if (_expected > 0) --_expected;
        fn();
    }
    if (_expected > 0) arm();
}

// ---------------------------------------------------------------------------------------
// HttpClient

struct HttpClient::Callbacks {
    std::unordered_map<std::uint64_t, std::function<void(const Response&)>> byId;
};

namespace {
HttpClient* g_client = nullptr;
}

HttpClient* HttpClient::getInstance() {
    if (!g_client) {
        g_client = new HttpClient();
        // Registered after libcurl (and its TLS library) initialised, so this runs before their
        // own exit handlers: the network thread is joined while everything it uses still exists.
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit([] { HttpClient::destroyInstance(); }); });
    }
    return g_client;
}

void HttpClient::destroyInstance() {
    HttpClient* client = g_client;
    g_client = nullptr;
    delete client;
}

HttpClient::HttpClient()
    : _callbacks(std::make_shared<Callbacks>()),
      _mailbox(MainThreadMailbox::create()),
      _worker(std::make_unique<HttpWorker>(4)) {
    _limits.transferTimeout = std::chrono::seconds(30);
    _limits.maxBodyBytes = 1u << 20;
}

HttpClient::~HttpClient() {
    _mailbox->close();
    _worker->stop();
    // Callbacks die here, on the main thread, whatever they hold.
    _callbacks->byId.clear();
}

void HttpClient::send(const std::string& url) {
    send(Request{url, nullptr});
}

void HttpClient::send(Request request) {
    const bool wantsAnswer = static_cast<bool>(request.onResponse);
    const std::uint64_t id = _nextId++;
    if (wantsAnswer) _callbacks->byId.emplace(id, std::move(request.onResponse));

    HttpWorker::Job job;
    job.url = request.url;
    job.limits = _limits;
    std::shared_ptr<std::string> body;
    if (wantsAnswer) {
        body = std::make_shared<std::string>();
        job.onBody = [body](long, const char* data, std::size_t size) {
            body->append(data, size);
            return true;
        };
    }
    // Runs on the network thread: touches only the body, the mailbox and copies of strings.
    // The callbacks table is only named here, never dereferenced off the main thread.
    job.onDone = [mailbox = _mailbox, callbacks = _callbacks, body, id, wantsAnswer,
                  url = request.url](const HttpResult& result) {
        if (result.outcome == HttpResult::Outcome::Aborted) return;
        if (!result.ok()) {
            std::string host = httpUrlHost(url);
            log::engine("HttpClient: GET to %s failed (%s, status %ld, curl %d)", host.empty() ? "?" : host.c_str(),
                        outcomeName(result.outcome), result.status, result.curlCode);
        }
        if (!wantsAnswer) return;
        Response response;
        response.url = url;
        response.succeeded = result.ok();
        response.status = result.status;
        response.outcome = result.outcome;
        response.body = std::move(*body);
        response.errorMessage = result.message;
        mailbox->post([callbacks, id, response = std::move(response)] {
            auto it = callbacks->byId.find(id);
            if (it == callbacks->byId.end()) return;
            // Taken out first: the callback may send again or destroy the client.
            auto callback = std::move(it->second);
            callbacks->byId.erase(it);
            if (callback) callback(response);
        });
    };
    if (wantsAnswer) _mailbox->expect();
    _worker->submit(std::move(job));
}

}  // namespace engine
