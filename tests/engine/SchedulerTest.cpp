// The scheduler: interval timers, per-frame updates, pausing with the node's life
// cycle, and functions handed to the main thread.

#include <gtest/gtest.h>

#include "support/RunningScene.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Director.h"
#include "scene/ActionInstant.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"

using namespace engine;

namespace {

// Drives a running scene one numbered frame at a time and checks on which frames callbacks run.
// Callbacks append the current frame number to vectors, so an expected list such as {3, 5, 7} pins
// both the timing and the number of calls. Frame numbers run on across successive frames() calls
// within a test, and a timer or update scheduled before frame 1 spends that frame starting its
// clock, so its earliest call is on frame 2. The last tests post functions from worker threads and
// check that they run inside frame(), in each thread's posting order.
constexpr float kFrame = 1.f / 60.f;

// Records the frames of its per-frame updates.
class Ticker : public Node {
public:
    // The caller gets an autoreleased pointer, so the node must be added to a parent or held in a
    // RefPtr to outlive the pool.
    static Ticker* create() {
        auto* t = new Ticker();
        t->init();
        t->autorelease();
        return t;
    }
    void update(float dt) override {
        frames.push_back(*clock);
        dts.push_back(dt);
    }
    // Must point at the frame counter before the first update, which dereferences it unchecked.
    const int* clock = nullptr;
    std::vector<int> frames;
    std::vector<float> dts;
};

class SchedulerTest : public testsupport::RunningSceneTest {
protected:
    // A callback that records the frame it runs in.
    Scheduler::Callback recorder(std::vector<int>& into) {
        // The vector is captured by reference, so it has to outlive every frame in which the timer
        // can still fire.
        return [this, &into](float) { into.push_back(frameNo); };
    }
    static Scheduler& scheduler() { return *Director::getInstance()->getScheduler(); }
};

using Frames = std::vector<int>;

// ---------------------------------------------------------------- interval timers

struct TimerCase {
    const char* name;
    float dt;
    float interval;
    // Calls after the first: a finite timer makes repeat + 1 calls in all.
    unsigned repeat;
    // Stands in for the first interval instead of adding to it: with delay 0.5, interval 0.2 and
    // 0.1 s frames, the calls come on frames 6 and 8, five steps and then two.
    float delay;
    // For finite timers this runs well past the last expected call, so a surplus call would show
    // up in the list.
    int frames;
    // One frame may appear several times. With 0.25 s frames and a 0.1 s interval, frame 2 makes
    // two calls and carries 0.05 s over, frame 3 then has 0.3 s for three calls, and frame 4 has
    // 0.25 s for two.
    Frames expected;  // frames of the calls, one entry per call
};

// Frame 1 is the first the timer sees: its time starts there.
const TimerCase kTimerCases[] = {
    {"EveryHalfSecondAt60fps", kFrame, 0.5f, Scheduler::REPEAT_FOREVER, 0.f, 100, {31, 61, 91}},
    {"RepeatCountsCallsAfterTheFirst", 0.05f, 0.1f, 2, 0.f, 20, {3, 5, 7}},
    {"DelayThenInterval", 0.1f, 0.2f, 1, 0.5f, 20, {6, 8}},
    {"OnceAfterADelay", 0.1f, 0.f, 0, 0.3f, 20, {4}},
    {"ZeroIntervalIsEveryFrame", kFrame, 0.f, Scheduler::REPEAT_FOREVER, 0.f, 5, {2, 3, 4, 5}},
    {"LongFramesCatchUp", 0.25f, 0.1f, Scheduler::REPEAT_FOREVER, 0.f, 4, {2, 2, 3, 3, 3, 4, 4}},
};

class TimerTest : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTest, CallsOnTheExpectedFrames) {
    const TimerCase& c = GetParam();
    Frames calls;
    node->schedule(recorder(calls), c.interval, c.repeat, c.delay, "timer");
    frames(c.frames, c.dt);
    EXPECT_EQ(calls, c.expected);
    // A finite timer drops its own key after its last call, while an endless one stays registered.
    EXPECT_EQ(node->isScheduled("timer"), c.repeat == Scheduler::REPEAT_FOREVER);
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scheduler, TimerTest, ::testing::ValuesIn(kTimerCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SchedulerTest, ScheduleOnceFiresOnceAfterItsDelay) {
    Frames calls;
    node->scheduleOnce(recorder(calls), 0.05f, "once");
    frames(20);
    EXPECT_EQ(calls, Frames{4});
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, TimerUnscheduledInItsOwnCallbackStopsAtOnce) {
    int calls = 0;
    // Half-second frames would make five calls in frame 2; the second call unschedules.
    node->schedule(
        [&](float) {
            // The three catch-up calls still due in this frame must be dropped too, not just those
            // of later frames.
            if (++calls == 2) node->unschedule("tick");
        },
        0.1f, "tick");
    frames(4, 0.5f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyChangesOnlyItsInterval) {
    Frames first, second;
    node->schedule(recorder(first), 1.f, "k");
    frames(61);
    ASSERT_EQ(first, Frames{61});
    // The new interval counts from the call on frame 61: 0.1 s is six frames, giving 67 and 73.
    // The second callback is discarded and the first keeps running.
    node->schedule(recorder(second), 0.1f, "k");
    frames(12);
    EXPECT_EQ(first, (Frames{61, 67, 73}));
    EXPECT_TRUE(second.empty());
}

TEST_F(SchedulerTest, TimerMayChangeItsOwnIntervalFromItsCallback) {
    Frames calls;
    node->schedule(
        [&](float) {
            calls.push_back(frameNo);
            // The empty function is ignored because the key exists; only the interval changes,
            // from three frames to six, so calls follow on 10 and 16.
            node->schedule([](float) {}, 0.1f, "k");
        },
        0.05f, "k");
    frames(20);
    EXPECT_EQ(calls, (Frames{4, 10, 16}));
}

TEST_F(SchedulerTest, TimerScheduledFromACallbackStartsCountingNextFrame) {
    Frames inner;
    node->scheduleOnce([&](float) { node->schedule(recorder(inner), 0.05f, "inner"); }, 0.05f, "outer");
    frames(12);
    // The outer call is on frame 4; frame 5 is the first the inner timer sees.
    EXPECT_EQ(inner, (Frames{8, 11}));
}

// ---------------------------------------------------------------- per-frame updates

TEST_F(SchedulerTest, ScheduleUpdateCallsUpdateEveryFrameFromTheNextOne) {
    Ticker* ticker = Ticker::create();
    ticker->clock = &frameNo;
    scene->addChild(ticker);
    ticker->scheduleUpdate();
    ticker->scheduleUpdate();  // no second registration
    frames(4, 0.25f);
    EXPECT_EQ(ticker->frames, (Frames{2, 3, 4}));
    EXPECT_EQ(ticker->dts, (std::vector<float>{0.25f, 0.25f, 0.25f}));
    ticker->unscheduleUpdate();
    frames(3);
    EXPECT_EQ(ticker->frames.size(), 3u);
}

TEST_F(SchedulerTest, AFrameRunsActionsThenUpdatesThenTimersThenQueuedFunctions) {
    std::vector<std::string> order;
    Ticker* ticker = Ticker::create();
    ticker->clock = &frameNo;
    scene->addChild(ticker);
    ticker->scheduleUpdate();
    ticker->schedule([&](float) { order.push_back(ticker->frames.empty() ? "timer before update" : "timer"); }, 0.f,
                     "timer");
    // Uses up the starting frame, so that on the next one the update and the timer are both due
    // along with the action and the queued function.
    frame();
    ticker->frames.clear();
    ticker->runAction(CallFunc::create([&] {
        order.push_back("action");
        // An empty list here proves the action ran before this frame's update; the timer makes the
        // opposite check through the text it records.
        EXPECT_TRUE(ticker->frames.empty());
    }));
    scheduler().performFunctionInMainThread([&] { order.push_back("queued"); });
    frame();
    EXPECT_EQ(ticker->frames, Frames{2});
    EXPECT_EQ(order, (std::vector<std::string>{"action", "timer", "queued"}));
}

// ---------------------------------------------------------------- life cycle

TEST_F(SchedulerTest, LeavingTheTreePausesTimersAndUpdatesAndReenteringResumesThem) {
    Frames calls;
    // The RefPtr keeps the node alive while it has no parent.
    RefPtr<Ticker> ticker(Ticker::create());
    ticker->clock = &frameNo;
    scene->addChild(ticker.get());
    ticker->schedule(recorder(calls), 0.1f, "tick");
    ticker->scheduleUpdate();
    frames(4, 0.05f);  // a call on frame 3, and 0.05 s towards the next
    // Passing false keeps the timer and update registered but paused.
    ticker->removeFromParentAndCleanup(false);
    frames(6, 0.05f);
    EXPECT_EQ(calls, Frames{3});
    EXPECT_EQ(ticker->frames, (Frames{2, 3, 4}));
    EXPECT_TRUE(ticker->isScheduled("tick"));
    scene->addChild(ticker.get());
    frames(3, 0.05f);
    // The 0.05 s gathered before removal survives the pause, so one more 0.05 s frame completes
    // the interval on frame 11. Time spent outside the tree counts for nothing.
    EXPECT_EQ(calls, (Frames{3, 11, 13}));
    EXPECT_EQ(ticker->frames, (Frames{2, 3, 4, 11, 12, 13}));
}

TEST_F(SchedulerTest, NodeScheduledBeforeEnteringStartsOnEnter) {
    Frames calls;
    RefPtr<Node> later(Node::create());
    later->schedule(recorder(calls), 0.05f, "tick");
    frames(10);
    EXPECT_TRUE(calls.empty());
    scene->addChild(later.get());
    frames(4);
    // Frame 11 is the first it sees.
    EXPECT_EQ(calls, Frames{14});
}

TEST_F(SchedulerTest, UnscheduleAllCallbacksStopsOnlyThatNode) {
    Ticker* ticker = Ticker::create();
    ticker->clock = &frameNo;
    scene->addChild(ticker);
    Frames a, b, other;
    ticker->schedule(recorder(a), 0.f, "a");
    ticker->schedule(recorder(b), 0.05f, "b");
    ticker->scheduleUpdate();
    node->schedule(recorder(other), 0.f, "other");
    frames(2);
    ticker->unscheduleAllCallbacks();
    EXPECT_FALSE(ticker->isScheduled("a"));
    EXPECT_FALSE(ticker->isScheduled("b"));
    frames(5);
    EXPECT_EQ(a, Frames{2});
    // Its first call would have come on frame 4, after the unscheduling.
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(ticker->frames, Frames{2});
    EXPECT_EQ(other, (Frames{2, 3, 4, 5, 6, 7}));
}

TEST_F(SchedulerTest, CleanupOnRemovalUnschedulesAndFreesTheNode) {
    // Taken before the node exists, so an equal count at the end means nothing still holds it.
    const std::size_t before = Ref::liveCount();
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule([&](float) { ++calls; }, 0.f, "tick");
    n->scheduleUpdate();
    frames(3);
    n->removeFromParent();
    frames(3);
    // Calls came on frames 2 and 3, and none after the removal.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Ref::liveCount(), before);
}

// ---------------------------------------------------------------- main-thread queue

TEST_F(SchedulerTest, FunctionsFromSeveralThreadsRunOnTheNextFrameInOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::pair<int, int>> ran;  // touched on the main thread only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                scheduler().performFunctionInMainThread([&ran, t, i] { ran.emplace_back(t, i); });
        });
    for (auto& th : threads) th.join();
    // Posting only queues; nothing runs until a frame does, even with all the posting threads
    // finished.
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(scheduler().pendingMainThreadFunctions(), std::size_t{kThreads * kEach});

