// The skeleton's table fields and the kinds that no lesson of the pillars uses, through
// small lessons of the tests' own: a topic menu, a single page, an explore scene with a
// leaving sound, a closing delay and buttons that stand still, and a page scene with two
// nodes per page that both take taps and bounce.

#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "flow/ScreenScene.h"
#include "lessons/LessonExploreScene.h"
#include "lessons/LessonFixture.h"
#include "lessons/LessonMenuScene.h"
#include "lessons/LessonPageScene.h"
#include "lessons/LessonSingleScene.h"

using namespace engine;
using namespace lessontest;

namespace {

// The tables below hold the addresses of these functions, whose bodies need the scene classes,
// which in turn need the tables. Declaring them first breaks that circle.
Scene* menuScene();
Scene* singleScene();
Scene* exploreScene();
Scene* pagesScene();

// A tapped picture leaves by the exit with its own number: picture 2 takes exit 2 to the explore
// scene. Exit 0 names no scene, and the back button that uses it ends up at the map.
const LessonMenuScene::Content kMenu{
    .lesson = {.name = "TrialMenu",
              .title = {"TitleRukunIslam.png", {512.f, 720.f}},
              .exits = {{0}, {1, &singleScene}, {2, &exploreScene}}},
    // The third leads nowhere: no way out has its number.
    .items = {{"MenuA.png", {512.f, 480.f}}, {"MenuB.png", {512.f, 384.f}}, {"MenuC.png", {512.f, 290.f}}},
};

// Here exit 0 does name a scene, so back returns to the trial menu and not to the map, and no
// interstitial is asked for.
const LessonSingleScene::Content kSingle{
    .lesson = {.name = "TrialSingle", .title = {"TitleRukunIslam.png", {512.f, 705.f}}, .exits = {{0, &menuScene}}},
    .pictures = {{"TeksA.png", {512.f, 440.f}}, {"TeksB.png", {512.f, 247.f}}},
    .openingVoice = LessonScene::voice("sfx/rukun_quest"),
};

// The exit's sound takes the page number in place of %d: tapping item 2 plays hit2, the mode
// button hit1. The pulse gives absolute scales, so its last value has to equal the items' resting
// scale of 0.5, or they would stay at another size. addOrder counts items from 1 and changes only
// the order they are added in.
const LessonExploreScene::Content kExplore{
    .lesson = {.name = "TrialExplore",
              .title = {"TitleRukunIslam.png", {512.f, 720.f}},
              .exits = {{0}, {1, &pagesScene, LessonScene::effect("sfx/hit%d")}},
              .buttonsSlide = false,
              .closingDelay = 0.5f},
    .items = {{"MenuA.png", {300.f, 384.f}, 0.5f}, {"MenuB.png", {512.f, 384.f}, 0.5f}, {"MenuC.png", {724.f, 384.f}, 0.5f}},
    .addOrder = {3, 1, 2},
    .pulse = {0.4f, 0.6f, 0.4f, 0.5f},
};

// Each array gives one node per page, with %d counting from 1: page index 0 shows Gambar1 and
// Lencana1. touchArrays and pulseArrays are indices into arrays, from 0. The only exit has number
// 1, so a button of this scene can't leave by 0.
const LessonPageScene::Content kPages{
    .lesson = {.name = "TrialPages", .title = {"TitleRukunIslam.png", {512.f, 720.f}}, .exits = {{1, &exploreScene}}},
    .pages = 3,
    .arrays = {{"Gambar%d.png", {512.f, 396.f}}, {"Lencana%d.png", {321.f, 396.f}}},
    .touchArrays = {0, 1},
    .pulseArrays = {0, 1},
    .pageSound = LessonScene::effect("sfx/hit%d"),
    .start = LessonPageScene::Start::First,
};

// Only the back button gets a handler, and only buttons with a handler are built: buttonMode stays
// null. The description is what incoming() returns, so it must match the names the tests expect.
class TrialMenu : public LessonMenuScene {
public:
    bool init() override { return build(kMenu, {{kBack, bind(&TrialMenu::ButtonBackCallback)}}); }
    virtual void ButtonBackCallback(Ref*) { leave(0); }
    std::string getDescription() const override { return "TrialMenu"; }
};

class TrialSingle : public LessonSingleScene {
public:
    bool init() override { return build(kSingle, {{kBack, bind(&TrialSingle::ButtonBackCallback)}}); }
    virtual void ButtonBackCallback(Ref*) { leave(0); }
    std::string getDescription() const override { return "TrialSingle"; }
};

// The mode button and a tapped item share exit 1, and with it the closing delay and the leaving
// sound; the back button's exit 0 has no sound.
class TrialExplore : public LessonExploreScene {
public:
    bool init() override {
        return build(kExplore, {{kBack, bind(&TrialExplore::ButtonBackCallback)},
                                {kMode, bind(&TrialExplore::ButtonModeCallback)}});
    }
    virtual void ButtonBackCallback(Ref*) { leave(0); }
    virtual void ButtonModeCallback(Ref*) { leave(1); }
    std::string getDescription() const override { return "TrialExplore"; }
};

class TrialPages : public LessonPageScene {
public:
    bool init() override {
        return build(kPages, {{kBack, bind(&TrialPages::ButtonBackCallback)},
                              {kMode, bind(&TrialPages::ButtonModeCallback)},
                              {kNext, bind(&TrialPages::ButtonNextCallback)},
                              {kPrevious, bind(&TrialPages::ButtonPreviousCallback)}});
    }
    // Back and mode both use exit 1, the one exit in this scene's table, and so both lead to the
    // explore scene.
    virtual void ButtonBackCallback(Ref*) { leave(1); }
    virtual void ButtonModeCallback(Ref*) { leave(1); }
    virtual void ButtonNextCallback(Ref*) { next(); }
    virtual void ButtonPreviousCallback(Ref*) { previous(); }
    std::string getDescription() const override { return "TrialPages"; }
};

Scene* menuScene() { return ScreenScene::create<TrialMenu>(); }
Scene* singleScene() { return ScreenScene::create<TrialSingle>(); }
Scene* exploreScene() { return ScreenScene::create<TrialExplore>(); }
Scene* pagesScene() { return ScreenScene::create<TrialPages>(); }

// The width 1228.8 gives a side offset of (1228.8 - 1024) / 2 = 102.4, so the positions are
// checked with an offset that is no whole number. The base has already loaded the title, button
// and panel pictures; this pack adds what the trial tables name, and must be loaded before a scene
// is built.
class KindsTest : public LessonFixture {
protected:
    KindsTest() : LessonFixture(1228.8f) {
        h->addPack("Trial", {{"MenuA.png", 300, 80},
                             {"MenuB.png", 300, 80},
                             {"MenuC.png", 300, 80},
                             {"TeksA.png", 600, 100},
                             {"TeksB.png", 600, 100},
                             {"Gambar1.png", 240, 300},
                             {"Gambar2.png", 240, 300},
                             {"Gambar3.png", 240, 300},
                             {"Lencana1.png", 140, 150},
                             {"Lencana2.png", 140, 150},
                             {"Lencana3.png", 140, 150}});
        RuvelRes::loadTexturePack("Trial");
        for (const char* s : {"sfx/hit1", "sfx/hit2", "sfx/hit3"}) h->addSound(s);
    }
    // Does what run() does, but takes the scene function as an argument instead of calling
    // T::scene(). The clock is set the same way, one frame ahead, so the times given to runTo and
    // heard mean the same here.
    template <class T>
    T* open(Scene* (*make)()) {
        Scene* scene = make();
        if (h->scene())
            Director::getInstance()->replaceScene(scene);
        else
            Director::getInstance()->runWithScene(scene);
        h->frames(1);
        start = h->now() + kFrame;
        return h->layerAs<T>();
    }
};

// ---------------------------------------------------------------- menu

TEST_F(KindsTest, MenuPictureKBouncesAndOpensTheSceneOfK) {
    struct Case {
        int item;
        const char* incoming;  // "" : no way out has its number, so it stays
    };
    for (const Case c : {Case{1, "TrialSingle"}, Case{2, "TrialExplore"}, Case{3, ""}}) {
        SCOPED_TRACE(c.item);
        h->audio().clear();
        host.clearCalls();
        // No picture has number 7, so a menu that stored the tapped number as the page would be
        // caught.
        CustomVar::page = 7;
        TrialMenu* s = open<TrialMenu>(&menuScene);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->buttons, std::vector<MenuItemSprite*>{s->buttonBack});
        EXPECT_EQ(s->buttonMode, nullptr);
        Sprite* item = s->itemSprites[static_cast<std::size_t>(c.item - 1)];
        runTo(0.3);
        tapOn(item);
        EXPECT_EQ(s->closingTarget, c.item);
        // The menu leaves the page as it found it (an explore scene it opens sets its own).
        EXPECT_EQ(CustomVar::page, 7);
        // The back key while it bounces does nothing.
        h->back();
        const std::vector<double> touch = timesOf("touch");
        // One touch only: the back key pressed during the bounce has added no second one. Its time
        // is the start of the bounce.
        ASSERT_EQ(touch.size(), 1u);
        // The scale at the end of each step, ending at full size. With steps of 0.15 s the fifth
        // ends 0.75 s after the touch. The tolerance of 0.05 allows for a step that ends a frame
        // late.
        const std::vector<float> scales = {0.8f, 1.2f, 0.8f, 1.2f, 1.f};
        for (std::size_t j = 0; j < scales.size(); ++j) {
            runTo(touch[0] + LessonScene::kPulseStep * static_cast<double>(j + 1));
            EXPECT_NEAR(item->getScale(), scales[j], 0.05f) << "step " << j + 1;
        }
        h->frames(2);
        EXPECT_EQ(incoming(), c.incoming);
        // For picture 3 there is no transition, and reading its kind would go through a null
        // pointer.
        if (*c.incoming) {
            EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
        }
        EXPECT_EQ(interstitialRequests(), 0);
        EXPECT_EQ(count("touch"), 1);
        // Holds for picture 3 as well: the menu stays on screen but takes no more input.
        EXPECT_TRUE(s->frozen);
        // The next round replaces the scene directly, so a transition still running has to end
        // first.
        finishTransition();
    }
}

