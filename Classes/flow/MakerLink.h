#pragma once
// Which links belong to the maker's own site: https addresses whose host is the maker's
// domain or a name under it. The address is parsed, so a look-alike ("…?r=<domain>",
// "<domain>.elsewhere", "<domain>@elsewhere") does not pass.

#include <string>

class MakerLink {
public:
    static bool isMakerPage(const std::string& url, const std::string& domain);
    // A lower-case host name equal to `domain` or ending in "." + `domain`.
    static bool hostInDomain(const std::string& host, const std::string& domain);
    // Lower case, without a trailing dot; empty unless made of letters, digits, '-' and '.'.
    static std::string normalHost(const std::string& host);
};
