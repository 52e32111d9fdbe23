// The lesson skeleton driven through the pillar scenes at the three visible widths: the
// draw order and design points, the opening and closing slides, the back key, the explore
// bounce and the slide-in of the pages at the tapped item, and the pages: sounds after
// Next and Previous, taps while they slide, the hidden end buttons, and a page at rest
// exactly at the centre after any mix of slides, overlapping ones included.

#include <functional>
#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/LessonFixture.h"
#include "lessons/Scene1RukunIslam1.h"
#include "lessons/Scene1RukunIslam2.h"
#include "scene/EventDispatcher.h"
#include "ui/Menu.h"

using namespace engine;
using namespace lessontest;

namespace {

// Builds a pillar scene, steps time to chosen moments, sends presses or touches, and compares node
// positions, sounds heard and the scene change with worked-out values. CustomVar::page links the
// scenes: a tapped item writes it, the page scene opens at it, and building the explore scene puts
// it back to 1. pagesAt therefore sets it before the scene is built. Tests that open several
// scenes in a loop clear the recorded sounds between rounds, and finish a running transition
// before the next scene opens. expectAtRest is the shared check that a mix of slides has ended on
// the right page.
class SkeletonTest : public LessonFixture, public ::testing::WithParamInterface<float> {
protected:
    SkeletonTest() : LessonFixture(GetParam()) {}

