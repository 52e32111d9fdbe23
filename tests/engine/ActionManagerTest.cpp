// The action manager: order of application, targets' life cycle, removal and restart.

#include <gtest/gtest.h>

#include "support/RunningScene.h"

#include <string>
#include <vector>

#include "app/Director.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/ActionManager.h"
#include "scene/Layer.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

class ActionManagerTest : public testsupport::RunningSceneTest {
protected:
    static ActionManager& manager() { return *Director::getInstance()->getActionManager(); }
};

// Both moves write the position in the same frame, in the order they were started, so the last
// writer shows.
TEST_F(ActionManagerTest, LaterStartedActionWinsAPropertyEveryFrame) {
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(MoveTo::create(1.f, Vec2(100.f, 0.f)));
    node->runAction(MoveTo::create(0.5f, Vec2(0.f, 100.f)));
    other->runAction(MoveTo::create(0.5f, Vec2(0.f, 100.f)));
    other->runAction(MoveTo::create(1.f, Vec2(100.f, 0.f)));
    frames(16);  // t = 0.25 s
    // Fifteen frames of time have passed, as the first step is time 0. The half-second move is
    // halfway, y = 50; on the other node the one-second move was started last and has done a
    // quarter, x = 25.
    EXPECT_NEAR(node->getPositionX(), 0.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50.f, 1e-3f);
    EXPECT_NEAR(other->getPositionX(), 25.f, 1e-3f);
    EXPECT_NEAR(other->getPositionY(), 0.f, 1e-3f);
    frames(15);  // the later one is done; the earlier one now has the property alone
    EXPECT_EQ(node->getPosition(), Vec2(0.f, 100.f));
    frame();
    // MoveTo works from its own start, not from where the other move left the node: 31 of 60
    // frames put x at about 51.7, and y drops from 100 back to 0.
    EXPECT_NEAR(node->getPositionX(), 100.f * 31.f / 60.f, 1e-3f);
    EXPECT_EQ(node->getPositionY(), 0.f);
}

TEST_F(ActionManagerTest, StopAllActionsLeavesTheChildrensActions) {
    Node* child = Node::create();
    node->addChild(child);
    child->setPosition(0.f, 0.f);
    node->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    child->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    frames(2);
    // Two frames have moved both nodes by 1. The parent stops there, while the child goes on for
    // ten more frames to 11.
    node->stopAllActions();
    frames(10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 1.f, 1e-3f);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(child->getPositionX(), 11.f, 1e-3f);
}

TEST_F(ActionManagerTest, ActionsOfANodeNotYetRunningStartWhenItEnters) {
    // As a layer's init builds its content before the layer is added to the scene.
    RefPtr<Layer> layer(Layer::create());
    Node* sprite = Node::create();
    layer->addChild(sprite);
    sprite->setPosition(0.f, 0.f);
    // The node is not running yet, so the action is listed but gets no time: ten frames leave x at
    // 0 and the count at 1.
    sprite->runAction(MoveBy::create(0.5f, Vec2(30.f, 0.f)));
    frames(10);
    EXPECT_EQ(sprite->getPositionX(), 0.f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);

    scene->addChild(layer.get());
    frame();  // the first step it takes counts as time 0
    EXPECT_EQ(sprite->getPositionX(), 0.f);
    frames(30);
    EXPECT_EQ(sprite->getPositionX(), 30.f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, LeavingTheTreeHoldsActionsAndReenteringResumesThem) {
    // This reference covers the time the node spends without a parent.
    node->retain();
    node->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    frames(11);  // 10 frames of time: x = 10
    // Passing false skips the cleanup, which would end the action instead of holding it.
    node->removeFromParentAndCleanup(false);
    frames(20);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
    scene->addChild(node);
    // Re-entering does not cost another step at time 0: ten frames add the full 10.
    frames(10);
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-3f);
    node->release();
}

TEST_F(ActionManagerTest, PausedNodeHoldsItsActionsUntilResumed) {
    node->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    frames(11);
    node->pause();
    frames(20);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
    node->resume();
    // Ten frames of time before the pause and 50 after it make up the whole second.
    frames(50);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-3f);
}

