// Interval, instant and eased actions driven through the director's frame loop.

#include <gtest/gtest.h>

#include "support/RunningScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/Director.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/ActionManager.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

// A running scene with one running node; frame() is one mainLoop, counted from 1.
class ActionTest : public testsupport::RunningSceneTest {
protected:
    // Appends "name@frame" to the log when run.
    CallFunc* mark(const std::string& name) {
        // The name is copied into the callback, but frameNo is read when it runs, so the entry
        // tells the frame of the call and not that of the creation.
        return CallFunc::create([this, name] { log.push_back(name + "@" + std::to_string(frameNo)); });
    }

    std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- single actions

struct PropertyCase {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<FiniteTimeAction*()> make;  // one second long
    std::function<std::vector<float>(const Node*)> read;
    std::vector<float> half;  // at t = 0.5, within 1e-3
    std::vector<float> end;   // bit-exact
};

// The readers return a list of floats, so properties of one, two or three components go through
// the same comparison.
std::vector<float> position(const Node* n) { return {n->getPositionX(), n->getPositionY()}; }
std::vector<float> scale(const Node* n) { return {n->getScaleX(), n->getScaleY()}; }
std::vector<float> rotation(const Node* n) { return {n->getRotation()}; }
std::vector<float> opacity(const Node* n) { return {static_cast<float>(n->getOpacity())}; }
std::vector<float> color(const Node* n) {
    const Color3B& c = n->getColor();
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

// Start and end values are chosen so that start + (end - start) * 1 does not round to end.
const PropertyCase kPropertyCases[] = {
    {"MoveTo", [](Node* n) { n->setPosition(10.1f, 0.7f); },
     [] { return MoveTo::create(1.f, Vec2(0.3f, 0.1f)); }, position, {5.2f, 0.4f}, {0.3f, 0.1f}},
    {"MoveBy", [](Node* n) { n->setPosition(614.4f, 10.f); },
     [] { return MoveBy::create(1.f, Vec2(-1228.8f, 0.3f)); }, position, {0.f, 10.15f},
     {614.4f + -1228.8f, 10.f + 0.3f}},
    {"ScaleToUniform", [](Node* n) { n->setScale(1.7f); }, [] { return ScaleTo::create(1.f, 0.3f); }, scale,
     {1.f, 1.f}, {0.3f, 0.3f}},
    {"ScaleToPerAxis", [](Node* n) { n->setScale(1.7f, 1.f); }, [] { return ScaleTo::create(1.f, 0.3f, 2.f); },
     scale, {1.f, 1.5f}, {0.3f, 2.f}},
    {"ScaleBy", [](Node* n) { n->setScale(0.5f); }, [] { return ScaleBy::create(1.f, 3.f); }, scale, {1.f, 1.f},
     {1.5f, 1.5f}},
    {"RotateTo", [](Node* n) { n->setRotation(10.1f); }, [] { return RotateTo::create(1.f, 0.3f); }, rotation,
     {5.2f}, {0.3f}},
    {"RotateBy", [](Node* n) { n->setRotation(10.1f); }, [] { return RotateBy::create(1.f, 33.3f); }, rotation,
     {26.75f}, {10.1f + 33.3f}},
    {"FadeTo", [](Node* n) { n->setOpacity(200); }, [] { return FadeTo::create(1.f, 10); }, opacity, {105.f},
     {10.f}},
    {"FadeIn", [](Node* n) { n->setOpacity(1); }, [] { return FadeIn::create(1.f); }, opacity, {128.f}, {255.f}},
    {"FadeOut", [](Node* n) { n->setOpacity(254); }, [] { return FadeOut::create(1.f); }, opacity, {127.f},
     {0.f}},
    {"TintTo", [](Node* n) { n->setColor(Color3B::WHITE); }, [] { return TintTo::create(1.f, 1, 101, 255); },
     color, {128.f, 178.f, 255.f}, {1.f, 101.f, 255.f}},
    // One jump: the hop peaks at half time.
    {"JumpTo", [](Node* n) { n->setPosition(10.1f, 0.7f); },
     [] { return JumpTo::create(1.f, Vec2(0.3f, 0.1f), 50.f, 1); }, position, {5.2f, 50.4f}, {0.3f, 0.1f}},
    // Two jumps: half time is the ground between them.
    {"JumpBy", [](Node* n) { n->setPosition(0.3f, 0.4f); },
     [] { return JumpBy::create(1.f, Vec2(10.1f, 20.2f), 30.f, 2); }, position, {5.35f, 10.5f},
     {0.3f + 10.1f, 0.4f + 20.2f}},
};

class PropertyActionTest : public ActionTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(PropertyActionTest, PassesHalfwayAndEndsExactlyOnItsEndValue) {
    const PropertyCase& c = GetParam();
    c.prepare(node);
    node->runAction(c.make());
    frames(31);  // frame 1 is t = 0, frame 31 is t = 0.5
    std::vector<float> half = c.read(node);
    ASSERT_EQ(half.size(), c.half.size());
    for (std::size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], c.half[i], 1e-3f) << "component " << i;

    // This reaches frame 60, which is t = 59/60, so the action must still be running. Frame 61 is
    // t = 1, where the end value has to match without tolerance.
    frames(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "done a frame early";
    frame();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(c.read(node), c.end);
}

INSTANTIATE_TEST_SUITE_P(Actions, PropertyActionTest, ::testing::ValuesIn(kPropertyCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Each of the two jumps lasts 0.5 s. At t = 0.25 the first is halfway, where the parabola 4 * 40 *
// 0.5 * 0.5 gives the full height of 40, while x follows the total time and stands at 25.
TEST_F(ActionTest, JumpHopsFollowTheParabolaOfEachJump) {
    node->setPosition(0.f, 0.f);
    node->runAction(JumpBy::create(1.f, Vec2(100.f, 0.f), 40.f, 2));
    frames(16);  // t = 0.25: the top of the first jump
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 40.f, 1e-3f);
    frames(15);  // t = 0.5: between the jumps
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3f);
    frames(15);  // t = 0.75: the top of the second
    EXPECT_NEAR(node->getPositionX(), 75.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 40.f, 1e-3f);
}

TEST_F(ActionTest, InstantActionsApplyOnTheirFirstStep) {
    Node* seen = nullptr;
    node->setVisible(true);
    // Instants take no time, so the three of them run in order within a single frame. The last one
    // is handed the node the sequence runs on.
    node->runAction(Sequence::create(Place::create(Vec2(3.f, 4.f)), Hide::create(),
                                     CallFuncN::create([&](Node* n) { seen = n; })));
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(3.f, 4.f));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(seen, node);

    // The order shows in the result: shown, hidden, shown again. The single toggle after it starts
    // from visible.
    node->runAction(Sequence::create(Show::create(), ToggleVisibility::create(), ToggleVisibility::create()));
    frame();
    EXPECT_TRUE(node->isVisible());
    node->runAction(ToggleVisibility::create());
    frame();
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionTest, BadArgumentsGiveNull) {
    // Shared by several rows as a valid argument, so that the null they give can come from the bad
    // one alone.
    auto* move = MoveBy::create(1.f, Vec2(1.f, 0.f));
    const std::pair<const char*, std::function<Action*()>> cases[] = {
        {"NaN duration", [] { return MoveTo::create(NAN, Vec2()); }},
        {"infinite duration", [] { return DelayTime::create(INFINITY); }},
        {"negative jumps", [] { return JumpBy::create(1.f, Vec2(), 10.f, -1); }},
        {"null sequence step", [&] { return Sequence::create(move, nullptr); }},
        {"null spawn part", [&] { return Spawn::create({nullptr, move}); }},
        {"null repeated", [] { return Repeat::create(nullptr, 2); }},
        {"null repeated forever", [] { return RepeatForever::create(nullptr); }},
        {"empty function", [] { return CallFunc::create(nullptr); }},
        {"null eased", [] { return EaseSineOut::create(nullptr); }},
        {"zero elastic period", [&] { return EaseElasticOut::create(move, 0.f); }},
        {"zero rate", [&] { return EaseIn::create(move, 0.f); }},
        {"negative rate", [&] { return EaseOut::create(move, -2.f); }},
    };
    for (const auto& [name, make] : cases) EXPECT_EQ(make(), nullptr) << name;

    // A negative duration is not refused like NaN or infinity but becomes 0.
    auto* negative = DelayTime::create(-1.f);
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->getDuration(), 0.f);
}

