/*
 * Runs the ad facade's static calls against a scripted host that records each Java wrapper call,
 * and compares the record, order included, with the expected text. The facade keeps its state in
 * static fields (the network id, the first-ad flag, the banner flag and the counters), so one case
 * would leak into the next without a reset. The usual path is reset, choose a network, script the
 * host's answers, clear the record, call, compare. Network 3 is the intricate one: it asks AdMob
 * first and falls back on Kidoz.
 */
#include "ads/RuvelAds.h"

#include <functional>

#include "ads/AdsFixture.h"

using testsupport::TestHost;
using Trace = std::vector<std::string>;

namespace {

// Slashed class paths, the form in which answers and missing classes are registered. The recorded
// trace shows only the last part of the path.
constexpr const char* AI = "com/razuroverez/library/AdMobInterstitialAdsWrapper";
constexpr const char* VV = "com/razuroverez/library/VmaxInterstitialVideoWrapper";

class RuvelAdsTest : public AdsTest {};

TEST_F(RuvelAdsTest, EachOperationReachesTheWrappersOfItsNetwork) {
    // Every host query answers false. Ids in order 0, 1, 2, 3 and 7 (outside the table).
    const int ids[] = {0, 1, 2, 3, 7};
    // perId runs parallel to ids by position, not by id value: perId[4] holds what network 7 must
    // do. An empty trace means the host must not be called at all.
    struct Case {
        const char* operation;
        std::function<void()> run;
        Trace perId[5];
    };
    // The trailing "boolean 1" is the recorded argument, so a call that passes the wrong flag
    // fails the comparison too.
    const char* showAdMob1 = "AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 1";
    const char* showKidoz1 = "KidozInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 1";
    const char* readyAdMob = "AdMobInterstitialAdsWrapper.isInterstitialReady()Z";
    const char* readyKidoz = "KidozInterstitialAdsWrapper.isInterstitialReady()Z";
    const Case cases[] = {
        {"hideBanner",
         RuvelAds::hideBanner,
         {{"AdMobBannerWrapper.hideBanner()V"},
          {"VmaxBannerWrapperNoAPI.hideBanner()V"},
          {"KidozBannerWrapper.hideBanner()V"},
          {"AdMobBannerWrapper.hideBanner()V"},
          {}}},
        {"showBanner",
         RuvelAds::showBanner,
         {{"AdMobBannerWrapper.hideBanner()V", "AdMobBannerWrapper.showBanner()V"},
          {"VmaxBannerWrapperNoAPI.hideBanner()V", "VmaxBannerWrapperNoAPI.showBanner()V"},
          {"KidozBannerWrapper.hideBanner()V", "KidozBannerWrapper.showBanner()V"},
          {"AdMobBannerWrapper.hideBanner()V", "AdMobBannerWrapper.showBanner()V"},
          {}}},
        {"isBannerReady",
         [] { EXPECT_FALSE(RuvelAds::isBannerReady()); },
         {{}, {}, {"KidozBannerWrapper.isBannerReady()Z"}, {"AdMobBannerWrapper.isBannerReady()Z"}, {}}},
        {"setBannerToTop",
         RuvelAds::setBannerToTop,
         {{"AdMobBannerWrapper.changeBannerToTop()V"},
          {"VmaxBannerWrapperNoAPI.changeBannerToTop()V"},
          {"KidozBannerWrapper.changeBannerToTop()V"},
          {"AdMobBannerWrapper.changeBannerToTop()V"},
          {}}},
        {"setBannerToBottom",
         RuvelAds::setBannerToBottom,
         {{"AdMobBannerWrapper.changeBannerToBottom()V"},
          {"VmaxBannerWrapperNoAPI.changeBannerToBottom()V"},
          {"KidozBannerWrapper.changeBannerToBottom()V"},
          {"AdMobBannerWrapper.changeBannerToBottom()V"},
          {}}},
        {"setBannerBackdropVisible",
         [] { RuvelAds::setBannerBackdropVisible(true); },
         {{"AdMobBannerWrapper.setBackdropVisibility(Z)V boolean 1"},
          {},
          {"KidozBannerWrapper.setBackdropVisibility(Z)V boolean 1"},
          {"AdMobBannerWrapper.setBackdropVisibility(Z)V boolean 1"},
          {}}},
        {"isInterstitialReady",
         [] { EXPECT_FALSE(RuvelAds::isInterstitialReady()); },
         {{readyAdMob},
          {"VmaxInterstitialWrapper.isInterstitialReady()Z"},
          {readyKidoz},
          {readyAdMob, readyKidoz},
          {}}},
        {"showInterstitial(false)",
         [] { RuvelAds::showInterstitial(false); },
         {{"AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 0"},
          {"VmaxInterstitialWrapper.showInterstitial()V"},
          {"KidozInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 0"},
          {readyAdMob, "KidozInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 0"},
          {}}},
        {"showInterstitial(true)",
         [] { RuvelAds::showInterstitial(true); },
         {{showAdMob1}, {"VmaxInterstitialWrapper.showInterstitial()V"}, {showKidoz1}, {readyAdMob, showKidoz1}, {}}},
        {"isTriggeredAdsReady",
         [] { EXPECT_FALSE(RuvelAds::isTriggeredAdsReady()); },
         {{"AdMobTriggeredAdsWrapper.isTriggeredAdsReady()Z"},
          {"AdMobTriggeredAdsWrapper.isTriggeredAdsReady()Z"},
          {"AdMobTriggeredAdsWrapper.isTriggeredAdsReady()Z"},
          {"AdMobTriggeredAdsWrapper.isTriggeredAdsReady()Z"},
          {"AdMobTriggeredAdsWrapper.isTriggeredAdsReady()Z"}}},
        {"showTriggeredAds",
         RuvelAds::showTriggeredAds,
         {{"AdMobTriggeredAdsWrapper.showTriggeredAds()V"},
          {"AdMobTriggeredAdsWrapper.showTriggeredAds()V"},
          {"AdMobTriggeredAdsWrapper.showTriggeredAds()V"},
          {"AdMobTriggeredAdsWrapper.showTriggeredAds()V"},
          {"AdMobTriggeredAdsWrapper.showTriggeredAds()V"}}},
        {"isInterstitialVideoAvailable",
         [] { EXPECT_FALSE(RuvelAds::isInterstitialVideoAvailable()); },
         {{readyAdMob},
          {"VmaxInterstitialVideoWrapper.isInterstitialVideoAvailable()Z"},
          {readyKidoz},
          {readyAdMob, readyKidoz},
          {}}},
        // No video: one interstitial request stands in, and nothing more.
        {"showInterstitialVideo",
         RuvelAds::showInterstitialVideo,
         {{readyAdMob, showAdMob1},
          {"VmaxInterstitialVideoWrapper.isInterstitialVideoAvailable()Z",
           "VmaxInterstitialWrapper.showInterstitial()V"},
          {readyKidoz, showKidoz1},
          {readyAdMob, readyKidoz, readyAdMob, showKidoz1},
          {}}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(c.operation) + " on network " + std::to_string(ids[i]));
            // Reset for each pair of operation and network, before the id and flag are set, so
            // that nothing the reset puts back can overwrite them.
            resetAds();
            RuvelAds::_AdServiceID = ids[i];
            RuvelAds::_isFirstAd = false;  // the swallowed first request has its own test
            // Cleared last, so that the trace holds only what the operation itself calls.
            host.clearCalls();
            c.run();
            EXPECT_EQ(host.trace(), c.perId[i]);
            // No operation in the table may move this counter, not even those that show an
            // interstitial.
            EXPECT_EQ(RuvelAds::_intersititalCounter, 0);
        }
    }
}

