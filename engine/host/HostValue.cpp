/*
 * Formats a host value for messages by visiting whichever alternative it holds.
 */
#include "host/HostValue.h"

#include <cstdio>

namespace engine::host {

std::string describe(const HostValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        // Shown as a number because the byte can hold values other than 0 and 1.
        std::string operator()(jboolean b) const { return "boolean " + std::to_string(static_cast<int>(b)); }
        std::string operator()(jint i) const { return std::to_string(i); }
        std::string operator()(jfloat f) const {
            char text[32];
            // The suffix tells floats from ints: 1.0 gives "1f", jint 1 gives "1".
            std::snprintf(text, sizeof text, "%gf", static_cast<double>(f));
            return text;
        }
        std::string operator()(const std::string& s) const { return '"' + s + '"'; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace engine::host