// ---------------------------------------------------------------- relative actions

TEST_F(ActionTest, ConcurrentRelativeActionsAddUp) {
    node->setPosition(10.f, 20.f);
    // Relative actions add their progress since the last step to wherever the node is, so their
    // effects sum up whatever the order.
    node->runAction(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    node->runAction(MoveBy::create(0.5f, Vec2(100.f, -50.f)));
    node->runAction(JumpBy::create(1.f, Vec2(0.f, 0.f), 40.f, 1));
    node->runAction(RotateBy::create(1.f, 30.f));
    node->runAction(RotateBy::create(1.f, 60.f));
    frames(31);  // t = 0.5: the short move is done, the jump at its top
    // From x = 10: half of the first move gives 50 and the finished second one 100. From y = 20:
    // the short move takes 50 away and the jump, at its top, adds 40. The rotation is 15 + 30.
    EXPECT_NEAR(node->getPositionX(), 10.f + 50.f + 100.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 20.f - 50.f + 40.f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 45.f, 1e-3f);
    frames(30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // The jump is back on the ground and contributes nothing to the end position: x is 10 + 100 +
    // 100 and y is 20 - 50.
    EXPECT_NEAR(node->getPositionX(), 210.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), -30.f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 90.f, 1e-3f);
}

TEST_F(ActionTest, PlacementDuringAMoveByIsKept) {
    node->setPosition(0.f, 0.f);
    node->runAction(MoveBy::create(1.f, Vec2(100.f, 10.f)));
    frames(31);
    // The move has added (50, 5) by now. What is left of it, another (50, 5), goes on top of the
    // new place and ends at (1050, 0).
    node->setPosition(1000.f, -5.f);  // as a MoveTo or a drag would
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 1050.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3f);
}

