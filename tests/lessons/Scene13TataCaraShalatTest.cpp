// The prayer topic: the menu that sets the page, the procedure page and its voice, and
// the twelve movements with their narration and delayed first voice.

#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene13TataCaraShalat0.h"
#include "lessons/Scene13TataCaraShalat1.h"
#include "lessons/Scene13TataCaraShalat2.h"
#include "lessons/WorshipFixture.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace lessontest;

namespace {

class PrayerTest : public WorshipFixture {};

TEST_F(PrayerTest, MenuSetsThePageAndItsItemsOpenTheirScenesTheOverlapGoingToTheFirst) {
    struct Case {
        const char* what;
        // 460 lies in item 1 alone and 320 in item 2 alone. 384 lies in both boxes, between 376
        // and 392, and must go to item 1.
        float y;  // of the tap, at the centre's x
        int target;
        const char* incoming;
    };
    // Item 1 reaches down to 376, item 2 up to 392.
    for (const Case& c : {Case{"procedure", 460.f, 1, "Scene13TataCaraShalat1"},
                          Case{"movements", 320.f, 2, "Scene13TataCaraShalat2"},
                          Case{"overlap", 384.f, 1, "Scene13TataCaraShalat1"}}) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        // Any value but 1 would do: it lets the check below show that the menu itself resets the
        // page.
        CustomVar::page = 9;
        Scene13TataCaraShalat0* s = run<Scene13TataCaraShalat0>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(CustomVar::page, 1);
        EXPECT_EQ(heardNames(), std::vector<std::string>{});
        runTo(0.2);
        h->tap({centre(), c.y});
        // The target is fixed by the tap, well before the scene leaves.
        EXPECT_EQ(s->closingTarget, c.target);
        // Pressed during the bounce, the back key must not replace the chosen scene with the map
        // or add a second touch sound; the checks below cover both.
        h->back();
        // The tap at 0.2 s, the bounce of 0.75 s, and two frames for the transition to appear.
        runTo(0.2 + 0.75 + 2 * kFrame);
        EXPECT_EQ(incoming(), c.incoming);
        EXPECT_EQ(transitionKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_EQ(count("touch"), 1);
        finishTransition();
    }
    // A tap outside both does nothing and freezes nothing.
    Scene13TataCaraShalat0* s = run<Scene13TataCaraShalat0>();
    // Below item 2. With nothing frozen, the back key that follows does work, unlike in the loop
    // above.
    h->tap({centre(), 200.f});
    h->frames(2);
    EXPECT_FALSE(s->frozen);
    h->back();
    h->frames(1);
    EXPECT_EQ(incoming(), "SceneMap");
    EXPECT_EQ(transitionKind(), TransitionScene::Kind::Fade);
    // Leaving the topic for the map asks for an interstitial, while moving between the topic's own
    // scenes does not.
    EXPECT_GE(interstitialRequests(), 1);
}

TEST_F(PrayerTest, ProcedureSpeaksOnEveryVisitTakesNoTapsAndBackStopsIt) {
    // The second visit shows that the voice is not limited to the first opening.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        h->audio().clear();
        Scene13TataCaraShalat1* s = run<Scene13TataCaraShalat1>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(heardNames(), std::vector<std::string>{"sholat_tata_cara"});
        EXPECT_TRUE(isVoice("sholat_tata_cara"));
        ASSERT_EQ(s->itemSprites.size(), 2u);
        EXPECT_EQ(s->itemSprites[0]->getPosition(), Vec2(centre(), 526.f));
        runTo(0.6);
        tapOn(s->itemSprites[1]);
        h->frames(2);
        EXPECT_FALSE(s->frozen);
        h->back();
        // Counting from 0.5 s skips the opening voice. The list also proves that the tap on the
        // item at 0.6 s made no sound, as only the back key's stop and touch are in it.
        EXPECT_EQ(heardNames(0.5), (std::vector<std::string>{"stop", "touch"}));
        h->frames(1);
        EXPECT_EQ(incoming(), "Scene13TataCaraShalat0");
        EXPECT_EQ(transitionKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_EQ(interstitialRequests(), 0);
        finishTransition();
    }
}

TEST_F(PrayerTest, MovementsNarrateThenTheFirstVoiceFollowsEvenAfterNext) {
    struct Case {
        const char* what;
        double next;  // < 0: no press
    };
    for (const Case& c : {Case{"left alone", -1.0}, Case{"Next at 1 s", 1.0}}) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        // Run for its side effect: the menu sets the page to 1, and the movements open on the page
        // they find there.
        Scene13TataCaraShalat0* menu = run<Scene13TataCaraShalat0>();
        ASSERT_NE(menu, nullptr);
        Scene13TataCaraShalat2* s = run<Scene13TataCaraShalat2>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->targetPage(), 1);
        EXPECT_FALSE(s->buttonPrevious->isVisible());
        EXPECT_TRUE(s->buttonNext->isVisible());
        // This scene has no Mode button, so the list below holds just three.
        EXPECT_EQ(s->buttonMode, nullptr);
        EXPECT_EQ(s->buttons, (std::vector<MenuItemSprite*>{s->buttonBack, s->buttonNext, s->buttonPrevious}));
        if (c.next >= 0) tapAt(c.next, s->buttonNext);
        // Late enough for the first voice at 2 s and for the second page's voice at about 1.6 s.
        runTo(2.5);
        const std::vector<double> first = timesOf("sholat1");
        ASSERT_EQ(first.size(), 1u);
        // Next does not cancel the delayed voice. Pressed at 1 s, it brings sholat2 at about 1.6
        // s, and sholat1 still follows at 2 s with page 2 on show.
        EXPECT_NEAR(first[0], 2.0, kSlack);
        EXPECT_EQ(timesOf("sholat_gerakan").size(), 1u);
        if (c.next >= 0) {
            const std::vector<double> second = timesOf("sholat2");
            ASSERT_EQ(second.size(), 1u);
            EXPECT_NEAR(second[0], c.next + kFrame + 0.6, kSlack);
            // currentPage() counts from 0, so 1 is the second page, whereas targetPage() above
            // counts from 1.
            EXPECT_EQ(s->currentPage(), 1);
        }
    }
}

