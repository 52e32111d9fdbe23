#pragma once
// Reading http/https URLs that come from outside (lists, settings) with libcurl's URL parser:
// no default scheme and no guessing, so "example.com/x" is not a URL here. No engine state:
// usable from any thread, and by the fuzz targets alone.

#include <string>

namespace engine {

// libcurl's process-wide set-up, done once before the first use; its result.
int initCurlOnce();

// The host of an absolute http/https URL ("" when it isn't one): what logs may show.
std::string httpUrlHost(const std::string& url);

// "scheme://host:port" (lower case, the port spelled out) of an absolute http/https URL,
// "" when it is none: the server a connection goes to.
std::string httpServerKey(const std::string& url);

}  // namespace engine
