// The remembrance after prayer: it always opens at the first passage, whose recitation
// follows after a second (over a page the child has already moved to), taps on the
// Arabic text only, and the way back to the map.

#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene14Dzikir.h"
#include "lessons/WorshipFixture.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace lessontest;

namespace {

// Builds the scene afresh in each test, drives it by taps and the fixture's clock, and compares
// the sounds heard with the state of pages and buttons. Sound order matters as much as timing,
// since the opening recitation runs on its own one-second delay while a page change brings its
// voice after 0.6 s. Tests about taps therefore first run past that second and clear the record.
class RemembranceTest : public WorshipFixture {};

TEST_F(RemembranceTest, OpensAtTheFirstPassageWhateverThePageAndRecitesItAfterASecond) {
    struct Case {
        const char* what;
        double next;  // < 0: no press
    };
    for (const Case& c : {Case{"left alone", -1.0}, Case{"Next at 0.3 s", 0.3}}) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        // A leftover page from elsewhere; the scene must overwrite it with 1 instead of opening
        // there.
        CustomVar::page = 5;
        Scene14Dzikir* s = run<Scene14Dzikir>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(CustomVar::page, 1);
        EXPECT_EQ(s->currentPage(), 0);
        EXPECT_EQ(s->pagePanels[0]->getPositionX(), centre());
        EXPECT_FALSE(s->buttonPrevious->isVisible());
        EXPECT_TRUE(s->buttonNext->isVisible());
        EXPECT_EQ(s->buttonMode, nullptr);
        if (c.next >= 0) tapAt(c.next, s->buttonNext);
        runTo(1.5);
        const std::vector<Heard> all = heard();
        std::vector<std::string> names;
        for (const Heard& x : all)
            if (x.what != "touch") names.push_back(x.what);
        if (c.next < 0) {
            EXPECT_EQ(names, std::vector<std::string>{"dzikir1"});
        } else {
            // The second passage after its stop, then the first one over it.
            EXPECT_EQ(names, (std::vector<std::string>{"stop", "dzikir2", "dzikir1"}));
            // A press at 0.3 s gives the second voice at about 0.9 s plus a frame, just before the
            // first one at 1.0 s. That is why dzikir1 comes last, with no stop between them.
            EXPECT_NEAR(timesOf("dzikir2")[0], c.next + kFrame + 0.6, kSlack);
            EXPECT_EQ(s->currentPage(), 1);
            EXPECT_TRUE(s->buttonPrevious->isVisible());
            EXPECT_TRUE(s->buttonNext->isVisible());
        }
        EXPECT_NEAR(timesOf("dzikir1")[0], 1.0, kSlack);
        EXPECT_FALSE(isVoice("dzikir1"));
        // Stays 1 even after Next, when currentPage, which counts from zero, has already moved to
        // 1.
        EXPECT_EQ(CustomVar::page, 1);
    }
}

TEST_F(RemembranceTest, OnlyTheArabicTextAnswersAndItsBounceHoldsTheBackKey) {
    Scene14Dzikir* s = run<Scene14Dzikir>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->pageSprites.size(), 3u);
    // The outer index picks the kind of text and the inner one the passage.
    Sprite* arab = s->pageSprites[0][0];
    Sprite* latin = s->pageSprites[1][0];
    Sprite* meaning = s->pageSprites[2][0];
    EXPECT_EQ(arab->getPosition(), Vec2(centre(), 468.f));
    EXPECT_EQ(latin->getPosition(), Vec2(centre(), 328.f));
    EXPECT_EQ(meaning->getPosition(), Vec2(centre(), 246.f));
    runTo(1.5);
    h->audio().clear();
    tapOn(latin);
    tapOn(meaning);
    h->frames(2);
    EXPECT_EQ(heardNames(), std::vector<std::string>{});
    tapOn(arab);
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "dzikir1"}));
    h->frames(2);
    EXPECT_TRUE(s->frozen);
    h->back();
    h->frames(2);
    EXPECT_EQ(transition(), nullptr);
    ASSERT_TRUE(h->runUntil([&] { return !s->frozen; }, 2.0));
    EXPECT_FALSE(s->frozen);
    h->back();
    h->frames(1);
    EXPECT_EQ(incoming(), "SceneMap");
    EXPECT_EQ(transitionKind(), TransitionScene::Kind::Fade);
    // A lower bound, because the map makes a request of its own and the first of a run does not
    // reach the host.
    EXPECT_GE(interstitialRequests(), 1);
}

TEST_F(RemembranceTest, LastPassageHidesNext) {
    Scene14Dzikir* s = run<Scene14Dzikir>();
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 2; ++k) {
        tapOn(s->buttonNext);
        // Waits out the 0.6 s voice delay, so each press finds the previous page change finished.
        runTo(elapsed() + 0.7);
    }
    EXPECT_EQ(s->currentPage(), 2);
    EXPECT_FALSE(s->buttonNext->isVisible());
    EXPECT_TRUE(s->buttonPrevious->isVisible());
    EXPECT_EQ(count("dzikir3"), 1);
}

}  // namespace