TEST_F(PrayerTest, MovementPagesAnswerOnTheTextPanelWithTheTextAndHideNextOnTheLast) {
    // The last of the twelve pages; its sprites are at index 11 of each array.
    CustomVar::page = 12;
    Scene13TataCaraShalat2* s = run<Scene13TataCaraShalat2>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->buttonNext->isVisible());
    EXPECT_TRUE(s->buttonPrevious->isVisible());
    ASSERT_EQ(s->pageSprites.size(), 4u);
    const std::size_t i = 11;
    Sprite* picture = s->pageSprites[0][i];
    Sprite* heading = s->pageSprites[1][i];
    Sprite* textPanel = s->pageSprites[2][i];
    Sprite* text = s->pageSprites[3][i];
    EXPECT_EQ(heading->getPosition(), Vec2(centre(), 623.f));
    EXPECT_EQ(textPanel->getPosition(), Vec2(centre(), 223.f));
    // Waits past the 2 s at which the delayed voice is due, so that it cannot mix with the sounds
    // of the taps.
    runTo(2.5);
    h->audio().clear();
    tapOn(picture);
    tapOn(heading);
    h->frames(2);
    EXPECT_EQ(heardNames(), std::vector<std::string>{});
    tapOn(textPanel);
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "sholat12"}));
    // Far enough into the bounce for the scale to have left 1. Text and panel must scale together
    // while the picture stays still.
    h->frames(6);
    EXPECT_TRUE(s->frozen);
    EXPECT_NE(text->getScale(), 1.f);
    EXPECT_FLOAT_EQ(text->getScale(), textPanel->getScale());
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);
    ASSERT_TRUE(h->runUntil([&] { return !s->frozen; }, 2.0));
    EXPECT_FALSE(s->frozen);
    // The text lies over its panel.
    EXPECT_EQ(text->getLocalZOrder(), textPanel->getLocalZOrder());
    // Back is pressed only once the bounce is over, since a frozen scene would ignore it.
    tapOn(s->buttonBack);
    h->frames(1);
    EXPECT_EQ(incoming(), "Scene13TataCaraShalat0");
    EXPECT_EQ(transitionKind(), TransitionScene::Kind::SlideInFromTop);
    EXPECT_EQ(interstitialRequests(), 0);
}

}  // namespace