TEST_F(ActionTest, PlaceInsideASpawnIsKeptByTheMoveBesideIt) {
    node->setPosition(0.f, 0.f);
    node->runAction(Spawn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)),
                                  Sequence::create(DelayTime::create(0.5f), Place::create(Vec2(1000.f, 0.f)))));
    // Frame 31 puts the node at x = 1000; the move beside it has half its way left and adds 50
    // over the remaining 30 frames.
    frames(61);
    EXPECT_NEAR(node->getPositionX(), 1050.f, 1e-3f);
}

// ---------------------------------------------------------------- Sequence

TEST_F(ActionTest, DelayThenCallFiresAfterTheDelayCountedFromTheFirstStep) {
    node->runAction(Sequence::create(DelayTime::create(0.5f), mark("fired")));
    frames(40);
    // Frame 1 is time 0, frame 31 is 30 frames = 0.5 s later.
    EXPECT_EQ(log, Strings{"fired@31"});
}

TEST_F(ActionTest, SequenceRunsStepsInOrderAndInstantsJoinTheFrameTheirPredecessorEnds) {
    // 0.1 s is six frames, so the first delay ends on frame 7, and b and c run in that same frame.
    // Three more frames, 0.05 s, bring d and e on frame 10, where the sequence ends.
    node->runAction(Sequence::create(mark("a"), DelayTime::create(0.1f), mark("b"), mark("c"),
                                     DelayTime::create(0.05f), mark("d"), mark("e")));
    frames(9);
    EXPECT_EQ(log, (Strings{"a@1", "b@7", "c@7"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_EQ(log, (Strings{"a@1", "b@7", "c@7", "d@10", "e@10"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SequenceHandsLeftoverTimeToTheNextStep) {
    node->setPosition(0.f, 0.f);
    node->runAction(Sequence::create(MoveBy::create(0.25f, Vec2(100.f, 0.f)), MoveBy::create(0.25f, Vec2(0.f, 100.f))));
    frames(4, 0.1f);  // 0.3 s: the first move done 0.05 s ago
    // The first move ended inside a frame and still lands on its exact end value. The 0.05 s left
    // over are a fifth of the second move, hence y = 20.
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_NEAR(node->getPositionY(), 20.f, 1e-3f);
    frames(2, 0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(100.f, 100.f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NestedSequencesKeepOrderAcrossTheirBoundaries) {
    auto* inner = Sequence::create(mark("i1"), DelayTime::create(0.05f), mark("i2"));
    node->runAction(Sequence::create(mark("o1"), inner, mark("o2"), DelayTime::create(0.05f), mark("o3")));
    frames(8);
    // The inner delay ends on frame 4, and o2 follows in that frame because leaving the inner
    // sequence costs no time. The outer delay takes three more frames.
    EXPECT_EQ(log, (Strings{"o1@1", "i1@1", "i2@4", "o2@4", "o3@7"}));
}

TEST_F(ActionTest, LongSequenceBoundariesStayOnTheirFrames) {
    // Ten minutes of one-second ticks, on frames that add up exactly: a float fraction
    // of the 600 s total would put some of them a frame late.
    std::vector<FiniteTimeAction*> steps;
    int ticks = 0;
    for (int i = 0; i < 600; ++i) {
        steps.push_back(DelayTime::create(1.f));
        steps.push_back(CallFunc::create([&] { ++ticks; }));
    }
    node->runAction(Sequence::create(steps));
    for (int second = 1; second <= 600; ++second) {
        // 1/64 s has an exact binary form, so 64 frames are one second without rounding. The first
        // second needs a frame more, as the first step is time 0.
        frames(second == 1 ? 65 : 64, 1.f / 64.f);
        ASSERT_EQ(ticks, second) << "at " << second << " s";
    }
}

TEST_F(ActionTest, ZeroDurationActionsCompleteOnTheirFirstStep) {
    struct Case {
        const char* name;
        // Builds the action around the counting callback it is given, so each row decides where in
        // its tree the call sits.
        std::function<Action*(const std::function<void()>&)> make;
        int callsAfterFrame1;
        int callsAfterFrame3;
        bool runningAfterFrame1;
    };
    auto call = [](const std::function<void()>& f) { return CallFunc::create(f); };
    // Finite trees without duration finish within their first frame. Endless ones must not spin in
    // it: they get one lap a frame, so three frames give 3 calls, or 6 where a lap holds two. The
    // delay of 1e-7 s counts as no duration here, since a frame could otherwise hold over a
    // hundred thousand laps.
    const Case cases[] = {
        {"delay 0", [&](auto f) { return Sequence::create(DelayTime::create(0.f), call(f)); }, 1, 1, false},
        {"instants", [&](auto f) { return Sequence::create(call(f), call(f), call(f)); }, 3, 3, false},
        {"spawn of instants", [&](auto f) { return Spawn::create(call(f), DelayTime::create(0.f)); }, 1, 1, false},
        {"repeat of instant", [&](auto f) { return Repeat::create(call(f), 3); }, 3, 3, false},
        {"repeat zero times", [&](auto f) { return Repeat::create(call(f), 0); }, 0, 0, false},
        {"eased instants", [&](auto f) { return EaseBackOut::create(Sequence::create(call(f))); }, 1, 1, false},
        {"forever instants", [&](auto f) { return RepeatForever::create(Sequence::create(call(f))); }, 1, 3, true},
        {"forever delay 0",
         [&](auto f) { return RepeatForever::create(Sequence::create(DelayTime::create(0.f), call(f))); }, 1, 3,
         true},
        {"forever repeat", [&](auto f) { return RepeatForever::create(Repeat::create(call(f), 2)); }, 2, 6, true},
        {"forever tiny",
         [&](auto f) { return RepeatForever::create(Sequence::create(DelayTime::create(1e-7f), call(f))); }, 1, 3,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A node of its own for each row, so that neither the call count nor the number of running
        // actions picks up an earlier row.
        Node* n = Node::create();
        scene->addChild(n);
        int calls = 0;
        n->runAction(c.make([&] { ++calls; }));
        frame();
        EXPECT_EQ(calls, c.callsAfterFrame1);
        // An endless action stays listed even though its lap takes no time.
        EXPECT_EQ(n->getNumberOfRunningActions(), c.runningAfterFrame1 ? 1u : 0u);
        frames(2);
        EXPECT_EQ(calls, c.callsAfterFrame3);
        n->removeFromParent();
    }
}

// ---------------------------------------------------------------- re-entrancy

TEST_F(ActionTest, CallbackStoppingItsTargetEndsEveryEnclosingSequence) {
    node->setPosition(0.f, 0.f);
    // Stops the actions of the node while one of them is being stepped, two sequences deep. Both
    // sequences must notice and skip what follows in them.
    auto* stopAll = CallFunc::create([this] {
        log.push_back("stop@" + std::to_string(frameNo));
        node->stopAllActions();
    });
    auto* inner = Sequence::create(DelayTime::create(0.05f), stopAll, mark("inner after"));
    node->runAction(Sequence::create(inner, mark("outer after"), MoveBy::create(0.1f, Vec2(10.f, 0.f))));
    node->runAction(MoveBy::create(1.f, Vec2(0.f, 60.f)));  // a sibling action, stopped too
    frames(10);
    // The inner delay of 0.05 s ends on frame 4; neither "inner after" nor "outer after" may show
    // up in the log.
    EXPECT_EQ(log, Strings{"stop@4"});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPositionX(), 0.f);
    EXPECT_NEAR(node->getPositionY(), 2.f, 1e-3f);  // its last step was frame 3
}

TEST_F(ActionTest, RemoveSelfEndsTheSequenceAndFreesTheNode) {
    // Counted before the node exists, so an equal count at the end means that the node and its
    // whole sequence are gone.
    const std::size_t before = Ref::liveCount();
    Node* doomed = Node::create();
    scene->addChild(doomed);
    // The node leaves its parent in the middle of its own sequence. The sequence ends there and
    // "after" is not logged.
    doomed->runAction(Sequence::create(mark("before"), RemoveSelf::create(), mark("after")));
    frames(3);
    EXPECT_EQ(log, Strings{"before@1"});
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the fixture's node
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(ActionTest, CallbackRemovingItsTargetFromTheParentStopsTheRest) {
    // Leaving the parent also cleans up the node's actions, so the sequence that made the call may
    // not go on to its next step.
    node->runAction(Sequence::create(CallFunc::create([n = node] { n->removeFromParent(); }), mark("after")));
    frames(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionTest, ActionsStartedFromACallbackTakeTheirFirstStepOnTheNextFrame) {
    node->setPosition(0.f, 0.f);
    node->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([this] {
        log.push_back("start@" + std::to_string(frameNo));
        // Started while the manager is stepping frame 4, so its first step, at time 0, falls on
        // frame 5. The move then needs three more frames and ends on frame 8.
        node->runAction(Sequence::create(mark("new"), MoveBy::create(0.05f, Vec2(30.f, 0.f))));
    })));
    frames(4);
    EXPECT_EQ(log, Strings{"start@4"});
    frame();
    EXPECT_EQ(log, (Strings{"start@4", "new@5"}));
    EXPECT_EQ(node->getPositionX(), 0.f);  // time 0 of the move
    frames(3);
    EXPECT_EQ(node->getPositionX(), 30.f);
}

TEST_F(ActionTest, CallbackMayStopAndStartActionsOnItsTargetInOneGo) {
    node->setPosition(0.f, 0.f);
    node->runAction(Sequence::create(CallFunc::create([this] {
                                         // This ends the very sequence that is making the call, so
                                         // its next step is skipped. The move started right after
                                         // must not be swept away with it.
                                         node->stopAllActions();
                                         node->runAction(MoveTo::create(0.05f, Vec2(7.f, 0.f)));
                                     }),
                                     mark("never")));
    // The new move has its time 0 on frame 2 and covers its 0.05 s by frame 5.
    frames(5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(node->getPositionX(), 7.f);
}

TEST_F(ActionTest, CallbackRerunningItsOwnSequenceLoopsIt) {
    // Declared before it is built, because the callback refers to the sequence that contains it.
    Sequence* loop = nullptr;
    int laps = 0;
    loop = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                ++laps;
                                // Restarts the sequence from inside its own step. The step in
                                // progress must not go on to the tail, and the restarted run takes
                                // its time 0 on the next frame.
                                node->runAction(loop);
                            }),
                            mark("tail"));
    node->runAction(loop);
    // A lap takes three frames of 0.05 s: time 0, 0.05 and 0.1.
    frames(9, 0.05f);  // laps end on frames 3, 6 and 9
    EXPECT_EQ(laps, 3);
    EXPECT_TRUE(log.empty());  // each rerun restarts before the tail
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, CallbackReplacingTheSceneTearsTheOldOneDownAfterTheFrame) {
    Scene* next = Scene::create();
    // Replacing the scene releases the old one and its children; without this reference the node
    // could not be asked for its actions afterwards.
    RefPtr<Node> held(node);  // its scene goes away
    node->runAction(Sequence::create(CallFunc::create([next] { Director::getInstance()->replaceScene(next); }),
                                     DelayTime::create(0.05f), mark("old scene")));
    frame();
    // The switch is complete by the end of the frame in which the callback asked for it.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);  // cleaned up with its scene
    frames(5);
    EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------- Repeat and RepeatForever

TEST_F(ActionTest, RepeatRunsItsActionExactlyNTimesEachCycleExact) {
    std::vector<float> xs;
    node->setPosition(0.3f, 0.f);
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(10.1f, 0.f)), CallFuncN::create([&](Node* n) {
                             // Runs at the end of a cycle and records the exact x the cycle
                             // reached.
                             xs.push_back(n->getPositionX());
                         })),
        3));
    frames(60);
    // The expected values are added up in float, one cycle after the other, just as the node's
    // position is. Multiplying 10.1 by the cycle number could round differently and fail the exact
    // comparison.
    const float one = 0.3f + 10.1f;
    const float two = one + 10.1f;
    EXPECT_EQ(xs, (std::vector<float>{one, two, two + 10.1f}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatCarriesLeftoverTimeIntoTheNextCycle) {
    node->setPosition(0.f, 0.f);
    node->runAction(Repeat::create(MoveBy::create(0.25f, Vec2(100.f, 0.f)), 2));
    frames(4, 0.1f);  // 0.3 s: one cycle and 0.05 s of the next
    // One whole cycle gives 100 and the 0.05 s left over are a fifth of the next, 20 more.
    EXPECT_NEAR(node->getPositionX(), 120.f, 1e-3f);
    frames(2, 0.1f);
    EXPECT_EQ(node->getPositionX(), 200.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverCarriesLeftoverTimeAndNeverEnds) {
    int laps = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++laps; }))));
    // 0.15 s frames: 0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9 s.
    std::vector<int> perFrame;
    for (int i = 0; i < 7; ++i) {
        frame(0.15f);
        perFrame.push_back(laps);
    }
    // The laps are the elapsed time divided by 0.1 s, rounded down. At 0.3 s the count jumps from
    // 1 to 3, since one frame may finish two laps.
    EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 3, 4, 6, 7, 9}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RepeatForeverMovesOnFromEachCyclesEnd) {
    node->setPosition(0.f, 0.f);
    node->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(10.f, 0.f))));
    frames(301);  // five seconds
    // 300 frames of time hold ten laps of 0.5 s, each starting where the one before it ended.
    EXPECT_NEAR(node->getPositionX(), 100.f, 1e-3f);
}