    Scene1RukunIslam2* pagesAt(int page) {
        CustomVar::page = page;
        return run<Scene1RukunIslam2>();
    }
    // A press of a button the child can see and reach, at `t` seconds after the scene was built.
    void pressAt(double t, MenuItemSprite* item) {
        // activate() goes straight to the button without a touch, so no hit test would notice a
        // hidden or disabled one; the assertion stands in for it. A failed ASSERT leaves this
        // helper alone, and the calling test carries on.
        runTo(t);
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << "pressed a button that cannot be pressed at " << t;
        item->activate();
    }
    // Every page node's x against where it rests with `page` at the centre: that page's
    // exactly on the centre, the others whole widths away.
    void expectAtRest(const Scene1RukunIslam2* s, int page) {
        // The two numbers count differently: targetPage runs from 1, currentPage from 0, so page 3
        // at rest gives 3 and 2. The target is asserted first because the positions below mean
        // nothing if the slides ended on another page.
        ASSERT_EQ(s->targetPage(), page);
        EXPECT_EQ(s->currentPage(), page - 1);
        for (int i = 0; i < Scene1RukunIslam2::kPages; ++i) {
            const auto n = static_cast<std::size_t>(i);
            // With page 3 at the centre, i = 0 gives centre minus two widths, i = 2 the centre
            // itself and i = 4 centre plus two widths.
            const float expected = centre() + width() * static_cast<float>(i - (page - 1));
            // The centre page is compared without tolerance, since being exactly there is what
            // lets it take a tap. The others may carry a little float rounding from repeated
            // moves, so they get 0.01.
            if (i == page - 1) {
                EXPECT_EQ(s->pagePanels[n]->getPositionX(), centre()) << "panel of page " << i + 1;
                EXPECT_EQ(s->pageSprites[0][n]->getPositionX(), centre()) << "picture of page " << i + 1;
            } else {
                EXPECT_NEAR(s->pagePanels[n]->getPositionX(), expected, 0.01f) << "panel of page " << i + 1;
                EXPECT_NEAR(s->pageSprites[0][n]->getPositionX(), expected, 0.01f) << "picture of page " << i + 1;
            }
            EXPECT_EQ(s->pagePanels[n]->getPositionY(), 384.f);
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Widths, SkeletonTest, ::testing::ValuesIn(kWidths), widthName);

// ---------------------------------------------------------------- building

TEST_P(SkeletonTest, ExploreSceneDrawsBackdropPanelItemsTitleThenButtons) {
    // scene() is called directly instead of run, so that the layer can be inspected before a frame
    // has passed. Nothing is running yet, and the layer is found by its tag.
    Scene* scene = Scene1RukunIslam1::scene();
    auto* s = dynamic_cast<Scene1RukunIslam1*>(scene->getChildByTag(1));
    ASSERT_NE(s, nullptr);
    const float r = rel();
    // Before the first frame the buttons wait at their starting points.
    EXPECT_EQ(s->buttonBack->getPosition(), Vec2(2 * r + 1175, 720));
    EXPECT_EQ(s->buttonMode->getPosition(), Vec2(-150, 720));

    Director::getInstance()->runWithScene(scene);
    // The buttons need half a second to slide in; 0.6 s lets the table below compare resting
    // places.
    h->seconds(0.6);
    // Children with an equal z order are drawn in the order they were added, so this list is the
    // expected drawing order from back to front.
    std::vector<const Node*> order = {s->backdrop.sky,     s->backdrop.cloud1,  s->backdrop.cloud2,
                                      s->backdrop.island3, s->backdrop.island2, s->backdrop.island1};
    for (const Sprite* sea : s->backdrop.sea) order.push_back(sea);
    order.push_back(s->titlePanel);
    order.push_back(s->panel);
    for (const Sprite* item : s->itemSprites) order.push_back(item);
    order.push_back(s->title);
    order.push_back(s->buttonMenu);
    const auto& children = s->getChildren();
    // Must stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(children.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(children[i], order[i]) << "child " << i;
        EXPECT_EQ(children[i]->getLocalZOrder(), children[i] == s->buttonMenu ? 1 : 0) << "child " << i;
    }

    struct Row {
        const char* what;
        const Node* node;
        Vec2 at;
    };
    // The menu sits at the origin, so the button positions in this table can be read as scene
    // coordinates.
    const Row rows[] = {
        {"title panel", s->titlePanel, {r + 512, 705}}, {"panel", s->panel, {r + 512, 384}},
        {"title", s->title, {r + 512, 725}},            {"back", s->buttonBack, {2 * r + 975, 720}},
        {"mode", s->buttonMode, {50, 720}},             {"menu", s->buttonMenu, {0, 0}},
    };
    for (const Row& row : rows) EXPECT_EQ(row.node->getPosition(), row.at) << row.what;
    ASSERT_EQ(s->itemSprites.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        // The row starts at 264 and steps by 125, so the fifth item (k = 4) stands at r + 764.
        EXPECT_EQ(s->itemSprites[k]->getPosition(), Vec2(r + 264 + 125 * static_cast<float>(k), 383)) << k + 1;
        EXPECT_EQ(s->itemSprites[k]->getPictureName(), "RukunIslamNomor" + std::to_string(k + 1) + ".png");
    }
    EXPECT_EQ(s->buttons, (std::vector<MenuItemSprite*>{s->buttonBack, s->buttonMode}));
    EXPECT_EQ(s->buttonNext, nullptr);
}

TEST_P(SkeletonTest, PageSceneDrawsItsPagesAboveTheTitleAndTheButtonsAboveAll) {
    Scene1RukunIslam2* s = pagesAt(3);
    ASSERT_NE(s, nullptr);
    const auto& children = s->getChildren();
    // Twelve backdrop nodes, the title panel and title, a panel and a picture for each of five
    // pages, then the menu. The indices below follow from this: page 3 (i = 2) has its panel at 18
    // and its picture at 19.
    ASSERT_EQ(children.size(), 12u + 2u + 10u + 1u);
    EXPECT_EQ(children[12], s->titlePanel);
    EXPECT_EQ(children[13], s->title);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(children[14 + 2 * i], s->pagePanels[i]) << "page " << i + 1;
        EXPECT_EQ(children[15 + 2 * i], s->pageSprites[0][i]) << "page " << i + 1;
        EXPECT_EQ(s->pagePanels[i]->getLocalZOrder(), 1);
        EXPECT_EQ(s->pageSprites[0][i]->getLocalZOrder(), 1);
        EXPECT_EQ(s->pageSprites[0][i]->getPictureName(), "RukunIslam" + std::to_string(i + 1) + ".png");
    }
    EXPECT_EQ(children.back(), s->buttonMenu);
    // The menu shares z order 1 with the pages, so it lies above them only because it was added
    // last. Adding a page node after it would cover the buttons.
    EXPECT_EQ(s->buttonMenu->getLocalZOrder(), 1);
    EXPECT_EQ(s->title->getLocalZOrder(), 0);
    EXPECT_EQ(s->title->getPosition(), Vec2(rel() + 512, 725));
    // The menu gathers the buttons in the order of the class's callbacks.
    EXPECT_EQ(s->buttons,
              (std::vector<MenuItemSprite*>{s->buttonNext, s->buttonPrevious, s->buttonBack, s->buttonMode}));
    EXPECT_EQ(s->buttonNext->getPosition(), Vec2(2 * rel() + 930, 405));
    EXPECT_EQ(s->buttonPrevious->getPosition(), Vec2(90, 405));
    expectAtRest(s, 3);
}

TEST_P(SkeletonTest, PageSceneOpensAtTheHandedPageWithTheEndButtonsHidden) {
    struct Case {
        int page;
        bool previous, next;
    };
    // The first page, one in the middle and the last: the two ends each hide one button, the
    // middle shows both.
    for (const Case c : {Case{1, false, true}, Case{3, true, true}, Case{5, true, false}}) {
        SCOPED_TRACE(c.page);
        Scene1RukunIslam2* s = pagesAt(c.page);
        ASSERT_NE(s, nullptr);
        expectAtRest(s, c.page);
        EXPECT_EQ(s->buttonPrevious->isVisible(), c.previous);
        EXPECT_EQ(s->buttonNext->isVisible(), c.next);
        // Its voice starts as it is built.
        EXPECT_EQ(heardNames(), std::vector<std::string>{"rukun" + std::to_string(c.page)});
        // Without this the next case would also hear this page's voice and its list of one sound
        // would not match.
        h->audio().clear();
    }
}

// ---------------------------------------------------------------- opening, closing, back key

TEST_P(SkeletonTest, BackKeyWorksAtOnceWhileTheButtonsStillSlideIn) {
    struct Case {
        const char* scene;
        std::function<LessonScene*()> open;
        TransitionScene::Kind kind;
        const char* incoming;
        int interstitials;
    };
    // The lambdas name LessonScene* as their result so that both scene types fit one table.
    // Leaving the lesson for the map counts two interstitial requests, the lesson's own and the
    // one the map makes as it is built; going from the pages to the explore scene makes none.
    const Case cases[] = {
        {"explore", [this]() -> LessonScene* { return run<Scene1RukunIslam1>(); }, TransitionScene::Kind::Fade,
         "SceneMap", 2},
        {"pages", [this]() -> LessonScene* { return pagesAt(2); }, TransitionScene::Kind::SlideInFromTop,
         "Scene1RukunIslam1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        h->audio().clear();
        host.clearCalls();
        LessonScene* s = c.open();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->frozen);
        const Vec2 backRest(2 * rel() + 975, 720);
        // Both buttons are still short of their places, which shows that the key is pressed during
        // the opening slide.
        EXPECT_GT(s->buttonBack->getPositionX(), backRest.x);
        EXPECT_LT(s->buttonMode->getPositionX(), 50.f);
        const double pressed = elapsed();
        h->backPressed();
        EXPECT_TRUE(s->frozen);
        // Stop everything, then the touch sound, heard through the change of scene.
        const auto after = heardNames(pressed);
        // The first and the last sound are pinned; what may lie between them is left open, hence
        // at least two rather than exactly two.
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after[0], "stop");
        EXPECT_EQ(after.back(), "touch");
        h->frames(1);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->getKind(), c.kind);
        EXPECT_FLOAT_EQ(transition()->getDuration(), 0.5f);
        EXPECT_EQ(incoming(), c.incoming);
        EXPECT_EQ(interstitialRequests(), c.interstitials);
        // The buttons slide back out during the change.
        // The buttons slide back out during the change, from where the press found them.
        const float backFrom = s->buttonBack->getPositionX(), modeFrom = s->buttonMode->getPositionX();
        const float backOut = 2 * rel() + 1175, modeOut = -150.f;
        // 0.45 s of a 0.5 s slide is nine tenths of the way. A Mode button caught at -140 should
        // be near -149 on its way to -150. The tolerance of a twentieth of the distance equals
        // 0.025 s of travel, and the extra 0.01 keeps it above rounding when the button had hardly
        // moved.
        runTo(pressed + 0.45);
        EXPECT_NEAR(s->buttonBack->getPositionX(), backFrom + 0.9f * (backOut - backFrom),
                    (backOut - backFrom) / 20.f + 0.01f);
        EXPECT_NEAR(s->buttonMode->getPositionX(), modeFrom + 0.9f * (modeOut - modeFrom),
                    (modeFrom - modeOut) / 20.f + 0.01f);
        finishTransition();
    }
}