TEST_F(ActionManagerTest, ActionRemovedByAnEarlierOneDoesNotStepInThatFrame) {
    MoveBy* victim = MoveBy::create(1.f, Vec2(60.f, 0.f));
    // 0.05 s is three frames, so the delay ends on frame 4. This sequence was started first and
    // steps first, so the move is gone before its turn and x stays at 2. With the two runAction
    // calls swapped it would reach 3.
    node->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] { node->stopAction(victim); })));
    node->runAction(victim);
    frames(3);  // x = 2 after the step at 2 frames of time
    frame();    // the delay ends and stops the move before its step
    EXPECT_NEAR(node->getPositionX(), 2.f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, RemovingACompositeStopsItsRunningInnerAction) {
    // Held by the test so that both targets can still be read after the manager lets the actions
    // go.
    RefPtr<MoveBy> inner(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    RefPtr<Sequence> sequence(Sequence::create(DelayTime::create(0.1f), inner.get()));
    node->runAction(sequence.get());
    // 19 frames of time, about 0.32 s, are past the 0.1 s delay, so the inner move is the current
    // step.
    frames(20);
    ASSERT_EQ(inner->getTarget(), node);
    node->stopAction(sequence.get());
    EXPECT_EQ(sequence->getTarget(), nullptr);
    EXPECT_EQ(inner->getTarget(), nullptr);
}

TEST_F(ActionManagerTest, RunningARunningActionRestartsIt) {
    MoveBy* move = MoveBy::create(1.f, Vec2(60.f, 0.f));
    node->runAction(move);
    frames(31);  // x = 30
    // The action is already in the node's list, so it is restarted in place and the count stays at
    // 1.
    node->runAction(move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frame();  // time 0 again, from where the node is
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    // The restarted move takes x = 30 as its start and adds its full 60.
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 90.f, 1e-3f);
}

TEST_F(ActionManagerTest, RunningAnActionOnAnotherNodeMovesIt) {
    Node* other = Node::create();
    scene->addChild(other);
    other->setPosition(0.f, 0.f);
    MoveBy* move = MoveBy::create(1.f, Vec2(60.f, 0.f));
    node->runAction(move);
    frames(11);
    // The action leaves the first node where it was, at x = 10, and starts over on the other,
    // which needs 61 frames for the full second.
    other->runAction(move);
    frames(61);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(other->getPositionX(), 60.f, 1e-3f);
}

TEST_F(ActionManagerTest, InnerActionOfARunningCompositeCannotBeRunOnItsOwn) {
    MoveBy* inner = MoveBy::create(1.f, Vec2(60.f, 0.f));
    node->runAction(Sequence::create(inner, CallFunc::create([] {})));
    frames(2);
    Node* other = Node::create();
    scene->addChild(other);
    // The move belongs to the sequence that is running it, so this call adds nothing and must not
    // disturb that sequence, which still ends at 60.
    other->runAction(inner);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, TagsFindAndStopOneActionAtATime) {
    auto* first = DelayTime::create(1.f);
    auto* second = DelayTime::create(1.f);
    first->setTag(7);
    second->setTag(7);
    node->runAction(first);
    node->runAction(second);
    // Both actions carry tag 7. Lookup and stop take the one started first, so a single stop
    // leaves the second running.
    EXPECT_EQ(node->getActionByTag(7), first);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), second);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, ManagerKeepsTargetsAliveUntilTheirActionsEnd) {
    const std::size_t before = Ref::liveCount();
    Node* orphan = Node::create();
    orphan->runAction(DelayTime::create(0.1f));
    frames(3);  // no one else holds the node
    // The node and its delay are the two extra objects, alive through the manager's references
    // alone.
    EXPECT_EQ(Ref::liveCount(), before + 2);
    EXPECT_EQ(manager().getNumberOfRunningActionsInTarget(orphan), 1u);
    orphan->stopAllActions();
    // The count is read after one more frame, which gives the manager and the autorelease pool the
    // chance to let go.
    frame();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(ActionManagerTest, FinishedActionsAreReleased) {
    const std::size_t before = Ref::liveCount();
    node->runAction(MoveBy::create(0.1f, Vec2(1.f, 0.f)));
    node->runAction(Sequence::create(CallFunc::create([] {}), DelayTime::create(0.05f)));
    // Seven frames of time, about 0.117 s, outlast both the 0.1 s move and the 0.05 s delay.
    frames(8);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(ActionManagerTest, RemoveAllActionsStopsEveryTarget) {
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(1.f, 0.f))));
    other->runAction(DelayTime::create(1.f));
    manager().removeAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    // Frames after the removal must cope with finding nothing left to step.
    frames(2);
}

}  // namespace
