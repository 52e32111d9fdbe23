#include "net/HttpClient.h"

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

namespace {

// How long the network thread sleeps in one poll when curl has no earlier deadline. Work and
// stop requests wake it at once, so this only bounds a lost-wakeup worst case.
constexpr int kIdlePollMs = 1000;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) log::engine("HttpClient: libcurl failed to initialise: %s", curl_easy_strerror(rc));
    });
}

std::string lowercase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// curl's error text may quote a URL; whatever follows a '?' up to the next blank or quote
// is dropped so a query never reaches a log or a callback.
std::string withoutQueries(std::string text) {
    std::size_t q = 0;
    while ((q = text.find('?', q)) != std::string::npos) {
        std::size_t end = text.find_first_of(" \t\r\n'\"<>", q);
        text.replace(q, end == std::string::npos ? std::string::npos : end - q, "?...");
        q += 4;
    }
    return text;
}

void callDone(HttpWorker::Job& job, const HttpResult& result) {
    if (!job.onDone) return;
    try {
        job.onDone(result);
    } catch (...) {
        log::engine("HttpClient: a transfer's completion handler threw");
    }
}

}  // namespace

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

std::string httpUrlHost(const std::string& url) {
    initCurlOnce();
    CURLU* handle = curl_url();
    if (!handle) return "";
    std::string host;
    char* scheme = nullptr;
    char* name = nullptr;
    // No default scheme and no guessing: "example.com/x" is not a URL here.
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &name, 0) == CURLUE_OK) {
        std::string s = lowercase(scheme);
        if ((s == "http" || s == "https") && name[0] != '\0') host = name;
    }
    curl_free(scheme);
    curl_free(name);
    curl_url_cleanup(handle);
    return host;
}

// ---------------------------------------------------------------------------------------
// HttpWorker

struct HttpWorker::Transfer {
    Job job;
    CURL* easy = nullptr;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool sinkFailed = false;
    char error[CURL_ERROR_SIZE] = {};
};

HttpWorker::HttpWorker(std::size_t maxParallel) : _maxParallel(std::max<std::size_t>(1, maxParallel)) {
    initCurlOnce();
    _multi = curl_multi_init();
    if (!_multi) log::engine("HttpClient: libcurl could not make a transfer set");
}

HttpWorker::~HttpWorker() {
    stop();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpWorker::submit(Job job) {
    bool accepted = false;
    {
        std::lock_guard lock(_mutex);
        if (!_stopping && _multi) {
            _pending.push_back(std::move(job));
            if (!_thread.joinable()) _thread = std::thread([this] { run(); });
            accepted = true;
        }
    }
    if (!accepted) {
        HttpResult aborted;
        aborted.outcome = HttpResult::Outcome::Aborted;
        aborted.message = "the network worker has stopped";
        callDone(job, aborted);
        return;
    }
    // Outside the lock; a wake-up is kept until the thread next polls, so none is lost.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void HttpWorker::stop() {
    std::thread thread;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        thread = std::move(_thread);
    }
    if (_multi) curl_multi_wakeup(static_cast<CURLM*>(_multi));
    if (thread.joinable()) thread.join();
    // Jobs that came while no thread ran (none can now, but stay exact).
    std::deque<Job> left;
    {
        std::lock_guard lock(_mutex);
        left.swap(_pending);
    }
    HttpResult aborted;
    aborted.outcome = HttpResult::Outcome::Aborted;
    for (Job& job : left) callDone(job, aborted);
}

void HttpWorker::run() {
    CURLM* multi = static_cast<CURLM*>(_multi);
    std::vector<std::unique_ptr<Transfer>> active;
    for (;;) {
        std::deque<Job> starting;
        {
            std::lock_guard lock(_mutex);
            if (_stopping) break;
            while (!_pending.empty() && active.size() + starting.size() < _maxParallel) {
                starting.push_back(std::move(_pending.front()));
                _pending.pop_front();
            }
        }
        for (Job& job : starting) start(std::move(job), active);

        int running = 0;
        curl_multi_perform(multi, &running);
        bool finished = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            finish(msg->easy_handle, msg->data.result, active);
            finished = true;
        }
        // A finished transfer frees a slot: take the next waiting job before sleeping.
        if (finished) continue;
        if (curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr) != CURLM_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    HttpResult aborted;
    aborted.outcome = HttpResult::Outcome::Aborted;
    aborted.message = "stopped";
    for (auto& transfer : active) {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        transfer->easy = nullptr;
        aborted.bodyBytes = transfer->received;
        callDone(transfer->job, aborted);
    }
    active.clear();
    std::deque<Job> waiting;
    {
        std::lock_guard lock(_mutex);
        waiting.swap(_pending);
    }
    aborted.bodyBytes = 0;
    for (Job& job : waiting) callDone(job, aborted);
}

