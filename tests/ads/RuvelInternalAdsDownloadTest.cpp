// The cross-promotion downloads against a loopback server: start at launch, the slots, the
// list and its pictures, and every fault a transfer or a list can bring.

#include <filesystem>
#include <string>
#include <vector>

#include "ads/InternalAdsFixture.h"
#include "core/AppDelegate.h"

using namespace engine;
using namespace xpromo;
using testsupport::RefusingPort;

namespace {

class InternalAdsDownloadTest : public InternalAdsTest {
protected:
    InternalAdsDownloadTest() {
        pointAtServer();
        // The retry thread looks once at launch and then waits for a clock nobody moves.
        RuvelInternalAds::retryClock = clock;
    }

    // The retry thread makes its first look at once, but on its own thread: until it has,
    // a failure could still be seen by it and start a download the test never asked for.
    void init() {
        RuvelInternalAds::init();
        ASSERT_TRUE(clock->waitUntilSleepingUntil(Millis(RuvelInternalAds::kRetryPeriodMs)));
    }
    void serveList(const std::string& json) { server.serve(listPath(), json, 200, "application/json"); }
    std::string pic(const std::string& path) const { return server.url(path); }
    // Only finished files: the downloader's temporary files carry ".part." in their names.
    bool noTemporaryFiles() const {
        for (const std::string& name : cacheFiles())
            if (name.find(".part.") != std::string::npos) return false;
        return true;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(InternalAdsDownloadTest, LaunchFetchesTheListAndItsPicturesIntoAFreshCacheFolder) {
    // Left from an earlier run: must not count.
    writeFile(picturePath(1), pngBytes(8, 8));
    writeFile(cache() + "old.txt", "x");
    const std::string list = R"({"title_en":"More games","ads":[{"id_unit":1,"name_unit":"icon_a","url_image":")" +
                             pic("/p/1.png") + R"("},{"id_unit":2,"name_unit":"exit_b","url_image":")" +
                             pic("/p/2.png") + R"("},{"id_unit":3,"name_unit":"icon_c"}]})";
    serveList(list);
    server.serve("/p/1.png", pngBytes(20, 10));
    server.serve("/p/2.png", pngBytes(30, 10));

    // Nothing fails here, so the retry thread's first look cannot start anything.
    RuvelInternalAds::init();
    EXPECT_EQ(RuvelInternalAds::_packageName, kPackage);
    EXPECT_EQ(RuvelInternalAds::_platform, "android");
    EXPECT_EQ(RuvelInternalAds::_requestURL, server.url("/cross/v1/ads_request/com.example.game/android"));
    EXPECT_TRUE(RuvelInternalAds::isRetryThreadRunning());
    EXPECT_FALSE(std::filesystem::exists(cache()));
    EXPECT_FALSE(RuvelInternalAds::isAdLoaded(1));
    EXPECT_TRUE(RuvelInternalAds::_isDownloading[0]);

    ASSERT_TRUE(pumpUntil([] { return idle() && !RuvelInternalAds::adsVector.empty(); }));
    EXPECT_EQ(RuvelInternalAds::_jsonData, list);
    EXPECT_EQ(RuvelInternalAds::getAdTitleEN(), "More games");
    EXPECT_EQ(RuvelInternalAds::adsVector.size(), 3u);
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(1));
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(2));
    EXPECT_FALSE(RuvelInternalAds::isAdLoaded(3));
    EXPECT_EQ(readFile(picturePath(2)), pngBytes(30, 10));
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{"QORAds.json", "unit1_ads.png", "unit2_ads.png"}));
    EXPECT_EQ(readFile(cache() + "QORAds.json"), list);
    EXPECT_EQ(server.hits(listPath()), 1u);
    EXPECT_EQ(server.hits("/p/1.png"), 1u);
    EXPECT_EQ(server.hits("/p/2.png"), 1u);
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);
}

