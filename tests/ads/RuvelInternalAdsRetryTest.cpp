// The retry thread: its rhythm (driven by a hand-moved clock, never by waiting 25 s), its
// stop, and what its looks do to the downloads: one list download after each look that
// follows a failure, nothing otherwise, nothing after the service has been shut down.

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ads/InternalAdsFixture.h"
#include "app/Director.h"
#include "scene/Scheduler.h"

using namespace engine;
using namespace xpromo;

namespace {

// ---------------------------------------------------------------------------------------
// The thread alone

TEST(PeriodicThreadTest, LooksAtOnceThenOncePerPeriodKeepingItsRhythm) {
    auto clock = std::make_shared<ManualClock>();
    std::atomic<int> looks{0};
    PeriodicThread thread([&] { ++looks; }, 25000ms, clock);

    struct Step {
        Millis advanceTo;
        int looks;             // looks made by then
        Millis sleepingUntil;  // where the thread waits next
    };
    const Step steps[] = {
        {0ms, 1, 25000ms},           // the first look comes at once
        {24999ms, 1, 25000ms},       // not a moment early
        {25000ms, 2, 50000ms},
        {50001ms, 3, 75000ms},       // a little late: the rhythm stays
        {130000ms, 4, 150000ms},     // far behind (the machine slept): one look, no burst
        {150000ms, 5, 175000ms},
    };
    for (const Step& s : steps) {
        clock->advanceTo(s.advanceTo);
        ASSERT_TRUE(clock->waitUntilSleepingUntil(s.sleepingUntil)) << s.advanceTo.count();
        EXPECT_EQ(looks.load(), s.looks) << s.advanceTo.count();
    }
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(looks.load(), 5);
    thread.stop();  // twice is fine
}

TEST(PeriodicThreadTest, StopEndsASleepAndTheCallbackNeverRunsAfterIt) {
    // The system clock with a period far longer than any test: stop() must cut the sleep.
    std::atomic<int> looks{0};
    std::promise<void> firstLook;
    auto thread = std::make_unique<PeriodicThread>(
        [&] {
            if (looks++ == 0) firstLook.set_value();
        },
        std::chrono::minutes(10));
    ASSERT_EQ(firstLook.get_future().wait_for(kPatience), std::future_status::ready);
    thread->stop();
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(looks.load(), 1);
    thread.reset();

    // Destroying a running thread stops and joins it as well.
    auto clock = std::make_shared<ManualClock>();
    std::atomic<int> more{0};
    {
        PeriodicThread t([&] { ++more; }, 1000ms, clock);
        ASSERT_TRUE(clock->waitUntilSleepingUntil(1000ms));
    }
    clock->advanceTo(5000ms);
    EXPECT_EQ(more.load(), 1);
}

TEST(PeriodicThreadTest, TheSystemClockReturnsAtOnceWhenStopIsAlreadyAsked) {
    auto clock = PeriodicThread::systemClock();
    std::atomic<bool> stop{true};
    clock->sleepUntil(clock->now() + std::chrono::hours(1), stop);  // would hang if it waited
    stop = false;
    const Millis before = clock->now();
    clock->sleepUntil(before - 1ms, stop);  // a deadline in the past: no wait either
    EXPECT_GE(clock->now(), before);
}

// ---------------------------------------------------------------------------------------
// The thread in the service

class InternalAdsRetryTest : public InternalAdsTest {
protected:
    InternalAdsRetryTest() {
        pointAtServer();
        RuvelInternalAds::retryClock = clock;
    }
    // Moves the clock and waits until the thread has made its look and sleeps again.
    void lookAt(Millis t) {
        clock->advanceTo(t);
        ASSERT_TRUE(clock->waitUntilSleepingUntil(t + 25000ms)) << t.count();
    }
    // The retry thread makes its first look at once, but on its own thread: until it has,
    // a failure could still be seen by it and start a download the test never asked for.
    void init() {
        RuvelInternalAds::init();
        ASSERT_TRUE(clock->waitUntilSleepingUntil(Millis(RuvelInternalAds::kRetryPeriodMs)));
    }
    static std::size_t queued() { return Director::getInstance()->getScheduler()->pendingMainThreadFunctions(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(InternalAdsRetryTest, WithoutTheServiceTheListIsAskedAtLaunchAndAfterEachLookThatFollowsAFailure) {
    server.serve(listPath(), "down", 500, "text/plain");
    RuvelInternalAds::init();
    // The first look came at once, before any download could report: it found nothing.
    ASSERT_TRUE(clock->waitUntilSleepingUntil(25000ms));
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);

    ASSERT_TRUE(pumpUntil([] { return idle() && RuvelInternalAds::_isFailedDownload; }));
    EXPECT_EQ(server.hits(listPath()), 1u);

    clock->advanceTo(24999ms);  // not yet
    ASSERT_EQ(clock->sleepingUntil(), Millis(25000));
    EXPECT_TRUE(RuvelInternalAds::_isFailedDownload);

    for (int k = 1; k <= 3; ++k) {
        lookAt(Millis(25000 * k));
        EXPECT_FALSE(RuvelInternalAds::_isFailedDownload) << k;  // cleared by the look
        ASSERT_TRUE(pumpUntil([&] { return idle() && server.hits(listPath()) == 1u + k; })) << k;
        ASSERT_TRUE(pumpUntil([] { return RuvelInternalAds::_isFailedDownload.load(); })) << k;
    }

    // The service is back: the next look brings the list, and later looks ask for nothing.
    server.serve(listPath(), "{\"ads\":[{\"id_unit\":1}]}", 200, "application/json");
    lookAt(100000ms);
    ASSERT_TRUE(pumpUntil([] { return idle() && !RuvelInternalAds::adsVector.empty(); }));
    EXPECT_EQ(server.hits(listPath()), 5u);
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);
    lookAt(125000ms);
    lookAt(150000ms);
    EXPECT_EQ(queued(), 0u);
    EXPECT_TRUE(idle());
    h->frames(3);
    EXPECT_EQ(server.hits(listPath()), 5u);
}

TEST_F(InternalAdsRetryTest, APictureFailureAndAListFailureBeforeOneLookBringOneListDownload) {
    server.serve(listPath(), listOf({{1, server.url("/p/missing.png")}}), 200, "application/json");
    server.serve("/p/missing.png", "no", 404, "text/plain");
    RuvelInternalAds::init();
    ASSERT_TRUE(clock->waitUntilSleepingUntil(25000ms));
    ASSERT_TRUE(pumpUntil([this] { return idle() && server.hits("/p/missing.png") == 1; }));
    EXPECT_TRUE(RuvelInternalAds::_isFailedDownload);

    server.serve(listPath(), "down", 503, "text/plain");
    RuvelInternalAds::downloadAds();
    ASSERT_TRUE(pumpUntil([this] { return idle() && server.hits(listPath()) == 2; }));
    EXPECT_TRUE(RuvelInternalAds::_isFailedDownload);

    lookAt(25000ms);
    EXPECT_EQ(queued(), 1u);
    ASSERT_TRUE(pumpUntil([this] { return idle() && server.hits(listPath()) == 3; }));
    h->frames(3);
    EXPECT_EQ(server.hits(listPath()), 3u);
}

TEST_F(InternalAdsRetryTest, ALookQueuedBeforeShutdownStartsNothingAfterIt) {
    server.serve(listPath(), "down", 500, "text/plain");
    init();
    ASSERT_TRUE(pumpUntil([] { return idle() && RuvelInternalAds::_isFailedDownload; }));
    lookAt(25000ms);
    EXPECT_EQ(queued(), 1u);

    RuvelInternalAds::shutdown();
    EXPECT_FALSE(RuvelInternalAds::isRetryThreadRunning());
    h->frames(3);
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(server.hits(listPath()), 1u);
    for (const auto& downloader : RuvelInternalAds::_downloader) EXPECT_EQ(downloader, nullptr);

    // The clock moving on wakes no thread.
    clock->advanceTo(100000ms);
    EXPECT_EQ(clock->sleepingUntil(), std::nullopt);
}

TEST_F(InternalAdsRetryTest, ALookTouchesOnlyTheFlag) {
    RuvelInternalAds::downloadFailScheduler([] {}, 25000);
    ASSERT_TRUE(clock->waitUntilSleepingUntil(25000ms));

    // From a thread of its own, as the retry thread does.
    auto lookFromAnotherThread = [] { std::thread([] { RuvelInternalAds::retryDownload(); }).join(); };
    lookFromAnotherThread();
    EXPECT_EQ(queued(), 0u);

    RuvelInternalAds::_isFailedDownload = true;
    lookFromAnotherThread();
    EXPECT_FALSE(RuvelInternalAds::_isFailedDownload);
    EXPECT_EQ(queued(), 1u);
    EXPECT_TRUE(idle());
    for (const auto& downloader : RuvelInternalAds::_downloader) EXPECT_EQ(downloader, nullptr);
    lookFromAnotherThread();
    EXPECT_EQ(queued(), 1u);  // one failure, one list download
}

TEST_F(InternalAdsRetryTest, TheServiceLooksEveryTwentyFiveSeconds) {
    RuvelInternalAds::init();
    ASSERT_TRUE(clock->waitUntilSleepingUntil(Millis(RuvelInternalAds::kRetryPeriodMs)));
    EXPECT_EQ(RuvelInternalAds::kRetryPeriodMs, 25000u);
}

}  // namespace
