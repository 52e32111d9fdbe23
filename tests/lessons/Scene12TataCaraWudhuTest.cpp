// The ablution topic: the menu of three and its ways out, the intention page's reading
// and its delayed prayer, and the ten movements as pictures and as pages.

#include <algorithm>
#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene12TataCaraWudhu0.h"
#include "lessons/Scene12TataCaraWudhu1.h"
#include "lessons/Scene12TataCaraWudhu2a.h"
#include "lessons/Scene12TataCaraWudhu2b.h"
#include "lessons/WorshipFixture.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace lessontest;

namespace {

class AblutionTest : public WorshipFixture {};

// ---------------------------------------------------------------- the menu

TEST_F(AblutionTest, MenuItemsOpenTheirScenesAndAnOverlapGoesToTheLowerItem) {
    struct Case {
        const char* what;
        int item;     // whose box the tap is aimed at (0: the overlap of items 1 and 2)
        int target;   // the closing target that follows
        const char* incoming;
    };
    const Case cases[] = {
        {"intention", 1, 1, "Scene12TataCaraWudhu1"},
        {"movements", 2, 2, "Scene12TataCaraWudhu2a"},
        {"prayer after", 3, 3, "Scene12TataCaraWudhu3"},
        {"overlap of 1 and 2", 0, 1, "Scene12TataCaraWudhu1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        CustomVar::page = 1;
        Scene12TataCaraWudhu0* s = run<Scene12TataCaraWudhu0>();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->itemSprites.size(), 3u);
        EXPECT_EQ(s->buttons, std::vector<MenuItemSprite*>{s->buttonBack});
        runTo(0.2);
        if (c.item > 0) {
            tapOn(s->itemSprites[static_cast<std::size_t>(c.item - 1)]);
        } else {
            // Item 1 reaches down to 425, item 2 up to 439.
            h->tap({centre(), 432.f});
        }
        EXPECT_EQ(s->closingTarget, c.target);
        // The back key during the bounce does nothing.
        h->back();
        runTo(0.2 + 0.75 + 2 * kFrame);
        EXPECT_EQ(incoming(), c.incoming);
        EXPECT_EQ(transitionKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_EQ(interstitialRequests(), 0);
        // Only the tap's sound: no leaving sound, and the back key played nothing (what
        // follows is the incoming scene's own opening).
        const std::vector<std::string> names = heardNames(0.1);
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2), (std::vector<std::string>{"touch", "stop"}));
        EXPECT_EQ(count("touch"), 1);
        finishTransition();
    }
}

TEST_F(AblutionTest, MenuBackAsksForAnInterstitialAndFadesToTheMap) {
    CustomVar::page = 4;
    Scene12TataCaraWudhu0* s = run<Scene12TataCaraWudhu0>();
    ASSERT_NE(s, nullptr);
    // The menu itself leaves the page as it was.
    EXPECT_EQ(CustomVar::page, 4);
    h->back();
    h->frames(1);
    EXPECT_EQ(incoming(), "SceneMap");
    EXPECT_EQ(transitionKind(), TransitionScene::Kind::Fade);
    EXPECT_GE(interstitialRequests(), 1);
}

// ---------------------------------------------------------------- the intention