TEST_F(InternalAdsDownloadTest, TheLaunchHandlerStartsTheService) {
    AppDelegate delegate;
    serveList(R"({"ads":[]})");
    EXPECT_TRUE(delegate.applicationDidFinishLaunching());
    EXPECT_TRUE(RuvelInternalAds::isRetryThreadRunning());
    ASSERT_TRUE(clock->waitUntilSleepingUntil(Millis(RuvelInternalAds::kRetryPeriodMs)));
    EXPECT_EQ(RuvelInternalAds::_requestURL, server.url(listPath()));
    ASSERT_TRUE(pumpUntil([this] { return idle() && server.hits(listPath()) == 1; }));

    // A second launch starts afresh: still one retry thread, one more list request.
    EXPECT_TRUE(delegate.applicationDidFinishLaunching());
    EXPECT_TRUE(RuvelInternalAds::isRetryThreadRunning());
    ASSERT_TRUE(clock->waitUntilSleepingUntil(Millis(RuvelInternalAds::kRetryPeriodMs)));
    ASSERT_TRUE(pumpUntil([this] { return idle() && server.hits(listPath()) == 2; }));
}

TEST_F(InternalAdsDownloadTest, ThePackageNameIsOnePercentEncodedSegmentOfTheListAddress) {
    host.answer(kCreativeWrapper, "getPackageName", "()Ljava/lang/String;", std::string("a b/../c?x=1#y"));
    init();
    EXPECT_EQ(RuvelInternalAds::_requestURL, server.url("/cross/v1/ads_request/a%20b%2F..%2Fc%3Fx%3D1%23y/android"));
    ASSERT_TRUE(pumpUntilIdle());
    ASSERT_EQ(server.testRequests().size(), 1u);
    EXPECT_EQ(server.testRequests()[0].rfind("/cross/v1/ads_request/a%20b%2F..%2Fc%3Fx%3D1%23y/android", 0), 0u)
        << server.testRequests()[0];

    // Names set later reach the click links, not the list address.
    RuvelInternalAds::setPackageName("other.app");
    RuvelInternalAds::setPlatformName("linux");
    EXPECT_EQ(RuvelInternalAds::_requestURL, server.url("/cross/v1/ads_request/a%20b%2F..%2Fc%3Fx%3D1%23y/android"));
    EXPECT_EQ(RuvelInternalAds::getAdClickURL(1), server.url("/cross/v1/ads_click/1/other.app/android"));
}

TEST_F(InternalAdsDownloadTest, TheListFreesItsSlotBeforeItIsReadSoTheFirstPictureTakesSlotZero) {
    serveList(listOf({{1, pic("/slow/1.png")}, {2, pic("/slow/2.png")}}));
    server.drip("/slow/1.png", 400, 25ms);
    server.drip("/slow/2.png", 400, 25ms);
    init();
    ASSERT_TRUE(pumpUntil([] { return !RuvelInternalAds::adsVector.empty(); }));
    EXPECT_TRUE(RuvelInternalAds::_isDownloading[0]);
    EXPECT_TRUE(RuvelInternalAds::_isDownloading[1]);
    EXPECT_EQ(busySlots(), 2);

    // Shutting down abandons both, once the server is dripping them: nothing reports,
    // nothing partial stays on disk.
    ASSERT_TRUE(pumpUntil([this] { return server.hits("/slow/1.png") == 1 && server.hits("/slow/2.png") == 1; }));
    ASSERT_EQ(busySlots(), 2);
    RuvelInternalAds::shutdown();
    EXPECT_EQ(busySlots(), 0);
    for (const auto& downloader : RuvelInternalAds::_downloader) EXPECT_EQ(downloader, nullptr);
    EXPECT_TRUE(server.waitForAbandonedDrips(2, kPatience));
    h->frames(5);
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{"QORAds.json"}));
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);
}

TEST_F(InternalAdsDownloadTest, WhenAllSlotsAreBusyMoreDownloadsWaitForAFreeOne) {
    std::vector<std::pair<int, std::string>> ads;
    for (int id = 1; id <= 12; ++id) {
        std::string path = "/p/" + std::to_string(id) + ".png";
        if (id <= 10)
            server.dripBody(path, pngBytes(id, id), 25ms, pngBytes(id, id).size() / 40 + 1);  // about a second
        else
            server.serve(path, pngBytes(id, id));
        ads.push_back({id, pic(path)});
    }
    serveList(listOf(ads));
    init();
    ASSERT_TRUE(pumpUntil([] { return !RuvelInternalAds::adsVector.empty(); }));
    EXPECT_EQ(busySlots(), 10);
    EXPECT_EQ(RuvelInternalAds::waitingDownloads(), 2u);
    EXPECT_EQ(RuvelInternalAds::getIdleDownloader(), -1);

    ASSERT_TRUE(pumpUntilIdle());
    // Nothing was abandoned: every picture arrived whole, once.
    for (int id = 1; id <= 12; ++id) {
        EXPECT_EQ(server.hits("/p/" + std::to_string(id) + ".png"), 1u) << id;
        EXPECT_TRUE(std::filesystem::exists(picturePath(id))) << id;
    }
    EXPECT_EQ(readFile(picturePath(3)), pngBytes(3, 3));
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(11));
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(12));
    EXPECT_TRUE(noTemporaryFiles());
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);
}