// The swallowing does not depend on the argument, and the first request uses up the flag without
// any host call.
TEST_F(RuvelAdsTest, TheFirstInterstitialOfARunIsSwallowed) {
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        resetAds();
        host.clearCalls();
        RuvelAds::showInterstitial(flag);
        EXPECT_TRUE(host.calls().empty());
        EXPECT_FALSE(RuvelAds::_isFirstAd);
        // Passes false in both rounds: after a swallowed true the trace must still end in "boolean
        // 0", so the first request's argument is not carried over.
        RuvelAds::showInterstitial(false);
        EXPECT_EQ(host.trace(), Trace{"AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 0"});
    }
}

TEST_F(RuvelAdsTest, ShowingHidesFirstAndTheFlagFollowsTheLastRequest) {
    // Network 7 has no banner wrapper, yet the flag must move just as on network 0.
    for (int id : {0, 7}) {
        SCOPED_TRACE(id);
        resetAds();
        RuvelAds::_AdServiceID = id;
        RuvelAds::hideBanner();
        EXPECT_FALSE(RuvelAds::_allowBanner);
        // Showing also sends a hide to the host first; the flag must still end up true.
        RuvelAds::showBanner();
        EXPECT_TRUE(RuvelAds::_allowBanner);
        RuvelAds::hideBanner();
        EXPECT_FALSE(RuvelAds::_allowBanner);
    }
}

TEST_F(RuvelAdsTest, EveryEvenCrossInterstitialRequestShowsOne) {
    // Running totals, n / 2 rounded down: after request 5 the host has had 2 calls, after request
    // 6 it has had 3. The record is not cleared between requests.
    const int shownAfter[] = {0, 1, 1, 2, 2, 3};
    for (int n = 1; n <= 6; ++n) {
        RuvelAds::showCrossInterstitial();
        // Counts requests, including the odd ones that show nothing.
        EXPECT_EQ(RuvelAds::_crossInterstitialCounter, n);
        EXPECT_EQ(host.calls().size(), static_cast<std::size_t>(shownAfter[n - 1])) << "after request " << n;
    }
    for (const auto& c : host.trace()) EXPECT_EQ(c, "ChartboostWrapper.showCrossInterstitial()V");
}