TEST_F(AblutionTest, IntentionReadsAndThePrayerFollowsUnlessBackComesFirst) {
    struct Case {
        const char* what;
        double headerTap;  // < 0: none
        double back;       // < 0: none
        std::vector<double> prayers;
    };
    const Case cases[] = {
        {"left alone", -1, -1, {1.75}},
        // The tap starts the reading over; the prayer comes 1.75 s after it, once.
        {"header tapped at 1 s", 1.0, -1, {2.75}},
        {"back at 1 s", -1, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        CustomVar::page = 6;
        Scene12TataCaraWudhu1* s = run<Scene12TataCaraWudhu1>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(CustomVar::page, 1);
        ASSERT_EQ(s->itemSprites.size(), 4u);
        Sprite* header = s->itemSprites[3];
        EXPECT_EQ(header->getPosition(), Vec2(centre(), 530.f));
        if (c.headerTap >= 0) tapAt(c.headerTap, header);
        if (c.back >= 0) {
            runTo(c.back - kFrame);
            tapOn(s->buttonBack);
            h->frames(1);
            EXPECT_EQ(incoming(), "Scene12TataCaraWudhu0");
            EXPECT_EQ(transitionKind(), TransitionScene::Kind::SlideInFromTop);
            EXPECT_EQ(interstitialRequests(), 0);
        }
        runTo(4.0);
        const std::vector<double> prayers = timesOf("wudhu_doa_sebeluim");
        ASSERT_EQ(prayers.size(), c.prayers.size());
        for (std::size_t i = 0; i < prayers.size(); ++i) EXPECT_NEAR(prayers[i], c.prayers[i], kSlack);
        EXPECT_FALSE(isVoice("wudhu_doa_sebeluim"));
        EXPECT_TRUE(isVoice("wudhu_niat"));
        if (c.headerTap >= 0) {
            // Everything stopped, then the reading again.
            const std::vector<double> readings = timesOf("wudhu_niat");
            ASSERT_EQ(readings.size(), 2u);
            EXPECT_NEAR(readings[1], c.headerTap + kFrame, kSlack);
        }
        finishTransition();
    }
}

TEST_F(AblutionTest, IntentionTakesTapsOnTheHeaderOnlyAndNoneWhileItBounces) {
    Scene12TataCaraWudhu1* s = run<Scene12TataCaraWudhu1>();
    ASSERT_NE(s, nullptr);
    runTo(0.6);
    for (std::size_t i = 0; i < 3; ++i) tapOn(s->itemSprites[i]);
    h->frames(2);
    EXPECT_FALSE(s->frozen);
    EXPECT_EQ(count("wudhu_niat"), 1);
    tapOn(s->itemSprites[3]);
    h->frames(2);
    EXPECT_TRUE(s->frozen);
    // A second tap and the back key during the bounce do nothing.
    tapOn(s->itemSprites[3]);
    h->back();
    h->frames(2);
    EXPECT_EQ(count("wudhu_niat"), 2);
    EXPECT_EQ(count("touch"), 0);
    ASSERT_TRUE(h->runUntil([&] { return !s->frozen; }, 2.0));
    EXPECT_FALSE(s->frozen);
    EXPECT_EQ(h->layerAs<Scene12TataCaraWudhu1>(), s);
}

// ---------------------------------------------------------------- the movements

TEST_F(AblutionTest, MovementsIntroduceThemselvesAndATappedOneOpensItsPageSpoken) {
    struct Case {
        const char* what;
        int item;  // 0: Mode
        int page;
        bool nextShown;
    };
    for (const Case& c : {Case{"item 3", 3, 3, true}, Case{"item 10", 10, 10, false}, Case{"Mode", 0, 1, true}}) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        CustomVar::page = 5;
        Scene12TataCaraWudhu2a* s = run<Scene12TataCaraWudhu2a>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(CustomVar::page, 1);
        EXPECT_EQ(heardNames(), std::vector<std::string>{"wudhu_gerakan"});
        ASSERT_EQ(s->itemSprites.size(), 10u);
        EXPECT_EQ(s->itemSprites[2]->getPosition(), Vec2(rel() + 513.f, 480.f));
        EXPECT_EQ(s->itemSprites[9]->getPosition(), Vec2(rel() + 743.f, 287.f));
        EXPECT_FLOAT_EQ(s->itemSprites[9]->getScale(), 0.5f);
        runTo(0.3);
        if (c.item > 0) {
            tapOn(s->itemSprites[static_cast<std::size_t>(c.item - 1)]);
            // The bounce has four steps and ends on the item's own scale: 0.6 s, then it leaves.
            runTo(0.3 + 0.6 - 2 * kFrame);
            EXPECT_EQ(transition(), nullptr);
            runTo(0.3 + 0.6 + 2 * kFrame);
            EXPECT_FLOAT_EQ(s->itemSprites[static_cast<std::size_t>(c.item - 1)]->getScale(), 0.5f);
        } else {
            tapOn(s->buttonMode);
            h->frames(1);
        }
        EXPECT_EQ(incoming(), "Scene12TataCaraWudhu2b");
        EXPECT_EQ(transitionKind(), TransitionScene::Kind::SlideInFromTop);
        // The page's voice is the leaving sound, after the stop of all sounds.
        const std::vector<std::string> tail = heardNames(0.3);
        ASSERT_GE(tail.size(), 2u);
        const std::string voice = "wudhu" + std::to_string(c.page);
        EXPECT_NE(std::find(tail.begin(), tail.end(), voice), tail.end());
        EXPECT_TRUE(isVoice(voice));
        auto* pages = incomingAs<Scene12TataCaraWudhu2b>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->targetPage(), c.page);
        EXPECT_EQ(pages->currentPage(), c.page - 1);
        EXPECT_EQ(pages->buttonNext->isVisible(), c.nextShown);
        EXPECT_EQ(pages->buttonPrevious->isVisible(), c.page > 1);
        finishTransition();
        // Opening silently: the voice of the page is the one the movements started.
        EXPECT_EQ(heardNames(0.0), std::vector<std::string>{});
    }
}

