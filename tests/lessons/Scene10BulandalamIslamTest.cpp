// The months: the panel of twelve with its picture names, a tapped month's bounce and the
// half second the buttons take to leave before the pages come with its sound, the waits
// in which nothing is taken, and the page scene whose buttons never move.

#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene10BulandalamIslam1.h"
#include "lessons/Scene10BulandalamIslam2.h"
#include "lessons/TopicPackFixture.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace lessontest;

namespace {

// "Bulan0%d.png": a zero before the two-digit months too.
std::string monthPicture(int k) { return "Bulan0" + std::to_string(k) + ".png"; }

TopicPack monthsPack() {
    TopicPack pack;
    pack.frames.push_back({"TitleBulanDalamIslam.png", 560, 80});
    for (int k = 1; k <= 12; ++k) pack.frames.push_back({monthPicture(k), 460, 300});
    pack.sounds = numbered("sfx/bulan", 12);
    return pack;
}

class MonthsTest : public TopicFixture {
protected:
    MonthsTest() : TopicFixture(1366.f, monthsPack()) {}

    Scene10BulandalamIslam2* pagesAt(int page) {
        CustomVar::page = page;
        return run<Scene10BulandalamIslam2>();
    }
};

TEST_F(MonthsTest, TwelveMonthsInThreeRowsOfFour) {
    Scene10BulandalamIslam1* s = run<Scene10BulandalamIslam1>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(logged("Scene10BulandalamIslam1"));
    ASSERT_EQ(s->itemSprites.size(), 12u);
    const float ys[3] = {490.f, 384.f, 277.f};
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        Sprite* month = s->itemSprites[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(h->findBySprite(monthPicture(k)), month);
        EXPECT_EQ(month->getPosition(),
                  Vec2(rel() + 274.f + 159.f * static_cast<float>((k - 1) % 4), ys[(k - 1) / 4]));
        EXPECT_FLOAT_EQ(month->getScale(), 0.3f);
    }
    EXPECT_NE(h->findBySprite("Bulan010.png"), nullptr);
    EXPECT_NE(h->findBySprite("Bulan011.png"), nullptr);
    EXPECT_NE(h->findBySprite("Bulan012.png"), nullptr);
    EXPECT_EQ(h->findBySprite("Bulan10.png"), nullptr);
    EXPECT_EQ(s->title->getPosition(), Vec2(rel() + 512.f, 720.f));
    runTo(3.0);
    EXPECT_TRUE(h->audio().events().empty());
}

TEST_F(MonthsTest, ATappedMonthOpensItsPageWithItsSoundAfterTheButtonsHaveLeft) {
    const std::vector<float> scales = {0.2f, 0.4f, 0.2f, 0.4f, 0.3f};
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        h->audio().clear();
        Scene10BulandalamIslam1* s = run<Scene10BulandalamIslam1>();
        ASSERT_NE(s, nullptr);
        Sprite* month = s->itemSprites[static_cast<std::size_t>(k - 1)];
        runTo(0.6);
        h->touchDown(centreOf(month));
        EXPECT_EQ(CustomVar::page, k);
        h->frames(1);
        h->touchUp(centreOf(month));
        // The bounce starts with the touch sound, a frame after the touch.
        ASSERT_EQ(count("touch"), 1);
        const double tapped = timesOf("touch")[0];
        for (std::size_t j = 0; j < scales.size(); ++j) {
            runTo(tapped + 0.15 * static_cast<double>(j + 1));
            EXPECT_NEAR(month->getScale(), scales[j], 0.025f) << "step " << j + 1;
        }
        // The back key in the wait changes nothing.
        runTo(tapped + 1.0);
        h->back();
        runTo(tapped + 1.2);
        EXPECT_EQ(transition(), nullptr);
        // The change comes once the buttons have slid out, with the month's sound. (A
        // step started in one frame takes its first step in the next: the chain of
        // bounce, slide and change gathers a few frames.)
        ASSERT_TRUE(h->runUntil([this] { return transition() != nullptr; }, 1.0));
        EXPECT_NEAR(elapsed(), tapped + 1.25, 4 * kFrame);
        EXPECT_NEAR(s->buttonBack->getPositionX(), 2 * rel() + 1175.f, 10.f);
        EXPECT_NEAR(s->buttonMode->getPositionX(), -150.f, 10.f);
        const auto all = heard();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[0].what, "touch");
        EXPECT_EQ(all[1].what, "stop");
        EXPECT_EQ(all[2].what, "bulan" + std::to_string(k));
        EXPECT_NEAR(all[2].time, tapped + 1.25, 4 * kFrame);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        auto* pages = incomingAs<Scene10BulandalamIslam2>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->pagePanels[static_cast<std::size_t>(k - 1)]->getPositionX(), centre());
        EXPECT_EQ(interstitialRequests(), 0);
        finishTransition();
    }
}

