// Feeds arbitrary bytes to the checks that handle the cross-promotion's untrusted strings:
// the percent-encoding of path segments, the test of a picture address, and the URL
// reading behind them. Beyond "no crash, no leak, no undefined behaviour" it checks what
// each promises.

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/PromoUrl.h"
#include "net/HttpUrl.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is never written
}

// The encoded text, decoded again; false when it holds anything an encoder must not write.
bool decode(const std::string& encoded, std::string& out) {
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            if (!unreserved(encoded[i])) return false;
            out += encoded[i];
            continue;
        }
        if (i + 2 >= encoded.size()) return false;
        const int hi = hexValue(encoded[i + 1]);
        const int lo = hexValue(encoded[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::initCurlOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // One segment: only unreserved bytes and %XX, never a folder step, and it decodes back.
    const std::string segment = PromoUrl::encodeSegment(text);
    check(segment != "." && segment != "..");
    check(segment.find('/') == std::string::npos);
    std::string decoded;
    check(decode(segment, decoded));
    check(decoded == text);

    // A fetchable address is bounded, plain, http(s) and names a host.
    if (PromoUrl::isFetchable(text)) {
        check(!text.empty() && text.size() <= PromoUrl::kMaxUrlBytes);
        for (unsigned char c : text) check(c > 0x20 && c != 0x7F);
        check(!engine::httpUrlHost(text).empty());
        const std::string server = engine::httpServerKey(text);
        check(server.rfind("http://", 0) == 0 || server.rfind("https://", 0) == 0);
    }
    // A server key is there exactly when a host is.
    check(engine::httpUrlHost(text).empty() == engine::httpServerKey(text).empty());
    return 0;
}
