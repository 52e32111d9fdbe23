// The pillars of Islam: the question voice of the row, the ways out of both scenes with
// their interstitial requests, the first page's explanation that follows its voice, and
// the page number that follows the centre.

#include <functional>
#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/LessonFixture.h"
#include "lessons/Scene1RukunIslam1.h"
#include "lessons/Scene1RukunIslam2.h"
#include "ui/Menu.h"

using namespace engine;
using namespace lessontest;

namespace {

class PillarsTest : public LessonFixture {
protected:
    explicit PillarsTest(float width = 1366.f, bool pictures = true, int itemWidth = 110)
        : LessonFixture(width, pictures, itemWidth) {}

    Scene1RukunIslam2* pagesAt(int page) {
        CustomVar::page = page;
        return run<Scene1RukunIslam2>();
    }
};

// ---------------------------------------------------------------- the row

TEST_F(PillarsTest, BothScenesLogTheirNames) {
    run<Scene1RukunIslam1>();
    EXPECT_TRUE(logged("Scene1RukunIslam1"));
    EXPECT_EQ(h->layer()->getDescription(), "Scene1RukunIslam1");
    pagesAt(2);
    EXPECT_TRUE(logged("Scene1RukunIslam2"));
    EXPECT_EQ(h->layer()->getDescription(), "Scene1RukunIslam2");
}

TEST_F(PillarsTest, QuestionVoiceComesUnlessThePagesOpenFirst) {
    struct Case {
        const char* what;
        double tap;      // < 0: no tap
        bool question;   // heard at 1.83 s
        double stopped;  // when the closing stops it (0: it plays on)
    };
    const Case cases[] = {
        {"no tap", -1.0, true, 0.0},
        // Closes at 1.25 s, before the question was due: it never comes.
        {"early tap", 0.5, false, 0.0},
        // Closes at 2.25 s: the question has started and the closing stops it.
        {"late tap", 1.5, true, 2.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        Scene1RukunIslam1* s = run<Scene1RukunIslam1>();
        ASSERT_NE(s, nullptr);
        if (c.tap >= 0) tapAt(c.tap, s->itemSprites[2]);
        runTo(3.0);
        const std::vector<Heard> all = heard();
        std::size_t quest = all.size();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].what == "rukun_quest") quest = i;
        if (!c.question) {
            EXPECT_EQ(quest, all.size());
        } else {
            ASSERT_LT(quest, all.size());
            ASSERT_GT(quest, 0u);
            EXPECT_EQ(all[quest - 1].what, "stop");
            EXPECT_NEAR(all[quest].time, 1.83, kSlack);
        }
        if (c.stopped > 0) {
            ASSERT_LT(quest + 1, all.size());
            EXPECT_EQ(all[quest + 1].what, "stop");
            EXPECT_NEAR(all[quest + 1].time, c.stopped, kSlack);
        }
        finishTransition();
    }
}

TEST_F(PillarsTest, BackAsksForAnInterstitialAndFadesToTheMap) {
    // The map asks for one as it is built: a return from a lesson makes two requests in
    // a row, and the first of a run reaches no ad network.
    struct Case {
        bool firstOfRun;
        int reachingTheHost;
    };
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.firstOfRun);
        host.clearCalls();
        RuvelAds::_isFirstAd = c.firstOfRun;
        Scene1RukunIslam1* s = run<Scene1RukunIslam1>();
        ASSERT_NE(s, nullptr);
        tapAt(0.6, s->buttonBack);
        EXPECT_EQ(s->closingTarget, Scene1RukunIslam1::kToMap);
        h->frames(1);
        EXPECT_EQ(incoming(), "SceneMap");
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::Fade);
        EXPECT_FLOAT_EQ(transition()->getDuration(), 0.5f);
        EXPECT_FALSE(RuvelAds::_isFirstAd);
        EXPECT_EQ(interstitialRequests(), c.reachingTheHost);
        for (const auto& call : host.calls()) {
            if (call.method == "showInterstitialAds") {
                EXPECT_NE(call.brief().find("boolean 0"), std::string::npos) << call.brief();
            }
        }
        finishTransition();
    }
}