// ---------------------------------------------------------------- Spawn

TEST_F(ActionTest, SpawnAdvancesItsPartsTogetherAndShortOnesStayAtTheirEnd) {
    node->setPosition(0.f, 0.f);
    node->setOpacity(255);
    auto* spawn = Spawn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), FadeTo::create(0.5f, 55),
                                ScaleTo::create(0.f, 2.f));
    ASSERT_NE(spawn, nullptr);
    // A spawn lasts as long as its longest part, so the step after it waits for the move.
    EXPECT_EQ(spawn->getDuration(), 1.f);
    node->runAction(Sequence::create(spawn, mark("after")));
    frame();
    // A part without duration has its full effect on the first step, at time 0.
    EXPECT_EQ(node->getScale(), 2.f);
    frames(15);  // t = 0.25
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);
    // The fade is half done after 0.25 of its 0.5 s: 255 - 200 / 2 = 155.
    EXPECT_EQ(node->getOpacity(), 155);
    frames(30);  // t = 0.75
    EXPECT_NEAR(node->getPositionX(), 75.f, 1e-3f);
    EXPECT_EQ(node->getOpacity(), 55);
    node->setOpacity(9);  // the finished fade no longer writes
    // This makes 60 frames, t = 59/60, one short of the end of the spawn.
    frames(14);
    EXPECT_TRUE(log.empty());
    frame();
    EXPECT_EQ(log, Strings{"after@61"});
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ(node->getOpacity(), 9);
}

