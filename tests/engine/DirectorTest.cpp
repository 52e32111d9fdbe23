/*
 * Steps the Director one frame at a time and checks when scenes are entered, exited, cleaned up
 * and freed through starts, replacements, fades and shutdown. Each RecordingScene writes its
 * life-cycle calls to a Record owned by the fixture, which stays readable after the scene has
 * died. A scene change is only a request until a frame has run, so tests call frames before they
 * look at its effect. The Director is a singleton, so the fixture destroys it around each test and
 * compares the count of live objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Director.h"
#include "base/Ref.h"
#include "scene/Action.h"
#include "scene/EventDispatcher.h"
#include "scene/EventListener.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Looked up on each call, because the fixture and some tests destroy the instance and a kept
// pointer would dangle.
Director* director() { return Director::getInstance(); }

// What happened to one scene, kept outside it so it can be read after the scene is gone.
struct Record {
    int entered = 0;
    // Trails entered during a fade: the incoming scene is entered when the fade begins but
    // finishes entering only when it ends.
    int enterFinished = 0;
    int exitStarted = 0;
    int exited = 0;
    int cleanedUp = 0;
    int actionSteps = 0;
    int updates = 0;
    int keys = 0;
    // Set by the scene's destructor, the one sign of its death that can be read without touching
    // the scene.
    bool destroyed = false;
};

// Counts its steps; long enough to outlive any test.
class CountSteps : public ActionInterval {
public:
    // autorelease hands the creating reference to the pool, so the action lives on only while
    // something else, such as the scene's running actions, retains it. The counter is borrowed and
    // must outlive the action.
    static CountSteps* create(int* counter) {
        auto* a = new CountSteps(counter);
        a->initWithDuration(1000.f);
        a->autorelease();
        return a;
    }
    void update(float) override { ++*_counter; }

private:
    explicit CountSteps(int* counter) : _counter(counter) {}
    int* _counter;
};

// A scene that records its life cycle and, from creation, has an action, a per-frame
// update and a key listener, as a game scene set up in its init would.
class RecordingScene : public Scene {
public:
    static RecordingScene* create(Record* record) {
        auto* s = new RecordingScene(record);
        s->init();
        s->autorelease();
        // The action, the update and the listener are all attached before the scene is entered.
        // Dropping a scene that never ran must therefore undo them too, or the live count and the
        // listener count come out too high.
        s->runAction(CountSteps::create(&record->actionSteps));
        s->scheduleUpdate();
        auto* keys = EventListenerKeyboard::create();
        // Captures the record, not the scene, so the listener does not keep its own scene alive.
        keys->onKeyPressed = [record](EventKeyboard::KeyCode, Event*) { ++record->keys; };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, s);
        return s;
    }
    ~RecordingScene() override { _record->destroyed = true; }
    // The overrides call the base first, so a raised count means that the engine's own step has
    // finished.
    void onEnter() override {
        Scene::onEnter();
        ++_record->entered;
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        ++_record->enterFinished;
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        ++_record->exitStarted;
    }
    void onExit() override {
        Scene::onExit();
        ++_record->exited;
    }
    void cleanup() override {
        Scene::cleanup();
        ++_record->cleanedUp;
    }
    void update(float) override { ++_record->updates; }

private:
    explicit RecordingScene(Record* record) : _record(record) {}
    Record* _record;
};

void frames(int n) {
    for (int i = 0; i < n; ++i) director()->mainLoop(kFrame);
}

void pressKey() { director()->getEventDispatcher()->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_BACK); }

class DirectorTest : public ::testing::Test {
protected:
    // The order matters: the old director lets go of its objects, the pool frees what was waiting
    // there, and only then is the baseline taken. Counted earlier, it would include objects about
    // to die.
    void SetUp() override {
        Director::destroyInstance();
        AutoreleasePool::instance().drain();
        baseline = Ref::liveCount();
    }
    void TearDown() override {
        // The pool is not drained here, so destroyInstance itself has to leave nothing behind.
        Director::destroyInstance();
        EXPECT_EQ(Ref::liveCount(), baseline) << "the director left objects alive";
    }
    std::size_t baseline = 0;
    // Outlive the scenes, which may die as late as TearDown when a test fails.
    Record a, b, c;
};

TEST_F(DirectorTest, RunWithSceneStartsTheSceneAtTheNextFrame) {
    director()->runWithScene(RecordingScene::create(&a));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(a.entered, 0);
    frames(1);
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_EQ(a.entered, 1);
    // Without a transition, entering and finishing to enter fall in the same frame.
    EXPECT_EQ(a.enterFinished, 1);
    EXPECT_FALSE(a.destroyed) << "the director holds the running scene";
    frames(2);
    EXPECT_GT(a.actionSteps, 0);
    EXPECT_GT(a.updates, 0);
    pressKey();
    EXPECT_EQ(a.keys, 1);
}

TEST_F(DirectorTest, ReplaceTakesEffectAtTheEndOfTheFrameAndTheLastRequestWins) {
    director()->runWithScene(RecordingScene::create(&a));
    frames(1);
    Scene* first = director()->getRunningScene();

    // Asked for from inside a frame: the rest of the frame still runs on the old scene.
    Scene* sceneC = RecordingScene::create(&c);
    first->scheduleOnce(
        [&](float) {
            director()->replaceScene(RecordingScene::create(&b));
            director()->replaceScene(sceneC);
            // Two requests have been made by now, yet the running scene has not changed in the
            // middle of the frame.
            EXPECT_EQ(director()->getRunningScene(), first);
        },
        0.f, "swap");
    frames(2);  // the timer's first frame only starts its clock
    EXPECT_EQ(director()->getRunningScene(), sceneC);
    EXPECT_EQ(a.exited, 1);
    EXPECT_EQ(a.cleanedUp, 1);
    EXPECT_TRUE(a.destroyed);
    EXPECT_EQ(b.entered, 0) << "the overruled request is never entered";
    EXPECT_TRUE(b.destroyed) << "and is freed, with its action, update and listener";
    EXPECT_EQ(c.entered, 1);

    pressKey();
    EXPECT_EQ(c.keys, 1);
    // The one listener left is c's; those of a and b went with their scenes.
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 1u);
}

TEST_F(DirectorTest, OverruledRequestIsFreedWhileScenesThatLiveOnKeepTheirSetUp) {
    // Two requests in one frame; b is the scene asked for in both or only in the first.
    struct Case {
        const char* name;
        bool firstIsFade;
        bool secondIsB;  // else a new scene c
        bool secondIsFade;
        bool bSurvives;
    };
    // A request that is overruled must be undone without harming a scene that the next one still
    // uses. In "fade to b, then b itself" the fade is thrown away but b has to keep its action,
    // update and listener; in "b, then c" nothing needs b any more and it is freed.
    const std::vector<Case> cases = {
        {"b, then c", false, false, false, false},
        {"fade to b, then c", true, false, false, false},
        {"fade to b, then b itself", true, true, false, true},
        {"b, then fade to b", false, true, true, true},
        {"fade to b, then fade to c", true, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Destroy first, reset second: scenes from the previous case still write to their records
        // as they die.
        Director::destroyInstance();
        a = b = c = Record{};
        director()->runWithScene(RecordingScene::create(&a));
        frames(1);
        Scene* sceneB = RecordingScene::create(&b);
        Scene* second = k.secondIsB ? sceneB : RecordingScene::create(&c);
        director()->replaceScene(k.firstIsFade ? static_cast<Scene*>(TransitionFade::create(0.1f, sceneB)) : sceneB);
        director()->replaceScene(k.secondIsFade ? static_cast<Scene*>(TransitionFade::create(0.1f, second)) : second);
        frames(1);
        // After one frame a plain replacement has already cleaned a up, while a fade still has it
        // running.
        EXPECT_EQ(a.cleanedUp, k.secondIsFade ? 0 : 1) << "the running scene is stopped only when replaced";
        // A 0.1 s fade takes about 6 frames, so the bound of 30 only ends a loop that would never
        // finish.
        for (int i = 0; i < 30 && director()->isTransitioning(); ++i) frames(1);
        ASSERT_FALSE(director()->isTransitioning());
        EXPECT_EQ(director()->getRunningScene(), second);
        EXPECT_EQ(b.destroyed, !k.bSurvives);
        pressKey();
        Record& shown = k.secondIsB ? b : c;
        EXPECT_EQ(shown.keys, 1) << "the scene shown kept its listener";
        EXPECT_EQ(shown.entered, 1);
        EXPECT_TRUE(a.destroyed);
    }
}

TEST_F(DirectorTest, FadeRunsBothScenesThenHandsOverToTheIncomingOne) {
    director()->runWithScene(RecordingScene::create(&a));
    frames(1);
    Scene* outgoing = director()->getRunningScene();
    Scene* incoming = RecordingScene::create(&b);
    director()->replaceScene(TransitionFade::create(0.5f, incoming));
    frames(1);
    ASSERT_TRUE(director()->isTransitioning());
    // The first frame of the fade tells the outgoing scene that its exit has begun and enters the
    // incoming one, which does not count as fully entered yet.
    EXPECT_EQ(a.exitStarted, 1);
    EXPECT_EQ(b.entered, 1);
    EXPECT_EQ(b.enterFinished, 0);

    // About 0.5 s of frames, during which both scenes tick every frame.
    int transitionFrames = 0;
    // The outgoing scene is freed when the fade ends, so its pointer may be used only while the
    // transition is still on.
    while (director()->isTransitioning() && transitionFrames < 60) {
        EXPECT_TRUE(outgoing->isRunning());
        EXPECT_TRUE(incoming->isRunning());
        int outSteps = a.actionSteps, inSteps = b.actionSteps, outUpdates = a.updates;
        frames(1);
        ++transitionFrames;
        // The frame that ends the fade is left out of the step counts, since the scenes change
        // hands during it.
        if (!director()->isTransitioning()) break;
        EXPECT_EQ(a.actionSteps, outSteps + 1);
        EXPECT_EQ(b.actionSteps, inSteps + 1);
        EXPECT_EQ(a.updates, outUpdates + 1);
    }
    // 0.5 s at 60 frames a second is 30 frames; the range allows for rounding and for a frame more
    // or less at the ends.
    EXPECT_GE(transitionFrames, 29);
    EXPECT_LE(transitionFrames, 32);

    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(a.exited, 1);
    EXPECT_EQ(a.cleanedUp, 1);
    EXPECT_TRUE(a.destroyed);
    EXPECT_EQ(b.entered, 1) << "entered once, when the transition began";
    EXPECT_EQ(b.enterFinished, 1);
    EXPECT_EQ(b.exited, 0);

    int inSteps = b.actionSteps, inUpdates = b.updates;
    frames(3);
    // Exactly one step per frame after the handover. If the action were registered twice, three
    // frames would add 6.
    EXPECT_EQ(b.actionSteps, inSteps + 3);
    EXPECT_EQ(b.updates, inUpdates + 3);
    pressKey();
    EXPECT_EQ(b.keys, 1);
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 1u) << "the outgoing scene's listener is gone";
}

TEST_F(DirectorTest, ReplaceAskedForDuringATransitionWaitsForItsEnd) {
    director()->runWithScene(RecordingScene::create(&a));
    frames(1);
    Scene* sceneB = RecordingScene::create(&b);
    director()->replaceScene(TransitionFade::create(0.5f, sceneB));
    frames(5);
    ASSERT_TRUE(director()->isTransitioning());
    Scene* sceneC = RecordingScene::create(&c);
    director()->replaceScene(sceneC);
    int guard = 0;
    while (director()->isTransitioning() && guard++ < 60) {
        frames(1);
        // Also checked after the frame in which the fade ends: c has to wait for the next one,
        // which is run below.
        EXPECT_EQ(c.entered, 0);
    }
    ASSERT_FALSE(director()->isTransitioning());
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), sceneC);
    EXPECT_EQ(c.entered, 1);
    EXPECT_EQ(b.entered, 1);
    // Although c was asked for while b was still fading in, b goes through its full life: entered,
    // exited and cleaned up once each.
    EXPECT_EQ(b.exited, 1);
    EXPECT_EQ(b.cleanedUp, 1);
    EXPECT_TRUE(a.destroyed);
    EXPECT_TRUE(b.destroyed);
}

TEST_F(DirectorTest, StoppedAnimationFreezesTheLoop) {
    director()->runWithScene(RecordingScene::create(&a));
    frames(1);
    // Requested before the stop, so the change is still pending while the loop is frozen.
    director()->replaceScene(RecordingScene::create(&b));
    director()->stopAnimation();
    std::uint64_t frameCount = director()->getTotalFrames();
    double time = director()->getTotalTime();
    int steps = a.actionSteps;
    frames(10);
    EXPECT_EQ(director()->getTotalFrames(), frameCount);
    // Exact equality is right here, because a frozen loop adds nothing to the time.
    EXPECT_EQ(director()->getTotalTime(), time);
    EXPECT_EQ(a.actionSteps, steps);
    EXPECT_EQ(b.entered, 0) << "a pending change waits too";

    director()->startAnimation();
    frames(1);
    EXPECT_EQ(b.entered, 1);
}

TEST_F(DirectorTest, SceneReplacedFromACallbackInsideAFrame) {
    director()->runWithScene(RecordingScene::create(&a));
    frames(1);
    // The timer fires after about 6 frames and the 0.2 s fade takes about 12 more, well inside the
    // limit of 120.
    director()->getRunningScene()->scheduleOnce(
        [&](float) { director()->replaceScene(TransitionFade::create(0.2f, RecordingScene::create(&b))); }, 0.1f,
        "next");
    int guard = 0;
    while (b.enterFinished == 0 && guard++ < 120) frames(1);
    EXPECT_EQ(b.enterFinished, 1);
    EXPECT_FALSE(director()->isTransitioning());
    EXPECT_TRUE(a.destroyed);
}

TEST_F(DirectorTest, DestroyInstanceFreesRunningAndPendingScenes) {
    // Each case ends in TearDown's check that every object is gone.
    director()->runWithScene(RecordingScene::create(&a));
    frames(1);
    director()->replaceScene(RecordingScene::create(&b));
    // TearDown destroys the instance a second time, which must be harmless.
    Director::destroyInstance();
    EXPECT_EQ(a.exited, 1);
    EXPECT_EQ(a.cleanedUp, 1);
    EXPECT_TRUE(a.destroyed);
    EXPECT_TRUE(b.destroyed);
    // The pending scene is freed without ever being entered, so it has no exit to go through.
    EXPECT_EQ(b.entered, 0);
    EXPECT_EQ(Ref::liveCount(), baseline);
}

TEST_F(DirectorTest, DestroyInstanceMidTransitionExitsAndFreesBothScenes) {
    director()->runWithScene(RecordingScene::create(&a));
    frames(1);
    director()->replaceScene(TransitionFade::create(0.5f, RecordingScene::create(&b)));
    frames(3);
    // Three scenes now depend on the director: a going out, b coming in and c waiting for the fade
    // to end.
    director()->replaceScene(RecordingScene::create(&c));
    ASSERT_TRUE(director()->isTransitioning());
    Director::destroyInstance();
    EXPECT_TRUE(a.destroyed);
    EXPECT_TRUE(b.destroyed);
    EXPECT_TRUE(c.destroyed);
    // Compares the two counts, so each time b was entered must be matched by an exit.
    EXPECT_EQ(b.entered, b.exited) << "the incoming scene is exited like any running scene";
    EXPECT_EQ(b.cleanedUp, 1);
    EXPECT_EQ(Ref::liveCount(), baseline);
}

}  // namespace