class PillarsOverlapTest : public PillarsTest {
protected:
    // Pillars 150 wide, 125 apart: neighbours overlap by 25.
    PillarsOverlapTest() : PillarsTest(1024.f, true, 150) {}
};

TEST_F(PillarsOverlapTest, WhereTwoPillarsOverlapTheLowerNumberWins) {
    struct Case {
        float x;
        int page;
    };
    for (const Case c : {Case{326.f, 1}, Case{451.f, 2}, Case{701.f, 4}, Case{830.f, 5}}) {
        SCOPED_TRACE(c.x);
        Scene1RukunIslam1* s = run<Scene1RukunIslam1>();
        ASSERT_NE(s, nullptr);
        h->tap(Vec2(rel() + c.x, 383.f));
        EXPECT_EQ(CustomVar::page, c.page);
        h->runUntil([this] { return transition() != nullptr; }, 2.0);
        auto* pages = incomingAs<Scene1RukunIslam2>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->targetPage(), c.page);
        finishTransition();
    }
}

// ---------------------------------------------------------------- the pages

TEST_F(PillarsTest, FirstPageExplanationFollowsItsVoiceUnlessTheChildMovesOn) {
    struct Case {
        const char* what;
        std::function<void(Scene1RukunIslam2*)> act;
        std::vector<std::string> heardAfterOpening;
    };
    const Case cases[] = {
        {"left alone", [](Scene1RukunIslam2*) {}, {"stop", "rukun1_add"}},
        // The page-2 voice 0.6 s after the press, and no explanation.
        {"next at 1 s", [this](Scene1RukunIslam2* s) { tapAt(1.0, s->buttonNext); }, {"touch", "stop", "rukun2"}},
        // A tap off the page within the 3.75 s drops it too.
        {"miss at 1 s",
         [this](Scene1RukunIslam2*) {
             runTo(1.0 - kFrame);
             h->tap(Vec2(20.f, 20.f));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        Scene1RukunIslam2* s = pagesAt(1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(heardNames(), std::vector<std::string>{"rukun1"});
        c.act(s);
        runTo(6.0);
        EXPECT_EQ(heardNames(0.0), c.heardAfterOpening);
        EXPECT_LT(timesOf("rukun1")[0], 0.0);
        if (c.heardAfterOpening.size() == 2) {
            EXPECT_NEAR(timesOf("rukun1_add")[0], 3.75, kSlack);
        }
        if (c.heardAfterOpening.size() == 3) {
            EXPECT_NEAR(timesOf("rukun2")[0], 1.6, kSlack);
            EXPECT_EQ(CustomVar::page, 2);
        }
    }
}

TEST_F(PillarsTest, EveryPageOneVoiceBringsItsExplanationOnce) {
    struct Case {
        const char* what;
        int from;
        std::function<void(Scene1RukunIslam2*)> act;
        double voice;  // when rukun1 starts
    };
    const Case cases[] = {
        {"previous from page 2", 2, [this](Scene1RukunIslam2* s) { tapAt(1.0, s->buttonPrevious); }, 1.6},
        // The tap drops the explanation of the opening voice and starts its own.
        {"tap on the pillar", 1, [this](Scene1RukunIslam2* s) { tapAt(2.0, s->pageSprites[0][0]); }, 2.0 - kFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        Scene1RukunIslam2* s = pagesAt(c.from);
        ASSERT_NE(s, nullptr);
        c.act(s);
        runTo(c.voice + 5.0);
        const std::vector<double> voices = timesOf("rukun1");
        ASSERT_FALSE(voices.empty());
        EXPECT_NEAR(voices.back(), c.voice, kSlack);
        ASSERT_EQ(count("rukun1_add"), 1);
        // From the voice it follows; a delay started inside a step takes its own first
        // step a frame later.
        EXPECT_NEAR(timesOf("rukun1_add")[0], voices.back() + 3.75, kSlack);
        EXPECT_EQ(CustomVar::page, 1);
    }
}

TEST_F(PillarsTest, NextDuringABounceDoesNothingButDropsTheExplanation) {
    Scene1RukunIslam2* s = pagesAt(1);
    ASSERT_NE(s, nullptr);
    tapAt(1.0, s->pageSprites[0][0]);
    ASSERT_TRUE(s->frozen);
    h->audio().clear();
    tapAt(1.3, s->buttonNext);
    runTo(6.0);
    EXPECT_EQ(heardNames(), std::vector<std::string>{});
    EXPECT_EQ(s->targetPage(), 1);
    EXPECT_EQ(s->pagePanels[0]->getPositionX(), centre());
    EXPECT_EQ(CustomVar::page, 1);
    EXPECT_TRUE(s->buttonNext->isEnabled());
}

TEST_F(PillarsTest, PageNumberFollowsTheCentre) {
    Scene1RukunIslam2* s = pagesAt(1);
    ASSERT_NE(s, nullptr);
    const struct {
        double at;
        bool next;
        int page;
    } steps[] = {{0.6, true, 2}, {1.3, true, 3}, {2.0, false, 2}, {2.7, true, 3}, {3.4, true, 4}, {4.1, true, 5},
                 // A tap where the hidden Next stood changes nothing.
                 {4.8, true, 5}, {5.5, false, 4}};
    for (const auto& step : steps) {
        tapAt(step.at, step.next ? s->buttonNext : s->buttonPrevious);
        EXPECT_EQ(CustomVar::page, step.page) << step.at;
    }
}

TEST_F(PillarsTest, BackAndModeReturnToTheRowWithoutAnInterstitial) {
    for (const bool mode : {false, true}) {
        SCOPED_TRACE(mode ? "mode" : "back");
        host.clearCalls();
        h->audio().clear();
        Scene1RukunIslam2* s = pagesAt(4);
        ASSERT_NE(s, nullptr);
        tapAt(0.6, mode ? s->buttonMode : s->buttonBack);
        EXPECT_EQ(s->closingTarget, Scene1RukunIslam2::kToPillars);
        EXPECT_EQ(heardNames(0.6 - kFrame), (std::vector<std::string>{"stop", "touch"}));
        h->frames(1);
        EXPECT_EQ(incoming(), "Scene1RukunIslam1");
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_FLOAT_EQ(transition()->getDuration(), 0.5f);
        EXPECT_EQ(interstitialRequests(), 0);
        EXPECT_EQ(CustomVar::page, 1);
        finishTransition();
    }
}

// ---------------------------------------------------------------- missing pictures

class PillarsWithoutPicturesTest : public PillarsTest {
protected:
    PillarsWithoutPicturesTest() : PillarsTest(1366.f, false) {}
};

TEST_F(PillarsWithoutPicturesTest, BothScenesStillBuildAndLeave) {
    Scene1RukunIslam1* row = run<Scene1RukunIslam1>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->itemSprites.size(), 5u);
    // Without its picture a pillar has no size to be tapped on.
    h->tap(Vec2(rel() + 270, 390));
    h->seconds(1.0);
    EXPECT_EQ(transition(), nullptr);
    h->back();
    h->frames(1);
    EXPECT_EQ(incoming(), "SceneMap");
    finishTransition();

    Scene1RukunIslam2* pages = pagesAt(2);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pagePanels[1]->getPositionX(), centre());
    pages->buttonNext->activate();
    h->seconds(1.0);
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(count("rukun3"), 1);
    h->back();
    h->frames(1);
    EXPECT_EQ(incoming(), "Scene1RukunIslam1");
}

}  // namespace