TEST_F(KindsTest, MenuBackGoesToTheMapWithAnInterstitial) {
    TrialMenu* s = open<TrialMenu>(&menuScene);
    ASSERT_NE(s, nullptr);
    h->back();
    h->frames(1);
    // An exit without a scene gives all three: the map, a fade in place of the slide, and an
    // interstitial.
    EXPECT_EQ(incoming(), "SceneMap");
    EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::Fade);
    EXPECT_GE(interstitialRequests(), 1);
}

// ---------------------------------------------------------------- single

TEST_F(KindsTest, SinglePageSpeaksAsItOpensAndBackReturnsToItsParent) {
    TrialSingle* s = open<TrialSingle>(&singleScene);
    ASSERT_NE(s, nullptr);
    // The voice starts while the scene is being built, about two frames before time 0 on the
    // clock. It is included because heardNames() looks back to -1 by default.
    EXPECT_EQ(heardNames(), std::vector<std::string>{"rukun_quest"});
    EXPECT_EQ(s->buttons, std::vector<MenuItemSprite*>{s->buttonBack});
    ASSERT_EQ(s->itemSprites.size(), 2u);
    EXPECT_EQ(s->itemSprites[1]->getPosition(), Vec2(rel() + 512, 247));
    EXPECT_EQ(s->title->getPosition(), Vec2(rel() + 512, 705));
    runTo(0.6);
    // Its pictures take no taps.
    tapOn(s->itemSprites[0]);
    h->seconds(0.5);
    EXPECT_EQ(heardNames(), std::vector<std::string>{"rukun_quest"});
    EXPECT_FALSE(s->frozen);
    tapOn(s->buttonBack);
    // Counting from 0.6 leaves out the opening voice. The stop has to come before the touch, or it
    // would silence the touch too.
    EXPECT_EQ(heardNames(0.6), (std::vector<std::string>{"stop", "touch"}));
    h->frames(1);
    EXPECT_EQ(incoming(), "TrialMenu");
    EXPECT_EQ(transition()->getKind(), TransitionScene::Kind::SlideInFromTop);
    EXPECT_EQ(interstitialRequests(), 0);
}

