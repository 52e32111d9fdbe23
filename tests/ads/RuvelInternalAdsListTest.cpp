// The cross-promotion list: reading the file (types, limits, refused texts), replacing the
// list and the texts, and the queries the screens ask: index, clickable, click link, the
// picture's path and whether it can be shown, view logs, sprites.

#include <string>
#include <vector>

#include "ads/AdsListParser.h"
#include "ads/InternalAdsFixture.h"
#include "sprites/Sprite.h"

using namespace engine;
using namespace xpromo;

namespace {

// Fixture for the tests that go through the static service. A test hands in a list with parse() or
// assigns adsVector directly, then asks the service's static functions. The temporary server, the
// host that records opened links and the recorded view logs come from the base fixture. Tests that
// need only the parser or the address check use plain TEST and leave the service's state alone.
class InternalAdsListTest : public InternalAdsTest {
protected:
    // Click and view addresses contain the package name, so it has to be set before any test
    // compares them.
    InternalAdsListTest() { RuvelInternalAds::setPackageName(kPackage); }

    // parseAds() takes no argument and reads the static _jsonData, so the text must be stored
    // first. Nothing is returned: a refused text shows only in the list and texts staying as they
    // were.
    static void parse(const std::string& json) {
        RuvelInternalAds::_jsonData = json;
        RuvelInternalAds::parseAds();
    }
    // Keeps the order of the list and any repeated ids, so a comparison also catches doubled or
    // reordered entries.
    static std::vector<int> ids() {
        std::vector<int> out;
        for (const AdsStruct& ad : RuvelInternalAds::adsVector) out.push_back(ad.id);
        return out;
    }
    static AdsStruct ad(int id, bool clickable, int type = 0) {
        AdsStruct a;
        a.id = id;
        a.type = type;
        a.clickable = clickable;
        return a;
    }
};

// One ad object with `members` between its braces, read alone.
std::optional<AdsStruct> readOne(const std::string& members) {
    auto list = AdsListParser::parse("{\"ads\":[{" + members + "}]}");
    // An empty result has two causes: the whole text was refused, or the single ad was skipped.
    // Callers assert on it before looking at a field.
    if (!list || list->ads.size() != 1) return std::nullopt;
    return list->ads[0];
}

// ---------------------------------------------------------------------------------------
// Reading the file

TEST(AdsListParserTest, ClickableIsAnIntegerAndBooleansReadAsZero) {
    struct Case {
        const char* member;
        bool clickable;
    };
    // Two rules meet here. A value that is no integer counts as absent, and absent means
    // clickable, so even 0.0 and "0" give true. Booleans do convert to an integer, but to 0, so
    // "clickable":true gives an ad that can't be clicked.
    const Case cases[] = {
        {"", true},                        // absent
        {",\"clickable\":1", true},
        {",\"clickable\":7", true},
        {",\"clickable\":-1", true},
        {",\"clickable\":0", false},
        {",\"clickable\":true", false},    // the service's integers read booleans as 0
        {",\"clickable\":false", false},
        {",\"clickable\":\"0\"", true},    // wrong type: as if absent
        {",\"clickable\":0.0", true},
        {",\"clickable\":null", true},
        {",\"clickable\":[0]", true},
        {",\"Clickable\":0", true},        // names are compared exactly
    };
    for (const Case& c : cases) {
        // The id comes first because an ad without an integer id is skipped; that is why each
        // member text begins with a comma.
        auto a = readOne(std::string("\"id_unit\":1") + c.member);
        ASSERT_TRUE(a) << c.member;
        EXPECT_EQ(a->clickable, c.clickable) << c.member;
    }
}

TEST(AdsListParserTest, TheFirstFourLettersOfTheNameGiveTheType) {
    struct Case {
        const char* member;
        int type;
        const char* name;
    };
    // Type 1 needs exactly "exit" in lower case at the start; everything else is 0. "ex" and "exi"
    // cover names shorter than the four letters compared, and the last case shows that an "exit"
    // nested inside another value isn't picked up.
    const Case cases[] = {
        {",\"name_unit\":\"icon_math\"", 0, "icon_math"},
        {",\"name_unit\":\"exit_quiz\"", 1, "exit_quiz"},
        {",\"name_unit\":\"exit\"", 1, "exit"},
        {",\"name_unit\":\"Exit_quiz\"", 0, "Exit_quiz"},
        {",\"name_unit\":\"EXIT\"", 0, "EXIT"},
        {",\"name_unit\":\"ex\"", 0, "ex"},
        {",\"name_unit\":\"exi\"", 0, "exi"},
        {",\"name_unit\":\"\"", 0, ""},
        {",\"name_unit\":\"banner\"", 0, "banner"},
        {"", 0, ""},                            // absent
        {",\"name_unit\":1", 0, ""},            // wrong type: as if absent
        {",\"name_unit\":{\"a\":\"exit\"}", 0, ""},
    };
    for (const Case& c : cases) {
        auto a = readOne(std::string("\"id_unit\":4") + c.member);
        ASSERT_TRUE(a) << c.member;
        EXPECT_EQ(a->type, c.type) << c.member;
        EXPECT_EQ(a->name, c.name) << c.member;
    }
}

TEST(AdsListParserTest, MembersOfTheWrongTypeCountAsAbsent) {
    auto a = readOne("\"id_unit\":9,\"url_image\":7,\"name_unit\":\"icon\",\"other\":[1,2]");
    ASSERT_TRUE(a);
    // The fields are id, type, name, picture address and clickable. The numeric url_image leaves
    // the address empty but doesn't cost the ad its place in the list, and the unknown member
    // "other" is ignored.
    EXPECT_EQ(*a, (AdsStruct{9, 0, "icon", "", true}));

    auto list = AdsListParser::parse(
        R"({"title_id":5,"title_en":"Title","desc_id":null,"desc_en":["x"],"ads":[]})");
    ASSERT_TRUE(list);
    // An unset text differs from an empty one: unset leaves the service's current text in place,
    // while a title or description given as "" is a value of its own.
    EXPECT_FALSE(list->titleID);
    EXPECT_EQ(list->titleEN, "Title");
    EXPECT_FALSE(list->descriptionID);
    EXPECT_FALSE(list->descriptionEN);

    // "ads" of another type: no ads, the texts still read.
    for (const char* ads : {"{}", "{\"id_unit\":1}", "\"x\"", "3", "null", "true"}) {
        auto l = AdsListParser::parse(std::string(R"({"title_id":"T","ads":)") + ads + "}");
        ASSERT_TRUE(l) << ads;
        EXPECT_TRUE(l->ads.empty()) << ads;
        EXPECT_EQ(l->titleID, "T") << ads;
    }
}

// An ad needs an id that fits a 32-bit int. 3000000000 is above 2147483647 and -2147483649 is one
// below the lowest value, so both are skipped rather than wrapped round to some other id. Negative
// ids are accepted.
TEST(AdsListParserTest, ElementsThatAreNoObjectOrHaveNoIntegerIdAreSkipped) {
    auto list = AdsListParser::parse(R"({"ads":[
        {"id_unit":1,"url_image":"http://a/1.png"},
        5, "x", null, true, [], [{"id_unit":2}],
        {"url_image":"http://a/none.png"},
        {"id_unit":"3","url_image":"http://a/3.png"},
        {"id_unit":3.5},
        {"id_unit":3000000000},
        {"id_unit":-2147483649},
        {"id_unit":null},
        {"ID_UNIT":4},
        {"id_unit":-7,"url_image":"http://a/m.png"},
        {"id_unit":1,"url_image":"http://a/1b.png","clickable":0}
    ]})");
    ASSERT_TRUE(list);
    // Of the 16 elements 3 stay and 13 are skipped. Both entries with id 1 are kept in file order:
    // the parser doesn't merge duplicates, which lets the service's lookups choose the later one.
    ASSERT_EQ(list->ads.size(), 3u);
    EXPECT_EQ(list->ads[0], (AdsStruct{1, 0, "", "http://a/1.png", true}));
    EXPECT_EQ(list->ads[1], (AdsStruct{-7, 0, "", "http://a/m.png", true}));
    EXPECT_EQ(list->ads[2], (AdsStruct{1, 0, "", "http://a/1b.png", false}));
    EXPECT_EQ(list->skipped, 13u);
}

