// The manager's shortcut through a run's current leaf: a scene stepped by the manager
// must match, to the last bit, the same actions stepped down their whole tree by hand.

#include <gtest/gtest.h>

#include "support/RunningScene.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/Director.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/ActionManager.h"
#include "scene/ActionSpan.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Irregular frame times, zero included, so boundaries fall inside frames.
const std::vector<float> kSteps = {1.f / 60.f, 1.f / 30.f, 0.f, 0.013f, 1.f / 60.f, 0.05f, 0.0071f};

// What the two worlds are compared by. The defaulted equality goes member by member with no
// tolerance, so a rounding difference in one float is a mismatch.
struct Pose {
    Vec2 position;
    float scaleX, scaleY, rotation;
    uint8_t opacity;
    bool operator==(const Pose&) const = default;
};

Pose poseOf(const Node* n) {
    return {n->getPosition(), n->getScaleX(), n->getScaleY(), n->getRotation(), n->getOpacity()};
}

// Text for failure messages. std::to_string prints six decimals, so poses that differ in their
// last bits can read the same.
std::string describe(const Pose& p) {
    return "(" + std::to_string(p.position.x) + ", " + std::to_string(p.position.y) + ") scale " +
           std::to_string(p.scaleX) + "/" + std::to_string(p.scaleY) + " rotation " + std::to_string(p.rotation) +
           " opacity " + std::to_string(p.opacity);
}

// Steps actions the way the manager does, but always down the whole tree.
class ByHand {
public:
    // Takes a reference of its own, since an action fresh from create() is autoreleased and would
    // otherwise be gone before later steps. The reference is given back when the action ends or in
    // the destructor.
    void run(Action* a, Node* target) {
        a->retain();
        a->startWithTarget(target);
        _running.push_back(a);
    }
    void step(float dt) {
        // A reference to the slot, so that a finished action can be nulled in place. Nothing is
        // erased, which keeps both the loop and the order of application intact.
        for (Action*& a : _running) {
            if (!a) continue;
            a->step(dt);
            // An endless action is not asked whether it is done. For the others stop() comes
            // before release(), which may destroy the action.
            if (!a->isEndless() && a->isDone()) {
                a->stop();
                a->release();
                a = nullptr;
            }
        }
    }
    // Endless actions and those cut short by a failed assertion are still in the list here.
    ~ByHand() {
        for (Action* a : _running)
            if (a) {
                a->stop();
                a->release();
            }
    }

private:
    std::vector<Action*> _running;
};

// A MoveBy that counts its steps: a subclass keeps its own update().
class CountingMove : public MoveBy {
public:
    // Builds the action by hand the way a create() would and returns it autoreleased. The counter
    // stays the caller's and must live as long as the action is stepped.
    static CountingMove* make(float duration, Vec2 delta, int* calls) {
        auto* a = new CountingMove();
        a->initWithDuration(duration);
        a->_motion.delta = delta;
        a->_calls = calls;
        a->autorelease();
        return a;
    }
    // Counts, then moves as the base class does. A shortcut that wrote the position itself would
    // leave the counter behind.
    void update(float t) override {
        ++*_calls;
        MoveBy::update(t);
    }

private:
    int* _calls = nullptr;
};

struct Case {
    const char* name;
    // Builds the actions for one node (called once per world, so each has its own).
    std::function<std::vector<Action*>()> build;
    // Steps to run, with kSteps repeated as often as needed. Its seven entries add up to about
    // 0.137 s, so 250 frames are some 4.9 s.
    int frames;
};

