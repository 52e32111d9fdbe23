/*
 * Splits URLs with libcurl's parser after running its global set-up, and builds both the host for
 * logs and the per-server key from the same checked pieces.
 */
#include "net/HttpUrl.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace engine {

namespace {

std::string lowercase(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold, hence the unsigned
    // cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The URL's scheme, host and port when it is an absolute http/https URL with a host.
bool parts(const std::string& url, std::string& scheme, std::string& host, std::string& port) {
    initCurlOnce();
    CURLU* handle = curl_url();
    if (!handle) return false;
    char* s = nullptr;
    char* h = nullptr;
    char* p = nullptr;
    // The chain stops at the first failure, leaving later pointers null; CURLU_DEFAULT_PORT makes
    // a URL without a port yield its scheme's default instead of an error.
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
              curl_url_get(handle, CURLUPART_SCHEME, &s, 0) == CURLUE_OK &&
              curl_url_get(handle, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
              curl_url_get(handle, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok) {
        scheme = lowercase(s);
        host = h;
        port = p;
        ok = (scheme == "http" || scheme == "https") && !host.empty();
    }
    // Reached on success and failure alike; curl_free ignores null.
    curl_free(s);
    curl_free(h);
    curl_free(p);
    curl_url_cleanup(handle);
    return ok;
}

}  // namespace

int initCurlOnce() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    // Concurrent first callers wait here, and a failure is kept and returned to later callers, not
    // retried.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

std::string httpUrlHost(const std::string& url) {
    std::string scheme, host, port;
    return parts(url, scheme, host, port) ? host : std::string();
}

std::string httpServerKey(const std::string& url) {
    std::string scheme, host, port;
    if (!parts(url, scheme, host, port)) return "";
    return scheme + "://" + lowercase(host) + ":" + port;
}

}  // namespace engine