TEST(AdsListParserTest, TextsThatAreNoListAreRefusedWhole) {
    // The wrapping braces, name and quotes add 15 bytes to a value that already fills the limit,
    // so this well-formed text can be refused only for its size.
    const std::string bigButValid =
        "{\"title_id\":\"" + std::string(AdsListParser::kMaxListBytes, 'a') + "\"}";
    const std::string cases[] = {
        "",
        " ",
        "{",
        "{\"ads\":[}",
        "{\"ads\":[]} trailing",
        "{\"ads\":[]}{}",
        "[]",
        "[{\"id_unit\":1}]",
        "\"ads\"",
        "42",
        "null",
        "{'ads':[]}",
        "{\"title_id\":\"\xff\xfe\"}",          // not UTF-8
        "{\"title_id\":\"\xc0\xaf\"}",          // overlong form
        "{\"title_id\":\"\xed\xa0\x80\"}",      // a lone surrogate
        "{\"title_id\":NaN}",
        bigButValid,
        std::string(100000, '['),                // deep nesting, never closed
        std::string(100000, '[') + std::string(100000, ']'),  // deep, closed, but no object
    };
    // Some of these texts run to 100000 characters and more, so a failure message shows just the
    // first 40.
    for (const std::string& text : cases)
        EXPECT_FALSE(AdsListParser::parse(text)) << text.substr(0, 40);
}

