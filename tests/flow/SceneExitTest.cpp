// The exit confirmation and the goodbye: the confirmation's layout, its staying Review
// button and its two ways out, and the goodbye's fixed course to the end of the game.

#include <algorithm>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "flow/MenuFixture.h"
#include "flow/SceneBye.h"
#include "flow/SceneExit.h"
#include "scene/EventDispatcher.h"
#include "scene/LayerColor.h"
#include "scene/Transition.h"
#include "skeleton/SkeletonNode.h"
#include "support/TestHost.h"
#include "ui/Menu.h"

using namespace engine;
using testsupport::MenuFixture;

namespace {

// Length of one harness frame, used below as slack, since the engine can only react on a frame and
// not between two.
constexpr double kFrame = testsupport::Harness::kFrame;

// Adds the pictures, the skeleton and the sound of the two leaving screens to the menu's fixture.
// The menu's own pack stays loaded because the confirmation shares its backdrop, dialog panel and
// button pictures, and because the back button leads to a real SceneMenu.
class ExitFixture : public MenuFixture {
protected:
    explicit ExitFixture(float width = 1366.f) : MenuFixture(width) {
        // Only what the menu pack lacks. The first pictures of the later and review buttons are
        // already there at 210 x 70, and the second ones here keep that size.
        h->addPack("Exit", {{"PanelTitle.png", 620, 110}, {"TextExit.png", 700, 160}, {"ButtonBack1.png", 90, 90},
                            {"ButtonBack2.png", 90, 90}, {"ButtonNantiSaja2.png", 210, 70},
                            {"ButtonReview2.png", 210, 70}});
        RuvelRes::loadTexturePack("Exit");
        // The side of 200 is what the goodbye test measures the figure's scale against.
        writeSkeleton("spine/bye", 200, {"Bye"});
        h->addSound("sfx/bye");
    }
    // For the first scene of a test only, as it uses runWithScene. A test that already has a
    // running scene has to replace it, as the table of ways out does.
    SceneExit* openExit() {
        Director::getInstance()->runWithScene(SceneExit::scene());
        h->frames(1);
        exit = h->layerAs<SceneExit>();
        return exit;
    }
    // Kinds of all the audio events in the order they came, counted from the last clear(), so a
    // caller that wants one action's events clears the log just before it.
    std::vector<AudioEvent::Kind> audioKinds() const {
        std::vector<AudioEvent::Kind> kinds;
        for (const AudioEvent& e : h->audio().events()) kinds.push_back(e.kind);
        return kinds;
    }
    int hostCount(const std::string& method) const {
        int n = 0;
        for (const auto& c : host.calls()) n += c.method == method;
        return n;
    }
    // Compares the whole trace line, so a changed method signature fails here just as a changed
    // screen name does.
    bool loggedScreen(const std::string& name) const {
        const auto t = host.trace();
        return std::find(t.begin(), t.end(), "FirebaseWrapper.logScreen(Ljava/lang/String;)V \"" + name + "\"") !=
               t.end();
    }