// ---------------------------------------------------------------- easing

TEST(Easing, CurvesMapEndsExactlyAndFollowTheirFormulas) {
    struct Case {
        const char* name;
        std::function<float(float)> curve;
        float quarter, half;
    };
    // Values a quarter and half of the way along each curve. For rate 2, rateIn squares the time,
    // 0.25 * 0.25 = 0.0625, and rateOut takes the root, which gives 0.5.
    const Case cases[] = {
        {"backIn", easing::backIn, -0.0641366f, -0.0876975f},
        {"backOut", easing::backOut, 0.8174097f, 1.0876975f},
        {"backInOut", easing::backInOut, -0.0996818f, 0.5f},
        {"sineIn", easing::sineIn, 0.0761205f, 0.2928932f},
        {"sineOut", easing::sineOut, 0.3826834f, 0.7071068f},
        {"sineInOut", easing::sineInOut, 0.1464466f, 0.5f},
        {"elasticIn", [](float t) { return easing::elasticIn(t, 0.3f); }, -0.0055243f, -0.015625f},
        {"elasticOut", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.9116117f, 1.015625f},
        {"rateIn", [](float t) { return easing::rateIn(t, 2.f); }, 0.0625f, 0.25f},
        {"rateOut", [](float t) { return easing::rateOut(t, 2.f); }, 0.5f, 0.7071068f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ends are compared exactly, because an action under an easing has to start and finish
        // on its true values.
        EXPECT_EQ(c.curve(0.f), 0.f);
        EXPECT_EQ(c.curve(1.f), 1.f);
        EXPECT_NEAR(c.curve(0.25f), c.quarter, 1e-5f);
        EXPECT_NEAR(c.curve(0.5f), c.half, 1e-5f);
        // No jump at the ends: the formula meets the exact values.
        EXPECT_NEAR(c.curve(1e-4f), 0.f, 2e-2f);
        EXPECT_NEAR(c.curve(1.f - 1e-4f), 1.f, 2e-2f);
        // Defined outside [0, 1], where an outer overshooting curve sends it.
        EXPECT_TRUE(std::isfinite(c.curve(-0.1f)));
        EXPECT_TRUE(std::isfinite(c.curve(1.1f)));
    }
}

TEST_F(ActionTest, EaseShapesTheTimeOfItsAction) {
    node->setPosition(0.f, 0.f);
    node->runAction(EaseSineOut::create(MoveBy::create(1.f, Vec2(100.f, 0.f))));
    frames(31);
    // At half time the sine curve is already at 0.7071, so x is about 70.7 where the bare move
    // would be at 50.
    EXPECT_NEAR(node->getPositionX(), 100.f * easing::sineOut(0.5f), 1e-3f);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 100.f);
}