TEST_F(InternalAdsDownloadTest, APictureOnDiskOrOnItsWayIsNotFetchedAgainWhenTheListComesAgain) {
    serveList(listOf({{1, pic("/p/1.png")}, {2, pic("/slow/2.png")}, {3, pic("/p/3.png")}}));
    server.serve("/p/1.png", pngBytes(10, 10));
    server.dripBody("/slow/2.png", pngBytes(2, 2), 25ms);
    server.serve("/p/3.png", "gone", 404, "text/plain");
    init();
    ASSERT_TRUE(pumpUntil([this] {
        return RuvelInternalAds::_isFailedDownload && std::filesystem::exists(picturePath(1)) &&
               server.hits("/slow/2.png") == 1;
    }));
    ASSERT_TRUE(RuvelInternalAds::_isDownloading[1]);  // picture 2 still on its way

    // The list again, as after a failure; picture 3 is back.
    server.serve("/p/3.png", pngBytes(12, 12));
    RuvelInternalAds::_isFailedDownload = false;
    RuvelInternalAds::downloadAds();
    ASSERT_TRUE(pumpUntil([this] { return idle() && server.hits(listPath()) == 2; }));
    EXPECT_EQ(server.hits("/p/1.png"), 1u);
    EXPECT_EQ(server.hits("/slow/2.png"), 1u);
    EXPECT_EQ(server.hits("/p/3.png"), 2u);
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(1));
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(3));
    EXPECT_EQ(readFile(picturePath(2)), pngBytes(2, 2));
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);

    // The list while a list is on its way: one transfer brings it.
    server.drip(listPath(), 20, 5ms);
    RuvelInternalAds::downloadAds();
    RuvelInternalAds::downloadAds();
    ASSERT_TRUE(pumpUntil([this] { return idle() && server.hits(listPath()) == 3; }));
    h->frames(3);
    EXPECT_EQ(server.hits(listPath()), 3u);
}

TEST_F(InternalAdsDownloadTest, PictureAddressesAreFetchedOnlyOverHttpOrHttps) {
    const std::string port = std::to_string(server.port());
    server.serve("/p/1.png", pngBytes(5, 5));
    server.serve("/p/8.png", pngBytes(6, 6));
    const std::vector<std::pair<int, std::string>> ads = {
        {1, pic("/p/1.png")},
        {2, "file:///etc/passwd"},
        {3, "ftp://127.0.0.1:" + port + "/p/1.png"},
        {4, "javascript:alert(1)"},
        {5, "//127.0.0.1:" + port + "/p/1.png"},
        {6, "p/1.png"},
        {7, "http://127.0.0.1:" + port + "/p/1.png x"},
        {8, "HTTP://127.0.0.1:" + port + "/p/8.png"},
        {9, "http:///p/1.png"},
    };
    serveList(listOf(ads));
    init();
    ASSERT_TRUE(pumpUntil([] { return idle() && !RuvelInternalAds::adsVector.empty(); }));
    EXPECT_EQ(RuvelInternalAds::adsVector.size(), ads.size());  // every ad is listed
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{"QORAds.json", "unit1_ads.png", "unit8_ads.png"}));
    EXPECT_EQ(server.hits("/p/1.png"), 1u);
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);  // an address that is not fetched is no failure
}