// Built on first use and kept for the whole run, so references into it stay valid and an index is
// enough to name a case.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"endless moves and scales",
         [] {
             // One lap is 1 + 0.5 + 1 + 0.5 = 3 s. 400 frames are about 7.8 s, so the run crosses
             // the lap boundary twice and stops inside the third lap.
             return std::vector<Action*>{RepeatForever::create(Sequence::create(
                 MoveBy::create(1.f, Vec2(50, 0)), ScaleTo::create(0.5f, 1.5f), MoveBy::create(1.f, Vec2(-50, 0)),
                 ScaleTo::create(0.5f, 1.f)))};
         },
         400},
        {"sequence of every kernel leaf",
         [] {
             // The steps last 3.15 s together and the run about 4.9 s, so the end of the sequence
             // and the frames after it are compared too.
             return std::vector<Action*>{Sequence::create(
                 MoveTo::create(0.7f, Vec2(10, 20)), DelayTime::create(0.3f), RotateBy::create(0.45f, 90.f),
                 ScaleBy::create(0.6f, 2.f, 0.5f), RotateTo::create(0.2f, -30.f), MoveBy::create(0.9f, Vec2(-7, 3)))};
         },
         250},
        {"repeat of a sequence",
         [] {
             // Four cycles of 0.7 s end at 2.8 s, well within the run of about 3.9 s.
             return std::vector<Action*>{
                 Repeat::create(Sequence::create(MoveBy::create(0.4f, Vec2(3, 1)), RotateTo::create(0.3f, 45.f)), 4)};
         },
         200},
        {"nested to the deepest level",
         [] {
             // A leaf here has three composites above it. One lap is 0.35 + 0.25 + 2 * 0.2 = 1 s,
             // so the run passes nearly six laps.
             return std::vector<Action*>{RepeatForever::create(
                 Sequence::create(Sequence::create(MoveBy::create(0.35f, Vec2(5, 0)), MoveBy::create(0.25f, Vec2(0, 5))),
                                  Repeat::create(RotateBy::create(0.2f, 30.f), 2)))};
         },
         300},
        {"deeper than a span describes",
         [] {
             // The move and the scale have five composites above them, two more than in the case
             // before, so the plain walk down the tree has to give the same result.
             return std::vector<Action*>{RepeatForever::create(Sequence::create(DelayTime::create(0.1f),
                 Sequence::create(Repeat::create(Sequence::create(MoveBy::create(0.3f, Vec2(2, 2)),
                                                                  ScaleTo::create(0.2f, 0.8f)), 2))))};
         },
         200},
        {"leaves without a kernel, easing and spawns",
         [] {
             // The steps run one after another for 2.3 s, so the kind of leaf changes four times
             // within one sequence.
             return std::vector<Action*>{
                 Sequence::create(FadeTo::create(0.5f, 20), TintTo::create(0.3f, 10, 20, 30),
                                  EaseSineOut::create(MoveBy::create(0.4f, Vec2(9, 9))),
                                  Spawn::create(MoveBy::create(0.5f, Vec2(1, 0)), FadeIn::create(0.25f)),
                                  JumpBy::create(0.6f, Vec2(4, 0), 10.f, 2))};
         },
         200},
        {"two relative moves stacking on one node",
         [] {
             // Both actions move the same node during the first 1.3 s, so each has to add to what
             // the other wrote, in the order they were started.
             return std::vector<Action*>{
                 RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))),
                 Sequence::create(MoveBy::create(1.3f, Vec2(0, 40)), RotateBy::create(0.8f, 180.f))};
         },
         250},
        {"late start far into a long sequence",
         [] {
             // Later steps begin at 3.3, 4.0 and 5.1 s. Their own time comes from subtracting such
             // offsets, where a different order of operations would show up as rounding.
             return std::vector<Action*>{Sequence::create(DelayTime::create(3.3f), MoveBy::create(0.7f, Vec2(100, 0)),
                                                          DelayTime::create(1.1f), ScaleTo::create(1.9f, 3.f))};
         },
         480},
    };
    return all;
}

// The parameter is an index into cases() rather than the case itself.
class ActionSpanTest : public testsupport::RunningSceneTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ActionSpanTest, ManagerStepsLikeTheWholeTreeToTheBit) {
    const Case& c = cases()[GetParam()];
    Node* managed = node;
    RefPtr<Node> byHandNode(Node::create());
    ByHand hand;
    for (Action* a : c.build()) managed->runAction(a);
    // A second, separate set of actions: an action has one target, so the two worlds cannot share
    // them.
    for (Action* a : c.build()) hand.run(a, byHandNode.get());
    for (int f = 0; f < c.frames; ++f) {
        // The steps repeat in a cycle, so every seventh frame, starting with the third, has a
        // length of 0.
        const float dt = kSteps[static_cast<std::size_t>(f) % kSteps.size()];
        // Frame 83 of a 250-frame case. Both nodes get the same push, so a kernel that kept its
        // own idea of the position would part from the tree walk here.
        if (f == c.frames / 3) {
            // Someone else moves the node mid-run: relative moves keep it on both ways.
            managed->setPosition(managed->getPosition() + Vec2(5, -5));
            byHandNode->setPosition(byHandNode->getPosition() + Vec2(5, -5));
        }
        frame(dt);
        hand.step(dt);
        // Compared after each frame and fatal at once, because one early difference would carry
        // into the frames that follow.
        ASSERT_EQ(poseOf(managed), poseOf(byHandNode.get()))
            << c.name << ", frame " << f << ": " << describe(poseOf(managed)) << " vs "
            << describe(poseOf(byHandNode.get()));
    }
}

// "repeat of a sequence" names its test RepeatOfASequence.
std::string caseName(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name;
    bool wordStart = true;
    for (const char* p = cases()[info.param].name; *p; ++p) {
        // std::isalnum is undefined for negative values, which a plain char can have.
        const auto ch = static_cast<unsigned char>(*p);
        if (!std::isalnum(ch)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(ch)) : *p;
        wordStart = false;
    }
    return name;
}

// Range leaves out its upper end, so the indexes run from 0 to size() - 1.
INSTANTIATE_TEST_SUITE_P(Trees, ActionSpanTest, ::testing::Range<std::size_t>(0, cases().size()), caseName);

