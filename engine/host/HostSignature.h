#pragma once
// Method signatures in the host's type notation: "(" argument codes ")" result code, with
// Z boolean, I int, F float, V void (result only) and Ljava/lang/String; for a string,
// e.g. "(Ljava/lang/String;I)V".

#include <optional>
#include <string>
#include <vector>

namespace engine::host {

enum class HostType { Void, Boolean, Int, Float, String };

struct HostSignature {
    std::vector<HostType> arguments;
    HostType result = HostType::Void;

    // Empty for malformed text and for types this layer does not carry.
    static std::optional<HostSignature> parse(const std::string& text);
    std::string text() const;
    bool operator==(const HostSignature&) const = default;
};

// The code of one type: "Z", "I", "F", "V" or "Ljava/lang/String;".
const char* signatureCode(HostType type);
const char* typeName(HostType type);

}  // namespace engine::host