TEST(AdsListParserTest, DeepNestingInsideAValidListIsReadWithoutRecursion) {
    const int depth = 20000;  // about 160 KB, under the size limit
    // [[[...]]] as an element, and {"a":{"a":...0}} as a member of an ad.
    std::string nested;
    for (int i = 0; i < depth; ++i) nested += "{\"a\":";
    nested += "0" + std::string(depth, '}');
    // Both shapes are needed: the nested arrays are an element to be skipped, the nested objects a
    // member to be ignored within an ad that is kept. Code that called itself once per level could
    // run out of stack at 20000 levels.
    const std::string text = "{\"ads\":[" + std::string(depth, '[') + std::string(depth, ']') +
                             ",{\"id_unit\":2,\"extra\":" + nested + "}]}";
    auto list = AdsListParser::parse(text);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->ads.size(), 1u);
    EXPECT_EQ(list->ads[0].id, 2);
    // The nested arrays count as one skipped element, whatever their depth.
    EXPECT_EQ(list->skipped, 1u);
}

TEST(AdsListParserTest, AtMostTheMaximumNumberOfAdsIsRead) {
    std::string text = "{\"ads\":[";
    // Ids equal positions here, so the last id kept shows that the first kMaxAds entries are read
    // and the 20 after them dropped. Those 20 count as skipped; the list itself isn't refused.
    const std::size_t total = AdsListParser::kMaxAds + 20;
    for (std::size_t i = 0; i < total; ++i) text += (i ? ",{\"id_unit\":" : "{\"id_unit\":") + std::to_string(i) + "}";
    text += "]}";
    auto list = AdsListParser::parse(text);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->ads.size(), AdsListParser::kMaxAds);
    EXPECT_EQ(list->ads.back().id, static_cast<int>(AdsListParser::kMaxAds) - 1);
    EXPECT_EQ(list->skipped, 20u);
}

TEST(AdsListParserTest, TextsKeepEveryCharacter) {
    auto list = AdsListParser::parse(
        R"({"title_id":"Ayo \"belajar\"\n\u00e9\u0000x","desc_en":"","ads":[{"id_unit":1,"name_unit":"exit\u0000"}]})");
    ASSERT_TRUE(list);
    // The length is given because a string built from a bare pointer would end at the zero byte.
    // 18 bytes: 13 up to the closing quote, the newline, two for the accented letter, the zero
    // byte and the x.
    EXPECT_EQ(list->titleID, std::string("Ayo \"belajar\"\n\xc3\xa9\0x", 18));
    EXPECT_EQ(list->descriptionEN, "");
    EXPECT_EQ(list->ads[0].name, std::string("exit\0", 5));
    // The name is five bytes long with its zero byte, yet only the first four decide the type.
    EXPECT_EQ(list->ads[0].type, 1);
}

// ---------------------------------------------------------------------------------------
// The list in the service