// Every way a transfer can fail, for the list and for a picture: the download reports an
// error and sets the failure flag, and nothing of it is left on disk or counted as loaded.
TEST_F(InternalAdsDownloadTest, FailedTransfersLeaveNothingBehindAndAreFlaggedForARetry) {
    // The slow drips fail on this; it is long enough that the good picture among the
    // failing ones still arrives on a heavily loaded machine.
    RuvelInternalAds::listDownloadOptions.limits.transferTimeout = 3s;
    RuvelInternalAds::pictureDownloadOptions.limits.transferTimeout = 3s;
    RuvelInternalAds::pictureDownloadOptions.limits.maxBodyBytes = 64 * 1024;
    RefusingPort refusing;

    struct Case {
        const char* name;
        std::function<std::string(const std::string& path)> setUp;  // returns the URL to fetch
    };
    const std::vector<Case> cases = {
        {"404", [&](const std::string& p) { server.serve(p, "not here", 404, "text/plain"); return pic(p); }},
        {"500", [&](const std::string& p) { server.serve(p, "{\"ads\":[]}", 500, "application/json"); return pic(p); }},
        {"dropped", [&](const std::string& p) { server.dropMidBody(p, std::string(3000, 'x')); return pic(p); }},
        {"truncated", [&](const std::string& p) { server.truncate(p, 5000, std::string(1000, 'x')); return pic(p); }},
        // Announced below the pictures' size limit, so that only the time limit can end it.
        {"slow drip", [&](const std::string& p) { server.drip(p, 50000, 20ms, 1); return pic(p); }},
        {"oversized",
         [&](const std::string& p) { server.serve(p, std::string(300 * 1024, ' ')); return pic(p); }},
        {"oversized, chunked",
         [&](const std::string& p) { server.serveChunked(p, std::string(300 * 1024, ' ')); return pic(p); }},
        {"redirect loop",
         [&](const std::string& p) {
             server.redirect(p, pic(p + "/b"));
             server.redirect(p + "/b", pic(p));
             return pic(p);
         }},
        {"refused", [&](const std::string& p) { return refusing.url(p); }},
    };

    // The list's faults, with a good list in place beforehand.
    RuvelInternalAds::adsVector = {AdsStruct{7, 0, "icon", "", true}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "/list/" + std::to_string(n++);
        RuvelInternalAds::_requestURL = c.setUp(path);
        RuvelInternalAds::_isFailedDownload = false;
        RuvelInternalAds::downloadAds();
        ASSERT_TRUE(pumpUntil([] { return idle() && RuvelInternalAds::_isFailedDownload; })) << c.name;
        EXPECT_EQ(cacheFiles(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(RuvelInternalAds::adsVector.size(), 1u) << c.name;
    }

    // The pictures' faults: one list naming them all.
    std::vector<std::pair<int, std::string>> ads;
    for (std::size_t i = 0; i < cases.size(); ++i)
        ads.push_back({static_cast<int>(i) + 1, cases[i].setUp("/pic/" + std::to_string(i))});
    ads.push_back({50, pic("/pic/good.png")});
    server.serve("/pic/good.png", pngBytes(9, 9));
    serveList(listOf(ads));
    RuvelInternalAds::_requestURL = server.url(listPath());
    RuvelInternalAds::_isFailedDownload = false;
    RuvelInternalAds::downloadAds();
    ASSERT_TRUE(pumpUntil([] { return idle() && RuvelInternalAds::adsVector.size() == 10; }));
    EXPECT_TRUE(RuvelInternalAds::_isFailedDownload);
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{"QORAds.json", "unit50_ads.png"}));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(RuvelInternalAds::isAdLoaded(static_cast<int>(i) + 1)) << cases[i].name;
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(50));

    // The next list fetches the failed pictures again, not the one that arrived (the list
    // decides all of them at once; the slow ones need not be waited out).
    RuvelInternalAds::downloadAds();
    ASSERT_TRUE(pumpUntil([this] { return server.hits("/pic/0") == 2 && server.hits("/pic/1") == 2; }));
    EXPECT_EQ(server.hits(listPath()), 2u);
    EXPECT_EQ(server.hits("/pic/good.png"), 1u);
}

TEST_F(InternalAdsDownloadTest, ARedirectToAPictureIsFollowed) {
    server.redirect("/p/moved.png", pic("/p/here.png"), 301);
    server.serve("/p/here.png", pngBytes(7, 7));
    serveList(listOf({{4, pic("/p/moved.png")}}));
    init();
    ASSERT_TRUE(pumpUntil([] { return idle() && !RuvelInternalAds::adsVector.empty(); }));
    EXPECT_TRUE(RuvelInternalAds::isAdLoaded(4));
}

