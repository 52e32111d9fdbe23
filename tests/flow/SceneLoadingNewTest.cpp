/*
 * Runs the intro frame by frame and compares its clouds, title, particle bursts, sounds and final
 * fade with a timeline in seconds. A test calls start() first, which notes when the scene was
 * built and when its first frame had run; elapsed(), onTimeline() and runTo() all count from the
 * latter. The clock only moves forward, so moments have to be visited in rising order. Tests that
 * try several cases call fresh() between them, which replaces the whole engine and leaves every
 * pointer taken from the former one dead. Pictures are looked up by frame name, bursts by their
 * type among the layer's children.
 */
#include "flow/SceneLoadingNew.h"

#include <string>
#include <vector>

#include "app/Director.h"
#include "core/GameFixture.h"
#include "flow/SceneMenu.h"
#include "particles/ParticleSystem.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"

using namespace engine;
using testsupport::Harness;

namespace {

constexpr double kFrame = Harness::kFrame;
// An action due between two frames shows up on the later one, so a time may be off by one frame;
// the small rest absorbs rounding.
constexpr double kSlack = kFrame + 1e-4;

// The order is that of playing, and tests compare the played list with it entry by entry, so it
// must not be rearranged.
const std::vector<std::string> kSounds = {"sfx/wind", "sfx/crash", "sfx/zorvan", "sfx/cringLong"};
// The size of the star panel matters beyond the layout: the bursts use it as their particle, and
// its 200 x 80 is checked there.
const std::vector<testsupport::FixtureFrame> kFrames = {{"SceneLoading/BGSceneLoading.png", 1366, 768},
                                                        {"SceneLoading/AwanAtas.png", 1366, 540},
                                                        {"SceneLoading/AwanBawah.png", 1366, 540},
                                                        {"Title.png", 600, 200},
                                                        {"PanelBintang.png", 200, 80}};

class SceneLoadingNewTest : public GameTest {
protected:
    // Sets up full width in advance, so a test that needs no other case can call start() straight
    // away.
    SceneLoadingNewTest() { prepare(1366.f); }

    // Below 1024 the relative offset turns negative, as at 960, where it is (960 - 1024) / 2 =
    // -32.
    void prepare(float width, bool withPictures = true) {
        GlobalVar::winSize = {width, 768.f};
        GlobalVar::relativeSize = {(width - 1024.f) / 2.f, 0.f};
        for (const std::string& s : kSounds) h->addSound(s);
        // The sounds are added before this return, so a case without pictures still has all four
        // of them.
        if (!withPictures) return;
        h->addPack("Intro", kFrames);
        RuvelRes::loadTexturePack("Intro");
    }

    // A new engine for the next case of a table.
    void fresh(float width = 1366.f, bool withPictures = true) {
        // The old engine has to go first: assigning directly would build the new one while the old
        // still lives. The metrics and assets come last, since they have to go into the new engine
        // after the game state was reset.
        h.reset();
        h = std::make_unique<Harness>(width, 768.f);
        resetGameState();
        prepare(width, withPictures);
    }

    SceneLoadingNew* start() {
        // Read before the scene is built, because the wind sounds during the building and its time
        // is compared with this one exactly.
        built = h->now();
        Director::getInstance()->runWithScene(SceneLoadingNew::scene());
        h->frames(1);
        // Taken after the first frame, as the zero point from which the timeline is worked out.
        t0 = h->now();
        return h->layerAs<SceneLoadingNew>();
    }

    // Time on the intro's timeline of the frame just run (its actions take their first
    // step, time 0, on the frame after the scene starts).
    double elapsed() const { return h->now() - t0 - kFrame; }
    // The same shift as elapsed(), for a time noted earlier, such as that of an audio event.
    double onTimeline(double engineTime) const { return engineTime - t0 - kFrame; }
    // Stops on the first frame at or after t and does nothing when t has passed. The tiny margin
    // keeps a rounding error from costing one frame more when a frame falls exactly on t.
    void runTo(double t) {
        while (elapsed() + 1e-9 < t) h->frames(1);
    }