TEST_F(ActionTest, NestedEasingsApplyTheOuterCurveFirstAndLandExactly) {
    node->setPosition(614.4f, 0.f);
    node->runAction(EaseBackOut::create(EaseSineOut::create(MoveBy::create(1.f, Vec2(-1228.8f, 0.f)))));
    frames(31);  // t = 0.5: the back curve overshoots, the sine curve turns that back below 1
    // backOut(0.5) is about 1.0877, and sineOut of that is about 0.9905, which puts x near -602.8.
    // With the curves in the other order the result would pass the end value instead.
    EXPECT_NEAR(node->getPositionX(), 614.4f - 1228.8f * easing::sineOut(easing::backOut(0.5f)), 1e-2f);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 614.4f + -1228.8f);
}

TEST_F(ActionTest, EaseOvershootsPastTheEndValueAndComesBack) {
    node->setPosition(0.f, 0.f);
    node->runAction(EaseBackOut::create(MoveTo::create(1.f, Vec2(10.1f, 0.f))));
    float highest = 0.f;
    // Stops at frame 60, one before the end, so the peak is taken from the eased part of the run.
    for (int i = 0; i < 60; ++i) {
        frame();
        highest = std::max(highest, node->getPositionX());
    }
    // The curve has to carry the node at least 5 percent past its target for the landing on the
    // last frame to mean anything.
    EXPECT_GT(highest, 10.1f * 1.05f);
    frame();
    EXPECT_EQ(node->getPositionX(), 10.1f);
}