// Lists that arrive whole but say nothing usable: no crash, no retry flag, and the list
// in memory is kept (or emptied, for an object that names no usable ads).
TEST_F(InternalAdsDownloadTest, ListsThatArriveButAreNoUsableListChangeNothingAndAreNotRetried) {
    struct Case {
        const char* name;
        std::string body;
        std::size_t adsAfter;
    };
    const std::vector<Case> cases = {
        {"invalid JSON", "{\"ads\":[{\"id_unit\":1,}", 1},
        {"an HTML page", "<html><body>maintenance</body></html>", 1},
        {"empty", "", 1},
        {"not UTF-8", "{\"title_id\":\"\xc3\x28\",\"ads\":[]}", 1},
        {"root array", "[{\"id_unit\":1}]", 1},
        {"root number", "12", 1},
        {"ads an object", "{\"ads\":{\"id_unit\":1,\"url_image\":\"" + pic("/p/1.png") + "\"}}", 0},
        {"ads of wrong elements",
         "{\"ads\":[1,\"a\",null,[],{\"id_unit\":\"2\",\"url_image\":\"" + pic("/p/2.png") +
             "\"},{\"url_image\":\"" + pic("/p/3.png") + "\"}]}",
         0},
        {"titles of wrong types", "{\"title_id\":1,\"title_en\":[],\"desc_id\":{},\"desc_en\":null}", 0},
    };
    RuvelInternalAds::_titleID = "kept";
    int n = 0;
    for (const Case& c : cases) {
        RuvelInternalAds::adsVector = {AdsStruct{7, 0, "icon", "", true}};
        const std::string path = "/list/" + std::to_string(n++);
        server.serve(path, c.body, 200, "application/json");
        RuvelInternalAds::_requestURL = server.url(path);
        RuvelInternalAds::downloadAds();
        ASSERT_TRUE(pumpUntil([this, &path] { return idle() && server.hits(path) == 1; })) << c.name;
        h->frames(2);
        EXPECT_EQ(RuvelInternalAds::adsVector.size(), c.adsAfter) << c.name;
        EXPECT_EQ(RuvelInternalAds::_titleID, "kept") << c.name;
        EXPECT_FALSE(RuvelInternalAds::_isFailedDownload) << c.name;
    }
    // Only the list was fetched: none of the addresses in the broken lists.
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{"QORAds.json"}));
    for (const char* p : {"/p/1.png", "/p/2.png", "/p/3.png"}) EXPECT_EQ(server.hits(p), 0u) << p;
}

// A picture that arrives whole but is no picture is on disk and never counts as loaded.
TEST_F(InternalAdsDownloadTest, APictureThatDoesNotDecodeNeverCountsAsLoaded) {
    server.serve("/p/html.png", "<html>oops</html>", 200, "text/html");
    server.serve("/p/cut.png", brokenPngBytes());
    server.serve("/p/empty.png", "");
    serveList(listOf({{1, pic("/p/html.png")}, {2, pic("/p/cut.png")}, {3, pic("/p/empty.png")}}));
    init();
    ASSERT_TRUE(pumpUntil([] { return idle() && !RuvelInternalAds::adsVector.empty(); }));
    for (int id : {1, 2, 3}) {
        EXPECT_FALSE(RuvelInternalAds::isAdLoaded(id)) << id;
        EXPECT_EQ(RuvelInternalAds::getAdSprite(id), nullptr) << id;
    }
    EXPECT_TRUE(views.empty());
}

TEST_F(InternalAdsDownloadTest, WithoutAServiceAddressNothingIsSentAndNothingFails) {
    for (bool unset : {false, true}) {
        SCOPED_TRACE(unset ? "unset" : "empty");
        if (unset)
            ::unsetenv("ZORVANPELKARO_CROSS_PROMO_URL");
        else
            ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", "", 1);
        RuvelInternalAds::viewLogSender = nullptr;
        RuvelInternalAds::init();
        EXPECT_EQ(RuvelInternalAds::_requestURL, "");
        EXPECT_TRUE(idle());
        EXPECT_FALSE(RuvelInternalAds::isRetryThreadRunning());
        // A retry asked for all the same brings nothing either.
        RuvelInternalAds::downloadAds();
        EXPECT_TRUE(idle());
        h->frames(5);
        EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);
        // A picture left on disk shows, but its view goes nowhere.
        writeFile(picturePath(1), pngBytes(8, 8));
        EXPECT_TRUE(RuvelInternalAds::isAdLoaded(1));
        h->frames(5);
        EXPECT_FALSE(h->logged("failed")) << "no error line for a service nobody configured";
        RuvelInternalAds::shutdown();
    }
    EXPECT_TRUE(server.testRequests().empty());
}

}  // namespace
