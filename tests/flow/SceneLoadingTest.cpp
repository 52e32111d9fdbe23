/*
 * Steps the loading screen frame by frame and checks what it shows, what it plays and when it
 * gives way to the menu. The fixture registers its pictures and one sound before the scene is
 * built; start() then runs the scene and sets the time mark that runTo() and elapsed() measure
 * from. fadeToMenu() tells whether the running scene is already the fade into the menu. The last
 * test swaps in a new harness without the pictures.
 */
#include "flow/SceneLoading.h"

#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "core/GameFixture.h"
#include "flow/SceneMenu.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"

using namespace engine;
using testsupport::Harness;

namespace {

constexpr double kFrame = Harness::kFrame;
// Time advances in whole frames, so an event due at 4 s may be seen up to one frame off; the extra
// 1e-4 absorbs rounding in the summed times.
constexpr double kSlack = kFrame + 1e-4;

class SceneLoadingTest : public GameTest {
protected:
    SceneLoadingTest() { prepare(); }

    // Call it before start(), because the pack has to be loaded by the time the scene asks for its
    // pictures. With false, only the metrics and the sound are set up.
    void prepare(bool withPictures = true) {
        GlobalVar::winSize = {1366.f, 768.f};
        // The margin beside a 1024 wide layout on this screen: (1366 - 1024) / 2 = 171.
        GlobalVar::relativeSize = {171.f, 0.f};
        h->addSound("sfx/zorvan");
        if (!withPictures) return;
        std::vector<testsupport::FixtureFrame> frames = {
            {"Background.png", 1366, 768}, {"Awan.png", 200, 80},       {"PanelTitle.png", 620, 110},
            {"Pulau1.png", 300, 150},      {"Pulau2.png", 260, 120},    {"Pulau3.png", 240, 110},
            {"Laut.png", 1295, 60},        {"PanelDialog.png", 880, 520}, {"LogoRuvel.png", 120, 60},
            {"Matahari1.png", 120, 120},   {"Matahari2.png", 200, 200}, {"Title.png", 600, 200},
        };
        for (int n = 1; n <= 6; ++n) frames.push_back({"AnimasiPaus" + std::to_string(n) + ".png", 180, 90});
        h->addPack("OldIntro", frames);
        RuvelRes::loadTexturePack("OldIntro");
    }

    SceneLoading* start() {
        Director::getInstance()->runWithScene(SceneLoading::scene());
        h->frames(1);
        t0 = h->now();
        return h->layerAs<SceneLoading>();
    }

    // One frame is taken off, so the result is -kFrame right after start() and reaches 0 one frame
    // later.
    double elapsed() const { return h->now() - t0 - kFrame; }
    // The 1e-9 keeps a rounding error in the clock from costing one frame too many.
    void runTo(double t) {
        while (elapsed() + 1e-9 < t) h->frames(1);
    }

    // Returns null until the running scene is a fade whose incoming scene holds a SceneMenu under
    // tag 1, so a fade to some other screen does not count.
    TransitionFade* fadeToMenu() const {
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        if (!fade || !fade->getInScene()) return nullptr;
        return dynamic_cast<SceneMenu*>(fade->getInScene()->getChildByTag(1)) ? fade : nullptr;
    }

    double t0 = 0.0;
};

TEST_F(SceneLoadingTest, BuildsAStillIslandSceneInDrawingOrder) {
    RuvelAds::_allowBanner = true;
    SceneLoading* intro = start();
    ASSERT_NE(intro, nullptr);
    EXPECT_FALSE(RuvelAds::_allowBanner.load());
    bool logged = false;
    for (const std::string& line : host.trace())
        if (line.find("logScreen") != std::string::npos && line.find("\"SceneLoading\"") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);

    const float rel = 171.f;
    struct Element {
        const char* picture;
        Vec2 at;
    };
    // All these children share z-order 0, so their order in the list decides which covers which.
    // An x with rel follows the centred layout, one with 2 * rel keeps its distance from the right
    // edge, and the pair at x 102 stays at the left.
    const Element elements[] = {
        {"Background.png", {rel + 512, 384}}, {"Awan.png", {rel + 492, 505}},
        {"PanelTitle.png", {rel + 512, 705}}, {"Pulau3.png", {rel + 868, 161}},
        {"Pulau2.png", {rel + 608, 162}},     {"Pulau1.png", {rel + 228, 195}},
        {nullptr, {2 * rel + 812, 234}},  // the whale, whichever frame it shows
        {"Laut.png", {rel + 512, 106}},       {"Laut.png", {rel + 512, 76}},
        {"Laut.png", {rel + 512, 33}},        {"PanelDialog.png", {rel + 512, 384}},
        {"LogoRuvel.png", {2 * rel + 930, 704}}, {"Matahari2.png", {102, 671}},
        {"Matahari1.png", {102, 671}},        {"Title.png", {rel + 512, 384}},
    };
    const auto& children = intro->getChildren();
    ASSERT_EQ(children.size(), std::size(elements) + 1);
    for (std::size_t i = 0; i < std::size(elements); ++i) {
        auto* s = dynamic_cast<Sprite*>(children[i]);
        ASSERT_NE(s, nullptr) << i;
        if (elements[i].picture) {
            EXPECT_EQ(s->getPictureName(), elements[i].picture) << i;
        }
        EXPECT_EQ(s->getPosition(), elements[i].at) << i;
        EXPECT_EQ(s->getLocalZOrder(), 0) << i;
    }
    EXPECT_EQ(intro->whale, children[6]);
    EXPECT_FALSE(intro->panelDialog->isVisible());
    EXPECT_EQ(intro->title->getScale(), 0.f);

    // One menu above everything, empty: this screen has no buttons.
    auto* menu = dynamic_cast<Menu*>(children.back());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), 1);
    EXPECT_EQ(menu->getPosition(), Vec2(0.f, 0.f));
    EXPECT_TRUE(menu->getChildren().empty());
}