    // Gives the running fade only if the scene coming in holds a SceneMenu under tag 1, and null
    // otherwise. So it serves both as the test for having left the intro and as the way to the
    // fade's settings.
    TransitionFade* fadeToMenu() const {
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        if (!fade || !fade->getInScene()) return nullptr;
        Node* in = fade->getInScene()->getChildByTag(1);
        return in && dynamic_cast<SceneMenu*>(in) ? fade : nullptr;
    }

    // The cast is unchecked, so ask only for names that sprites carry; callers test the result for
    // null before using it.
    Sprite* sprite(const std::string& name) const { return static_cast<Sprite*>(h->findBySprite(name)); }

    // Direct children only, in the order of the layer's list. With equal local order that is the
    // order of adding, so the sun comes before the fireworks.
    std::vector<ParticleSystem*> particles(Node* layer) const {
        std::vector<ParticleSystem*> out;
        for (Node* n : layer->getChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(n)) out.push_back(p);
        return out;
    }

    // Both are engine times: built lies before the scene exists, t0 after its first frame.
    double built = 0.0, t0 = 0.0;
};

TEST_F(SceneLoadingNewTest, EveryBuildCountsOneStart) {
    struct Case {
        int stored;  // -1: no count stored yet
        int expected;
    };
    // With 41 stored, the first build writes 42 and the second 43. A missing count acts like 0 and
    // gives 1.
    const Case cases[] = {{-1, 1}, {0, 1}, {1, 2}, {41, 42}};
    for (const Case& c : cases) {
        fresh();
        if (c.stored >= 0) h->store().setIntegerForKey("USAGE", c.stored);
        // The scene is built but never run, which shows that the building itself does the
        // counting.
        SceneLoadingNew::scene();
        // The default of -100 is far from any expected count, so a key that was never written
        // cannot pass for one.
        EXPECT_EQ(h->store().getIntegerForKey("USAGE", -100), c.expected) << c.stored;
        SceneLoadingNew::scene();
        EXPECT_EQ(h->store().getIntegerForKey("USAGE", -100), c.expected + 1) << c.stored;
    }
}

TEST_F(SceneLoadingNewTest, SetUpLogsTheScreen) {
    start();
    std::vector<std::string> screens;
    for (const std::string& line : host.trace())
        if (line.find("logScreen") != std::string::npos) screens.push_back(line);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("\"SceneLoadingNew\""), std::string::npos);
}

TEST_F(SceneLoadingNewTest, FadesToTheMenuAfterSevenAndAQuarterSecondsWhateverThePlayerDoes) {
    ASSERT_NE(start(), nullptr);
    // Every round presses and releases both the back key and a touch with a frame between, so each
    // frame before the fade has input that must change nothing. The ten seconds only end the loop
    // if no fade comes.
    while (!fadeToMenu() && elapsed() < 10.0) {
        EXPECT_NE(h->layerAs<SceneLoadingNew>(), nullptr) << elapsed();
        h->backPressed();
        h->touchDown({683.f, 384.f});
        h->frames(1);
        h->touchUp({683.f, 384.f});
        h->backReleased();
    }
    EXPECT_NEAR(elapsed(), 7.25, kSlack);
    TransitionFade* fade = fadeToMenu();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.25f);
    // No touch sound or any other sound beyond the intro's own.
    std::vector<std::string> expected;
    for (const std::string& s : kSounds) expected.push_back(s + ".ogg");
    EXPECT_EQ(h->played(), expected);
}