// ---------------------------------------------------------------- explore table fields

TEST_F(KindsTest, ExploreAddsInItsOwnOrderButTestsInItemOrder) {
    TrialExplore* s = open<TrialExplore>(&exploreScene);
    ASSERT_NE(s, nullptr);
    const auto& children = s->getChildren();
    // Guards the fixed indices below, which reach 17. The backdrop and the other nodes added
    // before the panel fill 0 to 12, so one more node there shifts each index.
    ASSERT_GE(children.size(), 18u);
    EXPECT_EQ(children[13], s->panel);
    // addOrder 3, 1, 2 shows in the children as item indices 2, 0, 1, while itemSprites itself
    // keeps the table's order: its first entry is still MenuA.
    EXPECT_EQ(children[14], s->itemSprites[2]);
    EXPECT_EQ(children[15], s->itemSprites[0]);
    EXPECT_EQ(children[16], s->itemSprites[1]);
    EXPECT_EQ(children[17], s->title);
    for (const Sprite* item : s->itemSprites) EXPECT_FLOAT_EQ(item->getScale(), 0.5f);
    EXPECT_EQ(s->itemSprites[0]->getPictureName(), "MenuA.png");
}

TEST_F(KindsTest, ExploreLeavingSoundComesAfterTheStopOnceTheClosingDelayIsOver) {
    struct Case {
        const char* what;
        bool mode;
        int page;
    };
    for (const Case c : {Case{"item 2", false, 2}, Case{"mode", true, 1}}) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        TrialExplore* s = open<TrialExplore>(&exploreScene);
        ASSERT_NE(s, nullptr);
        // Buttons that stand still are at their places from the start.
        EXPECT_EQ(s->buttonBack->getPosition(), Vec2(2 * rel() + 975, 720));
        EXPECT_EQ(s->buttonMode->getPosition(), Vec2(50, 720));
        runTo(0.3);
        // The two branches have different pointer types; the cast gives them the common type const
        // Node*.
        tapOn(c.mode ? static_cast<const Node*>(s->buttonMode) : s->itemSprites[1]);
        ASSERT_EQ(count("touch"), 1);
        const double touched = timesOf("touch")[0];
        // The bounce of four steps takes 0.6 s; the closing then waits 0.5 s more.
        const double closing = touched + (c.mode ? 0.0 : 0.6);
        if (!c.mode) {
            runTo(closing + 2 * kFrame);
            EXPECT_FLOAT_EQ(s->itemSprites[1]->getScale(), 0.5f);
        }
        // The back key in the wait does nothing.
        h->back();
        // Checked two frames before the end of the wait and again two frames after it, which pins
        // the moment without asking for an exact frame. Starting a frame after the touch leaves
        // the touch sound out of the list.
        runTo(closing + 0.5 - 2 * kFrame);
        EXPECT_EQ(transition(), nullptr);
        EXPECT_EQ(heardNames(touched + kFrame), std::vector<std::string>{});
        runTo(closing + 0.5 + 2 * kFrame);
        EXPECT_EQ(incoming(), "TrialPages");
        const auto after = heard(touched + kFrame);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0].what, "stop");
        EXPECT_EQ(after[1].what, "hit" + std::to_string(c.page));
        // The wait starts from the bounce's last step, so each may come a frame late.
        EXPECT_NEAR(after[1].time, closing + 0.5, kSlack + (c.mode ? 0.0 : kFrame));
        EXPECT_EQ(CustomVar::page, c.page);
        // Still at their places as the scene goes.
        EXPECT_EQ(s->buttonBack->getPosition(), Vec2(2 * rel() + 975, 720));
        EXPECT_EQ(s->buttonMode->getPosition(), Vec2(50, 720));
        finishTransition();
    }
}