TEST_F(ActionSpanTest, ElapsedTimeIsCurrentWhileTheManagerHoldsIt) {
    auto* managed = Sequence::create(MoveBy::create(2.f, Vec2(10, 0)), MoveBy::create(2.f, Vec2(0, 10)));
    // Keeps the sequence alive past stopAllActions(), after which its elapsed time is read once
    // more.
    RefPtr<Sequence> keep(managed);
    auto* reference = Sequence::create(MoveBy::create(2.f, Vec2(10, 0)), MoveBy::create(2.f, Vec2(0, 10)));
    RefPtr<Node> other(Node::create());
    ByHand hand;
    node->runAction(managed);
    hand.run(reference, other.get());
    // 100 of these frames make about 1.95 s of elapsed time, just short of the boundary at 2 s.
    for (int f = 0; f < 100; ++f) {
        frame(kSteps[static_cast<std::size_t>(f) % kSteps.size()]);
        hand.step(kSteps[static_cast<std::size_t>(f) % kSteps.size()]);
        ASSERT_EQ(managed->getElapsed(), reference->getElapsed()) << "frame " << f;
    }
    // Stopped between two boundaries, the action keeps the time it had reached.
    double before = managed->getElapsed();
    node->stopAllActions();
    EXPECT_EQ(managed->getElapsed(), before);
}

TEST_F(ActionSpanTest, SubclassesOfKernelLeavesKeepTheirOwnStep) {
    int calls = 0;
    node->runAction(CountingMove::make(1.f, Vec2(60, 0), &calls));
    frames(30);
    // The first step, at time 0, is an update too: 30 updates cover 29 frames of time and 29 of
    // the 60 units.
    EXPECT_EQ(calls, 30);
    EXPECT_NEAR(node->getPositionX(), 29.f, 1e-3f);
}

TEST_F(ActionSpanTest, PausedTargetsKeepTheirPlaceInTheSpan) {
    node->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    frames(11);  // 10 frames of time
    // Paused through the manager itself rather than through the node.
    Director::getInstance()->getActionManager()->pauseTarget(node);
    frames(20);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
    Director::getInstance()->getActionManager()->resumeTarget(node);
    frames(50);
    // 10 + 50 frames of time make the full second, and the end value has to be hit exactly
    // although the run was interrupted.
    EXPECT_EQ(node->getPositionX(), 60.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// ---------------------------------------------------------------- the span's end

double below(double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) - 1); }

TEST(ActionSpanSeal, UntilIsTheFirstElapsedTimeAtWhichALevelFails) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        std::vector<ActionSpan::Level> levels;
        double until;  // 0: anything at or below 0 fails (checked by the rule below)
    };
    // A level's limit applies to the time left after its own offset and those before it are taken
    // off. With three levels that gives 10, 1.125 + 7.25 = 8.375 and 1.125 + 5.5 + 0.75 = 7.375,
    // so the innermost one fails first, at about 7.375.
    const std::vector<Row> rows = {
        {"one limit", {{2.99999, 0.0}}, 2.99999},
        {"limit below an offset", {{3.0 - 1e-5, 0.0}, {1.5 - 1e-5, 1.0}}, 0},
        {"large offsets", {{1e6 + 0.7, 0.0}, {0.3 - 1e-5, 1e6 + 0.1}}, 0},
        {"unbounded inner level", {{4.0, 0.0}, {kInf, 2.5}}, 4.0},
        {"three levels", {{10.0, 0.0}, {7.25, 1.125}, {0.75, 5.5}}, 0},
    };
    for (const Row& row : rows) {
        // The levels live outside the span, which fills them through push(), so they can be asked
        // directly whether they hold at a given time.
        ActionSpan::Levels levels;
        ActionSpan span(levels);
        for (const ActionSpan::Level& l : row.levels) ASSERT_TRUE(span.push(l.limit, l.offset)) << row.name;
        // No step is taken in this test, so the kernel has nothing to do.
        span.kernel = [](ActionSpan&, double) {};
        ASSERT_TRUE(span.seal()) << row.name;
        // Pins the boundary to one double: the levels fail at until and still hold at the value
        // right below it.
        EXPECT_FALSE(levels.holdAt(span.until)) << row.name;
        EXPECT_TRUE(levels.holdAt(below(span.until))) << row.name;
        if (row.until != 0) {
            EXPECT_EQ(span.until, row.until) << row.name;
        }
        // The leaf's time is the levels' own chain of subtractions.
        double t = below(span.until), chain = t;
        // Subtracted one at a time in the order of the levels. Adding the offsets up first could
        // round differently, and the comparison is exact.
        for (const ActionSpan::Level& l : row.levels) chain -= l.offset;
        EXPECT_EQ(span.leafTime(t), chain) << row.name;
    }
}

TEST(ActionSpanSeal, RefusesSpansThatNeverHoldOrNestTooDeep) {
    ActionSpan::Levels levels;
    ActionSpan span(levels);
    span.kernel = [](ActionSpan&, double) {};
    // With limit 0 and offset 0 no elapsed time from 0 on is below the limit, so there is nothing
    // to seal.
    ASSERT_TRUE(span.push(0.0, 0.0));
    EXPECT_FALSE(span.seal());

    ActionSpan::Levels deep;
    ActionSpan nested(deep);
    // Exactly kMaxLevels levels fit; the push after them is refused.
    for (int i = 0; i < ActionSpan::kMaxLevels; ++i) EXPECT_TRUE(nested.push(1.0, 0.0));
    EXPECT_FALSE(nested.push(1.0, 0.0));
}

}  // namespace
