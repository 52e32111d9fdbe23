/*
 * Decides whether a link is an https page on a given domain. The link is screened for unwanted
 * characters, split by libcurl, and checked for scheme and credentials before its host is compared
 * in normal form. Any step that fails makes the answer no.
 */
#include "flow/MakerLink.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct PartDeleter {
    void operator()(char* p) const { curl_free(p); }
};

std::string part(CURLU* url, CURLUPart which) {
    char* raw = nullptr;
    // A part that is absent and a part that cannot be read both come back as an empty string.
    if (curl_url_get(url, which, &raw, 0) != CURLUE_OK || !raw) return {};
    // libcurl allocates the text, so curl_free must release it; the returned string is copied
    // first.
    std::unique_ptr<char, PartDeleter> owned(raw);
    return raw;
}

}  // namespace

std::string MakerLink::normalHost(const std::string& host) {
    std::string out;
    for (char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '.') return {};
        out.push_back(static_cast<char>(std::tolower(u)));
    }
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

bool MakerLink::hostInDomain(const std::string& host, const std::string& domain) {
    // normalHost turns an unusable name into an empty one, so this keeps two unusable names from
    // matching each other.
    if (host.empty() || domain.empty()) return false;
    if (host == domain) return true;
    const std::string suffix = "." + domain;
    return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool MakerLink::isMakerPage(const std::string& url, const std::string& domain) {
    // A web engine reads a backslash as a slash, and no valid link has spaces or controls.
    for (char c : url)
        if (c == '\\' || static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    std::string scheme = part(parsed.get(), CURLUPART_SCHEME);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "https") return false;
    // Credentials in a link only serve to dress up another host.
    if (!part(parsed.get(), CURLUPART_USER).empty() || !part(parsed.get(), CURLUPART_PASSWORD).empty()) return false;
    return hostInDomain(normalHost(part(parsed.get(), CURLUPART_HOST)), normalHost(domain));
}
