/*
 * Feeds made-up touches and keys to the engine's event dispatcher and compares what the listeners
 * heard, in order, with an expected list. The listeners append short strings to a Log, so one
 * comparison catches a wrong order, a missing call and an extra one. The dispatcher and the
 * running scene are reached through the Director singleton; destroying it gives a test or a table
 * case a clean start, and pointers taken from the old one must not be used afterwards. Time passes
 * only when a test calls mainLoop, which also drains the autorelease pool, carries out a requested
 * scene change and frees the input frame for a new claim.
 */
#include <gtest/gtest.h>

#include "support/RunningScene.h"

#include <functional>
#include <string>
#include <vector>

#include "app/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/EventListener.h"
#include "scene/Layer.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Touch.h"
#include "scene/Transition.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

constexpr float kFrame = 1.f / 60.f;

Scene* runScene() { return testsupport::runEmptyScene(); }

// Looked up on every call, because several tests destroy and rebuild the Director halfway and a
// kept pointer would go stale.
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// A node that reports its destruction.
class ProbeNode : public Node {
public:
    // The reference from `new` is handed to the autorelease pool. Once a frame has drained the
    // pool, the node lives only as long as something else retains it, such as its parent.
    static ProbeNode* create(bool* destroyed) {
        auto* n = new ProbeNode(destroyed);
        n->autorelease();
        return n;
    }
    ~ProbeNode() override { *_destroyed = true; }

private:
    explicit ProbeNode(bool* destroyed) : _destroyed(destroyed) {}
    // Borrowed from the test: the destructor writes through it, so the bool must outlive the node.
    bool* _destroyed;
};

// A touch listener that writes "name.phase" lines to `log`.
EventListenerTouchOneByOne* makeTouchListener(Log& log, const std::string& name, bool claim, bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // The name and the claim flag are copied, but the log is held by reference, so it must stay
    // alive for as long as events can reach this listener. The returned flag decides whether the
    // dispatcher sends the later phases of the touch here.
    l->onTouchBegan = [&log, name, claim](Touch*, Event*) {
        log.push_back(name + ".began");
        return claim;
    };
    l->onTouchMoved = [&log, name](Touch*, Event*) { log.push_back(name + ".moved"); };
    l->onTouchEnded = [&log, name](Touch*, Event*) { log.push_back(name + ".ended"); };
    l->onTouchCancelled = [&log, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
    return l;
}

// With the defaults the listener claims the touch and hides it from those served after it. Tests
// that want several listeners to hear one touch must switch off one of the two flags.
EventListenerTouchOneByOne* listenTouch(Node* node, Log& log, const std::string& name, bool claim = true,
                                        bool swallow = true) {
    auto* l = makeTouchListener(log, name, claim, swallow);
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
}

// Without a node the listener is registered at fixed priority 1, which puts it behind those tied
// to nodes. Keys are logged by their enum number, so KEY_BACK pressed reads "down6" and KEY_ENTER
// "down35".
EventListenerKeyboard* listenKeys(Node* node, Log& log, const std::string& name) {
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&log, name](EventKeyboard::KeyCode code, Event*) {
        log.push_back(name + ".down" + std::to_string(static_cast<int>(code)));
    };
    l->onKeyReleased = [&log, name](EventKeyboard::KeyCode code, Event*) {
        log.push_back(name + ".up" + std::to_string(static_cast<int>(code)));
    };
    if (node)
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    else
        dispatcher()->addEventListenerWithFixedPriority(l, 1);
    return l;
}

// A whole touch under one id, since the id is what ties the three phases together. The end repeats
// the position of the move.
void tap(int id, const Vec2& at) {
    dispatcher()->dispatchTouchBegan(id, at);
    dispatcher()->dispatchTouchMoved(id, at + Vec2(3.f, 0.f));
    dispatcher()->dispatchTouchEnded(id, at + Vec2(3.f, 0.f));
}

