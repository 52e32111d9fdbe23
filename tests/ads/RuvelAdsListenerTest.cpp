// The ad networks' callbacks, from the test's thread and from host threads.

#include "ads/RuvelAdsListener.h"

#include <atomic>
#include <thread>

#include "ads/AdsFixture.h"
#include "app/Director.h"
#include "scene/Scheduler.h"

using namespace engine;
using namespace engine::host;
using Trace = std::vector<std::string>;

namespace {

using Callback = void (*)(HostEnv*, jclass);

struct Named {
    const char* name;
    Callback callback;
};

const Named kBannerCallbacks[] = {
    {"AdMob loaded", Java_com_razuroverez_library_AdMobBannerWrapper_onBannerLoaded},
    {"AdMob not loaded", Java_com_razuroverez_library_AdMobBannerWrapper_onBannerNotLoaded},
    {"Inmobi loaded", Java_com_razuroverez_library_InmobiBannerAdsWrapper_onBannerLoaded},
    {"Inmobi not loaded", Java_com_razuroverez_library_InmobiBannerAdsWrapper_onBannerNotLoaded},
    {"Kidoz loaded", Java_com_razuroverez_library_KidozBannerWrapper_onBannerLoaded},
    {"Kidoz not loaded", Java_com_razuroverez_library_KidozBannerWrapper_onBannerNotLoaded},
};

const Named kInterstitialCallbacks[] = {
    {"Amazon shown", Java_com_razuroverez_library_AmazonInterstitialAdsWrapper_onAmazonInterstitialShown},
    {"Amazon dismissed", Java_com_razuroverez_library_AmazonInterstitialAdsWrapper_onAmazonInterstitialDismissed},
    {"AdMob shown", Java_com_razuroverez_library_AdMobInterstitialAdsWrapper_onInterstitialShown},
    {"AdMob dismissed", Java_com_razuroverez_library_AdMobInterstitialAdsWrapper_onInterstitialDismissed},
    {"Vmax shown", Java_com_razuroverez_library_VmaxInterstitialWrapper_onInterstitialShown},
    {"Vmax dismissed", Java_com_razuroverez_library_VmaxInterstitialWrapper_onInterstitialDismissed},
    {"Chartboost shown", Java_com_razuroverez_library_ChartboostWrapper_onInterstitialShown},
    {"Chartboost dismissed", Java_com_razuroverez_library_ChartboostWrapper_onInterstitialDismissed},
    {"Inmobi shown", Java_com_razuroverez_library_InmobiInterstitialAdsWrapper_onInterstitialShown},
    {"Inmobi dismissed", Java_com_razuroverez_library_InmobiInterstitialAdsWrapper_onInterstitialDismissed},
    {"Kidoz shown", Java_com_razuroverez_library_KidozInterstitialAdsWrapper_onInterstitialShown},
    {"Kidoz dismissed", Java_com_razuroverez_library_KidozInterstitialAdsWrapper_onInterstitialDismissed},
};

// Fires a callback as a host thread does: from its own thread, with its own environment.
void fireFromHostThread(Callback callback) {
    std::thread([callback] { callback(HostEnv::current(), nullptr); }).join();
}

std::size_t queued() { return Director::getInstance()->getScheduler()->pendingMainThreadFunctions(); }

class RuvelAdsListenerTest : public AdsTest {};

TEST_F(RuvelAdsListenerTest, ALateBannerIsHiddenAgainOnTheMainThread) {
    for (const Named& c : kBannerCallbacks) {
        SCOPED_TRACE(c.name);
        RuvelAds::hideBanner();
        host.clearCalls();

        fireFromHostThread(c.callback);
        EXPECT_TRUE(host.calls().empty());  // nothing happens on the host's thread
        EXPECT_EQ(queued(), 1u);

        h->frames(1);
        auto calls = host.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].brief(), "AdMobBannerWrapper.hideBanner()V");
        EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
        EXPECT_FALSE(RuvelAds::_allowBanner);
    }
}

TEST_F(RuvelAdsListenerTest, ABannerThatMayShowIsLeftAlone) {
    for (const Named& c : kBannerCallbacks) {
        SCOPED_TRACE(c.name);
        RuvelAds::showBanner();
        host.clearCalls();
        fireFromHostThread(c.callback);
        h->frames(1);
        EXPECT_TRUE(host.calls().empty());
        EXPECT_TRUE(RuvelAds::_allowBanner);
    }
}

// The callback arrives while banners are hidden, but the main thread shows one before the
// callback's turn comes: the banner just shown must stay.
TEST_F(RuvelAdsListenerTest, ACallbackCannotHideABannerShownAfterIt) {
    RuvelAds::hideBanner();
    host.clearCalls();
    fireFromHostThread(Java_com_razuroverez_library_AdMobBannerWrapper_onBannerLoaded);
    RuvelAds::showBanner();
    h->frames(1);
    EXPECT_EQ(host.trace(), (Trace{"AdMobBannerWrapper.hideBanner()V", "AdMobBannerWrapper.showBanner()V"}));
    for (const auto& c : host.calls()) EXPECT_EQ(c.thread, std::this_thread::get_id());
    EXPECT_TRUE(RuvelAds::_allowBanner);
}

TEST_F(RuvelAdsListenerTest, InterstitialCallbacksChangeNothing) {
    RuvelAds::hideBanner();
    host.clearCalls();
    for (const Named& c : kInterstitialCallbacks) {
        SCOPED_TRACE(c.name);
        fireFromHostThread(c.callback);
        c.callback(HostEnv::current(), nullptr);
    }
    EXPECT_EQ(queued(), 0u);
    h->frames(1);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_FALSE(RuvelAds::_allowBanner);
    EXPECT_TRUE(RuvelAds::_isFirstAd);
}

// Host threads fire every callback and call the host themselves while the main thread
// shows and hides banners and runs frames. Meant for ThreadSanitizer as much as for the
// checks: once everything has drained, the banner state is the main thread's last word.
TEST_F(RuvelAdsListenerTest, CallbacksFromManyHostThreadsAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::atomic<int> started{0};
    std::atomic<std::size_t> leftRefs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++started;
            HostEnv* env = HostEnv::current();
            for (int i = 0; i < kRounds; ++i) {
                kBannerCallbacks[(t + i) % 6].callback(env, nullptr);
                kInterstitialCallbacks[(t + i) % 12].callback(env, nullptr);
                RuvelAds::isTriggeredAdsReady();  // a host call from this thread
            }
            leftRefs += env->localRefCount();
        });
    }
    while (started < kThreads) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
        if (i % 2)
            RuvelAds::showBanner();
        else
            RuvelAds::hideBanner();
        h->frames(1);
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(leftRefs, 0u);

    RuvelAds::showBanner();
    h->frames(1);  // drains what the threads queued last
    EXPECT_EQ(queued(), 0u);
    EXPECT_TRUE(RuvelAds::_allowBanner);

    std::size_t fromThreads = 0;
    for (const auto& c : host.calls()) {
        if (c.method == "isTriggeredAdsReady") {
            ++fromThreads;
            EXPECT_NE(c.thread, std::this_thread::get_id());
        } else {
            EXPECT_EQ(c.thread, std::this_thread::get_id()) << c.brief();  // banners only move on the main thread
        }
    }
    EXPECT_EQ(fromThreads, static_cast<std::size_t>(kThreads * kRounds));
    EXPECT_EQ(HostEnv::liveLocalRefs(), 0u);
}

}  // namespace