TEST_F(InternalAdsListTest, EachListThatParsesReplacesTheListAndTheTextsItNames) {
    parse(R"({"title_id":"Judul","title_en":"Title","desc_id":"Deskripsi","desc_en":"Description",
              "ads":[{"id_unit":1},{"id_unit":2,"name_unit":"exit_a","clickable":0}]})");
    EXPECT_EQ(RuvelInternalAds::adsVector,
              (std::vector<AdsStruct>{{1, 0, "", "", true}, {2, 1, "exit_a", "", false}}));
    EXPECT_EQ(RuvelInternalAds::getAdTitleID(), "Judul");
    EXPECT_EQ(RuvelInternalAds::getAdTitleEN(), "Title");
    EXPECT_EQ(RuvelInternalAds::getAdDescriptionID(), "Deskripsi");
    EXPECT_EQ(RuvelInternalAds::getAdDescriptionEN(), "Description");

    // Downloaded again after a failure: replaced, nothing doubled; absent texts stay.
    parse(R"({"title_en":"Other","ads":[{"id_unit":2},{"id_unit":3}]})");
    EXPECT_EQ(ids(), (std::vector<int>{2, 3}));
    EXPECT_EQ(RuvelInternalAds::getAdTitleID(), "Judul");
    EXPECT_EQ(RuvelInternalAds::getAdTitleEN(), "Other");

    // An empty "ads" array empties the list; the texts still change.
    parse(R"({"desc_id":"Baru","ads":[]})");
    EXPECT_TRUE(RuvelInternalAds::adsVector.empty());
    EXPECT_EQ(RuvelInternalAds::getAdDescriptionID(), "Baru");

    // No "ads" at all: an empty list too.
    parse(R"({"ads":[{"id_unit":8}]})");
    // The list held id 8 just before, so an empty vector here proves that it was replaced and not
    // merely left empty.
    parse(R"({"title_id":"x"})");
    EXPECT_TRUE(RuvelInternalAds::adsVector.empty());
}

TEST_F(InternalAdsListTest, ATextThatIsNoListChangesNothing) {
    // This list is the state that every refused text below must leave untouched.
    parse(R"({"title_id":"Judul","ads":[{"id_unit":4},{"id_unit":5}]})");
    // The third text breaks off after a complete title "X". The title still reads "Judul"
    // afterwards, so nothing may be applied until the whole text has been parsed.
    for (const char* bad : {"", "not json", "{\"title_id\":\"X\",\"ads\":[", "[{\"id_unit\":1}]", "\"x\"",
                            "{\"title_id\":\"\xff\"}"}) {
        parse(bad);
        EXPECT_EQ(ids(), (std::vector<int>{4, 5})) << bad;
        EXPECT_EQ(RuvelInternalAds::getAdTitleID(), "Judul") << bad;
    }
}

TEST_F(InternalAdsListTest, ListsWithEveryWrongTypeNeitherStopTheProgramNorTakeAnotherAdsPicture) {
    // The two pictures differ in size, so the stored bytes tell which one was saved under id 3.
    server.serve("/p/3.png", pngBytes(8, 8));
    server.serve("/p/other.png", pngBytes(9, 9));
    // The second and third ads have no usable id. If either were taken for ad 3, its address would
    // be fetched and could overwrite that ad's picture. The last ad keeps its id 4 but has no
    // address, so there is nothing to fetch for it.
    parse("{\"ads\":[{\"id_unit\":3,\"url_image\":\"" + server.url("/p/3.png") +
          "\"},{\"url_image\":\"" + server.url("/p/other.png") + "\"},{\"id_unit\":\"3\",\"url_image\":\"" +
          server.url("/p/other.png") + "\"},7,[],{\"id_unit\":4,\"url_image\":12}]}");
    EXPECT_EQ(ids(), (std::vector<int>{3, 4}));
    // The pictures arrive while frames are pumped, so hits and files mean something only once the
    // service is idle.
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(server.hits("/p/3.png"), 1u);
    EXPECT_EQ(server.hits("/p/other.png"), 0u);
    EXPECT_EQ(readFile(picturePath(3)), pngBytes(8, 8));
    // An ad without a usable picture address doesn't count as a failed download.
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);
}

// ---------------------------------------------------------------------------------------
// Queries

TEST_F(InternalAdsListTest, IndexAndClickableFollowTheLastEntryWithTheId) {
    // Empty list: index 0, never clickable, nothing opens.
    EXPECT_EQ(RuvelInternalAds::getAdIdxByID(1), 0);
    EXPECT_FALSE(RuvelInternalAds::isAdClickable(1));
    RuvelInternalAds::openAd(1);
    EXPECT_TRUE(host.openedUrls().empty());

    // The two entries with id 1 have opposite flags, so the answer shows which one was used. Index
    // 0 is also the answer for an unknown id, so callers can't tell "not found" from "first entry"
    // by the index alone.
    RuvelInternalAds::adsVector = {ad(1, false), ad(2, true), ad(1, true), ad(3, false)};
    struct Case {
        int id;
        int index;
        bool clickable;
    };
    const Case cases[] = {
        {1, 2, true},    // the later of the two entries
        {2, 1, true},
        {3, 3, false},
        {99, 0, false},  // not in the list: the first entry's flag
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuvelInternalAds::getAdIdxByID(c.id), c.index) << c.id;
        EXPECT_EQ(RuvelInternalAds::isAdClickable(c.id), c.clickable) << c.id;
    }
    // Entry 0 is hidden for id 1 by the later entry, but it still decides for ids that aren't in
    // the list: changing its flag turns the answer for 99 from false to true.
    RuvelInternalAds::adsVector[0].clickable = true;
    EXPECT_TRUE(RuvelInternalAds::isAdClickable(99));
}

