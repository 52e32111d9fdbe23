// The worker pool: every part once, on the caller and the helpers together, threads
// started only when a job needs them and joined when the pool ends, callers on several
// threads taking turns.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/WorkerPool.h"
#include "support/WaitFor.h"

using namespace engine;

namespace {

TEST(WorkerPool, RunsEveryPartOnceWhateverTheCountAgainstTheHelpers) {
    WorkerPool pool(3);
    for (int parts : {0, 1, 2, 3, 4, 5, 8, 64}) {
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(parts));
        for (int round = 0; round < 20; ++round)
            pool.run(parts, [&calls](int i) { calls[static_cast<std::size_t>(i)].fetch_add(1); });
        for (int i = 0; i < parts; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)].load(), 20) << parts << " parts";
    }
}

TEST(WorkerPool, HelpersTakePartsBesideTheCaller) {
    WorkerPool pool(2);
    // Each part waits for the other to have started: only two threads at once finish.
    std::atomic<int> started{0};
    std::set<std::thread::id> threads;
    std::mutex threadsMutex;
    bool bothRanTogether = true;
    pool.run(2, [&](int) {
        started.fetch_add(1);
        const bool together = testsupport::waitFor([&] { return started.load() == 2; });
        std::lock_guard<std::mutex> lock(threadsMutex);
        bothRanTogether = bothRanTogether && together;
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_TRUE(bothRanTogether);
    EXPECT_EQ(threads.size(), 2u);
}

TEST(WorkerPool, StartsThreadsOnlyForAJobOfSeveralPartsAndNoneWithoutHelpers) {
    WorkerPool pool(3);
    EXPECT_EQ(pool.threadsStarted(), 0);
    pool.run(1, [](int) {});
    EXPECT_EQ(pool.threadsStarted(), 0);
    pool.run(4, [](int) {});
    EXPECT_EQ(pool.threadsStarted(), 3);

    WorkerPool alone(0);
    const std::thread::id caller = std::this_thread::get_id();
    int onCaller = 0;
    alone.run(6, [&](int) { onCaller += std::this_thread::get_id() == caller; });
    EXPECT_EQ(onCaller, 6);
    EXPECT_EQ(alone.threadsStarted(), 0);
    EXPECT_GE(WorkerPool::defaultHelpers(), 0);
    EXPECT_LE(WorkerPool::defaultHelpers(), 5);
}

TEST(WorkerPool, EndsCleanlyIdleBusyOrNeverStarted) {
    for (int round = 0; round < 20; ++round) {
        auto pool = std::make_unique<WorkerPool>(3);
        std::atomic<int> sum{0};
        if (round % 3 != 0) pool->run(3 + round, [&sum](int i) { sum.fetch_add(i); });
        const int parts = round % 3 != 0 ? 3 + round : 0;
        EXPECT_EQ(sum.load(), parts * (parts - 1) / 2);
        pool.reset();  // joins its helpers, asleep or never started
    }
}

TEST(WorkerPool, CallersOnSeveralThreadsTakeTurns) {
    WorkerPool pool(2);
    std::vector<int> counts(2, 0);  // each caller's own: written only by its job's parts, one at a time
    std::atomic<int> inJob[2] = {0, 0};
    std::atomic<bool> overlapped{false};
    auto caller = [&](int who) {
        for (int round = 0; round < 200; ++round) {
            std::atomic<int> done{0};
            pool.run(4, [&](int) {
                if (inJob[1 - who].load() != 0) overlapped = true;
                inJob[who].fetch_add(1);
                done.fetch_add(1);
                inJob[who].fetch_sub(1);
            });
            counts[static_cast<std::size_t>(who)] += done.load();
        }
    };
    std::thread other(caller, 1);
    caller(0);
    other.join();
    EXPECT_EQ(counts[0], 800);
    EXPECT_EQ(counts[1], 800);
    EXPECT_FALSE(overlapped.load());
}

}  // namespace