TEST_F(ActionTest, EasingBelowZeroThroughAFractionalRateStaysFinite) {
    node->setPosition(0.f, 0.f);
    // The back curve starts by going below 0, about -0.064 at a quarter. A negative base raised to
    // the power 2.5 is NaN in plain std::pow, so the rate curve has to deal with it.
    node->runAction(EaseBackIn::create(EaseIn::create(MoveTo::create(1.f, Vec2(10.1f, 0.3f)), 2.5f)));
    bool wentBack = false;
    for (int i = 0; i < 60; ++i) {
        frame();
        ASSERT_TRUE(std::isfinite(node->getPositionX())) << "frame " << frameNo;
        wentBack = wentBack || node->getPositionX() < 0.f;
    }
    // Makes sure that a negative time really reached the inner curve; otherwise the finite check
    // would have proved nothing.
    EXPECT_TRUE(wentBack);
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(10.1f, 0.3f));
}

TEST_F(ActionTest, EasedSequenceRunsItsTrailingCallOnceAtTheVeryEnd) {
    node->setPosition(0.f, 0.f);
    node->runAction(EaseElasticOut::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(50.f, 0.f)), MoveBy::create(0.5f, Vec2(50.f, 0.f)), mark("end"))));
    bool overshot = false;
    // The elastic curve passes 1 long before the action ends, 1.015625 at half time. The sequence
    // sees its own end then, yet the trailing call has to wait for frame 61.
    for (int i = 0; i < 60; ++i) {
        frame();
        overshot = overshot || node->getPositionX() > 100.f;
    }
    // The last move is carried beyond its end value while the curve is above 1, instead of being
    // held at 100.
    EXPECT_TRUE(overshot);
    EXPECT_TRUE(log.empty());
    frame();
    EXPECT_EQ(log, Strings{"end@61"});
    EXPECT_NEAR(node->getPositionX(), 100.f, 1e-3f);
}

// ---------------------------------------------------------------- lifetime

TEST_F(ActionTest, CompositesFreeTheirWholeTreeWhenDoneOrStopped) {
    // Taken with the fixture's scene and node already alive, so it is the count to come back to
    // once both trees are gone.
    const std::size_t before = Ref::liveCount();
    // Returns a fresh tree on each call, since the finite and the endless run cannot share their
    // actions. One pass lasts 0.1 + 2 * 0.05 = 0.2 s.
    auto build = [] {
        return Sequence::create(Spawn::create(MoveBy::create(0.05f, Vec2(1.f, 0.f)), FadeOut::create(0.1f)),
                                Repeat::create(EaseSineIn::create(ScaleTo::create(0.05f, 2.f)), 2),
                                CallFunc::create([] {}));
    };
    node->runAction(build());
    node->runAction(RepeatForever::create(build()));
    frames(30);
    // After about 0.48 s the finite tree has ended by itself, while the endless one is in the
    // middle of its third lap and gets stopped there.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    // The objects are counted after one more frame, once references put off until then have been
    // dropped.
    frame();
    EXPECT_EQ(Ref::liveCount(), before);
}

}  // namespace