TEST_F(SceneLoadingNewTest, SoundsCloudsAndTitleFollowTheTimeline) {
    ASSERT_NE(start(), nullptr);
    Sprite* upper = sprite("SceneLoading/AwanAtas.png");
    Sprite* lower = sprite("SceneLoading/AwanBawah.png");
    Sprite* sky = sprite("SceneLoading/BGSceneLoading.png");
    Sprite* title = sprite("Title.png");
    ASSERT_TRUE(upper && lower && sky && title);
    EXPECT_EQ(sky->getPosition(), Vec2(683.f, 384.f));
    EXPECT_EQ(upper->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_BOTTOM);
    // The upper bank hangs from its lower edge at 384 - 140 = 244 and the lower one from its upper
    // edge at 384 + 140 = 524, so they overlap until they part.
    EXPECT_EQ(upper->getPosition(), Vec2(683.f, 244.f));
    EXPECT_EQ(lower->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_TOP);
    EXPECT_EQ(lower->getPosition(), Vec2(683.f, 524.f));
    EXPECT_EQ(title->getScale(), 0.f);

    struct Moment {
        double at;
        float upperY, lowerY;
        float titleScale;  // -1: on the way, not checked
        float titleTurn;   // -1: on the way, not checked
    };
    const float moving = -1.f;
    // Parting moves each bank by 325: 244 + 325 = 569 and 524 - 325 = 199, which opens a gap of
    // 370 around the title. Moments lie a frame or two beside the changes, so that the frame a
    // step lands on does not decide the result.
    const Moment moments[] = {
        {0.25 - kFrame, 244.f, 524.f, 0.f, 0.f},        // clouds not yet parting
        {2.0 + kFrame, 569.f, 199.f, 0.f, 0.f},         // parted by 325 each
        {2.25 - kFrame, 569.f, 199.f, 0.f, 0.f},        // title still hidden
        {2.5 + 2 * kFrame, 569.f, 199.f, moving, moving},  // grown, now settling
        {3.25 + 2 * kFrame, 569.f, 199.f, 0.8f, 360.f},  // settled and turned once
        {7.0, 569.f, 199.f, 0.8f, 360.f},
    };
    for (const Moment& m : moments) {
        runTo(m.at);
        EXPECT_NEAR(upper->getPositionY(), m.upperY, 1e-3) << m.at;
        EXPECT_NEAR(lower->getPositionY(), m.lowerY, 1e-3) << m.at;
        if (m.titleScale >= 0.f) {
            EXPECT_NEAR(title->getScale(), m.titleScale, 1e-4) << m.at;
        }
        if (m.titleTurn >= 0.f) {
            EXPECT_NEAR(title->getRotation(), m.titleTurn, 1e-3) << m.at;
        }
    }

    // Wind at once, the crash with the sun burst, then the brand sound and the fireworks'
    // sound together.
    const auto events = h->audio().eventsOfKind(AudioEvent::Kind::PlayEffect);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].time, built);
    // The first entry only keeps the indices in line. The wind belongs to the building, before the
    // timeline begins, and was compared with built instead.
    const double expectedAt[] = {0.0, 2.25, 2.5, 2.5};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].path, kSounds[i] + ".ogg") << i;
        if (i > 0) {
            EXPECT_NEAR(onTimeline(events[i].time), expectedAt[i], kSlack) << events[i].path;
        }
    }
}

TEST_F(SceneLoadingNewTest, TitleGrowsToFullSizeBeforeItSettles) {
    ASSERT_NE(start(), nullptr);
    Sprite* title = sprite("Title.png");
    ASSERT_NE(title, nullptr);
    // Follows the maximum over the whole growth, because the peak may fall between two frames and
    // a look at one fixed moment could miss it.
    float largest = 0.f;
    double largestAt = 0.0;
    while (elapsed() < 3.3) {
        h->frames(1);
        // Strictly greater, so the time kept is that of the first frame to reach the maximum.
        if (title->getScale() > largest) {
            largest = title->getScale();
            largestAt = elapsed();
        }
    }
    // Scale 1 at 2.5 s, where the elastic settling to 0.8 takes over (within the frame
    // that ends the growth, so it may already have begun).
    EXPECT_NEAR(largest, 1.f, 0.01f);
    EXPECT_NEAR(largestAt, 2.5, 3 * kFrame);
}