    // Belongs to the running scene and is null until a test opens one. Once another scene has
    // taken over it must be set anew before use.
    SceneExit* exit = nullptr;
};

// The parameter is the visible width. It reaches the metrics through the fixture's constructor,
// before the scene is built from them.
class SceneExitLayoutTest : public ExitFixture, public ::testing::WithParamInterface<float> {
protected:
    SceneExitLayoutTest() : ExitFixture(GetParam()) {}
};

TEST_P(SceneExitLayoutTest, EverythingInItsPlaceAndBackSlidesIn) {
    openExit();
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(loggedScreen("SceneExit"));
    EXPECT_FALSE(exit->frozen);
    // Half of what the width has beyond 1024: 0 at 1024 and 171 at 1366. Adding it once keeps a
    // 1024-wide layout centred, so the panels' x of r + 512 is 683 at full width. Sun and rays
    // leave it out and keep to the left edge at 102.
    const float r = rel();
    struct Row {
        const char* what;
        const Node* node;
        Vec2 at;
    };
    const Row rows[] = {
        {"title panel", exit->panelTitle, {r + 512.f, 705.f}}, {"dialog panel", exit->panelDialog, {r + 512.f, 384.f}},
        {"rays", exit->rays, {102.f, 664.f}},                  {"sun", exit->sun, {102.f, 664.f}},
        {"question", exit->question, {r + 512.f, 403.f}},       {"title", exit->title, {r + 512.f, 584.f}},
        {"later", exit->buttonNantiSaja, {r + 398.f, 272.f}},  {"review", exit->buttonReview, {r + 625.f, 272.f}},
    };
    for (const Row& row : rows) EXPECT_EQ(row.node->getPosition(), row.at) << row.what;
    EXPECT_EQ(exit->title->getScale(), 0.75f);
    // Sun and rays stand still.
    EXPECT_EQ(exit->sun->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(exit->rays->getNumberOfRunningActions(), 0u);

    // Among children of equal local order the one earlier in the list is drawn first, so this list
    // is the picture from back to front. It is compared as a whole: an extra child at order 0
    // fails as surely as a swapped pair.
    const auto& b = exit->backdrop;
    const std::vector<const Node*> zeroOrder = {b.sky,    b.cloud1, b.cloud2, b.island3, b.island2, b.island1,
                                                b.sea[0], b.sea[1], b.sea[2], b.sea[3],  b.sea[4],  b.sea[5],
                                                exit->panelTitle, exit->panelDialog, exit->rays, exit->sun,
                                                exit->question,   exit->title};
    std::vector<const Node*> drawn;
    for (Node* n : exit->getChildren())
        if (n->getLocalZOrder() == 0) drawn.push_back(n);
    EXPECT_EQ(drawn, zeroOrder);
    EXPECT_EQ(exit->buttonMenu->getLocalZOrder(), 1);
    // With the menu at the origin, the items' positions can be read as positions on the screen, as
    // the rows above do.
    EXPECT_EQ(exit->buttonMenu->getPosition(), Vec2::ZERO);
    const std::vector<Node*> items(exit->buttonMenu->getChildren().begin(), exit->buttonMenu->getChildren().end());
    EXPECT_EQ(items, (std::vector<Node*>{exit->buttonBack, exit->buttonNantiSaja, exit->buttonReview}));

    // Back comes in from 200 further right in 0.5 s.
    EXPECT_NEAR(exit->buttonBack->getPositionX(), 2.f * r + 1175.f, 8.f);
    h->seconds(0.5 + kFrame);
    // Twice r pins the button to the right edge, 49 points in from it at both widths. The extra
    // frame lets the slide finish, which the exact comparison needs.
    EXPECT_EQ(exit->buttonBack->getPosition(), Vec2(2.f * r + 975.f, 720.f));
}

INSTANTIATE_TEST_SUITE_P(VisibleWidths, SceneExitLayoutTest, ::testing::Values(1024.f, 1366.f));

class SceneExitTest : public ExitFixture {};

// Repeats two positions as plain numbers, so an error in the width arithmetic shared by fixture
// and layout would show: 2 x 171 + 975 = 1317 and 171 + 512 = 683.
TEST_F(SceneExitTest, AtFullWidthBackStandsInTheTopRightCorner) {
    openExit();
    h->seconds(0.6);
    EXPECT_EQ(exit->buttonBack->getPosition(), Vec2(1317.f, 720.f));
    EXPECT_EQ(exit->title->getPositionX(), 683.f);
}

TEST_F(SceneExitTest, ReviewOpensTheRatingPageEachTimeAndTheQuestionStays) {
    openExit();
    h->seconds(0.6);
    h->audio().clear();
    // No waiting between the taps: each must open the page and sound by itself, which fails if the
    // first one freezes the screen.
    for (int i = 0; i < 3; ++i) tapItem(exit->buttonReview);
    EXPECT_EQ(hostCount("showRate"), 3);
    EXPECT_EQ(count("sfx/touch.ogg"), 3);
    h->seconds(1.0);
    EXPECT_EQ(h->layerAs<SceneExit>(), exit);
    EXPECT_FALSE(exit->frozen);
    // The target reads kToMenu although no way out was chosen, so it is frozen, and not the
    // target, that tells whether the screen is leaving.
    EXPECT_EQ(exit->closingTarget, SceneExit::kToMenu);
    // The ways out still work.
    tapItem(exit->buttonNantiSaja);
    EXPECT_EQ(exit->closingTarget, SceneExit::kToBye);
    EXPECT_TRUE(reaches("SceneBye", 0.5 + 3 * kFrame));
}

TEST_F(SceneExitTest, BackAndLaterLeaveOnceWithTheTouchSoundAfterTheStop) {
    struct Case {
        const char* what;
        int target;
        bool key;  // the back key instead of a tap
        const char* next;
    };
    // The goodbye has to stay the last case, because the loop breaks after it.
    const Case cases[] = {
        {"back", SceneExit::kToMenu, false, "SceneMenu"},
        {"back key", SceneExit::kToMenu, true, "SceneMenu"},
        {"later", SceneExit::kToBye, false, "SceneBye"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (h->scene())
            Director::getInstance()->replaceScene(SceneExit::scene());
        else
            Director::getInstance()->runWithScene(SceneExit::scene());
        h->frames(1);
        exit = h->layerAs<SceneExit>();
        ASSERT_NE(exit, nullptr);
        h->seconds(0.6);
        // Cleared so that finding it set further down can only come from leaving the screen.
        Director::getInstance()->setDepthTest(false);
        // Music must be running for its stop to be seen. The log is cleared after it, so the start
        // of the theme does not show up among the expected events.
        RuvelAudio::playMainTheme();
        h->audio().clear();
        host.clearCalls();
        if (c.key)
            h->back();
        else
            tapItem(c.target == SceneExit::kToMenu ? exit->buttonBack : exit->buttonNantiSaja);
        EXPECT_TRUE(exit->frozen);
        EXPECT_EQ(exit->closingTarget, c.target);
        EXPECT_TRUE(Director::getInstance()->isDepthTest());
        // Both ways out stop all effects before the touch sound, which would otherwise be cut off
        // at once. Only the goodbye stops the music too; on the way to the menu it plays on.
        const bool bye = c.target == SceneExit::kToBye;
        EXPECT_EQ(audioKinds(), bye ? (std::vector<AudioEvent::Kind>{AudioEvent::Kind::StopAll,
                                                                     AudioEvent::Kind::StopMusic,
                                                                     AudioEvent::Kind::PlayEffect})
                                    : (std::vector<AudioEvent::Kind>{AudioEvent::Kind::StopAll,
                                                                     AudioEvent::Kind::PlayEffect}));
        EXPECT_EQ(h->audio().isBackgroundMusicPlaying(), !bye);
        // Everything after that is ignored: another tap, the other buttons, the back key.
        tapItem(exit->buttonBack);
        tapItem(exit->buttonNantiSaja);
        tapItem(exit->buttonReview);
        h->back();
        // One touch sound in all, from the tap or key that left the screen; the four later inputs
        // add none.
        EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
        EXPECT_EQ(hostCount("showRate"), 0);
        EXPECT_EQ(exit->closingTarget, c.target);
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
        // Back slides out as the screen fades.
        h->seconds(0.25);
        // Halfway through the fade the button must be more than 50 points right of its resting
        // place, beyond 1367 at this width.
        EXPECT_GT(exit->buttonBack->getPositionX(), 2.f * rel() + 975.f + 50.f);
        EXPECT_TRUE(reaches(c.next, 0.25 + 3 * kFrame));
        if (bye) break;  // the goodbye ends the game
    }
}

TEST_F(SceneExitTest, OtherKeysReleasesAndTouchesOffTheButtonsDoNothing) {
    openExit();
    h->seconds(0.6);
    h->audio().clear();
    auto* d = Director::getInstance()->getEventDispatcher();
    // A press of another key and a release of the back key: only a press of the back key may
    // leave.
    d->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_ENTER);
    d->dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    // Between the back button at 720 and the lower two at 272, so it meets none of them.
    h->tap(Vec2(rel() + 512.f, 500.f));
    // Twice the length of the fade, so a departure that began late would also be noticed.
    h->seconds(1.0);
    EXPECT_FALSE(exit->frozen);
    EXPECT_EQ(h->layerAs<SceneExit>(), exit);
    EXPECT_TRUE(h->played().empty());
}

// ---------------------------------------------------------------- the goodbye

TEST_F(SceneExitTest, GoodbyeWavesSoundsAtAThirdOfASecondAndEndsTheGameAtTwo) {
    Director::getInstance()->runWithScene(SceneBye::scene());
    h->frames(1);
    // The scene runs from its first frame on.
    const double start = h->now();
    auto* bye = h->layerAs<SceneBye>();
    ASSERT_NE(bye, nullptr);
    EXPECT_TRUE(loggedScreen("SceneBye"));
    // Frozen from the first frame, unlike the confirmation, since nothing here is for the player
    // to choose.
    EXPECT_TRUE(bye->frozen);
    ASSERT_NE(bye->figure, nullptr);
    EXPECT_EQ(bye->figure->getCurrentAnimationName(0), "Bye");
    EXPECT_TRUE(bye->figure->isLooping(0));
    // The skeleton is a square of 200, so a scale of 0.9 gives a box 180 wide.
    EXPECT_NEAR(bye->figure->getBoundingBox().size.width, 0.9f * 200.f, 0.01f);
    EXPECT_EQ(bye->figure->getPosition(), Vec2(rel() + 512.f, 256.f));
    // The first child lies behind the others, so the white must be there to serve as the ground.
    auto* white = dynamic_cast<LayerColor*>(bye->getChildren().front());
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(white->getOpacity(), 255);
    EXPECT_EQ(white->getContentSize(), Size(width(), 768.f));

    // Taps and the back key change nothing along the way.
    for (double t : {0.1, 0.5, 1.0, 1.5, 1.9}) {
        // Runs to a moment counted from the start, so frames spent on taps do not add up and push
        // the later checks back.
        runUntilTime(start + t);
        h->tap(Vec2(rel() + 512.f, 256.f));
        h->back();
        EXPECT_TRUE(bye->frozen) << t;
    }
    const auto sounds = startTimes("sfx/bye.ogg");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(sounds[0] - start, 0.3, 2 * kFrame);
    EXPECT_EQ(count("sfx/touch.ogg"), 0);
    // The last check ran at 1.9 s, so neither the game nor its audio may have ended before the two
    // seconds are up.
    EXPECT_FALSE(Director::getInstance()->hasEnded());
    EXPECT_TRUE(h->audio().eventsOfKind(AudioEvent::Kind::End).empty());

    // Half a second from about 1.9 s is ample; the time itself is checked on the next line.
    ASSERT_TRUE(h->runUntil([] { return Director::getInstance()->hasEnded(); }, 0.5));
    EXPECT_NEAR(h->now() - start, 2.0, 2 * kFrame);
    // The audio engine was ended first.
    const auto ends = h->audio().eventsOfKind(AudioEvent::Kind::End);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0].time - start, 2.0, 2 * kFrame);
}

}  // namespace
