/*
 * Checks sprite frame animations by stepping the director by hand and reading back which picture
 * the sprite shows. The fixture writes a small sheet of four pictures, loads it into the frame
 * cache, starts a scene and adds one sprite to it. Tests build a three-picture animation, wrap it
 * in an action on that sprite and advance time frame by frame. Delays are multiples of the step
 * given to the main loop, so expected results can be counted in frames.
 */
#include <gtest/gtest.h>

#include "app/Director.h"
#include "scene/ActionInterval.h"
#include "scene/Scene.h"
#include "sprites/Animation.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "support/FixturePack.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

class AnimationTest : public ::testing::Test {
protected:
    // The order matters: the sheet must exist before the cache loads it, the cache must be filled
    // before a sprite is created by frame name, and the scene must be running before the sprite is
    // added to it.
    void SetUp() override {
        // Each picture has its own size, so a content size also tells which one is shown: 30x30 is
        // Idle, 12x20 is Run3.
        ASSERT_FALSE(testsupport::writeFixturePack(
                         assets.root(), "anim",
                         {{"Idle.png", 30, 30}, {"Run1.png", 10, 20}, {"Run2.png", 11, 20}, {"Run3.png", 12, 20}})
                         .empty());
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tpack/anim.plist");
        Director::getInstance()->runWithScene(Scene::create());
        Director::getInstance()->mainLoop(kFrame);
        sprite = Sprite::createWithSpriteFrameName("Idle.png");
        ASSERT_NE(sprite, nullptr);
        Director::getInstance()->getRunningScene()->addChild(sprite);
    }

    // One pass lasts three times the delay: 2 * kFrame gives six steps, or twelve with two loops.
    Animation* run(float delay, unsigned loops = 1) {
        std::vector<SpriteFrame*> frames;
        for (const char* name : {"Run1.png", "Run2.png", "Run3.png"})
            frames.push_back(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
        return Animation::createWithSpriteFrames(frames, delay, loops);
    }

    // The picture shown after each of `count` frames.
    std::vector<std::string> play(int count) {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i) {
            // Sampling comes after the step, so entry 0 is the picture after one step, not the one
            // set beforehand.
            Director::getInstance()->mainLoop(kFrame);
            shown.push_back(sprite->getPictureName());
        }
        return shown;
    }

    testsupport::ScopedAssets assets;
    Sprite* sprite = nullptr;
};

}  // namespace

TEST_F(AnimationTest, ShowsEachFrameForItsShareOfTheTime) {
    struct Case {
        const char* what;
        unsigned loops;
        bool restore;
        std::vector<std::string> shown;  // after each frame, two frames per picture
    };
    // The entries past the animation's end (from the seventh with one loop, the thirteenth with
    // two) check what stays on screen once it has finished.
    const Case cases[] = {
        {"once", 1, false, {"Run1.png", "Run1.png", "Run2.png", "Run2.png", "Run3.png", "Run3.png", "Run3.png",
                            "Run3.png"}},
        {"twice", 2, false, {"Run1.png", "Run1.png", "Run2.png", "Run2.png", "Run3.png", "Run3.png", "Run1.png",
                             "Run1.png", "Run2.png", "Run2.png", "Run3.png", "Run3.png", "Run3.png"}},
        {"restoring", 1, true, {"Run1.png", "Run1.png", "Run2.png", "Run2.png", "Run3.png", "Run3.png", "Idle.png",
                                "Idle.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case leaves Run3 showing, so the sprite goes back to Idle to give the
        // restoring case a known picture to return to.
        sprite->setSpriteFrame("Idle.png");
        Animation* animation = run(2 * kFrame, c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        Animate* animate = Animate::create(animation);
        EXPECT_FLOAT_EQ(animate->getDuration(), 6 * kFrame * static_cast<float>(c.loops));
        sprite->runAction(animate);
        EXPECT_EQ(play(static_cast<int>(c.shown.size())), c.shown);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
        const Size expected = c.restore ? Size(30, 30) : Size(12, 20);
        EXPECT_EQ(sprite->getContentSize(), expected);  // the size follows the frame
    }
}

TEST_F(AnimationTest, RunsInsideCompositeActions) {
    // Looping for ever: the pictures cycle in order, restarting each time round.
    Action* forever = sprite->runAction(RepeatForever::create(Animate::create(run(2 * kFrame))));
    std::vector<std::string> changes;
    // Runs of the same name collapse to one entry. Thirty steps at two per picture give about
    // fifteen changes; comparing just the first seven covers two full rounds and the start of a
    // third.
    for (const std::string& shown : play(30))
        if (changes.empty() || changes.back() != shown) changes.push_back(shown);
    ASSERT_GE(changes.size(), 7u);
    changes.resize(7);
    EXPECT_EQ(changes, (std::vector<std::string>{"Run1.png", "Run2.png", "Run3.png", "Run1.png", "Run2.png",
                                                 "Run3.png", "Run1.png"}));
    // Stopped first, as an endless animation would go on changing the picture during the sequence
    // below.
    sprite->stopAction(forever);

    // In a sequence, what follows starts from the last frame.
    sprite->runAction(Sequence::create(Animate::create(run(2 * kFrame)), FlipX::create(true)));
    // The animation needs six steps; the other four leave room for the flip and for the sequence
    // to end.
    play(10);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getPictureName(), "Run3.png");
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationTest, StoppingEarlyRestoresWhenAsked) {
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        sprite->setSpriteFrame("Idle.png");
        Animation* animation = run(10 * kFrame);
        animation->setRestoreOriginalFrame(restore);
        Action* animate = sprite->runAction(Animate::create(animation));
        // At ten steps per picture, step 12 falls inside Run2, so the stop comes midway.
        play(12);
        EXPECT_EQ(sprite->getPictureName(), "Run2.png");
        sprite->stopAction(animate);
        EXPECT_EQ(sprite->getPictureName(), restore ? "Idle.png" : "Run2.png");
    }
}

TEST_F(AnimationTest, ZeroDelayCompletesOnTheFirstStep) {
    sprite->runAction(Animate::create(run(0.f)));
    EXPECT_EQ(play(1), std::vector<std::string>{"Run3.png"});
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    // Nothing to show, or nothing to show it on: harmless.
    sprite->runAction(Animate::create(Animation::createWithSpriteFrames({nullptr}, kFrame)));
    Node* plain = Node::create();
    Director::getInstance()->getRunningScene()->addChild(plain);
    plain->runAction(Animate::create(run(kFrame)));
    play(5);
    // Still the last picture of the zero-delay run: the animation holding a null frame changed
    // nothing.
    EXPECT_EQ(sprite->getPictureName(), "Run3.png");
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimationTest, FlipXSetsTheSpritesFlip) {
    sprite->runAction(FlipX::create(true));
    play(1);
    EXPECT_TRUE(sprite->isFlippedX());
    sprite->runAction(FlipX::create(false));
    play(1);
    EXPECT_FALSE(sprite->isFlippedX());
}