TEST_F(SceneLoadingNewTest, TitleIsUnderTheSunBurstUntilTheBrandSoundThenInFront) {
    SceneLoadingNew* intro = start();
    ASSERT_NE(intro, nullptr);
    Sprite* title = sprite("Title.png");
    ASSERT_NE(title, nullptr);
    // Place in the list of children, or -1 if absent. It is needed because title and sun share
    // local order 0 at first, where the order number alone cannot tell which is in front.
    auto drawIndex = [intro](Node* n) {
        const auto& c = intro->getChildren();
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i] == n) return static_cast<int>(i);
        return -1;
    };

    // Three looks around two changes: no burst just before 2.25 s, the sun alone at 2.4 s, and
    // both bursts at 2.6 s, after the title was raised at 2.5 s.
    runTo(2.25 - kFrame);
    EXPECT_TRUE(particles(intro).empty());
    runTo(2.4);
    std::vector<ParticleSystem*> bursts = particles(intro);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(title->getLocalZOrder(), 0);
    EXPECT_GT(drawIndex(bursts[0]), drawIndex(title));

    runTo(2.6);
    bursts = particles(intro);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(title->getLocalZOrder(), 10);
    // Being last among the children puts the title in front of both bursts, which stay at order 0.
    EXPECT_EQ(intro->getChildren().back(), title);
    for (ParticleSystem* p : bursts) EXPECT_EQ(p->getLocalZOrder(), 0);
}

TEST_F(SceneLoadingNewTest, BurstsHaveTheirOwnSettingsAndOnlyTheSunLasts) {
    struct Expected {
        float speed, scale;
        Vec2 positionVariance;
        float life, lifeVariance;
    };
    // Sun first, then fireworks, in the order they are added.
    const Expected expected[] = {{170.f, 0.5f, {400.f, 100.f}, 1.75f, 1.5f}, {40.f, 2.f, {100.f, 40.f}, 0.75f, 0.75f}};

    SceneLoadingNew* intro = start();
    ASSERT_NE(intro, nullptr);
    // Just after the fireworks at 2.5 s, while both bursts are present to be read.
    runTo(2.6);
    std::vector<ParticleSystem*> bursts = particles(intro);
    ASSERT_EQ(bursts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ParticleSystem* p = bursts[i];
        const Expected& x = expected[i];
        EXPECT_EQ(p->getPosition(), Vec2(683.f, 384.f)) << i;
        EXPECT_EQ(p->getSpeed(), x.speed) << i;
        EXPECT_EQ(p->getScale(), x.scale) << i;
        EXPECT_EQ(p->getPosVar(), x.positionVariance) << i;
        EXPECT_EQ(p->getLife(), x.life) << i;
        EXPECT_EQ(p->getLifeVar(), x.lifeVariance) << i;
        EXPECT_EQ(p->getStartSpinVar(), 180.f) << i;
        EXPECT_EQ(p->getStartColor(), Color4F(0.5f, 0.5f, 0.5f, 1.f)) << i;
        EXPECT_EQ(p->getStartColorVar(), Color4F(0.5f, 0.5f, 0.5f, 1.f)) << i;
        // These channels lie above 1 and are compared as they were set, so clamping them to the
        // usual range would fail here.
        EXPECT_EQ(p->getEndColor(), Color4F(2.2f, 2.2f, 2.2f, 1.f)) << i;
        EXPECT_EQ(p->getEndColorVar(), Color4F(2.2f, 2.2f, 2.2f, 1.f)) << i;
        EXPECT_TRUE(p->isBlendAdditive()) << i;
        // The star panel's picture as the particle.
        ASSERT_NE(p->getTexture(), nullptr) << i;
        EXPECT_EQ(p->getTextureRect().size, Size(200.f, 80.f)) << i;
    }
    // An endless duration means the sun does not stop by itself, while the fireworks are given a
    // quarter of a second.
    EXPECT_EQ(bursts[0]->getDuration(), ParticleSystem::kDurationInfinity);
    EXPECT_FLOAT_EQ(bursts[1]->getDuration(), 0.25f);

    // The fireworks stop after a quarter of a second; the sun burns until the fade.
    runTo(2.5 + 0.25 + 3 * kFrame);
    EXPECT_FALSE(bursts[1]->isActive());
    EXPECT_TRUE(bursts[0]->isActive());
    runTo(7.25 - kFrame);
    EXPECT_TRUE(bursts[0]->isActive());
    // Being active is not enough: there must also be particles alive on the last frame before the
    // fade.
    EXPECT_GT(bursts[0]->getParticleCount(), 0u);
}