TEST_P(SkeletonTest, BackAndModeSlideInOverHalfASecond) {
    Scene1RukunIslam1* s = run<Scene1RukunIslam1>();
    ASSERT_NE(s, nullptr);
    // 200 points in 0.5 s: 80 points between 0.1 s and 0.3 s, both well inside the slide.
    runTo(0.1);
    const float back = s->buttonBack->getPositionX(), mode = s->buttonMode->getPositionX();
    EXPECT_LT(back, 2 * rel() + 1175);
    runTo(0.3);
    EXPECT_NEAR(back - s->buttonBack->getPositionX(), 80.f, 0.01f);
    EXPECT_NEAR(s->buttonMode->getPositionX() - mode, 80.f, 0.01f);
    // Moves to their places, where they end exactly.
    runTo(0.5 + 2 * kFrame);
    EXPECT_EQ(s->buttonBack->getPosition(), Vec2(2 * rel() + 975, 720));
    EXPECT_EQ(s->buttonMode->getPosition(), Vec2(50, 720));
}

// ---------------------------------------------------------------- explore

TEST_P(SkeletonTest, TappedItemBouncesThenThePagesSlideInAtIt) {
    // The scale at the end of each bounce step. Five steps fill the 0.75 s after which the scene
    // closes, so one step lasts 0.15 s.
    const std::vector<float> scales = {0.8f, 1.2f, 0.8f, 1.2f, 1.f};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        h->audio().clear();
        Scene1RukunIslam1* s = run<Scene1RukunIslam1>();
        ASSERT_NE(s, nullptr);
        // From the third round on, the round before has left a higher page here, so the 1 must
        // come from building the explore scene.
        ASSERT_EQ(CustomVar::page, 1);
        Sprite* item = s->itemSprites[static_cast<std::size_t>(k - 1)];
        // While the buttons are still sliding in.
        runTo(0.2);
        h->touchDown(centreOf(item));
        // The choice is made when the finger goes down: the page is stored and the scene frozen
        // before any release.
        EXPECT_EQ(CustomVar::page, k);
        EXPECT_TRUE(s->frozen);
        h->frames(1);
        h->touchUp(centreOf(item));
        ASSERT_EQ(count("touch"), 1);
        // The bounce starts together with the touch sound, so the sound's time is a steadier
        // origin than the moment of the touch.
        const double bounce = timesOf("touch")[0];
        for (std::size_t j = 0; j < scales.size(); ++j) {
            runTo(bounce + LessonScene::kPulseStep * static_cast<double>(j + 1));
            EXPECT_NEAR(item->getScale(), scales[j], 0.05f) << "step " << j + 1;
            // The last step is left out, since the change of scene may begin as soon as it ends.
            if (j + 1 < scales.size()) {
                EXPECT_EQ(transition(), nullptr);
            }
        }
        h->frames(2);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        EXPECT_FLOAT_EQ(transition()->getDuration(), 0.5f);
        auto* pages = incomingAs<Scene1RukunIslam2>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->targetPage(), k);
        EXPECT_EQ(pages->pagePanels[static_cast<std::size_t>(k - 1)]->getPositionX(), centre());
        // Closing stops everything; no sound of its own on the way; the page speaks.
        const auto close = heard(bounce + 0.5);
        ASSERT_EQ(close.size(), 2u);
        EXPECT_EQ(close[0].what, "stop");
        EXPECT_NEAR(close[0].time, bounce + 0.75, kSlack);
        EXPECT_EQ(close[1].what, "rukun" + std::to_string(k));
        EXPECT_EQ(interstitialRequests(), 0);
        finishTransition();
    }
}