TEST_F(KindsTest, ExploreBackPlaysNoLeavingSound) {
    TrialExplore* s = open<TrialExplore>(&exploreScene);
    ASSERT_NE(s, nullptr);
    tapOn(s->buttonBack);
    // Back waits out the closing delay as well, so the map can't be looked for sooner.
    h->seconds(0.5 + 2 * kFrame);
    EXPECT_EQ(incoming(), "SceneMap");
    EXPECT_EQ(count("hit1"), 0);
}

// ---------------------------------------------------------------- page kind

TEST_F(KindsTest, PageSceneThatStartsAtTheFirstIgnoresThePageHandedOver) {
    // A page that exists but isn't the first, so a scene that obeyed it would open elsewhere. The
    // value is still 3 afterwards: opening doesn't write it either.
    CustomVar::page = 3;
    TrialPages* s = open<TrialPages>(&pagesScene);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->currentPage(), 0);
    EXPECT_EQ(s->pagePanels[0]->getPositionX(), centre());
    EXPECT_EQ(s->pageSprites[1][0]->getPosition(), Vec2(rel() + 321, 396));
    EXPECT_EQ(CustomVar::page, 3);
    EXPECT_FALSE(s->buttonPrevious->isVisible());
    // It opens silently.
    EXPECT_EQ(heardNames(), std::vector<std::string>{});
}

