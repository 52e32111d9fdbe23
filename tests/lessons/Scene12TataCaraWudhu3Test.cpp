// The prayer after ablution on the vertical pages: the opening state and sounds, the
// heading taps, moves by button and by lifting a finger on either side of the touched
// panel's centre, overlapping moves that must still end exactly on a page, the closing
// that hides the pages not at rest, and the title drawn over the pages.

#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene12TataCaraWudhu3.h"
#include "lessons/WorshipFixture.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace lessontest;

namespace {

class PrayerAfterAblutionTest : public WorshipFixture, public ::testing::WithParamInterface<float> {
protected:
    PrayerAfterAblutionTest() : WorshipFixture(GetParam()) {}

    Scene12TataCaraWudhu3* open() {
        CustomVar::page = 1;
        return run<Scene12TataCaraWudhu3>();
    }
    // Where each page's panel stands, bottom page first.
    static std::vector<float> panelYs(const Scene12TataCaraWudhu3* s) {
        std::vector<float> ys;
        for (const Sprite* p : s->pagePanels) ys.push_back(p->getPositionY());
        return ys;
    }
    // The state at rest on `page` (1-based): the panels exactly in place, the buttons.
    void expectAtRest(const Scene12TataCaraWudhu3* s, int page) {
        SCOPED_TRACE("at rest on page " + std::to_string(page));
        std::vector<float> want;
        for (int k = 0; k < 3; ++k) want.push_back(384.f + 768.f * static_cast<float>(k - (page - 1)));
        EXPECT_EQ(panelYs(s), want);
        EXPECT_EQ(s->currentPage(), page - 1);
        EXPECT_EQ(s->buttonUp->isVisible(), page < 3);
        EXPECT_EQ(s->buttonUp->isEnabled(), page < 3);
        EXPECT_EQ(s->buttonDown->isVisible(), page > 1);
        EXPECT_EQ(s->buttonDown->isEnabled(), page > 1);
        EXPECT_EQ(s->upAllowed, page < 3);
        EXPECT_EQ(s->downAllowed, page > 1);
        EXPECT_TRUE(s->swipeEnabled);
    }
    // A finger down on page `i`'s panel, `below` under its centre (negative: above),
    // lifted at `liftBelow` under it.
    void swipe(const Scene12TataCaraWudhu3* s, std::size_t i, float downBelow, float liftBelow) {
        const Vec2 at = s->pagePanels[i]->getPosition();
        h->touchDown({at.x - 300.f, at.y - downBelow});
        h->frames(1);
        h->touchUp({at.x - 300.f, at.y - liftBelow});
        h->frames(1);
    }
};

INSTANTIATE_TEST_SUITE_P(Widths, PrayerAfterAblutionTest, ::testing::ValuesIn(kWidths), widthName);

TEST_P(PrayerAfterAblutionTest, OpensOnTheArabicTextWithUpOnlyAndItsSounds) {
    CustomVar::page = 1;
    Scene12TataCaraWudhu3* s = run<Scene12TataCaraWudhu3>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(logged("Scene12TataCaraWudhu3"));
    expectAtRest(s, 1);
    EXPECT_EQ(s->buttons, (std::vector<MenuItemSprite*>{s->buttonBack, s->buttonUp, s->buttonDown}));
    // Up and Down keep to the layout frame; Back keeps its distance from the right edge.
    EXPECT_EQ(s->buttonUp->getPosition(), Vec2(rel() + 930.f, 484.f));
    EXPECT_EQ(s->buttonDown->getPosition(), Vec2(rel() + 930.f, 284.f));
    ASSERT_EQ(s->pageSprites.size(), 2u);
    EXPECT_EQ(s->pageSprites[0][0]->getPosition(), Vec2(centre(), 384.f + 147.f));
    EXPECT_EQ(s->pageSprites[1][2]->getPosition(), Vec2(centre(), 1920.f - 49.f));
    runTo(3.0);
    const std::vector<Heard> all = heard();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].what, "wudhu_setelah");
    EXPECT_EQ(all[1].what, "stop");
    EXPECT_EQ(all[2].what, "wudhu_doa_sesudah");
    EXPECT_NEAR(all[2].time, 2.5, kSlack);
    EXPECT_TRUE(isVoice("wudhu_setelah"));
    EXPECT_FALSE(isVoice("wudhu_doa_sesudah"));
}

TEST_P(PrayerAfterAblutionTest, HeadingTapsRestartTheReadingAndThePrayerComesOnceAfterTheLast) {
    Scene12TataCaraWudhu3* s = open();
    ASSERT_NE(s, nullptr);
    Sprite* heading = s->pageSprites[0][0];
    tapAt(1.0, heading);
    EXPECT_TRUE(s->frozen);
    // The back key during the bounce does nothing.
    h->back();
    h->frames(1);
    EXPECT_EQ(transition(), nullptr);
    tapAt(2.0, heading);
    runTo(5.5);
    const std::vector<double> prayers = timesOf("wudhu_doa_sesudah");
    ASSERT_EQ(prayers.size(), 1u);
    EXPECT_NEAR(prayers[0], 4.5, kSlack);
    EXPECT_EQ(count("wudhu_setelah"), 3);
    EXPECT_EQ(count("touch"), 0);
    EXPECT_FALSE(s->frozen);
    EXPECT_FLOAT_EQ(heading->getScale(), 1.f);
}