TEST_P(SkeletonTest, NothingElseLeavesOnceAnItemIsTapped) {
    struct Case {
        const char* what;
        // In the frame of the tap itself, before the bounce has started; else during it.
        bool sameFrame;
        // Run either between the finger going down and the next frame, or after the release;
        // sameFrame decides which.
        std::function<void(Scene1RukunIslam1*)> then;
    };
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    const Case cases[] = {
        {"back key", true, [this](Scene1RukunIslam1*) { h->backPressed(); }},
        {"second finger", true,
         [input](Scene1RukunIslam1* s) { input->dispatchTouchBegan(1, centreOf(s->itemSprites[3])); }},
        {"back key", false,
         [this](Scene1RukunIslam1*) {
             // Twelve frames let the bounce get under way before the second input arrives.
             h->frames(12);
             h->back();
         }},
        {"mode", false,
         [this](Scene1RukunIslam1* s) {
             h->frames(12);
             tapOn(s->buttonMode);
         }},
        {"another item", false,
         [this](Scene1RukunIslam1* s) {
             h->frames(12);
             tapOn(s->itemSprites[4]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.sameFrame ? ", same frame" : ", bouncing"));
        h->audio().clear();
        host.clearCalls();
        Scene1RukunIslam1* s = run<Scene1RukunIslam1>();
        ASSERT_NE(s, nullptr);
        runTo(0.6);
        const Vec2 p = centreOf(s->itemSprites[1]);
        h->touchDown(p);
        if (c.sameFrame) c.then(s);
        h->frames(1);
        h->touchUp(p);
        // The releases are sent in every case, also where the second finger or the key never went
        // down, so that no input stays held into the next case.
        input->dispatchTouchEnded(1, centreOf(s->itemSprites[3]));
        h->backReleased();
        if (!c.sameFrame) c.then(s);
        h->runUntil([this] { return transition() != nullptr; }, 2.0);
        EXPECT_EQ(incoming(), "Scene1RukunIslam2");
        EXPECT_EQ(CustomVar::page, 2);
        // The reason for leaving is stored in the scene, so a later input that got through would
        // show up here as another target.
        EXPECT_EQ(s->closingTarget, LessonExploreScene::kItemTarget);
        EXPECT_EQ(count("touch"), 1);
        EXPECT_EQ(interstitialRequests(), 0);
        // Items 4 and 5 are the ones touched second; a scale still at 1 shows that neither began
        // to bounce.
        EXPECT_FLOAT_EQ(s->itemSprites[3]->getScale(), 1.f);
        EXPECT_FLOAT_EQ(s->itemSprites[4]->getScale(), 1.f);
        finishTransition();
        EXPECT_EQ(h->layer()->getDescription(), "Scene1RukunIslam2");
    }
}

TEST_P(SkeletonTest, TouchOffTheItemsDoesNothing) {
    Scene1RukunIslam1* s = run<Scene1RukunIslam1>();
    ASSERT_NE(s, nullptr);
    runTo(0.6);
    // Pillar 1 is centred at 264 and pillar 2 at 389, so 326 falls halfway between them.
    const Vec2 misses[] = {{rel() + 326.f, 383.f},  // between pillars 1 and 2
                           {rel() + 512.f, 600.f},  // the panel above the row
                           {20.f, 20.f}};           // the sea
    for (const Vec2& p : misses) h->tap(p);
    // Longer than a whole bounce and its change of scene, so a late reaction would be seen too.
    h->seconds(1.0);
    EXPECT_FALSE(s->frozen);
    EXPECT_EQ(CustomVar::page, 1);
    EXPECT_EQ(count("touch"), 0);
    EXPECT_EQ(transition(), nullptr);
    for (const Sprite* item : s->itemSprites) EXPECT_FLOAT_EQ(item->getScale(), 1.f);
}

TEST_P(SkeletonTest, ModeOpensTheFirstPageAndComingBackResetsThePage) {
    Scene1RukunIslam1* s = run<Scene1RukunIslam1>();
    ASSERT_NE(s, nullptr);
    tapAt(0.6, s->buttonMode);
    h->frames(1);
    auto* pages = incomingAs<Scene1RukunIslam2>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->targetPage(), 1);
    finishTransition();
    // The presses lie 0.7 s apart, longer than the half-second slide, so the button is enabled
    // again for the second one.
    pressAt(1.0, pages->buttonNext);
    pressAt(1.7, pages->buttonNext);
    runTo(2.4);
    EXPECT_EQ(CustomVar::page, 3);
    tapOn(pages->buttonBack);
    h->frames(1);
    EXPECT_EQ(incoming(), "Scene1RukunIslam1");
    EXPECT_EQ(CustomVar::page, 1);
}

