// The 99 names one per page: always opening at name 1 with its sound 2.3 s later, that
// delayed sound meeting Next, all 98 slides to the last name at a width that is not a
// whole number, and the ways out.

#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene9AsmaulHusna1.h"
#include "lessons/Scene9AsmaulHusna2.h"
#include "lessons/TopicPackFixture.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace lessontest;

namespace {

TopicPack namesPagesPack() {
    TopicPack pack;
    pack.frames.push_back({"TitleAsmaulHusna.png", 560, 80});
    // Smaller than the game's pictures, so that 99 of them make a small sheet.
    for (const std::string& name : numbered("AsmaulHusna", 99, ".png")) pack.frames.push_back({name, 110, 70});
    pack.sounds = numbered("sfx/ah", 99);
    return pack;
}

class NamesPagesTest : public TopicFixture {
protected:
    explicit NamesPagesTest(float width = 1366.f) : TopicFixture(width, namesPagesPack()) {}

    // Start times of the names' sounds, in order, as "ahN".
    std::vector<Heard> names(double from = -1.0) const {
        std::vector<Heard> out;
        for (const Heard& x : heard(from))
            if (x.what.rfind("ah", 0) == 0) out.push_back(x);
        return out;
    }
};

class NamesPagesAtSixteenByTen : public NamesPagesTest {
protected:
    NamesPagesAtSixteenByTen() : NamesPagesTest(1228.8f) {}
};

TEST_F(NamesPagesTest, OpensAtNameOneWhateverThePageHoldsAndSpeaksItLater) {
    CustomVar::page = 17;
    Scene9AsmaulHusna1* s = run<Scene9AsmaulHusna1>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(logged("Scene9AsmaulHusna1"));
    ASSERT_EQ(s->pagePanels.size(), 99u);
    ASSERT_EQ(s->pageSprites.size(), 1u);
    for (std::size_t i = 0; i < 99; ++i) {
        SCOPED_TRACE(i + 1);
        const float x = centre() + width() * static_cast<float>(i);
        EXPECT_FLOAT_EQ(s->pagePanels[i]->getPositionX(), x);
        EXPECT_FLOAT_EQ(s->pagePanels[i]->getPositionY(), 384.f);
        EXPECT_FLOAT_EQ(s->pageSprites[0][i]->getPositionX(), x);
        EXPECT_FLOAT_EQ(s->pageSprites[0][i]->getPositionY(), 384.f);
        EXPECT_EQ(s->pageSprites[0][i]->getLocalZOrder(), 1);
    }
    EXPECT_EQ(s->pagePanels[0]->getPositionX(), centre());
    EXPECT_EQ(h->findBySprite("AsmaulHusna99.png"), s->pageSprites[0][98]);
    EXPECT_FALSE(s->buttonPrevious->isVisible());
    EXPECT_TRUE(s->buttonNext->isVisible());

    runTo(2.3 - 3 * kFrame);
    EXPECT_TRUE(names().empty());
    runTo(2.3 + kSlack);
    const auto all = heard();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].what, "stop");
    EXPECT_EQ(all[1].what, "ah1");
    EXPECT_NEAR(all[1].time, 2.3, kSlack);
    // Neither read nor written.
    EXPECT_EQ(CustomVar::page, 17);
}