void HttpWorker::start(Job job, std::vector<std::unique_ptr<Transfer>>& active) {
    HttpResult failed;
    if (httpUrlHost(job.url).empty()) {
        failed.outcome = HttpResult::Outcome::InvalidUrl;
        failed.message = "not an absolute http or https URL";
        callDone(job, failed);
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->job = std::move(job);
    Transfer* t = transfer.get();
    CURL* easy = curl_easy_init();
    if (!easy) {
        failed.outcome = HttpResult::Outcome::Network;
        failed.message = "libcurl could not make a transfer";
        callDone(t->job, failed);
        return;
    }
    t->easy = easy;

    curl_write_callback onWrite = [](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
        auto* tr = static_cast<Transfer*>(user);
        std::size_t bytes = size * count;
        tr->received += bytes;
        if (tr->received > tr->job.limits.maxBodyBytes) {
            tr->tooLarge = true;
            return 0;  // curl ends the transfer with a write error
        }
        if (tr->job.onBody && bytes > 0) {
            long status = 0;
            curl_easy_getinfo(tr->easy, CURLINFO_RESPONSE_CODE, &status);
            bool accepted = false;
            try {
                accepted = tr->job.onBody(status, data, bytes);
            } catch (...) {
                accepted = false;
            }
            if (!accepted) {
                tr->sinkFailed = true;
                return 0;
            }
        }
        return bytes;
    };

    const HttpLimits& limits = t->job.limits;
    bool ok = true;
    auto set = [&](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_URL, t->job.url.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_PRIVATE, t));
    set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error));
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    // Only http and https, for the request and for every redirect: never file://, ftp://...
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, std::max(0L, limits.maxRedirects)));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(1, limits.connectTimeout.count()))));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, limits.transferTimeout.count()))));
    if (limits.lowSpeedBytesPerSecond > 0) {
        set(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond));
        set(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<long long>(1, limits.lowSpeedTime.count()))));
    }
    // A declared length over the limit fails before any of the body is read; the count in the
    // write callback covers answers without one and decoded bodies.
    if (limits.maxBodyBytes < static_cast<std::uint64_t>(INT64_MAX))
        set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes)));
    set(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onWrite));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, t));
#if LIBCURL_VERSION_NUM >= 0x075700
    // Stopping must not wait for a name lookup still running on curl's resolver thread.
    set(curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L));
#endif
    if (!ok || curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        failed.outcome = HttpResult::Outcome::Network;
        failed.message = "libcurl refused the transfer's settings";
        callDone(t->job, failed);
        return;
    }
    active.push_back(std::move(transfer));
}

void HttpWorker::finish(void* easyHandle, int code, std::vector<std::unique_ptr<Transfer>>& active) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    auto it = std::find_if(active.begin(), active.end(), [&](const auto& t) { return t->easy == easy; });
    if (it == active.end()) return;
    std::unique_ptr<Transfer> t = std::move(*it);
    active.erase(it);

    HttpResult result;
    result.curlCode = code;
    result.bodyBytes = t->received;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    const CURLcode rc = static_cast<CURLcode>(code);
    if (rc == CURLE_OK) {
        if (result.status >= 200 && result.status < 300) {
            result.outcome = HttpResult::Outcome::Ok;
        } else {
            result.outcome = HttpResult::Outcome::HttpStatus;
            result.message = "HTTP status " + std::to_string(result.status);
        }
    } else {
        if (t->tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            result.outcome = HttpResult::Outcome::TooLarge;
        } else if (t->sinkFailed) {
            result.outcome = HttpResult::Outcome::SinkFailed;
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            result.outcome = HttpResult::Outcome::Timeout;
        } else if (rc == CURLE_TOO_MANY_REDIRECTS || rc == CURLE_UNSUPPORTED_PROTOCOL) {
            // The first URL was checked to be http/https, so a refused scheme came from a redirect.
            result.outcome = HttpResult::Outcome::Redirect;
        } else {
            result.outcome = HttpResult::Outcome::Network;
        }
        if (result.outcome == HttpResult::Outcome::TooLarge)
            result.message = "body larger than " + std::to_string(t->job.limits.maxBodyBytes) + " bytes";
        else if (result.outcome == HttpResult::Outcome::SinkFailed)
            result.message = "the body could not be stored";
        else
            result.message = withoutQueries(t->error[0] ? t->error : curl_easy_strerror(rc));
    }
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), easy);
    curl_easy_cleanup(easy);
    t->easy = nullptr;
    callDone(t->job, result);
}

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