TEST_P(PrayerAfterAblutionTest, LiftingBelowThePanelCentrePagesOnAndAboveItPagesBack) {
    struct Case {
        const char* what;
        int from;
        float downBelow, liftBelow;  // from the panel's centre, positive below it
        int to;
    };
    const Case cases[] = {
        {"page 1, a tap below the centre", 1, 100.f, 100.f, 2},
        {"page 1, a tap above the centre", 1, -100.f, -100.f, 1},
        {"page 1, a drag up lifted below", 1, 150.f, 20.f, 2},
        {"page 1, lifted exactly at the centre", 1, 100.f, 0.f, 1},
        {"page 2, a tap above the centre", 2, -100.f, -100.f, 1},
        {"page 3, a tap below the centre", 3, 100.f, 100.f, 3},
        {"page 3, a tap above the centre", 3, -100.f, -100.f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CustomVar::page = c.from;
        Scene12TataCaraWudhu3* s = run<Scene12TataCaraWudhu3>();
        ASSERT_NE(s, nullptr);
        runTo(0.6);
        h->audio().clear();
        swipe(s, static_cast<std::size_t>(c.from - 1), c.downBelow, c.liftBelow);
        EXPECT_FALSE(s->panelTouched);
        runTo(0.6 + 0.6);
        expectAtRest(s, c.to);
        // Moves by release are silent.
        EXPECT_EQ(count("touch"), 0);
    }
}

TEST_P(PrayerAfterAblutionTest, ButtonsPlayTheTouchSoundAndMoveAPageAtATime) {
    Scene12TataCaraWudhu3* s = open();
    ASSERT_NE(s, nullptr);
    runTo(0.6);
    tapOn(s->buttonUp);
    EXPECT_FALSE(s->buttonUp->isEnabled());
    EXPECT_EQ(s->targetPage(), 2);
    h->frames(2);
    EXPECT_EQ(s->currentPage(), -1);
    runTo(1.3);
    expectAtRest(s, 2);
    tapOn(s->buttonUp);
    runTo(2.0);
    expectAtRest(s, 3);
    tapOn(s->buttonDown);
    runTo(2.7);
    expectAtRest(s, 2);
    EXPECT_EQ(count("touch"), 3);
}

TEST_P(PrayerAfterAblutionTest, OverlappingMovesAddUpAndEndExactlyOnAPage) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, char>> presses;  // seconds after the first, 'U' or 'D'
        int end;
    };
    const Case cases[] = {
        {"Up on page 2, then Down while it moves", {{0.0, 'U'}, {0.2, 'D'}}, 2},
        // The last Down comes when the end of the first Down move has shown Down again,
        // while the pages still move towards page 1.
        {"Up on page 2, then Down three times", {{0.0, 'U'}, {0.1, 'D'}, {0.52, 'D'}, {0.64, 'D'}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CustomVar::page = 2;
        Scene12TataCaraWudhu3* s = run<Scene12TataCaraWudhu3>();
        ASSERT_NE(s, nullptr);
        runTo(0.5);
        const double t0 = elapsed();
        for (const auto& [at, which] : c.presses) {
            runTo(t0 + at - kFrame);
            // A disabled or hidden button takes no press; that is part of the case.
            tapOn(which == 'U' ? s->buttonUp : s->buttonDown);
        }
        runTo(t0 + 2.5);
        expectAtRest(s, c.end);
        for (const Sprite* panel : s->pagePanels) EXPECT_EQ(panel->getPositionX(), centre());
    }
}

TEST_P(PrayerAfterAblutionTest, ClosingWhileThePagesMoveHidesAllThreeAndReturnsToTheMenu) {
    struct Case {
        const char* what;
        bool moving;
        std::vector<bool> visible;
    };
    for (const Case& c : {Case{"at rest on page 1", false, {true, false, false}},
                          Case{"while moving", true, {false, false, false}}}) {
        SCOPED_TRACE(c.what);
        Scene12TataCaraWudhu3* s = open();
        ASSERT_NE(s, nullptr);
        runTo(0.6);
        if (c.moving) {
            tapOn(s->buttonUp);
            h->frames(5);
        }
        h->audio().clear();
        tapOn(s->buttonBack);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(s->pagePanels[i]->isVisible(), c.visible[i]) << "page " << i + 1;
            EXPECT_EQ(s->pageSprites[0][i]->isVisible(), c.visible[i]);
            EXPECT_EQ(s->pageSprites[1][i]->isVisible(), c.visible[i]);
        }
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "touch"}));
        h->frames(1);
        EXPECT_EQ(incoming(), "Scene12TataCaraWudhu0");
        EXPECT_EQ(transitionKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_EQ(interstitialRequests(), 0);
        finishTransition();
    }
}

TEST_P(PrayerAfterAblutionTest, TitlePanelAndTitleAreDrawnOverThePages) {
    Scene12TataCaraWudhu3* s = open();
    ASSERT_NE(s, nullptr);
    const auto& children = s->getChildren();
    auto order = [&](const Node* n) {
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children.at(i) == n) return static_cast<int>(i);
        return -1;
    };
    for (const Node* n : {s->titlePanel, s->title}) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getLocalZOrder(), 1);
        for (const Sprite* p : s->pagePanels) EXPECT_GT(order(n), order(p));
        for (const auto& array : s->pageSprites)
            for (const Sprite* p : array) EXPECT_GT(order(n), order(p));
    }
    EXPECT_GT(order(s->title), order(s->titlePanel));
    EXPECT_GT(order(s->buttonMenu), order(s->title));
}

}  // namespace
