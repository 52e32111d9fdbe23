// Feeds arbitrary bytes to the cross-promotion list reader. Beyond "no crash, no leak, no
// undefined behaviour" it checks what the reader promises about any text it accepts.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ads/AdsListParser.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto list = AdsListParser::parse(text);
    if (!list) return 0;
    check(size <= AdsListParser::kMaxListBytes);
    check(list->ads.size() <= AdsListParser::kMaxAds);
    for (const AdsStruct& ad : list->ads) {
        check(ad.type == AdsListParser::typeOfName(ad.name));
        check(ad.type == 0 || ad.type == 1);
    }
    // Reading is a pure function of the text.
    const auto again = AdsListParser::parse(text);
    check(again && again->ads == list->ads && again->skipped == list->skipped && again->titleID == list->titleID);
    return 0;
}
