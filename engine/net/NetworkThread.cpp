#include "net/NetworkThread.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "base/Log.h"

namespace engine {

namespace {

// How long the network thread sleeps in one poll when curl has no earlier deadline. Work and
// cancel requests wake it at once, so this only bounds a lost-wakeup worst case.
constexpr int kIdlePollMs = 1000;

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

HttpResult abortedResult(const char* why) {
    HttpResult aborted;
    aborted.outcome = HttpResult::Outcome::Aborted;
    aborted.message = why;
    return aborted;
}

NetworkThread* g_thread = nullptr;

}  // namespace

struct NetworkThread::Transfer {
    std::shared_ptr<Client> client;
    HttpWorker::Job job;
    std::string server;
    CURL* easy = nullptr;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool sinkFailed = false;
    char error[CURL_ERROR_SIZE] = {};
};

NetworkThread& NetworkThread::instance() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (initCurlOnce() != CURLE_OK)
            log::engine("HttpClient: libcurl failed to initialise: %s",
                        curl_easy_strerror(static_cast<CURLcode>(initCurlOnce())));
        // Kept for the whole process (reachable through g_thread). The exit handler is
        // registered after libcurl and its TLS library initialised, so it runs before their
        // own: the thread is joined while everything it uses still exists.
        g_thread = new NetworkThread();
        std::atexit([] { g_thread->shutdown(); });
    });
    return *g_thread;
}

NetworkThread::NetworkThread() {
    _multi = curl_multi_init();
    if (!_multi) log::engine("HttpClient: libcurl could not make a transfer set");
    CURLSH* share = curl_share_init();
    // Only this thread touches the share, so it needs no lock callbacks.
    if (share && curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK) {
        _share = share;
    } else if (share) {
        curl_share_cleanup(share);
    }
}

std::shared_ptr<NetworkThread::Client> NetworkThread::join(std::size_t maxParallel) {
    auto client = std::make_shared<Client>();
    client->maxParallel = std::max<std::size_t>(1, maxParallel);
    return client;
}

void NetworkThread::submit(const std::shared_ptr<Client>& client, HttpWorker::Job job) {
    bool accepted = false;
    std::string server = serverKey(job.url);
    {
        std::lock_guard lock(_mutex);
        if (!client->cancelled && !_shutting && _multi) {
            _pending.push_back(Pending{client, std::move(job), std::move(server)});
            if (!_thread.joinable()) _thread = std::thread([this] { run(); });
            accepted = true;
        }
    }
    if (!accepted) {
        callDone(job, abortedResult("the network worker has stopped"));
        return;
    }
    // Outside the lock; a wake-up is kept until the thread next polls, so none is lost.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void NetworkThread::cancel(const std::shared_ptr<Client>& client) {
    std::deque<Pending> dropped;
    {
        std::lock_guard lock(_mutex);
        if (client->cancelled) return;
        client->cancelled = true;
        for (auto it = _pending.begin(); it != _pending.end();) {
            if (it->client == client) {
                dropped.push_back(std::move(*it));
                it = _pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Pending& p : dropped) callDone(p.job, abortedResult("stopped"));
    if (_multi) curl_multi_wakeup(static_cast<CURLM*>(_multi));
    // The thread ends the client's running transfers on its next turn: cut at once, never
    // waited out.
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return client->running == 0 || _stopped; });
}

std::size_t NetworkThread::runningTransfers() const {
    std::lock_guard lock(_mutex);
    return _running;
}

void NetworkThread::shutdown() {
    std::thread thread;
    {
        std::lock_guard lock(_mutex);
        _shutting = true;
        thread = std::move(_thread);
    }
    if (_multi) curl_multi_wakeup(static_cast<CURLM*>(_multi));
    if (thread.joinable()) thread.join();
    std::deque<Pending> left;
    {
        std::lock_guard lock(_mutex);
        left.swap(_pending);
        _stopped = true;
    }
    _changed.notify_all();
    for (Pending& p : left) callDone(p.job, abortedResult("stopped"));
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
    if (_share) curl_share_cleanup(static_cast<CURLSH*>(_share));
    _multi = nullptr;
    _share = nullptr;
}

