// The five prophets of firm resolve: the layout at each width, the fixed narration on the
// clock, the pop-ins and their voices, taps that wait for the end of the quest, the bounce
// about the current scale, and Back at any moment leaving no later voice behind.

#include <string>
#include <vector>

#include "lessons/Scene6Nabi1.h"
#include "lessons/Scene7NabiUlulAzmi.h"
#include "lessons/TopicFixture.h"
#include "ui/Menu.h"

using namespace engine;
using namespace lessontest;

namespace {

constexpr double kQuestEnd = 30.76;
// The voice starts with the tap; the bounce is started on the next frame and takes its
// first step on the one after.
constexpr double kBounceStart = 2 * kFrame;

class FirmResolveTest : public TopicFixture {
protected:
    explicit FirmResolveTest(float width = 1366.f, int itemSize = 0) : TopicFixture(width, itemSize) {}
    Scene7NabiUlulAzmi* openScene() { return dynamic_cast<Scene7NabiUlulAzmi*>(open(&Scene7NabiUlulAzmi::scene)); }
    // The scene with its quest over and taps answered.
    Scene7NabiUlulAzmi* answering() {
        Scene7NabiUlulAzmi* s = openScene();
        if (!s) return nullptr;
        runTo(kQuestEnd + 0.1);
        h->audio().clear();
        return s;
    }
};

class FirmResolveLayoutTest : public FirmResolveTest, public ::testing::WithParamInterface<float> {
protected:
    FirmResolveLayoutTest() : FirmResolveTest(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Widths, FirmResolveLayoutTest, ::testing::ValuesIn(kWidths), widthName);

TEST_P(FirmResolveLayoutTest, TitleGoesInBeforeTheTextAndTheProphetsWaitUnseen) {
    Scene7NabiUlulAzmi* s = openScene();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(logged("Scene7NabiUlulAzmi"));
    const float r = rel();
    EXPECT_EQ(s->buttons, std::vector<MenuItemSprite*>{s->buttonBack});
    EXPECT_EQ(s->buttonMode, nullptr);
    EXPECT_EQ(s->title->getPosition(), Vec2(r + 512, 705));
    EXPECT_EQ(s->title->getPictureName(), "TitleUlulAzmi.png");
    EXPECT_EQ(s->text->getPosition(), Vec2(r + 512, 379));
    EXPECT_EQ(s->text->getPictureName(), "TextUlulAzmi.png");
    const float xs[] = {270, 390, 512, 630, 750};
    for (std::size_t i = 0; i < 5; ++i) {
        const Sprite* p = s->prophetSprites[i];
        EXPECT_EQ(p->getPosition(), Vec2(r + xs[i], 232)) << i + 1;
        EXPECT_EQ(p->getScale(), 0.f) << i + 1;
        EXPECT_EQ(p->getPictureName(), "Nabi" + std::to_string(Scene7NabiUlulAzmi::kProphetNumbers[i]) + ".png");
    }
    std::vector<const Node*> order = {s->titlePanel, s->panel, s->title, s->text};
    for (const Sprite* p : s->prophetSprites) order.push_back(p);
    order.push_back(s->buttonMenu);
    const auto& children = s->getChildren();
    ASSERT_GE(children.size(), order.size());
    const std::size_t first = children.size() - order.size();
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(children[first + i], order[i]) << i;
    // Back slides in from 200 to the right.
    runTo(0.6);
    EXPECT_EQ(s->buttonBack->getPosition(), Vec2(2 * r + 975, 720));
}

// ---------------------------------------------------------------- the timeline

TEST_F(FirmResolveTest, NarrationAndPopInsFollowTheClockAlone) {
    Scene7NabiUlulAzmi* s = openScene();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->frozen);
    runTo(kQuestEnd + 1.0);
    struct Row {
        double at;
        const char* what;
    };
    // The first voice starts as the scene is built; the narration stops nothing, each
    // prophet stops the sound before it.
    const Row expected[] = {{0.0, "v:ulul_azmi1"},  {14.61, "v:ulul_azmi2"}, {18.21, "v:ulul_azmi3"},
                            {20.26, "stop"},        {20.26, "v:nabi3"},      {22.26, "stop"},
                            {22.26, "v:nabi6"},     {24.26, "stop"},         {24.26, "v:nabi14"},
                            {26.26, "stop"},        {26.26, "v:nabi24"},     {28.26, "stop"},
                            {28.26, "v:nabi25"}};
    const std::vector<std::string> heardNow = sounds();
    const auto& events = h->audio().events();
    ASSERT_EQ(heardNow.size(), std::size(expected)) << ::testing::PrintToString(heardNow);
    for (std::size_t i = 0; i < heardNow.size(); ++i) {
        EXPECT_EQ(heardNow[i], expected[i].what) << i;
        // Cues started in a step take their own first step a frame later: a few frames
        // either way over the whole chain.
        EXPECT_NEAR(events[i].time - start, expected[i].at, 4 * kFrame) << expected[i].what;
    }
    for (const Sprite* p : s->prophetSprites) EXPECT_FLOAT_EQ(p->getScale(), Scene7NabiUlulAzmi::kProphetScale);
    EXPECT_TRUE(s->questFinished);
    EXPECT_EQ(s->prophetCount, 0);
}

TEST_F(FirmResolveTest, QuestEndsTwoAndAHalfSecondsAfterTheLastProphet) {
    Scene7NabiUlulAzmi* s = openScene();
    ASSERT_NE(s, nullptr);
    runTo(28.26 + 4 * kFrame);
    EXPECT_EQ(s->prophetCount, 5);
    EXPECT_FALSE(s->questFinished);
    runTo(kQuestEnd - 4 * kFrame);
    EXPECT_FALSE(s->questFinished);
    runTo(kQuestEnd + 4 * kFrame);
    EXPECT_TRUE(s->questFinished);
    EXPECT_EQ(s->prophetCount, 0);
}

TEST_F(FirmResolveTest, TapsBeforeTheQuestEndsDoNothing) {
    Scene7NabiUlulAzmi* s = openScene();
    ASSERT_NE(s, nullptr);
    const double times[] = {1.0, 15.0, 21.0, 29.5, kQuestEnd - 0.2};
    for (double t : times) {
        SCOPED_TRACE(t);
        runTo(t);
        const std::size_t before = h->audio().events().size();
        const float textScale = s->text->getScale();
        tapOn(s->text);
        tapOn(s->prophetSprites[0]);
        h->frames(2);
        EXPECT_EQ(h->audio().events().size(), before);
        EXPECT_FLOAT_EQ(s->text->getScale(), textScale);
        EXPECT_FALSE(s->frozen);
    }
    // And the narration went on.
    runTo(kQuestEnd + 0.1);
    EXPECT_EQ(sounds().back(), "v:nabi25");
}

// ---------------------------------------------------------------- answering

TEST_F(FirmResolveTest, TheTextRepeatsTheFirstVoiceAndBouncesFromOne) {
    Scene7NabiUlulAzmi* s = answering();
    ASSERT_NE(s, nullptr);
    tapOn(s->text);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", "v:ulul_azmi1"}));
    EXPECT_TRUE(s->frozen);
    const double tapped = lastSoundTime();
    const float steps[] = {0.8f, 1.2f, 0.9f, 1.1f, 1.f};
    for (std::size_t j = 0; j < 5; ++j) {
        runTo(tapped + kBounceStart + LessonScene::kPulseStep * static_cast<double>(j + 1));
        EXPECT_NEAR(s->text->getScale(), steps[j], 0.02f) << j + 1;
    }
    h->frames(2);
    EXPECT_FALSE(s->frozen);
}

TEST_F(FirmResolveTest, ProphetBouncesAboutItsOwnScaleHoweverOftenItIsTapped) {
    Scene7NabiUlulAzmi* s = answering();
    ASSERT_NE(s, nullptr);
    for (int position = 1; position <= 5; ++position) {
        SCOPED_TRACE(position);
        Sprite* p = s->prophetSprites[static_cast<std::size_t>(position - 1)];
        h->audio().clear();
        tapOn(p);
        const std::string voice =
            "v:nabi" + std::to_string(Scene7NabiUlulAzmi::kProphetNumbers[static_cast<std::size_t>(position - 1)]);
        EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", voice}));
        const double tapped = lastSoundTime();
        const float steps[] = {0.2f, 0.3f, 0.225f, 0.275f, 0.25f};
        for (std::size_t j = 0; j < 5; ++j) {
            runTo(tapped + kBounceStart + LessonScene::kPulseStep * static_cast<double>(j + 1));
            EXPECT_NEAR(p->getScale(), steps[j], 0.01f) << j + 1;
        }
        h->frames(2);
    }
    Sprite* third = s->prophetSprites[2];
    for (int i = 0; i < 10; ++i) {
        tapOn(third);
        h->runUntil([s] { return !s->frozen; }, 2.0);
    }
    EXPECT_FLOAT_EQ(third->getScale(), 0.25f);
}

TEST_F(FirmResolveTest, DuringABounceTapsAndTheBackKeyAreNotTaken) {
    Scene7NabiUlulAzmi* s = answering();
    ASSERT_NE(s, nullptr);
    tapOn(s->prophetSprites[1]);
    h->frames(5);
    h->audio().clear();
    tapOn(s->prophetSprites[3]);
    tapOn(s->text);
    h->back();
    h->frames(3);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(transition(), nullptr);
    EXPECT_FLOAT_EQ(s->text->getScale(), 1.f);
    // A tap off the text and the prophets does nothing either.
    h->runUntil([s] { return !s->frozen; }, 2.0);
    h->tap(Vec2(rel() + 100.f, 600.f));
    h->frames(2);
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(s->frozen);
}

class FirmResolveOverlapTest : public FirmResolveTest {
protected:
    // Prophets 150 tall at their scale: their tops reach into the text's box.
    FirmResolveOverlapTest() : FirmResolveTest(1024.f, 600) {}
};

TEST_F(FirmResolveOverlapTest, ATapOnTextAndProphetBouncesBothAndTheProphetSpeaks) {
    Scene7NabiUlulAzmi* s = answering();
    ASSERT_NE(s, nullptr);
    const Vec2 p(rel() + 512.f, 300.f);
    ASSERT_TRUE(s->text->getBoundingBox().containsPoint(p));
    ASSERT_TRUE(s->prophetSprites[2]->getBoundingBox().containsPoint(p));
    h->tap(p);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", "v:ulul_azmi1", "stop", "v:nabi14"}));
    h->seconds(0.1);
    EXPECT_LT(s->text->getScale(), 1.f);
    EXPECT_LT(s->prophetSprites[2]->getScale(), 0.25f);
    h->seconds(1.0);
    EXPECT_FLOAT_EQ(s->text->getScale(), 1.f);
    EXPECT_FLOAT_EQ(s->prophetSprites[2]->getScale(), 0.25f);
}

// ---------------------------------------------------------------- Back

TEST_F(FirmResolveTest, BackLeavesNoLaterVoiceAndSlidesBackToTheProphets) {
    struct Case {
        const char* what;
        double at;
    };
    // During the first voice; during the pop-ins, between two of them and just before
    // one ends mid-transition; while waiting; while answering.
    const Case cases[] = {{"narration", 10.0}, {"pop-ins", 21.0}, {"pop-in ends in the transition", 22.0},
                          {"waiting", 29.0},   {"answering", 31.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.clearCalls();
        Scene7NabiUlulAzmi* s = openScene();
        ASSERT_NE(s, nullptr);
        runTo(c.at);
        h->audio().clear();
        h->back();
        EXPECT_EQ(s->closingTarget, Scene7NabiUlulAzmi::kToProphets);
        EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", "e:touch"}));
        h->frames(1);
        EXPECT_EQ(incoming(), "Scene6Nabi1");
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_FLOAT_EQ(transition()->getDuration(), 0.5f);
        finishTransition();
        // Long past the narration's end: the prophets' panel is silent too.
        h->seconds(kQuestEnd - c.at + 1.0);
        EXPECT_EQ(sounds(), (std::vector<std::string>{"stop", "e:touch"}));
        EXPECT_EQ(interstitialRequests(), 0);
        EXPECT_NE(h->layerAs<Scene6Nabi1>(), nullptr);
    }
}

}  // namespace