class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears whatever an earlier test left in the singleton. It has to come before runScene,
        // as the scene belongs to the Director being replaced.
        Director::destroyInstance();
        scene = runScene();
    }
    // Runs before the fixture's members are destroyed, so the listeners that refer to `log` are
    // gone before it is.
    void TearDown() override { Director::destroyInstance(); }

    // The parent holds the node; the returned pointer does not keep it alive.
    Node* addNode(Node* parent, int z = 0) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    // Not owned. Tests that rebuild the Director for each case lose this scene with it and work on
    // a local one instead.
    Scene* scene = nullptr;
    Log log;
};

// ---------------------------------------------------------------- priority

TEST_F(EventDispatcherTest, ServesTopmostDrawnFirstWhateverTheOrderOfRegistering) {
    // Listeners here never claim, so every one hears the began and the log is the serving order.
    struct Case {
        const char* name;
        std::function<void(Scene*, Log&)> build;
        Log expected;
    };
    auto quiet = [](Node* n, Log& log, const char* name) { listenTouch(n, log, name, false); };
    const std::vector<Case> cases = {
        {"child over its parent layer",
         [&](Scene* s, Log& log) {
             Node* layer = Layer::create();
             s->addChild(layer);
             Node* child = addNode(layer);
             quiet(child, log, "child");
             quiet(layer, log, "layer");
         },
         {"child.began", "layer.began"}},
        {"higher z over lower, though added first",
         [&](Scene* s, Log& log) {
             Node* high = addNode(s, 1);
             Node* low = addNode(s, 0);
             quiet(high, log, "high");
             quiet(low, log, "low");
         },
         {"high.began", "low.began"}},
        {"later added over earlier at equal z",
         [&](Scene* s, Log& log) {
             Node* first = addNode(s);
             Node* second = addNode(s);
             quiet(second, log, "second");
             quiet(first, log, "first");
         },
         {"second.began", "first.began"}},
        {"on one node the later listener first",
         [&](Scene* s, Log& log) {
             Node* n = addNode(s);
             quiet(n, log, "older");
             quiet(n, log, "newer");
         },
         {"newer.began", "older.began"}},
        {"a later sibling covers an earlier sibling's whole subtree",
         [&](Scene* s, Log& log) {
             // a holds a1, which holds a2, and b is added after a. The tree read from the bottom
             // up is a, a1, a2, b, and the listeners are served in exactly the reverse order.
             Node* a = addNode(s);
             Node* a1 = addNode(a);
             Node* a2 = addNode(a1);
             Node* b = addNode(s);
             quiet(b, log, "b");
             quiet(a, log, "a");
             quiet(a1, log, "a1");
             quiet(a2, log, "a2");
         },
         {"b.began", "a2.began", "a1.began", "a.began"}},
        {"a child of negative z still above its parent",
         [&](Scene* s, Log& log) {
             // A z of -1 does not push the child's listener behind the one on its parent.
             Node* parent = addNode(s);
             Node* child = addNode(parent, -1);
             quiet(child, log, "child");
             quiet(parent, log, "parent");
         },
         {"child.began", "parent.began"}},
        {"z changed after registering counts at dispatch",
         [&](Scene* s, Log& log) {
             Node* a = addNode(s);
             Node* b = addNode(s);
             quiet(a, log, "a");
             quiet(b, log, "b");
             // Nothing is registered after this change, so the dispatcher has to take the new z
             // into account by itself; otherwise b, the later sibling, would still come first.
             a->setLocalZOrder(5);
         },
         {"a.began", "b.began"}},
        {"fixed priorities after the scene graph, lower value first",
         [&](Scene* s, Log& log) {
             // Registered before the others and still served after them: even a fixed priority of
             // -3 comes behind the nodes' listeners. Among the fixed ones, -3 goes before 5
             // although it was added second.
             dispatcher()->addEventListenerWithFixedPriority(makeTouchListener(log, "fixed5", false, true), 5);
             dispatcher()->addEventListenerWithFixedPriority(makeTouchListener(log, "fixed-3", false, true), -3);
             quiet(addNode(s), log, "node");
             quiet(s, log, "scene");
         },
         {"node.began", "scene.began", "fixed-3.began", "fixed5.began"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Listeners of the previous case would otherwise hear this touch too. The scene made in
        // SetUp goes with the old Director, hence the local one.
        Director::destroyInstance();
        Scene* s = runScene();
        Log order;
        c.build(s, order);
        dispatcher()->dispatchTouchBegan(1, {10.f, 10.f});
        EXPECT_EQ(order, c.expected);
    }
}

// ---------------------------------------------------------------- claiming and swallowing

TEST_F(EventDispatcherTest, OnlyClaimersGetMovesAndEndAndSwallowingHidesTheTouch) {
    struct Case {
        const char* name;
        bool topClaims;
        bool topSwallows;
        Log expected;
    };
    // The bottom listener misses the touch only when the top one both claims and swallows it. A
    // top listener that declines gets nothing after its began, and its swallow flag has no effect.
    const std::vector<Case> cases = {
        {"claimed and swallowed", true, true, {"top.began", "top.moved", "top.ended"}},
        {"claimed, not swallowed",
         true,
         false,
         {"top.began", "bottom.began", "top.moved", "bottom.moved", "top.ended", "bottom.ended"}},
        {"not claimed: swallowing does not apply", false, true, {"top.began", "bottom.began", "bottom.moved", "bottom.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::destroyInstance();
        Scene* s = runScene();
        Log order;
        // The scene's listener uses the defaults, so it claims whatever reaches it. The top one
        // sits on a child of the scene and is therefore asked first.
        listenTouch(s, order, "bottom");
        listenTouch(addNode(s), order, "top", c.topClaims, c.topSwallows);
        tap(1, {5.f, 5.f});
        EXPECT_EQ(order, c.expected);
    }
}

TEST_F(EventDispatcherTest, OneTouchObjectPerIdFollowsTheFingerAndEachIdGoesToItsClaimer) {
    // Two swallowing listeners, each claiming only its half of the screen.
    std::vector<Touch*> seen;
    // Builds a listener for one side of x = 100. For the left one, x = 10 gives (true != true), so
    // it claims; x = 150 gives (false != true), so it declines without logging and the touch goes
    // on to the right one.
    auto half = [&](const std::string& name, bool left) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [&, name, left](Touch* t, Event*) {
            if ((t->getLocation().x < 100.f) != left) return false;
            log.push_back(name + ".began");
            // Only the left listener collects its Touch pointers, one per phase, for the identity
            // check at the end.
            if (left) seen.push_back(t);
            return true;
        };
        l->onTouchMoved = [&, name, left](Touch* t, Event*) {
            log.push_back(name + ".moved");
            if (left) seen.push_back(t);
        };
        l->onTouchEnded = [&, name, left](Touch* t, Event*) {
            log.push_back(name + ".ended");
            if (!left) return;
            seen.push_back(t);
            // The touch went from (10, 10) to (20, 15) to (30, 12). By the end the previous
            // location is that of the last move, while the start has stayed put.
            EXPECT_EQ(t->getStartLocation(), Vec2(10.f, 10.f));
            EXPECT_EQ(t->getPreviousLocation(), Vec2(20.f, 15.f));
            EXPECT_EQ(t->getLocation(), Vec2(30.f, 12.f));
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, addNode(scene));
    };
    half("right", false);
    half("left", true);  // on top: it sees every began first and declines the right half

    // The phases of the two touches are interleaved on purpose: each must reach the listener that
    // claimed its id, not the one that was served last.
    dispatcher()->dispatchTouchBegan(1, {10.f, 10.f});
    dispatcher()->dispatchTouchBegan(2, {150.f, 10.f});
    dispatcher()->dispatchTouchMoved(2, {160.f, 10.f});
    dispatcher()->dispatchTouchMoved(1, {20.f, 15.f});
    dispatcher()->dispatchTouchEnded(1, {30.f, 12.f});
    dispatcher()->dispatchTouchEnded(2, {160.f, 10.f});
    EXPECT_EQ(log, (Log{"left.began", "right.began", "right.moved", "left.moved", "left.ended", "right.ended"}));
    ASSERT_EQ(seen.size(), 3u);
    // Only the addresses are compared. The pointers are not followed, because the touches have
    // ended by now.
    for (Touch* t : seen) EXPECT_EQ(t, seen.front());

    // Moves and ends of an id that has ended, or that nobody claimed, reach no one.
    log.clear();
    dispatcher()->dispatchTouchMoved(1, {0.f, 0.f});
    dispatcher()->dispatchTouchEnded(7, {0.f, 0.f});
    EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------- which listeners are live

TEST_F(EventDispatcherTest, ListenersOfNodesOutsideTheRunningSceneHearNothing) {
    struct Case {
        const char* name;
        std::function<Node*()> make;  // a node outside the running scene, listener attached later
        bool joinsLater;              // can be added to the running scene afterwards
    };
    Scene* otherScene = nullptr;
    const std::vector<Case> cases = {
        {"a node in no tree", [] { return Node::create(); }, true},
        {"a node in a scene that is not running",
         [&] {
             otherScene = Scene::create();
             Node* n = Node::create();
             otherScene->addChild(n);
             return n;
         },
         false},
        {"a running node that is not in the running scene",
         [] {
             Node* n = Node::create();
             // Called by hand, this makes the node count as running although it hangs in no scene,
             // so a check of the running flag alone would let the input through.
             n->onEnter();
             return n;
         },
         false},
        {"a node taken out of the running scene without cleanup",
         [&] {
             Node* n = addNode(scene);
             // The parent lets go of the node here. No frame runs before the caller's RefPtr takes
             // it, so the pool's reference still keeps it alive.
             n->removeFromParentAndCleanup(false);
             return n;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Keeps the node alive through the removal or cleanup at the end of the loop.
        RefPtr<Node> n = c.make();
        listenTouch(n.get(), log, "outside");
        listenKeys(n.get(), log, "outside");
        tap(1, {1.f, 1.f});
        dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
        EXPECT_TRUE(log.empty());
        if (c.joinsLater) {
            // Joining the running scene is enough to wake the listeners attached earlier; they are
            // not registered again.
            scene->addChild(n.get());
            tap(1, {1.f, 1.f});
            dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
            EXPECT_EQ(log, (Log{"outside.began", "outside.moved", "outside.ended", "outside.down6"}));
            n->removeFromParent();
        } else {
            // A node entered by hand must also leave by hand. The cleanup then drops its
            // listeners, which removeFromParent does in the other branch; the count after the loop
            // relies on both.
            if (n->isRunning()) n->onExit();
            n->cleanup();
        }
    }
    EXPECT_EQ(dispatcher()->listenerCount(), 0u) << "cleanup removes a node's listeners";
}

TEST_F(EventDispatcherTest, ListenerLosingItsPlaceMidTouchGetsNothingMore) {
    struct Case {
        const char* name;
        std::function<void(Node*, EventListener*)> interrupt;
    };
    const std::vector<Case> cases = {
        {"listener removed", [](Node*, EventListener* l) { dispatcher()->removeEventListener(l); }},
        {"node's listeners removed", [](Node* n, EventListener*) { dispatcher()->removeEventListenersForTarget(n); }},
        {"node removed with cleanup", [](Node* n, EventListener*) { n->removeFromParent(); }},
        {"node removed without cleanup (paused)", [](Node* n, EventListener*) { n->removeFromParentAndCleanup(false); }},
        {"paused and resumed before the next move",
         [](Node* n, EventListener*) {
             // The parent is read first, as the node no longer has one after the removal, and
             // `keep` holds the node while it is in no tree. Putting it back makes its listener
             // live again but does not give back the touch it held before.
             Node* parent = n->getParent();
             RefPtr<Node> keep(n);
             n->removeFromParentAndCleanup(false);
             parent->addChild(n);
         }},
        {"listener disabled", [](Node*, EventListener* l) { l->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::destroyInstance();
        Scene* s = runScene();
        Log order;
        listenTouch(s, order, "below");
        Node* n = addNode(s);
        // It claims without swallowing, so the listener below holds the same touch and serves as a
        // control: its move and end must still arrive when this one falls silent.
        EventListener* l = listenTouch(n, order, "held", true, false);
        dispatcher()->dispatchTouchBegan(1, {5.f, 5.f});
        c.interrupt(n, l);
        dispatcher()->dispatchTouchMoved(1, {6.f, 5.f});
        dispatcher()->dispatchTouchEnded(1, {7.f, 5.f});
        EXPECT_EQ(order, (Log{"held.began", "below.began", "below.moved", "below.ended"}));
    }
}

TEST_F(EventDispatcherTest, ListenerStartsPausedUntilItsNodeRunsAndIsRetainedByTheDispatcher) {
    Node* later = Node::create();
    listenTouch(later, log, "later");
    // Nothing but the dispatcher and the pool hold the listener; a frame drains the pool.
    Director::getInstance()->mainLoop(kFrame);
    // The pool is empty by now, so a count of one shows that the dispatcher keeps its own
    // reference. The listener still hears nothing, because its node is not running yet.
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
    tap(1, {0.f, 0.f});
    EXPECT_TRUE(log.empty());
    scene->addChild(later);
    tap(1, {0.f, 0.f});
    EXPECT_EQ(log, (Log{"later.began", "later.moved", "later.ended"}));
}

// ---------------------------------------------------------------- re-entrancy

TEST_F(EventDispatcherTest, HandlerMayRemoveItsOwnNodeInAnyPhase) {
    enum class Phase { Began, Moved, Ended };
    struct Case {
        const char* name;
        Phase phase;
        Log expected;
    };
    const std::vector<Case> cases = {
        // Its claim dies with it, but the swallow holds: the touch was used.
        {"in began", Phase::Began, {"self.began"}},
        {"in moved", Phase::Moved, {"self.began", "below.began", "self.moved", "below.moved", "below.ended"}},
        {"in ended", Phase::Ended, {"self.began", "below.began", "self.moved", "below.moved", "self.ended", "below.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::destroyInstance();
        Scene* s = runScene();
        Log order;
        listenTouch(s, order, "below");
        bool destroyed = false;
        ProbeNode* self = ProbeNode::create(&destroyed);
        s->addChild(self);
        Director::getInstance()->mainLoop(kFrame);  // only the scene and the dispatcher hold it now
        auto* l = EventListenerTouchOneByOne::create();
        // When the node goes in began, swallowing is on, and silence below shows that the swallow
        // outlasts the listener. In the other phases it is off, so the listener below shows that
        // the round goes on past the destroyed node.
        l->setSwallowTouches(c.phase == Phase::Began);
        // `self` is captured as a plain pointer, because a retaining one would keep the node alive
        // and `destroyed` would stay false.
        l->onTouchBegan = [&order, self, &c](Touch*, Event*) {
            order.push_back("self.began");
            // The node and its listener are dropped while this handler is still running. It
            // returns true all the same, so the claim comes from a listener that has just been
            // removed.
            if (c.phase == Phase::Began) self->removeFromParent();
            return true;
        };
        l->onTouchMoved = [&order, self, &c](Touch*, Event*) {
            order.push_back("self.moved");
            if (c.phase == Phase::Moved) self->removeFromParent();
        };
        l->onTouchEnded = [&order, self, &c](Touch*, Event*) {
            order.push_back("self.ended");
            if (c.phase == Phase::Ended) self->removeFromParent();
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, self);
        tap(1, {1.f, 1.f});
        EXPECT_EQ(order, c.expected);
        EXPECT_TRUE(destroyed) << "removed with cleanup, nothing holds the node any more";
    }
}

TEST_F(EventDispatcherTest, HandlerMayChangeListenersAndTheSceneWhileDispatching) {
    Node* top = addNode(scene);
    Node* victim = addNode(scene);
    victim->setLocalZOrder(-1);  // served after `top`
    listenTouch(scene, log, "scene", false);
    listenTouch(victim, log, "victim", false);
    Scene* next = Scene::create();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top.began");
        // This handler runs for both touches below. On the second, the node has already left its
        // parent; no frame has run, so the pool still holds it.
        victim->removeFromParent();
        listenTouch(scene, log, "added", false);
        Director::getInstance()->replaceScene(next);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, top);
    dispatcher()->dispatchTouchBegan(1, {0.f, 0.f});
    // The removed listener is skipped; the one added during dispatch waits for the next event;
    // the replacement waits for the end of the frame.
    EXPECT_EQ(log, (Log{"top.began", "scene.began"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);

    log.clear();
    dispatcher()->dispatchTouchBegan(2, {0.f, 0.f});
    // The handler has added one more listener during this round, and that one is not heard either.
    // The one from the first round comes before "scene" because, on one node, the later listener
    // is served first.
    EXPECT_EQ(log, (Log{"top.began", "added.began", "scene.began"}));
}

// ---------------------------------------------------------------- keys

TEST_F(EventDispatcherTest, KeysReachEveryLiveListenerInPriorityOrder) {
    Node* low = addNode(scene);
    Node* high = addNode(scene, 2);
    // Registered first but heard last, since fixed priorities follow the scene graph. The two
    // listeners after "high" must stay silent: one is on a node in no scene, the other is switched
    // off.
    listenKeys(nullptr, log, "fixed");
    listenKeys(low, log, "low");
    listenKeys(high, log, "high");
    listenKeys(Node::create(), log, "offstage");
    listenKeys(addNode(scene), log, "disabled")->setEnabled(false);

    dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
    dispatcher()->dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(log, (Log{"high.down6", "low.down6", "fixed.down6", "high.up6", "low.up6", "fixed.up6"}));

    // stopPropagation ends the round for the listeners after.
    log.clear();
    // Placed on the same node as "low" and registered later, so it is served between "high" and
    // "low". Its stop therefore cuts off both "low" and "fixed".
    auto* stopper = EventListenerKeyboard::create();
    stopper->onKeyPressed = [&](EventKeyboard::KeyCode, Event* e) {
        log.push_back("stopper");
        e->stopPropagation();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(stopper, low);
    dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_ENTER);
    EXPECT_EQ(log, (Log{"high.down35", "stopper"}));
}

// ---------------------------------------------------------------- input switched off

TEST_F(EventDispatcherTest, NothingIsDeliveredDuringATransitionAndTouchesFromBeforeItEnd) {
    // Two logs, so that a stray event shows which of the two scenes received it.
    Log outLog, inLog;
    listenTouch(scene, outLog, "out");
    listenKeys(scene, outLog, "out");
    Scene* incoming = Scene::create();
    listenTouch(incoming, inLog, "in");
    listenKeys(incoming, inLog, "in");

    dispatcher()->dispatchTouchBegan(1, {5.f, 5.f});
    ASSERT_EQ(outLog, (Log{"out.began"}));
    // The request is carried out by the next frame, so one has to run before the Director reports
    // a transition.
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, incoming));
    Director::getInstance()->mainLoop(kFrame);
    ASSERT_TRUE(Director::getInstance()->isTransitioning());

    // Half a second at 60 frames per second takes about 30 frames. The limit of 120 ends the loop
    // if the transition does not finish, and the assertion after it then fails.
    int frames = 0;
    while (Director::getInstance()->isTransitioning() && frames < 120) {
        // Every frame tries a move of the touch held since before, a complete new touch and a key,
        // so no moment of the fade is left untested.
        dispatcher()->dispatchTouchMoved(1, {6.f, 5.f});
        tap(2, {5.f, 5.f});
        dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
        Director::getInstance()->mainLoop(kFrame);
        ++frames;
    }
    ASSERT_FALSE(Director::getInstance()->isTransitioning());
    EXPECT_EQ(outLog, (Log{"out.began"}));
    EXPECT_TRUE(inLog.empty());

    // The touch from before the transition is over for good; new input flows again.
    dispatcher()->dispatchTouchEnded(1, {6.f, 5.f});
    tap(3, {5.f, 5.f});
    dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(outLog, (Log{"out.began"}));
    EXPECT_EQ(inLog, (Log{"in.began", "in.moved", "in.ended", "in.down6"}));
}

TEST_F(EventDispatcherTest, DisabledDispatcherDropsInputAndForgetsHeldTouches) {
    listenTouch(scene, log, "scene");
    listenKeys(scene, log, "scene");
    dispatcher()->dispatchTouchBegan(1, {5.f, 5.f});
    // Switching off also ends the touch in progress. Its end arrives after the dispatcher is on
    // again and still reaches no one, because the claim on id 1 is gone.
    dispatcher()->setEnabled(false);
    dispatcher()->dispatchTouchMoved(1, {6.f, 5.f});
    tap(2, {5.f, 5.f});
    dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK);
    dispatcher()->setEnabled(true);
    dispatcher()->dispatchTouchEnded(1, {6.f, 5.f});
    EXPECT_EQ(log, (Log{"scene.began"}));
    tap(3, {5.f, 5.f});
    // The second began belongs to touch 3, which shows that the listener itself came through the
    // switch and only the held touch was lost.
    EXPECT_EQ(log, (Log{"scene.began", "scene.began", "scene.moved", "scene.ended"}));
}

// ---------------------------------------------------------------- one input, one action

TEST_F(EventDispatcherTest, TheFirstInputThatActsTakesItsFrameFromTheOthers) {
    // Each handler acts (and says so) only when it gets the frame; the lower listener takes
    // the same touch too, unswallowed, as a second handler of one input does.
    Node* lower = addNode(scene);
    Node* upper = addNode(scene);
    // The handler returns true whether or not it got the frame, so claiming the touch and acting
    // on it stay separate; the log records only the acting.
    auto claimTouch = [this](Node* node, const std::string& name, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name](Touch* t, Event*) {
            // The frame goes to an input, not to a listener: both handlers of touch 1 get a yes,
            // while touch 2 in the same frame gets a no from both. The id in the log tells the two
            // apart.
            if (dispatcher()->claimInputFrame()) log.push_back(name + std::to_string(t->getID()));
            return true;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    };
    // The upper listener must let the touch through, or the lower one could not ask for the frame
    // with the same input.
    claimTouch(upper, "upper", false);
    claimTouch(lower, "lower", true);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) {
        if (dispatcher()->claimInputFrame()) log.push_back("back");
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);

    auto touch = [](int id) { dispatcher()->dispatchTouchBegan(id, {5.f, 5.f}); };
    auto back = [] { dispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK); };
    auto frame = [] { Director::getInstance()->mainLoop(kFrame); };
    struct Case {
        const char* name;
        std::function<void()> inputs;
        Log acted;
    };
    const std::vector<Case> cases = {
        {"two touches in one frame", [&] { touch(1); touch(2); }, {"upper1", "lower1"}},
        {"a touch, then the back key", [&] { touch(1); back(); }, {"upper1", "lower1"}},
        {"the back key, then a touch", [&] { back(); touch(1); }, {"back"}},
        {"two touches a frame apart", [&] { touch(1); frame(); touch(2); }, {"upper1", "lower1", "upper2", "lower2"}},
        {"the back key, a frame, a touch", [&] { back(); frame(); touch(1); }, {"back", "upper1", "lower1"}},
        // A timer or a test calling a handler outside a dispatch takes nothing.
        {"a claim outside any dispatch", [&] {
             EXPECT_TRUE(dispatcher()->claimInputFrame());
             // This comes in the same frame as the call above and still acts, which it could not
             // do if that call had used up the frame.
             back();
         }, {"back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The Director and its listeners are shared by all the cases, so a frame has to pass first
        // to release what the previous case claimed.
        frame();
        c.inputs();
        EXPECT_EQ(log, c.acted);
    }
}

}  // namespace