TEST_F(AblutionTest, MovementsBackReturnsToTheMenuWithoutAnInterstitial) {
    Scene12TataCaraWudhu2a* s = run<Scene12TataCaraWudhu2a>();
    ASSERT_NE(s, nullptr);
    h->back();
    h->frames(1);
    EXPECT_EQ(incoming(), "Scene12TataCaraWudhu0");
    EXPECT_EQ(transitionKind(), TransitionScene::Kind::SlideInFromTop);
    EXPECT_EQ(interstitialRequests(), 0);
}

TEST_F(AblutionTest, MovementPageAnswersOnItsTextPanelWhichBouncesWithItsText) {
    CustomVar::page = 4;
    Scene12TataCaraWudhu2b* s = run<Scene12TataCaraWudhu2b>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->pageSprites.size(), 3u);
    const std::size_t i = 3;
    Sprite* textPanel = s->pageSprites[0][i];
    Sprite* picture = s->pageSprites[1][i];
    Sprite* text = s->pageSprites[2][i];
    EXPECT_EQ(textPanel->getPosition(), Vec2(centre(), 230.f));
    EXPECT_EQ(picture->getPosition(), Vec2(centre(), 433.f));
    runTo(0.6);
    // The picture, outside the text panel's box, takes no tap.
    tapOn(picture);
    h->frames(2);
    EXPECT_EQ(heardNames(), std::vector<std::string>{});
    EXPECT_FALSE(s->frozen);
    tapOn(textPanel);
    EXPECT_EQ(heardNames(0.5), (std::vector<std::string>{"stop", "wudhu4"}));
    runTo(0.6 + 0.3 + kFrame);
    EXPECT_TRUE(s->frozen);
    EXPECT_NE(textPanel->getScale(), 1.f);
    EXPECT_FLOAT_EQ(textPanel->getScale(), text->getScale());
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);
    ASSERT_TRUE(h->runUntil([&] { return !s->frozen; }, 2.0));
    EXPECT_FALSE(s->frozen);
    EXPECT_FLOAT_EQ(text->getScale(), 1.f);
    // Back and Mode both return to the movements.
    h->back();
    h->frames(1);
    EXPECT_EQ(incoming(), "Scene12TataCaraWudhu2a");
}

TEST_F(AblutionTest, MovementPagesSpeakEachPageTheyReachAndHideNextOnTheLast) {
    CustomVar::page = 8;
    Scene12TataCaraWudhu2b* s = run<Scene12TataCaraWudhu2b>();
    ASSERT_NE(s, nullptr);
    for (int page = 9; page <= 10; ++page) {
        const double pressed = elapsed();
        tapOn(s->buttonNext);
        runTo(pressed + 0.7);
        EXPECT_EQ(s->currentPage(), page - 1);
        const std::vector<double> voice = timesOf("wudhu" + std::to_string(page));
        ASSERT_EQ(voice.size(), 1u);
        EXPECT_NEAR(voice[0], pressed + kFrame + 0.6, kSlack);
    }
    EXPECT_FALSE(s->buttonNext->isVisible());
    EXPECT_TRUE(s->buttonPrevious->isVisible());
    EXPECT_EQ(s->pagePanels[9]->getPositionX(), centre());
}

}  // namespace
