#pragma once
// The cross-promotion's handling of untrusted strings in addresses: the package and
// platform names go into the service's paths as single percent-encoded segments, and the
// list's picture addresses are fetched only when they pass isFetchable. No engine state:
// the fuzz targets use it alone.

#include <cstddef>
#include <string>

class PromoUrl {
public:
    static constexpr std::size_t kMaxUrlBytes = 4096;

    // Every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex); "." and ".." wholly
    // encoded, so that no segment reads as a folder step.
    static std::string encodeSegment(const std::string& text);
    // An absolute http or https URL with a host right after "//", at most kMaxUrlBytes long,
    // with no blank, control or DEL byte anywhere.
    static bool isFetchable(const std::string& url);
};
