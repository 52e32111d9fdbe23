#pragma once
// The value types that cross between native code and the host application's static
// methods: the host's primitive types under the names the bridge code uses, and one
// value type for arguments and results as a host method sees them.

#include <cstdint>
#include <string>
#include <variant>

namespace engine::host {

// The host's boolean is a byte; only kHostTrue means true.
using jboolean = std::uint8_t;
using jint = std::int32_t;
using jfloat = float;

inline constexpr jboolean kHostTrue = 1;
inline constexpr jboolean kHostFalse = 0;

// An argument or result as the host's side sees it. std::monostate stands for no value:
// the result of a void method, or a null string reference.
using HostValue = std::variant<std::monostate, jboolean, jint, jfloat, std::string>;

// For logs and test messages: null, a number, or the string in double quotes.
std::string describe(const HostValue& value);

}  // namespace engine::host