TEST_F(KindsTest, EitherNodeOfTheCurrentPageTakesTheTapAndBothBounce) {
    TrialPages* s = open<TrialPages>(&pagesScene);
    ASSERT_NE(s, nullptr);
    runTo(0.6);
    // The second array goes first, then the first, both on page index 0. Whichever is tapped, the
    // sound is hit1 and both nodes shrink together, while the panel keeps its size.
    for (int array : {1, 0}) {
        SCOPED_TRACE(array);
        h->audio().clear();
        tapOn(s->pageSprites[static_cast<std::size_t>(array)][0]);
        EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "hit1"}));
        EXPECT_TRUE(s->frozen);
        h->seconds(0.2);
        EXPECT_LT(s->pageSprites[0][0]->getScale(), 1.f);
        EXPECT_LT(s->pageSprites[1][0]->getScale(), 1.f);
        EXPECT_FLOAT_EQ(s->pagePanels[0]->getScale(), 1.f);
        // 0.9 s after the tap the bounce is over. The scene has to be unfrozen by then, or the
        // second round's tap would be ignored.
        h->seconds(0.7);
        EXPECT_FALSE(s->frozen);
        EXPECT_FLOAT_EQ(s->pageSprites[0][0]->getScale(), 1.f);
    }
    // The panel beside them takes none.
    h->audio().clear();
    // The picture is 240 wide around 512 and so ends at 632; the badge lies further left, from 251
    // to 391. 800 misses both.
    h->tap(Vec2(rel() + 800, 300));
    EXPECT_EQ(heardNames(), std::vector<std::string>{});
}

TEST_F(KindsTest, PageSoundStillFollowsASlideThroughTaps) {
    TrialPages* s = open<TrialPages>(&pagesScene);
    ASSERT_NE(s, nullptr);
    tapAt(0.6, s->buttonNext);
    const double pressed = elapsed();
    // The page sound is due 0.6 s after the press, so these taps fall in the middle of the slide.
    runTo(pressed + 0.25);
    // A badge of a page that is not at the centre is passed over.
    h->tap(centreOf(s->pageSprites[1][1]));
    h->tap(centreOf(s->pageSprites[1][0]));
    runTo(pressed + 0.6 + 2 * kFrame);
    // Neither tap adds a stop or a sound, and hit2 comes once, at its usual time: the taps don't
    // cancel or restart the wait.
    EXPECT_EQ(heardNames(pressed), (std::vector<std::string>{"touch", "stop", "hit2"}));
    EXPECT_NEAR(timesOf("hit2")[0], pressed + 0.6, kSlack);
    // No node on any page was left scaled, so the taps started no bounce.
    for (const auto& array : s->pageSprites)
        for (const Sprite* n : array) EXPECT_FLOAT_EQ(n->getScale(), 1.f);
}

}  // namespace