TEST_F(SceneLoadingTest, OpeningGrowsTheTitleThenFadesToTheMenu) {
    SceneLoading* intro = start();
    ASSERT_NE(intro, nullptr);
    // The opening runs at once and accepts input straight away.
    EXPECT_FALSE(intro->frozen);
    EXPECT_EQ(intro->closingTarget, 0);
    EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/zorvan.ogg"});

    runTo(0.5 + kFrame);
    EXPECT_FLOAT_EQ(intro->title->getScale(), 1.f);
    while (!fadeToMenu() && elapsed() < 6.0) h->frames(1);
    // The loop above gives up at 6 s, so a menu that does not come fails here instead of hanging
    // the run.
    EXPECT_NEAR(elapsed(), 4.0, kSlack);
    TransitionFade* fade = fadeToMenu();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_EQ(h->audio().eventsOfKind(AudioEvent::Kind::StopAll).size(), 1u);
}

TEST_F(SceneLoadingTest, TouchesAreClaimedUnlessFrozenAndTheBackKeyDoesNothing) {
    SceneLoading* intro = start();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->onTouchBegan(nullptr, nullptr));
    intro->frozen = true;
    EXPECT_FALSE(intro->onTouchBegan(nullptr, nullptr));
    intro->unfreeze();
    EXPECT_TRUE(intro->onTouchBegan(nullptr, nullptr));

    // Back presses and taps all along: the menu still comes at 4 s and nothing else sounds.
    while (!fadeToMenu() && elapsed() < 6.0) {
        h->backPressed();
        h->touchDown({683.f, 384.f});
        h->frames(1);
        h->touchUp({683.f, 384.f});
        h->backReleased();
    }
    EXPECT_NEAR(elapsed(), 4.0, kSlack);
    EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/zorvan.ogg"});
}

TEST_F(SceneLoadingTest, TheWhaleKeepsSwimmingThroughItsFrames) {
    SceneLoading* intro = start();
    ASSERT_NE(intro, nullptr);
    for (double at : {0.5, 2.0, 3.9}) {
        runTo(at);
        EXPECT_EQ(intro->whale->getNumberOfRunningActions(), 1u) << at;
        const std::string shown = intro->whale->getPictureName();
        // rfind from position 0 can match only at the start, which makes this a prefix test that
        // holds for whichever frame is showing.
        EXPECT_EQ(shown.rfind("AnimasiPaus", 0), 0u) << shown;
    }
}

TEST_F(SceneLoadingTest, MissingPicturesAreLeftOutAndTheMenuStillFollows) {
    // The fixture's constructor has already loaded the full pack, so the harness is replaced and
    // the game state reset before the bare setup.
    h.reset();
    h = std::make_unique<Harness>();
    resetGameState();
    prepare(false);
    SceneLoading* intro = start();
    ASSERT_NE(intro, nullptr);
    int reported = 0;
    for (const auto& entry : h->logs())
        if (entry.priority == log::Priority::Error && entry.tag == "SceneLoading") ++reported;
    // One report per sprite in the drawing order tested above; the three that share Laut.png count
    // separately.
    EXPECT_EQ(reported, 15);
    EXPECT_EQ(intro->getChildrenCount(), 1u);  // the empty menu
    EXPECT_TRUE(h->runUntil([this] { return fadeToMenu() != nullptr; }, 6.0));
    EXPECT_NEAR(elapsed(), 4.0, kSlack);
}

}  // namespace