TEST_F(NamesPagesTest, TheDelayedFirstSoundSpeaksWhicheverNameIsAtTheCentreThen) {
    struct Case {
        const char* what;
        double next;
        std::vector<std::pair<double, std::string>> sounds;
    };
    const Case cases[] = {
        // Name 2 from the press, and again from the start when the first sound is due.
        {"next at 1 s", 1.0, {{1.6, "ah2"}, {2.3, "ah2"}}},
        // The pages are sliding at 2.3 s: the first sound finds no name.
        {"next at 2 s", 2.0, {{2.6, "ah2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        Scene9AsmaulHusna1* s = run<Scene9AsmaulHusna1>();
        ASSERT_NE(s, nullptr);
        tapAt(c.next, s->buttonNext);
        runTo(3.0);
        const auto got = names();
        ASSERT_EQ(got.size(), c.sounds.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].what, c.sounds[i].second);
            EXPECT_NEAR(got[i].time, c.sounds[i].first, kSlack);
        }
    }
}

TEST_F(NamesPagesAtSixteenByTen, NinetyEightNextsEndExactlyAtTheLastName) {
    Scene9AsmaulHusna1* s = run<Scene9AsmaulHusna1>();
    ASSERT_NE(s, nullptr);
    ASSERT_FLOAT_EQ(rel(), 102.4f);
    runTo(2.5);
    ASSERT_EQ(count("ah1"), 1);
    double pressed = 0.0;
    for (int n = 2; n <= 99; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(s->buttonNext->isVisible());
        ASSERT_TRUE(s->buttonNext->isEnabled());
        tapOn(s->buttonNext);
        pressed = elapsed();
        const std::string sound = "ah" + std::to_string(n);
        ASSERT_TRUE(h->runUntil([&] { return count(sound) == 1; }, 2.0));
        ASSERT_EQ(s->currentPage(), n - 1);
    }
    EXPECT_NEAR(timesOf("ah99")[0], pressed + 0.6, kSlack);
    // Every name was spoken once, in order, each after a stop.
    std::vector<std::string> expected;
    for (int n = 1; n <= 99; ++n) expected.push_back("ah" + std::to_string(n));
    std::vector<std::string> got;
    for (const Heard& x : names()) got.push_back(x.what);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(s->pagePanels[98]->getPositionX(), centre());
    EXPECT_EQ(s->pageSprites[0][98]->getPositionX(), centre());
    EXPECT_EQ(s->pagePanels[0]->getPositionX(), centre() - 98.f * width());
    EXPECT_FALSE(s->buttonNext->isVisible());
    EXPECT_TRUE(s->buttonPrevious->isVisible());
    // A press on the hidden Next does nothing.
    h->audio().clear();
    tapOn(s->buttonNext);
    h->seconds(0.7);
    EXPECT_TRUE(h->audio().events().empty());
}

TEST_F(NamesPagesTest, WaysOutDropTheFirstSoundStillWaiting) {
    struct Case {
        const char* what;
        bool mode;
        bool key;
        std::string incoming;
        int interstitials;  // the lesson's, and the map's own as it is built
    };
    const Case cases[] = {
        {"Back", false, false, "SceneMap", 2},
        {"back key", false, true, "SceneMap", 2},
        // The page at the centre is not handed on.
        {"Mode", true, false, "Scene9AsmaulHusna2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        host.clearCalls();
        CustomVar::page = 4;
        Scene9AsmaulHusna1* s = run<Scene9AsmaulHusna1>();
        ASSERT_NE(s, nullptr);
        runTo(1.0);
        if (c.key)
            h->back();
        else
            tapOn(c.mode ? s->buttonMode : s->buttonBack);
        h->frames(1);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(incoming(), c.incoming);
        EXPECT_EQ(transition()->getKind(),
                  c.mode ? TransitionScene::Kind::SlideInFromTop : TransitionScene::Kind::Fade);
        EXPECT_EQ(interstitialRequests(), c.interstitials);
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "touch"}));
        h->seconds(2.0);
        EXPECT_TRUE(names().empty());
        EXPECT_EQ(CustomVar::page, 4);
        finishTransition();
    }
}

TEST_F(NamesPagesTest, OnlyTheNameAtTheCentreTakesATap) {
    Scene9AsmaulHusna1* s = run<Scene9AsmaulHusna1>();
    ASSERT_NE(s, nullptr);
    runTo(2.5);
    h->audio().clear();
    Sprite* name1 = s->pageSprites[0][0];
    // The panel beside the picture.
    h->tap(centreOf(name1) + Vec2(300.f, 0.f));
    h->frames(2);
    EXPECT_TRUE(h->audio().events().empty());
    EXPECT_FALSE(s->frozen);

    h->touchDown(centreOf(name1));
    EXPECT_EQ(heardNames(elapsed() - kFrame), (std::vector<std::string>{"stop", "ah1"}));
    h->touchUp(centreOf(name1));
    runTo(elapsed() + 0.15);
    EXPECT_TRUE(s->frozen);
    EXPECT_NEAR(name1->getScale(), 0.8f, 0.05f);
    runTo(elapsed() + 0.65);
    EXPECT_FALSE(s->frozen);
    EXPECT_FLOAT_EQ(name1->getScale(), 1.f);

    // While the pages slide no name is at the centre.
    tapOn(s->buttonNext);
    h->audio().clear();
    h->seconds(0.2);
    h->tap(centreOf(name1));
    h->tap({centre(), 384.f});
    EXPECT_TRUE(names().empty());
}

}  // namespace
