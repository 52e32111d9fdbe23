#pragma once
// Reads the cross-promotion list file: a JSON object with optional title and description
// texts and an "ads" array of ad objects. The text comes from the network, so nothing in
// it is trusted:
// - the text is refused whole when it is larger than kMaxListBytes, is not valid UTF-8, is
//   not JSON, or its root is not an object (the caller then keeps what it had);
// - parsing is iterative, so deep nesting cannot exhaust the stack;
// - every member is type-checked before it is read, and one of the wrong type counts as
//   absent; "clickable" given as true or false reads as 0, as the service has always
//   sent integers and reads booleans that way;
// - an element of "ads" that is no object, or has no integer "id_unit", is skipped, so it
//   can never take another ad's picture; at most kMaxAds ads are read.
// Pure: no engine, no files, no network.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsStruct.h"

class AdsListParser {
public:
    static constexpr std::size_t kMaxListBytes = 256 * 1024;
    static constexpr std::size_t kMaxAds = 100;

    struct List {
        // Present only when the file has the key with a string value.
        std::optional<std::string> titleID;
        std::optional<std::string> titleEN;
        std::optional<std::string> descriptionID;
        std::optional<std::string> descriptionEN;
        // In the order of the file.
        std::vector<AdsStruct> ads;
        // Elements of "ads" that were left out (no object, no id, over the limit).
        std::size_t skipped = 0;
    };

    // Nothing when the text is refused (see above).
    static std::optional<List> parse(std::string_view text);

    // The type a unit name gives: 1 when it begins with "exit", else 0 ("icon..." and
    // everything else, case counting).
    static int typeOfName(std::string_view name);
};
