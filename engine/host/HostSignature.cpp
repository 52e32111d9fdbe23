/*
 * Converts between signature text and lists of HostType. parse reads codes from left to right
 * through readType, which advances a shared position, and accepts the text only if it is used up
 * exactly. text goes the other way through signatureCode, so the codes in both switches must
 * agree.
 */
#include "host/HostSignature.h"

#include <string_view>

namespace engine::host {

namespace {
// The one object type accepted; arrays and other classes make parse fail.
constexpr std::string_view kStringCode = "Ljava/lang/String;";

// Reads one type code at `pos`, moving past it.
std::optional<HostType> readType(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return std::nullopt;
    switch (text[pos]) {
        case 'Z': ++pos; return HostType::Boolean;
        case 'I': ++pos; return HostType::Int;
        case 'F': ++pos; return HostType::Float;
        case 'V': ++pos; return HostType::Void;
        case 'L':
            // substr cuts the length at the end of the text, so a truncated name compares unequal
            // instead of reading past the end.
            if (text.substr(pos, kStringCode.size()) == kStringCode) {
                pos += kStringCode.size();
                return HostType::String;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}
}  // namespace

// For "(Ljava/lang/String;I)V" the position starts at 1, moves to 19 after the 18-character string
// code and to 20 after I. It skips ")" to 21 and ends at 22, the length of the text.
std::optional<HostSignature> HostSignature::parse(const std::string& text) {
    std::string_view view(text);
    if (view.empty() || view.front() != '(') return std::nullopt;
    HostSignature signature;
    std::size_t pos = 1;
    while (pos < view.size() && view[pos] != ')') {
        auto type = readType(view, pos);
        // V is a valid code to readType, but no argument can be void.
        if (!type || *type == HostType::Void) return std::nullopt;
        signature.arguments.push_back(*type);
    }
    // The text ran out before a closing parenthesis, as in "(I".
    if (pos >= view.size()) return std::nullopt;
    ++pos;  // ')'
    auto result = readType(view, pos);
    // Refuses a missing result, as in "()", and anything after it, as in "()VV".
    if (!result || pos != view.size()) return std::nullopt;
    signature.result = *result;
    return signature;
}

std::string HostSignature::text() const {
    std::string out = "(";
    for (HostType type : arguments) out += signatureCode(type);
    out += ')';
    out += signatureCode(result);
    return out;
}

const char* signatureCode(HostType type) {
    switch (type) {
        case HostType::Void: return "V";
        case HostType::Boolean: return "Z";
        case HostType::Int: return "I";
        case HostType::Float: return "F";
        case HostType::String: return "Ljava/lang/String;";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// Words for messages, such as "boolean call of"; parse does not read them.
const char* typeName(HostType type) {
    switch (type) {
        case HostType::Void: return "void";
        case HostType::Boolean: return "boolean";
        case HostType::Int: return "int";
        case HostType::Float: return "float";
        case HostType::String: return "string";
    }
    return "?";
}

}  // namespace engine::host