// ---------------------------------------------------------------- pages

TEST_P(SkeletonTest, NextAndPreviousSlideOneWidthAndSpeakTheNewPage) {
    struct Case {
        int from;
        bool next;
        int to;
    };
    for (const Case c : {Case{1, true, 2}, Case{4, true, 5}, Case{5, false, 4}, Case{2, false, 1}}) {
        SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
        h->audio().clear();
        Scene1RukunIslam2* s = pagesAt(c.from);
        ASSERT_NE(s, nullptr);
        MenuItemSprite* button = c.next ? s->buttonNext : s->buttonPrevious;
        tapAt(1.0, button);
        const double pressed = elapsed();
        EXPECT_EQ(heardNames(pressed), std::vector<std::string>{"touch"});
        EXPECT_FALSE(button->isEnabled());
        runTo(pressed + 0.25);
        // No page is current while the pages are between two places; -1 stands for that.
        EXPECT_EQ(s->currentPage(), -1);
        // Halfway through the half second the pages have moved half a width: to the left for Next,
        // to the right for Previous. The tolerance of a thirtieth of a width is what the slide
        // covers in a sixtieth of a second.
        const float shift = c.next ? -width() / 2.f : width() / 2.f;
        EXPECT_NEAR(s->pagePanels[static_cast<std::size_t>(c.from - 1)]->getPositionX(), centre() + shift,
                    width() / 30.f + 0.01f);
        runTo(pressed + 0.5 + kSlack);
        expectAtRest(s, c.to);
        EXPECT_EQ(CustomVar::page, c.to);
        EXPECT_EQ(s->buttonNext->isVisible(), c.to < 5);
        EXPECT_EQ(s->buttonPrevious->isVisible(), c.to > 1);
        // The enabled state is checked only for a button that should be visible; for a hidden one
        // it is left open.
        if (c.to < 5) {
            EXPECT_TRUE(s->buttonNext->isEnabled());
        }
        if (c.to > 1) {
            EXPECT_TRUE(s->buttonPrevious->isEnabled());
        }
        // The pages have arrived but the voice has not started: it follows 0.1 s after the slide
        // ends.
        EXPECT_EQ(heardNames(pressed), std::vector<std::string>{"touch"});
        runTo(pressed + 0.6 + 2 * kFrame);
        const auto after = heard(pressed);
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after[1].what, "stop");
        EXPECT_EQ(after[2].what, "rukun" + std::to_string(c.to));
        EXPECT_NEAR(after[2].time, pressed + 0.6, kSlack);
    }
}

