/*
 * Turns the text of an ad list into a List in a single pass. parse() first judges the text as a
 * whole, then copies what it can use out of the rapidjson document through small readers that give
 * nothing for an absent or wrongly typed member. The result owns its strings, so it outlives both
 * the document and the text.
 */
#include "ads/AdsListParser.h"

#include <rapidjson/document.h>
#include <rapidjson/encodings.h>

namespace {

using Value = rapidjson::Value;

// The member `key` of `object` when it is a string.
std::optional<std::string> stringMember(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::nullopt;
    // The explicit length keeps a string with an embedded NUL whole.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// The member `key` of `object` when it is an integer that fits an int.
std::optional<int> intMember(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsInt()) return std::nullopt;
    return it->value.GetInt();
}

// "clickable": an integer, 0 for no; the literals true and false read as 0.
std::optional<bool> clickableMember(const Value& object) {
    auto it = object.FindMember("clickable");
    if (it == object.MemberEnd()) return std::nullopt;
    if (it->value.IsBool()) return false;
    // A fraction or a string counts as absent, so the ad keeps the default of AdsStruct, true.
    if (!it->value.IsInt()) return std::nullopt;
    return it->value.GetInt() != 0;
}

}  // namespace

// substr() takes a name shorter than four characters as it is: "exi" gives 0, "exit_a" gives 1,
// "Exit" gives 0.
int AdsListParser::typeOfName(std::string_view name) { return name.substr(0, 4) == "exit" ? 1 : 0; }

std::optional<AdsListParser::List> AdsListParser::parse(std::string_view text) {
    if (text.size() > kMaxListBytes) return std::nullopt;

    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    rapidjson::Document document;
    document.Parse<kFlags>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) return std::nullopt;

    List list;
    list.titleID = stringMember(document, "title_id");
    list.titleEN = stringMember(document, "title_en");
    list.descriptionID = stringMember(document, "desc_id");
    list.descriptionEN = stringMember(document, "desc_en");

    auto ads = document.FindMember("ads");
    // A missing array is no failure: the texts come back with no ads and nothing skipped.
    if (ads == document.MemberEnd() || !ads->value.IsArray()) return list;

    for (const Value& element : ads->value.GetArray()) {
        // The limit counts ads kept, not elements seen, and the loop runs on so that skipped is
        // complete: 103 good elements give 100 ads and 3 skipped.
        if (!element.IsObject() || list.ads.size() >= kMaxAds) {
            ++list.skipped;
            continue;
        }
        std::optional<int> id = intMember(element, "id_unit");
        if (!id) {
            ++list.skipped;
            continue;
        }
        AdsStruct ad;
        ad.id = *id;
        if (std::optional<std::string> name = stringMember(element, "name_unit")) {
            ad.name = std::move(*name);
            ad.type = typeOfName(ad.name);
        }
        if (std::optional<bool> clickable = clickableMember(element)) ad.clickable = *clickable;
        if (std::optional<std::string> url = stringMember(element, "url_image")) ad.imageURL = std::move(*url);
        list.ads.push_back(std::move(ad));
    }
    return list;
}
