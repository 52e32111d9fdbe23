#include "ads/PromoUrl.h"

#include "net/HttpUrl.h"

std::string PromoUrl::encodeSegment(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    // "." and ".." would be read as folder steps, not as names.
    if (out == ".") return "%2E";
    if (out == "..") return "%2E%2E";
    return out;
}

bool PromoUrl::isFetchable(const std::string& url) {
    if (url.empty() || url.size() > kMaxUrlBytes) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    // The scheme and "//" spelled out, then a host right away ("http:///x" is refused, not
    // read leniently as a host "x").
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::size_t authority = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
    if (authority == 0 || authority >= url.size() || url[authority] == '/' || url[authority] == '?' ||
        url[authority] == '#' || url[authority] == '@' || url[authority] == ':')
        return false;
    return !engine::httpUrlHost(url).empty();
}