TEST_P(SkeletonTest, TapsWhileThePagesSlideDoNothing) {
    Scene1RukunIslam2* s = pagesAt(2);
    ASSERT_NE(s, nullptr);
    pressAt(1.0, s->buttonNext);
    for (double t : {1.1, 1.25, 1.4}) {
        runTo(t);
        // Where the pictures of the old and the new page are at that moment, above the
        // height of Next and Previous, which they pass on their way.
        for (std::size_t page : {1u, 2u}) h->tap(centreOf(s->pageSprites[0][page]) + Vec2(0.f, 150.f));
        EXPECT_FALSE(s->frozen) << t;
    }
    // The voice for page 3 would be due at 1.6 s. Running on to about 2.4 s makes its absence
    // below meaningful.
    h->seconds(1.0);
    for (const Sprite* p : s->pageSprites[0]) EXPECT_FLOAT_EQ(p->getScale(), 1.f);
    expectAtRest(s, 3);
    // Nothing bounced and nothing spoke: in this lesson every tap also drops the page
    // sound still waiting (the skeleton's own page kind keeps it, see the kinds' tests).
    EXPECT_EQ(count("rukun3"), 0);
    EXPECT_EQ(count("stop"), 0);
}

TEST_P(SkeletonTest, NextHidesOnTheLastPageAndTakesNoTouch) {
    Scene1RukunIslam2* s = pagesAt(4);
    ASSERT_NE(s, nullptr);
    // Taken while the button is still shown, so the later tap aims at the place it occupied.
    const Vec2 nextAt = centreOf(s->buttonNext);
    tapAt(1.0, s->buttonNext);
    h->seconds(1.0);
    expectAtRest(s, 5);
    EXPECT_FALSE(s->buttonNext->isVisible());
    const int touches = count("touch");
    h->tap(nextAt);
    h->seconds(1.0);
    EXPECT_EQ(count("touch"), touches);
    expectAtRest(s, 5);
    // Previous brings it back.
    tapOn(s->buttonPrevious);
    h->seconds(0.6);
    EXPECT_TRUE(s->buttonNext->isVisible());
    EXPECT_TRUE(s->buttonNext->isEnabled());
}