TEST_F(InternalAdsListTest, OpenAdOpensTheClickLinkOnlyForClickableAds) {
    pointAtServer();
    const std::string origin = server.url("");
    RuvelInternalAds::adsVector = {ad(5, true), ad(6, false), ad(7, true)};
    RuvelInternalAds::openAd(5);
    RuvelInternalAds::openAd(6);
    RuvelInternalAds::openAd(7);
    RuvelInternalAds::openAd(5);
    // Ad 6 leaves no trace, and ad 5 appears twice: repeated clicks each open the link, in the
    // order of the calls.
    EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{
                                     origin + "/cross/v1/ads_click/5/com.example.game/android",
                                     origin + "/cross/v1/ads_click/7/com.example.game/android",
                                     origin + "/cross/v1/ads_click/5/com.example.game/android",
                                 }));
}

TEST_F(InternalAdsListTest, ServiceAddressesComeFromTheSettingAndEncodeThePackageName) {
    ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", "https://promo.example:8443/", 1);
    // The setting ends in a slash and the path begins with one; the address must contain just one
    // of them.
    EXPECT_EQ(RuvelInternalAds::getAdClickURL(12),
              "https://promo.example:8443/cross/v1/ads_click/12/com.example.game/android");
    EXPECT_EQ(RuvelInternalAds::getAdViewURL(-3),
              "https://promo.example:8443/cross/v1/ads_view/-3/com.example.game/android");

    struct Case {
        const char* name;
        const char* segment;
    };
    // The name must stay a single path segment, so every byte outside letters, digits and - _ . ~
    // is percent-encoded, two for the u with dots. A bare "." or ".." would be read as a step in
    // the path, so those dots are encoded too; in "../x" encoding the slash is enough.
    const Case cases[] = {
        {"com.example.game", "com.example.game"},
        {"a b/c?d#e", "a%20b%2Fc%3Fd%23e"},
        {"../x", "..%2Fx"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"", ""},
        {"k\xc3\xbc%", "k%C3%BC%25"},
        {"A-Z_a~z.0", "A-Z_a~z.0"},
    };
    for (const Case& c : cases) {
        RuvelInternalAds::setPackageName(c.name);
        EXPECT_EQ(RuvelInternalAds::getAdClickURL(1),
                  std::string("https://promo.example:8443/cross/v1/ads_click/1/") + c.segment + "/android")
            << c.name;
    }

    // Unset: no service at all, so no link leads anywhere.
    ::unsetenv("ZORVANPELKARO_CROSS_PROMO_URL");
    // The loop leaves its last test name behind, so the usual one is put back.
    RuvelInternalAds::setPackageName(kPackage);
    EXPECT_EQ(RuvelInternalAds::serviceOrigin(), "");
    // The ad is clickable, so only the missing service address can keep openAd() from opening
    // something.
    RuvelInternalAds::adsVector = {AdsStruct{1, 0, "icon", "", true}};
    RuvelInternalAds::openAd(1);
    EXPECT_TRUE(host.openedUrls().empty());
}