    frame();
    ASSERT_EQ(ran.size(), std::size_t{kThreads * kEach});
    std::vector<int> next(kThreads, 0);
    // Threads may interleave in any way, so the order is checked per thread: next[t] is the index
    // expected from thread t.
    for (auto [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t;
    EXPECT_EQ(scheduler().pendingMainThreadFunctions(), 0u);
}

TEST_F(SchedulerTest, FunctionsPostedWhileFramesRunAreAllRunInOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    std::vector<std::pair<int, int>> ran;
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++started;
            for (int i = 0; i < kEach; ++i)
                scheduler().performFunctionInMainThread([&ran, t, i] { ran.emplace_back(t, i); });
        });
    while (started < kThreads) std::this_thread::yield();
    // Reading ran without a lock works because only frame(), on this thread, appends to it. The
    // loop limit turns a lost function into a failed count instead of a hang.
    for (int loops = 0; ran.size() < std::size_t{kThreads * kEach} && loops < 1000000; ++loops) frame();
    // Joining comes before any ASSERT that could return early, since destroying a joinable thread
    // ends the program and the workers use these locals by reference.
    for (auto& th : threads) th.join();
    frame();
    ASSERT_EQ(ran.size(), std::size_t{kThreads * kEach});
    std::vector<int> next(kThreads, 0);
    // ASSERT stops at the first mismatch, as one missing entry would put all later ones from that
    // thread out of step.
    for (auto [t, i] : ran) ASSERT_EQ(i, next[t]++) << "thread " << t;
}

TEST_F(SchedulerTest, FunctionQueuedByAQueuedFunctionWaitsForTheNextFrame) {
    Frames ran;
    scheduler().performFunctionInMainThread([&] {
        ran.push_back(frameNo);
        // Posted while the queue is being run, yet it must not join the current batch; otherwise a
        // function that requeues itself would keep the frame from ending.
        scheduler().performFunctionInMainThread([&] { ran.push_back(frameNo); });
    });
    frame();
    EXPECT_EQ(ran, Frames{1});
    frame();
    EXPECT_EQ(ran, (Frames{1, 2}));
}

}  // namespace