TEST_P(SkeletonTest, PageAtRestLiesExactlyAtTheCentreAfterAnyMixOfSlides) {
    enum Press { N, P };
    struct Case {
        const char* what;
        int from;
        std::vector<std::pair<double, Press>> presses;
        int to;
    };
    // Slides add up when they overlap. In "previous during next" the pages go one width left and
    // one width right, ending on page 2 again. In "staggered" the first Next ends at 1.5 s, the
    // second is pressed at 1.55 s while Previous runs until 1.8 s, and the targets go 3, 2, 3.
    const Case cases[] = {
        {"next next previous", 1, {{1.0, N}, {1.7, N}, {2.4, P}}, 2},
        {"previous during next", 2, {{1.0, N}, {1.25, P}}, 2},
        {"next during previous", 3, {{1.0, P}, {1.2, N}}, 3},
        {"to the end and back",
         1,
         {{1.0, N}, {1.7, N}, {2.4, N}, {3.1, N}, {3.8, P}, {4.5, P}, {5.2, P}, {5.9, P}},
         1},
        // The second Next is enabled again by the first one's end, while Previous still slides.
        {"staggered", 2, {{1.0, N}, {1.3, P}, {1.55, N}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        Scene1RukunIslam2* s = pagesAt(c.from);
        ASSERT_NE(s, nullptr);
        for (const auto& [t, press] : c.presses) pressAt(t, press == N ? s->buttonNext : s->buttonPrevious);
        // Covers the last slide and the voice 0.6 s after its press, so that no waiting sound
        // falls into the list checked after the tap.
        h->seconds(1.0);
        expectAtRest(s, c.to);
        EXPECT_EQ(CustomVar::page, c.to);
        // The exact test holds: the centre page takes a tap and speaks.
        h->audio().clear();
        tapOn(s->pageSprites[0][static_cast<std::size_t>(c.to - 1)]);
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "rukun" + std::to_string(c.to)}));
        // Lets the bounce started by the tap run out before the next case opens its scene.
        h->seconds(1.0);
    }
}