TEST_F(SceneLoadingNewTest, TitleStandsWhereTheCloudBanksMetOnEveryWidth) {
    // The centres are 683, 512 and 480. The last width is narrower than the 1024 layout, so it
    // also tries a negative offset.
    for (float width : {1366.f, 1024.f, 960.f}) {
        fresh(width);
        ASSERT_NE(start(), nullptr);
        const float cx = width / 2.f;
        Sprite* title = sprite("Title.png");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getPosition(), Vec2(cx, 384.f)) << width;
        // The banks overlap in the 280-point band around the centre line.
        Sprite* upper = sprite("SceneLoading/AwanAtas.png");
        Sprite* lower = sprite("SceneLoading/AwanBawah.png");
        // Read right after the start, while the banks still overlap: once parted, their edges
        // would be 325 further out.
        EXPECT_EQ(upper->getBoundingBox().getMinY(), 384.f - 140.f) << width;
        EXPECT_EQ(lower->getBoundingBox().getMaxY(), 384.f + 140.f) << width;
        EXPECT_EQ(upper->getPositionX(), cx) << width;
        EXPECT_EQ(lower->getPositionX(), cx) << width;
    }
}

TEST_F(SceneLoadingNewTest, MissingPicturesAreLeftOutAndTheMenuStillFollows) {
    // Sounds are present and pictures are not, so whatever is reported below concerns pictures
    // alone.
    fresh(1366.f, false);
    h->store().setIntegerForKey("USAGE", 3);
    SceneLoadingNew* intro = start();
    ASSERT_NE(intro, nullptr);
    // The start is counted even when nothing can be shown: 3 becomes 4.
    EXPECT_EQ(h->store().getIntegerForKey("USAGE", 0), 4);
    std::vector<std::string> reported;
    // Only errors under the intro's own tag count, so messages from other parts of the engine do
    // not disturb the number.
    for (const auto& entry : h->logs())
        if (entry.priority == log::Priority::Error && entry.tag == "SceneLoadingNew") reported.push_back(entry.text);
    ASSERT_EQ(reported.size(), 4u);
    // The order in which the scene asks for its pictures, since the reports are matched by
    // position.
    const char* names[] = {"SceneLoading/BGSceneLoading.png", "SceneLoading/AwanAtas.png",
                           "SceneLoading/AwanBawah.png", "Title.png"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NE(reported[i].find(names[i]), std::string::npos) << reported[i];

    // From here on the running scene is the fade, so the intro's bursts have to be reached through
    // the scene going out.
    EXPECT_TRUE(h->runUntil([this] { return fadeToMenu() != nullptr; }, 10.0));
    EXPECT_NEAR(elapsed(), 7.25, kSlack);
    // The bursts still come, without their picture.
    EXPECT_EQ(particles(static_cast<TransitionFade*>(h->scene())->getOutScene()->getChildByTag(1)).size(), 2u);
    // All four sounds play as usual, so the timeline does not depend on any picture being there.
    EXPECT_EQ(h->played().size(), 4u);
}

}  // namespace