void NetworkThread::run() {
    CURLM* multi = static_cast<CURLM*>(_multi);
    for (;;) {
        std::vector<Pending> starting;
        {
            std::lock_guard lock(_mutex);
            if (_shutting) break;
            // In order of arrival, each as soon as both its client and its server have room.
            for (auto it = _pending.begin(); it != _pending.end();) {
                Client& client = *it->client;
                std::size_t& server = _perServer[it->server];
                if (client.running < client.maxParallel && server < kMaxTransfersPerServer) {
                    ++client.running;
                    ++server;
                    ++_running;
                    starting.push_back(std::move(*it));
                    it = _pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (Pending& p : starting) start(std::move(p));

        // Transfers of cancelled clients end here, before curl reads any more for them.
        for (std::size_t i = 0; i < _active.size();) {
            bool cancelled;
            {
                std::lock_guard lock(_mutex);
                cancelled = _active[i]->client->cancelled;
            }
            if (!cancelled) {
                ++i;
                continue;
            }
            std::unique_ptr<Transfer> t = std::move(_active[i]);
            _active.erase(_active.begin() + static_cast<std::ptrdiff_t>(i));
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            HttpResult aborted = abortedResult("stopped");
            aborted.bodyBytes = t->received;
            end(std::move(t), aborted);
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        bool finished = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            finish(msg->easy_handle, msg->data.result);
            finished = true;
        }
        // A finished transfer frees room: take the next waiting job before sleeping.
        if (finished) continue;
        if (curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr) != CURLM_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The process is on its way out: nothing may wait for curl's name-lookup threads now.
    while (!_active.empty()) {
        std::unique_ptr<Transfer> t = std::move(_active.back());
        _active.pop_back();
#if LIBCURL_VERSION_NUM >= 0x075700
        curl_easy_setopt(t->easy, CURLOPT_QUICK_EXIT, 1L);
#endif
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
        HttpResult aborted = abortedResult("stopped");
        aborted.bodyBytes = t->received;
        end(std::move(t), aborted);
    }
}

void NetworkThread::end(std::unique_ptr<Transfer> t, const HttpResult& result) {
    callDone(t->job, result);
    {
        std::lock_guard lock(_mutex);
        --t->client->running;
        --_running;
        auto it = _perServer.find(t->server);
        if (it != _perServer.end() && --it->second == 0) _perServer.erase(it);
    }
    _changed.notify_all();
}

std::string NetworkThread::serverKey(const std::string& url) { return httpServerKey(url); }

const char* NetworkThread::redirectProtocolsFor(const std::string& url) {
    return serverKey(url).rfind("https://", 0) == 0 ? "https" : "http,https";
}

void NetworkThread::start(Pending pending) {
    auto transfer = std::make_unique<Transfer>();
    transfer->client = std::move(pending.client);
    transfer->job = std::move(pending.job);
    transfer->server = std::move(pending.server);
    Transfer* t = transfer.get();
    HttpResult failed;
    if (t->server.empty()) {
        failed.outcome = HttpResult::Outcome::InvalidUrl;
        failed.message = "not an absolute http or https URL";
        end(std::move(transfer), failed);
        return;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        failed.outcome = HttpResult::Outcome::Network;
        failed.message = "libcurl could not make a transfer";
        end(std::move(transfer), failed);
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
    // and an https request's redirects stay on https.
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor(t->job.url)));
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, std::max(0L, limits.maxRedirects)));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max<long long>(1, limits.connectTimeout.count()))));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::max<long long>(1, limits.transferTimeout.count()))));
    if (limits.lowSpeedBytesPerSecond > 0) {
        set(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond));
        set(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                             static_cast<long>(std::max<long long>(1, limits.lowSpeedTime.count()))));
    }
    // A declared length over the limit fails before any of the body is read; the count in the
    // write callback covers answers without one and decoded bodies.
    if (limits.maxBodyBytes < static_cast<std::uint64_t>(INT64_MAX))
        set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes)));
    set(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onWrite));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, t));
    // Over TLS (where HTTP/2 is offered), wait for a connection that is being made rather
    // than open another; plain http never multiplexes, so there it would only delay.
    if (t->server.rfind("https://", 0) == 0) set(curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L));
    if (_share) set(curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(_share)));
    if (!ok || curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        t->easy = nullptr;
        failed.outcome = HttpResult::Outcome::Network;
        failed.message = "libcurl refused the transfer's settings";
        end(std::move(transfer), failed);
        return;
    }
    _active.push_back(std::move(transfer));
}

void NetworkThread::finish(void* easyHandle, int code) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    auto it = std::find_if(_active.begin(), _active.end(), [&](const auto& t) { return t->easy == easy; });
    if (it == _active.end()) return;
    std::unique_ptr<Transfer> t = std::move(*it);
    _active.erase(it);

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
    end(std::move(t), result);
}

}  // namespace engine