TEST_P(SkeletonTest, OverlappingSlidesNeverCarryThePagesPastAnEnd) {
    enum Press { N, P };
    struct Case {
        const char* what;
        int from;
        std::vector<std::pair<double, Press>> presses;
        int to;
    };
    // Each press after the first comes while an opposite slide still runs; the last two
    // buttons were enabled again by the end of a slide that was not their own.
    const double late = 2 * kFrame;
    // From page 4, Previous at 0.1 s aims at 3 and Next at 0.4 s at 4 again. At 0.6 s the end of
    // Previous has enabled Next, which now aims at 5. At 0.9 s the end of the second slide enables
    // it once more while the pages are still on their way to 5, and the target has to stay at 5.
    // The second case mirrors this towards page 1.
    const Case cases[] = {
        {"past the last", 4, {{0.1, P}, {0.4, N}, {0.6 + late, N}, {0.9 + late, N}}, 5},
        {"past the first", 2, {{0.1, N}, {0.4, P}, {0.6 + late, P}, {0.9 + late, P}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        Scene1RukunIslam2* s = pagesAt(c.from);
        ASSERT_NE(s, nullptr);
        for (const auto& [t, press] : c.presses) {
            pressAt(t, press == N ? s->buttonNext : s->buttonPrevious);
            // Checked after each press and not just at the end, since a target beyond the last
            // page could be undone by a later slide.
            EXPECT_GE(s->targetPage(), 1);
            EXPECT_LE(s->targetPage(), Scene1RukunIslam2::kPages);
        }
        h->seconds(1.0);
        expectAtRest(s, c.to);
        EXPECT_EQ(CustomVar::page, c.to);
        EXPECT_EQ(s->buttonNext->isVisible(), c.to < 5);
        EXPECT_EQ(s->buttonPrevious->isVisible(), c.to > 1);
        // Every press was heard, even the one that found no page beyond.
        EXPECT_EQ(count("touch"), 4);
    }
}

TEST_P(SkeletonTest, TappedPageBouncesAndNothingElseActsMeanwhile) {
    Scene1RukunIslam2* s = pagesAt(3);
    ASSERT_NE(s, nullptr);
    Sprite* picture = s->pageSprites[0][2];
    runTo(1.0);
    h->touchDown(centreOf(picture));
    // Listening from 0.9 s leaves out the voice that page 3 spoke when it was built. The tap
    // speaks as the finger goes down, before the bounce.
    EXPECT_EQ(heardNames(0.9), (std::vector<std::string>{"stop", "rukun3"}));
    h->frames(1);
    h->touchUp(centreOf(picture));
    EXPECT_TRUE(s->frozen);
    const double bounce = elapsed();
    // Back, the back key and Next do nothing while it bounces.
    runTo(bounce + 0.3);
    tapOn(s->buttonBack);
    h->back();
    tapOn(s->buttonNext);
    // The second swing is smaller here than on the explore items. Checking starts at j = 2, 0.45 s
    // in, because the presses above came at 0.3 s, the end of the second step.
    const std::vector<float> scales = {0.8f, 1.2f, 0.9f, 1.1f, 1.f};
    for (std::size_t j = 2; j < scales.size(); ++j) {
        runTo(bounce + LessonScene::kPulseStep * static_cast<double>(j + 1));
        EXPECT_NEAR(picture->getScale(), scales[j], 0.05f) << "step " << j + 1;
    }
    runTo(bounce + 0.75 + kSlack);
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);
    EXPECT_FALSE(s->frozen);
    // Neither the ignored presses nor the tap on the picture plays the touch sound.
    EXPECT_EQ(count("touch"), 0);
    EXPECT_EQ(transition(), nullptr);
    expectAtRest(s, 3);
    // Unfrozen again: the back key leaves.
    h->backPressed();
    h->frames(1);
    EXPECT_EQ(incoming(), "Scene1RukunIslam1");
}

}  // namespace