TEST_F(RuvelAdsTest, NetworkThreeUsesAdMobWhenItIsReady) {
    RuvelAds::_AdServiceID = 3;
    // Otherwise showInterstitial would be swallowed and the last two trace entries would be
    // missing.
    RuvelAds::_isFirstAd = false;
    host.answer(AI, "isInterstitialReady", "()Z", TestHost::boolean(1));
    EXPECT_TRUE(RuvelAds::isInterstitialReady());
    RuvelAds::showInterstitial(false);
    // One readiness query comes from each of the two calls. A yes from AdMob ends the search, so
    // Kidoz is never asked.
    EXPECT_EQ(host.trace(), (Trace{"AdMobInterstitialAdsWrapper.isInterstitialReady()Z",
                                   "AdMobInterstitialAdsWrapper.isInterstitialReady()Z",
                                   "AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 0"}));
}

TEST_F(RuvelAdsTest, NetworkThreeFallsBackOnKidozWhenAdMobHasNoReadinessQuery) {
    RuvelAds::_AdServiceID = 3;
    RuvelAds::_isFirstAd = false;
    // A method that cannot be found counts as not ready and leaves no entry in the trace.
    host.missingMethod(AI, "isInterstitialReady", "()Z");
    host.answer("com/razuroverez/library/KidozInterstitialAdsWrapper", "isInterstitialReady", "()Z",
                TestHost::boolean(1));
    EXPECT_TRUE(RuvelAds::isInterstitialReady());
    RuvelAds::showInterstitial(true);
    // The only query is from isInterstitialReady; showInterstitial goes straight to Kidoz once
    // AdMob fails.
    EXPECT_EQ(host.trace(), (Trace{"KidozInterstitialAdsWrapper.isInterstitialReady()Z",
                                   "KidozInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 1"}));
}

TEST_F(RuvelAdsTest, AVideoWhenThereIsOne) {
    RuvelAds::_isFirstAd = false;
    RuvelAds::_AdServiceID = 1;
    host.answer(VV, "isInterstitialVideoAvailable", "()Z", TestHost::boolean(1));
    RuvelAds::showInterstitialVideo();
    // Network 0 has no separate video query: a ready AdMob interstitial counts as the video and is
    // shown with true, without a second query. Both networks' calls share one trace.
    RuvelAds::_AdServiceID = 0;
    host.answer(AI, "isInterstitialReady", "()Z", TestHost::boolean(1));
    RuvelAds::showInterstitialVideo();
    EXPECT_EQ(host.trace(), (Trace{"VmaxInterstitialVideoWrapper.isInterstitialVideoAvailable()Z",
                                   "VmaxInterstitialVideoWrapper.showInterstitialVideo()V",
                                   "AdMobInterstitialAdsWrapper.isInterstitialReady()Z",
                                   "AdMobInterstitialAdsWrapper.showInterstitialAds(Z)V boolean 1"}));
}

TEST_F(RuvelAdsTest, AHostWithoutAdNetworksAnswersFalseAndTheFlagsStillMove) {
    for (const char* cls :
         {"com/razuroverez/library/AdMobBannerWrapper", AI, "com/razuroverez/library/AdMobTriggeredAdsWrapper",
          "com/razuroverez/library/ChartboostWrapper"})
        host.missingClass(cls);
    RuvelAds::showBanner();
    EXPECT_TRUE(RuvelAds::_allowBanner);
    RuvelAds::hideBanner();
    EXPECT_FALSE(RuvelAds::_allowBanner);
    EXPECT_FALSE(RuvelAds::isInterstitialReady());
    EXPECT_FALSE(RuvelAds::isTriggeredAdsReady());
    // Swallowed as the first request, so the next one is needed to reach the missing class.
    RuvelAds::showInterstitial(false);
    EXPECT_FALSE(RuvelAds::_isFirstAd);
    RuvelAds::showInterstitial(false);
    RuvelAds::showTriggeredAds();
    // Two requests, because only the even one looks for the Chartboost class and so produces the
    // log line checked below.
    RuvelAds::showCrossInterstitial();
    RuvelAds::showCrossInterstitial();
    EXPECT_EQ(RuvelAds::_crossInterstitialCounter, 2);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(
        h->logged("Failed to find static java method. Class name: com/razuroverez/library/ChartboostWrapper, "
                  "method name: showCrossInterstitial, signature: ()V "));
}

}  // namespace