TEST_F(MonthsTest, BackAndModeLeaveHalfASecondAfterThePress) {
    struct Case {
        const char* what;
        bool mode;
        std::vector<std::string> leaving;
        std::string incoming;
    };
    const Case cases[] = {
        {"Back", false, {"stop"}, "SceneMap"},
        // Page 1, from the opening.
        {"Mode", true, {"stop", "bulan1"}, "Scene10BulandalamIslam2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        host.clearCalls();
        Scene10BulandalamIslam1* s = run<Scene10BulandalamIslam1>();
        ASSERT_NE(s, nullptr);
        runTo(1.0);
        tapOn(c.mode ? s->buttonMode : s->buttonBack);
        const double pressed = elapsed();
        EXPECT_EQ(heardNames(), std::vector<std::string>{"touch"});
        EXPECT_TRUE(s->frozen);
        // Nothing is taken in the wait: not a month, not Back, not the key.
        runTo(pressed + 0.25);
        h->tap(centreOf(s->itemSprites[5]));
        h->back();
        runTo(pressed + 0.5 - 2 * kFrame);
        EXPECT_EQ(transition(), nullptr);
        EXPECT_EQ(interstitialRequests(), 0);
        runTo(pressed + 0.5 + 2 * kFrame);
        EXPECT_EQ(heardNames(pressed + 0.1), c.leaving);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(incoming(), c.incoming);
        // The lesson's request, and the map's own as it is built.
        EXPECT_EQ(interstitialRequests(), c.mode ? 0 : 2);
        EXPECT_EQ(CustomVar::page, 1);
        finishTransition();
    }
}

TEST_F(MonthsTest, ATapBetweenTheMonthsDoesNothing) {
    Scene10BulandalamIslam1* s = run<Scene10BulandalamIslam1>();
    ASSERT_NE(s, nullptr);
    runTo(0.6);
    const Vec2 a = centreOf(s->itemSprites[0]), b = centreOf(s->itemSprites[1]);
    h->tap((a + b) * 0.5f);
    h->tap({rel() + 512.f, 160.f});
    runTo(2.0);
    EXPECT_FALSE(s->frozen);
    EXPECT_TRUE(h->audio().events().empty());
    EXPECT_EQ(CustomVar::page, 1);
}

TEST_F(MonthsTest, PagesStandStillButtonsAndSpeakTheMonthAtTheCentre) {
    struct Case {
        int page;
        bool previous, next;
    };
    for (const Case c : {Case{1, false, true}, Case{6, true, true}, Case{12, true, false}}) {
        SCOPED_TRACE(c.page);
        h->audio().clear();
        Scene10BulandalamIslam2* s = pagesAt(c.page);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(logged("Scene10BulandalamIslam2"));
        // In place from the start.
        EXPECT_EQ(s->buttonBack->getPosition(), Vec2(2 * rel() + 975.f, 720.f));
        EXPECT_EQ(s->buttonMode->getPosition(), Vec2(50.f, 720.f));
        EXPECT_EQ(s->buttonNext->getPosition(), Vec2(2 * rel() + 930.f, 405.f));
        EXPECT_EQ(s->buttonPrevious->getPosition(), Vec2(90.f, 405.f));
        EXPECT_EQ(s->buttonPrevious->isVisible(), c.previous);
        EXPECT_EQ(s->buttonNext->isVisible(), c.next);
        const auto i = static_cast<std::size_t>(c.page - 1);
        EXPECT_EQ(s->pagePanels[i]->getPosition(), Vec2(centre(), 384.f));
        EXPECT_EQ(s->pageSprites[0][i]->getPosition(), Vec2(centre(), 396.f));
        EXPECT_EQ(h->findBySprite(monthPicture(c.page)), s->pageSprites[0][i]);
        h->frames(3);
        // No sound of its own: the panel scene's leaving sound was the page's.
        EXPECT_TRUE(h->audio().events().empty());
    }
}

TEST_F(MonthsTest, NextFromPageNineSpeaksTheTenthMonthAfterTheSlide) {
    Scene10BulandalamIslam2* s = pagesAt(9);
    ASSERT_NE(s, nullptr);
    tapAt(0.5, s->buttonNext);
    const double pressed = elapsed();
    runTo(pressed + 0.6 + 2 * kFrame);
    const auto after = heard(pressed);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].what, "touch");
    EXPECT_EQ(after[1].what, "stop");
    EXPECT_EQ(after[2].what, "bulan10");
    EXPECT_NEAR(after[2].time, pressed + 0.6, kSlack);
    EXPECT_EQ(s->currentPage(), 9);
    // A tap on the month replays it; one on the panel beside it does nothing.
    h->audio().clear();
    h->tap(centreOf(s->pageSprites[0][9]) + Vec2(0.f, 300.f));
    h->tap({rel() + 120.f, 384.f});
    EXPECT_TRUE(h->audio().events().empty());
    h->tap(centreOf(s->pageSprites[0][9]));
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "bulan10"}));
    // Next twice more: the last month, Next hidden.
    runTo(elapsed() + 0.8);
    tapOn(s->buttonNext);
    ASSERT_TRUE(h->runUntil([&] { return s->buttonNext->isEnabled(); }, 2.0));
    tapOn(s->buttonNext);
    ASSERT_TRUE(h->runUntil([&] { return s->currentPage() == 11; }, 2.0));
    h->frames(2);
    EXPECT_FALSE(s->buttonNext->isVisible());
}

TEST_F(MonthsTest, PagesGoBackToTheMonthsWithoutMovingTheirButtons) {
    for (bool mode : {false, true}) {
        SCOPED_TRACE(mode ? "Mode" : "Back");
        h->audio().clear();
        Scene10BulandalamIslam2* s = pagesAt(5);
        ASSERT_NE(s, nullptr);
        tapAt(0.5, mode ? s->buttonMode : s->buttonBack);
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "touch"}));
        h->frames(1);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_EQ(incoming(), "Scene10BulandalamIslam1");
        h->seconds(0.3);
        EXPECT_EQ(s->buttonBack->getPosition(), Vec2(2 * rel() + 975.f, 720.f));
        EXPECT_EQ(s->buttonMode->getPosition(), Vec2(50.f, 720.f));
        finishTransition();
        EXPECT_EQ(CustomVar::page, 1);
        h->seconds(1.0);
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "touch"}));
    }
}

}  // namespace