TEST(InternalAdsAddressTest, OnlyHttpAndHttpsAddressesWithAHostAreFetched) {
    struct Case {
        const char* url;
        bool fetchable;
    };
    // The scheme may be in any case but must be written out, and a host must follow it: a port, an
    // "@" or a query alone doesn't count. Spaces and line breaks are refused even where the rest
    // is well formed.
    const Case cases[] = {
        {"http://127.0.0.1:8080/p/1.png", true},
        {"https://cdn.example/ads/unit1.png?v=2", true},
        {"HTTPS://cdn.example/a.png", true},
        {"http://[::1]:80/a.png", true},
        {"http:///a.png", false},
        {"https://", false},
        {"http://:80/a.png", false},
        {"http://@/a.png", false},
        {"http://?x", false},
        {"//cdn.example/a.png", false},
        {"cdn.example/a.png", false},
        {"file:///etc/passwd", false},
        {"ftp://cdn.example/a.png", false},
        {"javascript:alert(1)", false},
        {"data:image/png;base64,AAAA", false},
        {"http://cdn.example/a b.png", false},
        {"http://cdn.example/a\nb.png", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(RuvelInternalAds::isFetchableUrl(c.url), c.fetchable) << c.url;
    // Correct in form but 5019 characters long, so it is refused for its length.
    EXPECT_FALSE(RuvelInternalAds::isFetchableUrl("http://cdn.example/" + std::string(5000, 'a')));
    // The length 20 covers the 19 characters through the last slash plus the zero byte, which a
    // plain literal would lose.
    EXPECT_FALSE(RuvelInternalAds::isFetchableUrl(std::string("http://cdn.example/\0a", 20)));
}

TEST_F(InternalAdsListTest, APictureCountsAsLoadedOnlyWhenItIsThereAndDecodes) {
    const std::string writable = FileUtils::getInstance().getWritablePath();
    EXPECT_EQ(RuvelInternalAds::getAdImagePath(5), writable + "internal/unit5_ads.png");
    EXPECT_EQ(RuvelInternalAds::getAdImagePath(-2), writable + "internal/unit-2_ads.png");

    struct Case {
        int id;
        std::optional<std::string> content;  // none: no file
        bool loaded;
    };
    // A file's presence isn't enough: the picture has to decode and be of a size that can be
    // shown. Cases 3 and 4 stand for downloads that left something on disk which is no usable
    // picture.
    const Case cases[] = {
        {1, std::nullopt, false},
        {2, std::string(), false},                    // 0 bytes
        {3, std::string("<html>404</html>"), false},  // an error page
        {4, brokenPngBytes(), false},                 // header fine, picture cut off
        {5, pngBytes(5000, 1), false},                // too large to show
        {6, pngBytes(40, 30), true},
    };
    for (const Case& c : cases) {
        if (c.content) writeFile(picturePath(c.id), *c.content);
        // Cleared for each case, so the count below belongs to this one isAdLoaded() call. It is
        // checked before getAdSprite() is asked.
        views.clear();
        EXPECT_EQ(RuvelInternalAds::isAdLoaded(c.id), c.loaded) << c.id;
        EXPECT_EQ(views.size(), c.loaded ? 1u : 0u) << c.id;
        Sprite* sprite = RuvelInternalAds::getAdSprite(c.id);
        EXPECT_EQ(sprite != nullptr, c.loaded) << c.id;
        if (sprite) {
            EXPECT_EQ(sprite->getContentSize(), Size(40, 30));
        }
    }

    // A directory under the picture's name is no picture.
    std::filesystem::create_directories(picturePath(7));
    // The path exists here, so a bare existence check would give the wrong answer.
    EXPECT_FALSE(RuvelInternalAds::isAdLoaded(7));
}

TEST_F(InternalAdsListTest, EveryTrueAnswerLogsOneView) {
    writeFile(picturePath(5), pngBytes(8, 8));
    // isAdLoaded() is more than a query: each true answer sends a view log, so asking again counts
    // another view. Ad 6 has no file and adds nothing.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(RuvelInternalAds::isAdLoaded(5));
    EXPECT_FALSE(RuvelInternalAds::isAdLoaded(6));
    const std::string url = RuvelInternalAds::getAdViewURL(5);
    EXPECT_EQ(views, (std::vector<std::string>{url, url, url}));
}

TEST_F(InternalAdsListTest, ViewLogsReachTheServiceThroughTheHttpClient) {
    pointAtServer();
    // Without a sender of its own the service uses the HTTP client; this is what takes the logs
    // past the recording in views and on to the server.
    RuvelInternalAds::viewLogSender = nullptr;
    server.serve("/cross/v1/ads_view/5/com.example.game/android", "ok", 200, "text/plain");
    writeFile(picturePath(5), pngBytes(8, 8));
    for (int i = 0; i < 3; ++i) RuvelInternalAds::isAdLoaded(5);
    // The requests reach the server in their own time, so the test waits before it compares them.
    ASSERT_TRUE(server.waitForRequests(4, kPatience));
    EXPECT_EQ(server.testRequests(), (std::vector<std::string>(3, "/cross/v1/ads_view/5/com.example.game/android")));
    // The answer is of no interest: frames pass without anything happening.
    h->frames(3);
}

}  // namespace
