/*
 * Checks the main menu scene from its layout to the ways of leaving it, by running it on a
 * simulated clock and reading back its nodes, its flags, the audio event log and the calls made to
 * the host. Whatever the menu reads while it is built or opened (stored values, scripted random
 * numbers, host answers, the window width) is set before run() or restart(), which put a fresh
 * menu on screen. Taps and keys then drive it, and the time that passes between them decides what
 * it accepts. The logs grow as time goes on, so tests that count sounds or calls clear them just
 * before the step in question.
 */
#include "flow/SceneMenu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "audio/AudioEngine.h"
#include "base/Random.h"
#include "core/GameFixture.h"
#include "flow/MenuFixture.h"
#include "flow/ScenePromo.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "skeleton/SkeletonNode.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrameCache.h"
#include "storage/UserDefault.h"
#include "support/TestHost.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;
using testsupport::TestHost;

namespace {

constexpr const char* kTriggered = "com/razuroverez/library/AdMobTriggeredAdsWrapper";
using testsupport::kOneFrame;
using testsupport::MenuFixture;
// Waits add one or two frames to a duration so that the frame which finishes an action has run
// before the check.
constexpr double kFrame = testsupport::Harness::kFrame;

class SceneMenuTest : public MenuFixture {};

// ---------------------------------------------------------------- layout

class SceneMenuLayoutTest : public MenuFixture, public ::testing::WithParamInterface<float> {
protected:
    // The parameter is the visible width, handed to the fixture before the menu is built; the
    // layout is computed from it.
    SceneMenuLayoutTest() : MenuFixture(GetParam()) {}
};

// Positions come in three kinds. Those written r + x move with the centred frame, those written w
// - x or 2r + x keep to the right edge, and plain numbers keep to the left edge. With w = 1366 and
// r = 171 the sun stands at 406, the settings button at 1251 and the whale at 1325, which is 41
// from the right edge, as 983 is from 1024.
TEST_P(SceneMenuLayoutTest, NodesKeepTheirPlaceInTheFrameOrAtTheEdges) {
    run();
    ASSERT_NE(menu, nullptr);
    const float r = rel(), w = width();
    // The expected values below are computed from w, so a fixture that ignored the parameter would
    // still match them. This check rules that out.
    ASSERT_EQ(w, GetParam());
    struct Row {
        const char* what;
        const Node* node;
        Vec2 expected;
    };
    const Row rows[] = {
        {"sky", menu->backdrop.sky, {r + 512.f, 384.f}},
        {"title", menu->title, {r + 512.f, 600.f}},
        {"learn", menu->buttonLearn, {r + 378.f, 315.f}},
        {"play", menu->buttonPlay, {r + 646.f, 315.f}},
        {"ship", menu->ship, {r + 77.f, 119.f}},
        {"whale", menu->whale, {2.f * r + 983.f, 15.f}},
        {"logo", menu->logo, {2.f * r + 930.f, 704.f}},
        {"rays", menu->rays, {r + 235.f, 391.f}},
        {"sun", menu->sun, {r + 235.f, 391.f}},
        {"star panel", menu->starPanel, {w - 100.f - 15.f, 768.f - 40.f - 15.f}},
        {"settings", menu->buttonSetting, {w - 115.f, 713.f - 220.f}},
        {"promotion figure", menu->promoFigure, {w - 60.f, 60.f}},
        {"more", menu->buttonMore, {77.f, 487.f}},
        {"star ship", menu->starShip, {-100.f, 150.f}},
    };
    // A null node ends the test here with its name, before the position is read through it.
    for (const Row& row : rows) {
        ASSERT_NE(row.node, nullptr) << row.what;
        EXPECT_NEAR(row.node->getPositionX(), row.expected.x, 0.01f) << row.what;
        EXPECT_NEAR(row.node->getPositionY(), row.expected.y, 0.01f) << row.what;
    }
    EXPECT_EQ(menu->ship->getAnchorPoint(), Vec2(0.15f, 0.5f));
    // The side bar stands at the window's left edge.
    Node* bar = menu->getChildByName("LAYER_MORE");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPositionX(), 0.f);
    EXPECT_EQ(bar->getLocalZOrder(), 1);
}

// The whale and the two ships must come after the second sea band and before the third, so that
// the nearer water covers them. Nodes of equal z-order are drawn in the order they were added, so
// moving an addChild in the scene changes the picture even though no number changes.
TEST_P(SceneMenuLayoutTest, FiguresSitBetweenTheBandsOfSeaAndButtonsAboveAll) {
    run();
    const auto& b = menu->backdrop;
    const std::vector<const Node*> zeroOrder = {
        b.sky,    b.cloud1, b.cloud2, b.island3,   b.island2, b.island1, b.sea[0],        b.sea[1],   menu->whale,
        menu->ship, menu->starShip, b.sea[2], b.sea[3], b.sea[4], b.sea[5], menu->rays, menu->sun, menu->logo,
        menu->title, menu->starPanel};
    std::vector<const Node*> drawn;
    // The whole filtered list is compared, so an extra child of order 0 fails the test just as a
    // swapped pair does.
    for (Node* n : menu->getChildren())
        if (n->getLocalZOrder() == 0) drawn.push_back(n);
    EXPECT_EQ(drawn, zeroOrder);
    EXPECT_EQ(menu->buttonMenu->getLocalZOrder(), 1);
    EXPECT_EQ(menu->promoFigure->getLocalZOrder(), 1);
    EXPECT_EQ(menu->dialogLayer->getLocalZOrder(), 10);
    EXPECT_EQ(menu->buttonMenu->getPosition(), Vec2::ZERO);
    const std::vector<Node*> items(menu->buttonMenu->getChildren().begin(), menu->buttonMenu->getChildren().end());
    EXPECT_EQ(items, (std::vector<Node*>{menu->buttonPlay, menu->buttonMore, menu->buttonSetting,
                                         menu->buttonLearn}));
}

// 1228.8 names its test W1228_8.
std::string widthName(const ::testing::TestParamInfo<float>& info) {
    // Works in tenths to keep one decimal: 1366 becomes 13660 and the last digit 0 is dropped,
    // giving W1366, while 1228.8 becomes 12288 and gives W1228_8. The underscore stands for the
    // point because GoogleTest allows just letters, digits and underscores in a parameter name.
    std::string s = std::to_string(static_cast<int>(std::lround(info.param * 10.f)));
    return "W" + s.substr(0, s.size() - 1) + (s.back() == '0' ? "" : "_" + s.substr(s.size() - 1));
}

// Two widths are needed to tell a frame position from an edge position, since at a single width
// both could give the same number. The settings button, for example, must go from 909 to 1251.
INSTANTIATE_TEST_SUITE_P(VisibleWidths, SceneMenuLayoutTest, ::testing::Values(1024.f, 1366.f), widthName);

// The vertical offset moves the sun and rays but not the title: the sun goes to 391 + 12 = 403,
// and the title stays at 600. The offset is replaced before run(), as the positions are worked out
// while the menu is built.
TEST_F(SceneMenuTest, SunAndRaysFollowBothOffsetsOfTheFrame) {
    GlobalVar::relativeSize = Vec2(171.f, 12.f);
    run();
    EXPECT_EQ(menu->sun->getPosition(), Vec2(171.f + 235.f, 12.f + 391.f));
    EXPECT_EQ(menu->rays->getPosition(), Vec2(171.f + 235.f, 12.f + 391.f));
    EXPECT_EQ(menu->title->getPosition(), Vec2(171.f + 512.f, 600.f));
}

TEST_F(SceneMenuTest, MoreButtonLogoShipAndStarShipStayHidden) {
    run();
    // Long enough for many of the once-a-second ad checks to pass, so the star ship stays hidden
    // because no ad is ready and not because nobody has asked yet.
    h->seconds(12.0);
    EXPECT_FALSE(menu->buttonMore->isVisible());
    EXPECT_FALSE(menu->buttonMore->isEnabled());
    EXPECT_FALSE(menu->logo->isVisible());
    EXPECT_FALSE(menu->ship->isVisible());
    EXPECT_FALSE(menu->starShip->isVisible());  // the host has no triggered ad ready
    // A tap where the hidden ship stands is no ship tap.
    h->tap(menu->ship->getPosition());
    EXPECT_EQ(count("sfx/star.ogg"), 0);
}

TEST_F(SceneMenuTest, SetUpLogsHidesTheBannerAndLoadsTheMorePack) {
    // Stored before run(), because the menu logs the number while it opens.
    UserDefault::getInstance()->setIntegerForKey("USAGE", 7);
    run();
    ASSERT_NE(menu, nullptr);
    const auto trace = host.trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "FirebaseWrapper.logScreen(Ljava/lang/String;)V \"SceneMenu\""),
              trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "AdMobBannerWrapper.hideBanner()V"), trace.end());
    EXPECT_FALSE(RuvelAds::_allowBanner);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("tpack/SceneMore.plist"));
    EXPECT_TRUE(h->logged("totalPenggunaan = 7"));
    EXPECT_FALSE(menu->frozen);
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToGate);
    EXPECT_EQ(menu->getDescription(), "SceneMenu");
    // The side bar shows once the opening is over, which is at once without a dialog.
    EXPECT_TRUE(menu->getChildByName("LAYER_MORE")->isVisible());
}

TEST_F(SceneMenuTest, ExperienceLabelShowsTheStoredPoints) {
    struct Case {
        bool stored;
        int points;
        const char* shown;
    };
    // The case with nothing stored has to come first: the loop never removes UserXP, so after the
    // second round a value is there for good.
    for (const Case& c : {Case{false, 0, "0"}, Case{true, 7, "7"}, Case{true, 1234, "1234"}}) {
        SCOPED_TRACE(c.shown);
        if (c.stored) UserDefault::getInstance()->setIntegerForKey("UserXP", c.points);
        // The scene is built but not run; the label gets its text during construction. The menu
        // layer is found by its tag 1, so the scene has to keep that tag.
        SceneMenu* m = static_cast<SceneMenu*>(SceneMenu::scene()->getChildByTag(1));
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->starPanel->getChildrenCount(), 1u);
        auto* label = dynamic_cast<Label*>(m->starPanel->getChildren().front());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.shown);
        EXPECT_EQ(label->getFontFile(), "fonts/Zo Vazuvo.ttf");
        EXPECT_EQ(label->getFontSize(), 30.f);
        EXPECT_EQ(label->getDimensions(), Size(100.f, 50.f));
        EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
        EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::CENTER);
        EXPECT_EQ(label->getTextColor(), Color4B(51, 22, 22, 255));
        EXPECT_EQ(label->getPosition(), Vec2(100.f, 35.f));  // the panel's centre, 5 lower
    }
}

// ---------------------------------------------------------------- the title's voices

TEST_F(SceneMenuTest, TitleVoiceThenOneFollowUpThenTheMainTheme) {
    // themeAfterSub is the wait from the follow-up voice to the main theme. It depends on the
    // voice drawn: the third one holds the theme back for 4.5 s instead of 2.5 s.
    struct Case {
        int drawn;
        double themeAfterSub;
    };
    for (const Case& c : {Case{1, 2.5}, Case{2, 2.5}, Case{3, 4.5}}) {
        SCOPED_TRACE(c.drawn);
        // The theme left playing by the round before would keep the menu from starting it again,
        // and musicStarts() would come back empty.
        AudioEngine::getInstance()->stopBackgroundMusic();
        // Scripted before restart(), so that the menu's own draw of the follow-up voice takes this
        // number.
        Random::shared().scriptInts({c.drawn});
        h->audio().clear();
        const double start = h->now();
        restart();
        // Covers the slowest case: 0.5 s of growing, 2 s to the follow-up and 4.5 s to the theme
        // make 7 s.
        h->seconds(8.0);
        const std::string sub = "sfx/voices_id/title_sub" + std::to_string(c.drawn) + ".ogg";
        const auto title = startTimes("sfx/voices_id/title.ogg");
        const auto follow = startTimes(sub);
        const auto theme = musicStarts();
        ASSERT_EQ(title.size(), 1u);
        ASSERT_EQ(follow.size(), 1u);
        ASSERT_EQ(theme.size(), 1u);
        // The title first grows to 0.1 in 0.5 s; then its voice, 2 s later the follow-up.
        EXPECT_NEAR(title[0] - start, 0.5, 2 * kOneFrame);  // the scene's own first frame too
        EXPECT_NEAR(follow[0] - title[0], 2.0, kOneFrame);
        EXPECT_NEAR(theme[0] - follow[0], c.themeAfterSub, kOneFrame);
        EXPECT_EQ(h->audio().musicPath(), "sfx/theme.ogg");
        // The two voices that were not drawn must stay silent, which shows that one follow-up is
        // played and not the whole set.
        for (int other = 1; other <= 3; ++other) {
            if (other != c.drawn) {
                EXPECT_TRUE(startTimes("sfx/voices_id/title_sub" + std::to_string(other) + ".ogg").empty());
            }
        }
    }
}

TEST_F(SceneMenuTest, TitleGrowsOnlyToATenthBeforeItsPulse) {
    run();
    // The title's voice starts when the growing ends, so its start time serves as the zero point
    // of the pulse.
    ASSERT_TRUE(h->runUntil([this] { return !startTimes("sfx/voices_id/title.ogg").empty(); }, 1.0));
    // The scale-in to 1 and the later scale to 0.1 end together; the later one wins.
    EXPECT_NEAR(menu->title->getScale(), 0.1f, 0.001f);
    // The pulse: 0.8, 1.2, 0.8, 1.2, 1, 0.15 s each.
    const double pulseStart = startTimes("sfx/voices_id/title.ogg").at(0);
    for (double at : {0.15, 0.30, 0.45, 0.60, 0.75}) {
        // Run to a time counted from the start of the pulse, not by 0.15 s steps, so that rounding
        // to whole frames does not add up over the five checks.
        runUntilTime(pulseStart + at + kFrame);
        // Comparing doubles with == is exact here, as the loop takes its values from the same
        // literals. The tolerance of 0.07 allows for the extra frame, in which the scale is
        // already on its way to the next value.
        EXPECT_NEAR(menu->title->getScale(), at == 0.15 || at == 0.45 ? 0.8f : at == 0.75 ? 1.f : 1.2f, 0.07f)
            << at;
    }
}

TEST_F(SceneMenuTest, ThemeAlreadyPlayingIsNotStartedAgain) {
    // Started before the menu exists, then cleared from the log, so that a later music start could
    // come from the menu alone.
    RuvelAudio::playMainTheme();
    h->audio().clear();
    run();
    h->seconds(8.0);
    EXPECT_EQ(startTimes("sfx/voices_id/title.ogg").size(), 1u);
    EXPECT_TRUE(musicStarts().empty());
}

TEST_F(SceneMenuTest, TitleTapReplaysTheVoicesOnlyOnceTheyHaveEnded) {
    // One number for the opening and one for the replay. The second pass therefore plays
    // title_sub2, and its count of one proves that the replay made a draw of its own.
    Random::shared().scriptInts({1, 2});
    run();
    h->seconds(2.0);  // the follow-up voice has not ended yet
    h->tap(menu->title->getPosition() + Vec2(0.f, 30.f));
    EXPECT_EQ(startTimes("sfx/voices_id/title.ogg").size(), 1u);
    // Six seconds in all. With follow-up 1 the theme is due at 0.5 + 2 + 2.5 = 5 s, and by then
    // the title takes taps again.
    h->seconds(4.0);
    ASSERT_TRUE(menu->titleReady);
    h->tap(menu->title->getPosition() + Vec2(0.f, 30.f));
    h->seconds(5.0);
    EXPECT_EQ(startTimes("sfx/voices_id/title.ogg").size(), 2u);
    EXPECT_EQ(startTimes("sfx/voices_id/title_sub2.ogg").size(), 1u);
    // The voice stops what played before it.
    const auto& ev = h->audio().events();
    // The search runs backwards and so finds the latest title voice. In a reverse iterator second
    // + 1 is the event logged just before it.
    auto second = std::find_if(ev.rbegin(), ev.rend(), [](const AudioEvent& e) {
        return e.kind == AudioEvent::Kind::PlayEffect && e.path == "sfx/voices_id/title.ogg";
    });
    ASSERT_NE(second, ev.rend());
    EXPECT_EQ((second + 1)->kind, AudioEvent::Kind::StopAll);
}

// ---------------------------------------------------------------- scenery taps

TEST_F(SceneMenuTest, SunPulsesWithItsRaysAndIsReadyAgainAfterHalfASecond) {
    run();
    h->seconds(1.0);
    const Vec2 sun = menu->sun->getPosition();
    // No frame passes between the touch and the check: sunReady must fall at once, or a second tap
    // could start another pulse on top of this one.
    h->touchDown(sun);
    h->touchUp(sun);
    EXPECT_EQ(count("sfx/star.ogg"), 1);
    EXPECT_FALSE(menu->sunReady);
    h->seconds(0.1 + kFrame);
    EXPECT_NEAR(menu->sun->getScale(), 0.8f, 0.05f);
    EXPECT_NEAR(menu->rays->getScale(), 0.8f, 0.05f);
    h->seconds(0.4);
    EXPECT_TRUE(menu->sunReady);
    EXPECT_EQ(menu->sun->getScale(), 1.f);
}

// Gives the title a size at which it lies under the sun. The sun is 277 to the left of the title's
// position and 209 below it, so a box of 700 by 440 centred there, reaching 350 and 220, takes it
// in.
class TitleOverSunTest : public MenuFixture {
protected:
    TitleOverSunTest() : MenuFixture(1366.f, true, Size(700.f, 440.f)) {}
};

TEST_F(TitleOverSunTest, TapOnAPulsingSunGoesToTheTitleBehindIt) {
    Random::shared().scriptInts({1});
    run();
    h->seconds(7.5);  // the title's voices are over
    // The rest of the test means nothing unless the two overlap, so this is asserted once the
    // title has reached its full size.
    ASSERT_TRUE(menu->title->getBoundingBox().containsPoint(menu->sun->getPosition()));
    const Vec2 sun = menu->sun->getPosition();
    h->tap(sun);
    // Puts the second tap in a later frame but still within the half second in which the sun is
    // not ready. The sun lets that tap through, and the title takes it.
    h->frames(3);
    h->tap(sun);
    EXPECT_EQ(count("sfx/star.ogg"), 1);
    EXPECT_EQ(startTimes("sfx/voices_id/title.ogg").size(), 2u);
    EXPECT_FALSE(menu->titleReady);
}

TEST_F(SceneMenuTest, WhaleJumpEndsAtHomeUnflippedWhereverItWasTapped) {
    struct Case {
        double tapAt;
        bool flipped;  // at the moment of the tap
    };
    // The tap comes at different points of the patrol, including one where the whale faces the
    // other way. The jump must bring it home and unflipped from all three.
    for (const Case& c : {Case{1.0, false}, Case{7.0, false}, Case{11.0, true}}) {
        SCOPED_TRACE(c.tapAt);
        const double start = h->now();
        SceneMenu* m = restart();
        ASSERT_NE(m, nullptr);
        runUntilTime(start + c.tapAt);
        ASSERT_EQ(m->whale->isFlippedX(), c.flipped);
        h->tap(onWhale());
        const double tapped = h->now();
        EXPECT_FALSE(m->whaleReady);
        // A second tap during the jump is no whale tap.
        h->seconds(3.0);
        h->tap(onWhale());
        // Brackets the end of the jump: not ready two frames before 6.1 s after the tap, ready
        // three frames later. A second tap that had restarted the jump would push the end past
        // this window.
        runUntilTime(tapped + 6.1 - 2 * kFrame);
        EXPECT_FALSE(m->whaleReady);
        h->frames(3);
        EXPECT_TRUE(m->whaleReady);
        EXPECT_FALSE(m->whale->isFlippedX());
        // The patrol starts again from home: first up by 125 in 2 s.
        const Vec2 home(2.f * rel() + 983.f, 15.f);
        EXPECT_NEAR(m->whale->getPositionX(), home.x, 0.01f);
        // The height gets a wider tolerance than the x position because the patrol is already
        // climbing when it is measured.
        EXPECT_NEAR(m->whale->getPositionY(), home.y, 3.f);
        h->seconds(2.0);
        EXPECT_NEAR(m->whale->getPositionX(), home.x, 0.01f);
        EXPECT_NEAR(m->whale->getPositionY(), home.y + 125.f, 3.f);
    }
}

TEST_F(SceneMenuTest, WhaleJumpRisesPlaysItsFramesTwiceAndDives) {
    run();
    h->seconds(1.0);
    const Vec2 at = menu->whale->getPosition();
    h->tap(onWhale());
    h->seconds(0.5);
    EXPECT_NEAR(menu->whale->getPositionY(), at.y + 50.f, 1.f);
    // Frames 1..6 and 1 again, 0.2 s each, twice: frame 2 at 0.2 s and again at 1.6 s.
    auto frameName = [this] { return menu->whale->getPictureName(); };
    h->seconds(0.2 + kFrame);
    EXPECT_EQ(frameName(), "AnimasiPaus2.png");
    // One round is seven pictures of 0.2 s, 1.4 s in all, so the same picture must be back after
    // exactly that time.
    h->seconds(1.4);
    EXPECT_EQ(frameName(), "AnimasiPaus2.png");
    h->seconds(1.2);  // 2.8 s of frames are over
    EXPECT_EQ(frameName(), "AnimasiPaus1.png");
    EXPECT_NEAR(menu->whale->getPositionY(), at.y + 50.f, 1.f);
}

// The disabled menu and the frozen flag are two separate guards. The first is lifted again before
// the second is set, so each has to refuse the tap by itself.
TEST_F(SceneMenuTest, FrozenOrMenuDisabledRefusesTheScenery) {
    run();
    h->seconds(1.0);
    menu->buttonMenu->setEnabled(false);
    h->tap(menu->sun->getPosition());
    menu->buttonMenu->setEnabled(true);
    menu->frozen = true;
    h->tap(menu->sun->getPosition());
    EXPECT_EQ(count("sfx/star.ogg"), 0);
    EXPECT_TRUE(menu->sunReady);
}

// ---------------------------------------------------------------- the star ship

class StarShipTest : public MenuFixture {
protected:
    // Answers the menu's readiness question in place of the host. The answer is read from ready at
    // the time of the call, so a test can change it while the menu is running, and asked counts
    // the checks.
    StarShipTest() {
        host.onCall(kTriggered, "isTriggeredAdsReady", "()Z", [this](const TestHost::Call&) {
            ++asked;
            return TestHost::boolean(ready ? 1 : 0);
        });
    }
    bool ready = false;
    int asked = 0;
};

TEST_F(StarShipTest, FliesInOnTheFirstCheckAfterAnAdIsReadyAndStays) {
    run();
    // The extra frame makes sure that the check due at exactly 3 s is counted.
    h->seconds(3.0 + kFrame);
    EXPECT_EQ(asked, 3);  // every second
    EXPECT_FALSE(menu->starShip->isVisible());
    EXPECT_EQ(menu->starShip->getPosition(), Vec2(-100.f, 150.f));
    ready = true;
    h->seconds(1.0);
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(menu->starShip->isVisible());
    // The flight from -100 to 220 takes 2 s and starts at the check that found the ad.
    h->seconds(2.0);
    EXPECT_NEAR(menu->starShip->getPositionX(), 220.f, 0.5f);
    EXPECT_EQ(menu->starShip->getPositionY(), 150.f);
    h->seconds(20.0);
    EXPECT_EQ(asked, 4);  // no checks while it is shown
    EXPECT_EQ(menu->starShip->getPosition(), Vec2(220.f, 150.f));
    EXPECT_EQ(menu->starShip->getCurrentAnimationName(0), "AdsBintang");
    EXPECT_TRUE(menu->starShip->isLooping(0));
}

TEST_F(StarShipTest, TapShowsTheAdFliesOutAndChecksAgainEveryTenSeconds) {
    ready = true;
    run();
    h->seconds(1.0 + 2.0 + 0.1);  // shown at 1 s, in place at 3 s
    ASSERT_EQ(menu->starShip->getPosition(), Vec2(220.f, 150.f));
    // Without this the first check after the tap would find an ad again and bring the ship back,
    // which would stop the checks counted below.
    ready = false;
    const int before = asked;
    h->tap(Vec2(220.f, 150.f));
    EXPECT_EQ(hostCalls("showTriggeredAds"), 1);
    EXPECT_EQ(count("sfx/touch.ogg"), 1);
    // Tag 2 stands while the ship flies out, and 1 is back once it is home. It is 1 during the
    // flight in as well, when taps are refused too, so tag 1 alone does not mean that the ship can
    // be tapped.
    EXPECT_EQ(menu->starShip->getTag(), 2);
    // A second tap while it flies out does nothing.
    h->seconds(0.5);
    h->tap(menu->starShip->getPosition());
    EXPECT_EQ(hostCalls("showTriggeredAds"), 1);
    h->seconds(1.5);
    EXPECT_FALSE(menu->starShip->isVisible());
    EXPECT_EQ(menu->starShip->getPosition(), Vec2(-100.f, 150.f));
    EXPECT_EQ(menu->starShip->getTag(), 1);
    // The ship got home 2 s after the tap. The next check is due ten seconds later, so none has
    // come after 9.5 s and exactly one after 10.5 s.
    h->seconds(9.5);
    EXPECT_EQ(asked, before);
    h->seconds(1.0);
    EXPECT_EQ(asked, before + 1);
    h->seconds(10.0);
    EXPECT_EQ(asked, before + 2);
}

TEST_F(StarShipTest, TapWhileItFliesInDoesNothing) {
    ready = true;
    run();
    h->seconds(2.0);  // halfway in
    h->tap(centre(menu->starShip));
    EXPECT_EQ(hostCalls("showTriggeredAds"), 0);
    EXPECT_EQ(menu->starShip->getTag(), 1);
}

// ---------------------------------------------------------------- the promotion figure

TEST_F(SceneMenuTest, PromotionFigureIdlesInTheStoredLanguage) {
    struct Case {
        int stored;  // -1: nothing stored
        const char* idle;
    };
    // The case without a stored language comes first because setLanguage leaves its value behind
    // for the later rounds. A number outside the two languages, here 2, leaves the figure with no
    // idle animation but still builds it.
    for (const Case& c : {Case{-1, "Idle_EN"}, Case{0, "Idle_ID"}, Case{1, "Idle_EN"}, Case{2, ""}}) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0) CustomVar::setLanguage(c.stored);
        auto* m = static_cast<SceneMenu*>(SceneMenu::scene()->getChildByTag(1));
        ASSERT_NE(m->promoFigure, nullptr);
        EXPECT_EQ(m->promoFigure->getCurrentAnimationName(0), c.idle);
        EXPECT_EQ(m->promoFigure->getCurrentAnimationName(1), "");
        EXPECT_NEAR(m->promoFigure->getBoundingBox().size.width, 80.f, 0.01f);  // scale 0.8
    }
}

TEST_F(SceneMenuTest, PromotionFigureOpensThePromotionPageAndShutsTheOtherWaysOut) {
    run();
    h->seconds(1.0);
    const Vec2 figure(width() - 95.f, 95.f);  // inside the figure, clear of the whale
    h->touchDown(figure);
    h->frames(1);
    // Cleared after the finger is down, so the log holds just what the release causes.
    h->audio().clear();
    h->touchUp(figure);
    EXPECT_TRUE(menu->frozen);
    EXPECT_FALSE(menu->buttonMenu->isEnabled());
    EXPECT_EQ(menu->promoFigure->getCurrentAnimationName(1), "Klik");
    EXPECT_FALSE(menu->isScheduled("checkAds"));
    EXPECT_EQ(menu->getNumberOfRunningActions(), 0u);
    // In the same frame the back key and a button find the way shut.
    h->backPressed();
    h->touchDown(menu->buttonLearn->getPosition());
    h->touchUp(menu->buttonLearn->getPosition());
    // kToGate is the value the menu starts with, so finding it here means that neither the back
    // key nor the button set a target.
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToGate);
    // The closing switches the depth test on. It is still off, so the page was opened by a way
    // that skips the closing.
    EXPECT_FALSE(Director::getInstance()->isDepthTest());
    ASSERT_EQ(h->audio().events().size(), 2u);
    EXPECT_EQ(h->audio().events()[0].kind, AudioEvent::Kind::StopAll);
    EXPECT_EQ(h->audio().events()[1].path, "sfx/touch.ogg");
    // The new scene takes over at the next frame, so the fade cannot be seen before it.
    h->frames(1);
    auto* fade = dynamic_cast<TransitionFade*>(h->scene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.15f);
    h->seconds(0.15 + 2 * kFrame);
    EXPECT_NE(h->layerAs<ScenePromo>(), nullptr);
    // The page was left without the closing: the pack stays loaded.
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("tpack/SceneMore.plist"));
}

// The figure goes by where the touch ends, not by where it began. A finger that the sun has
// already answered can therefore still open the page.
TEST_F(SceneMenuTest, TouchBegunOnTheSunAndEndedOnTheFigureDoesBoth) {
    run();
    h->seconds(1.0);
    // As a finger does it, over frames: in one frame only the first input would act.
    h->touchDown(menu->sun->getPosition());
    h->frames(1);
    h->touchMove(Vec2(width() - 95.f, 95.f));
    h->frames(1);
    h->touchUp(Vec2(width() - 95.f, 95.f));
    EXPECT_EQ(count("sfx/star.ogg"), 1);
    EXPECT_EQ(menu->promoFigure->getCurrentAnimationName(1), "Klik");
    h->seconds(0.5);
    EXPECT_NE(h->layerAs<ScenePromo>(), nullptr);
}

TEST_F(SceneMenuTest, TouchEndedBesideTheFigureStaysOnTheMenu) {
    run();
    h->seconds(1.0);
    // A box 80 wide around w - 60 ends at w - 100, so this touch lands 40 beside it.
    h->tap(Vec2(width() - 140.f, 60.f));
    h->seconds(0.5);
    EXPECT_EQ(h->layerAs<SceneMenu>(), menu);
    EXPECT_FALSE(menu->frozen);
}

// ---------------------------------------------------------------- leaving

TEST_F(SceneMenuTest, LeavingButtonsSetTheirTargetCloseAndSoundAfterTheClosing) {
    struct Case {
        const char* name;
        // A pointer to member, because every round builds a new menu and the button has to be
        // taken from that one.
        MenuItemSprite* SceneMenu::*item;
        int target;
        bool showsBanner;
    };
    // Settings leaves kToGate, which is also the value before any closing, so in that row it is
    // the frozen flag, the depth test and the unloaded pack that prove the closing ran.
    const Case cases[] = {
        {"learn", &SceneMenu::buttonLearn, SceneMenu::kToMap, true},
        {"play", &SceneMenu::buttonPlay, SceneMenu::kToGameChooser, true},
        {"settings", &SceneMenu::buttonSetting, SceneMenu::kToGate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The closing of the round before left the depth test on, which would make the check after
        // the tap pass by itself.
        Director::getInstance()->setDepthTest(false);
        SceneMenu* m = restart();
        ASSERT_NE(m, nullptr);
        // The closing starts the main theme if it is not playing. With the music stopped, that
        // start shows up as the PlayMusic event expected below.
        AudioEngine::getInstance()->stopBackgroundMusic();
        h->seconds(1.0);
        h->audio().clear();
        host.clearCalls();
        tapItem(m->*c.item);
        EXPECT_EQ(m->closingTarget, c.target);
        EXPECT_TRUE(m->frozen);
        EXPECT_TRUE(Director::getInstance()->isDepthTest());
        // The game chooser, built at once for its fade, shows the banner on its own too.
        const int chooserBanner = c.target == SceneMenu::kToGameChooser ? 1 : 0;
        // Learn gives 1, play gives 1 + 1 = 2, settings gives 0.
        EXPECT_EQ(hostCalls("showBanner"), (c.showsBanner ? 1 : 0) + chooserBanner);
        EXPECT_EQ(RuvelAds::_allowBanner.load(), c.showsBanner);
        EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("tpack/SceneMore.plist"));
        std::vector<AudioEvent::Kind> kinds;
        for (const AudioEvent& e : h->audio().events()) kinds.push_back(e.kind);
        // The order matters: StopAll silences the effects, so a touch sound played before it would
        // be cut off at once.
        EXPECT_EQ(kinds, (std::vector<AudioEvent::Kind>{AudioEvent::Kind::PlayMusic, AudioEvent::Kind::StopAll,
                                                        AudioEvent::Kind::PlayEffect}));
        // A second tap, another button, the back key and the scenery are ignored now.
        tapItem(m->*c.item);
        tapItem(m->buttonPlay);
        h->back();
        h->tap(m->sun->getPosition());
        EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
        EXPECT_EQ(m->closingTarget, c.target);
        // The layer's pending steps are gone: no follow-up voice comes.
        h->seconds(3.0);
        EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
    }
}

// There is no exit ad picture in this test, so the first back key already leads to the
// confirmation. The second one finds the menu frozen and adds no sound.
TEST_F(SceneMenuTest, BackKeyAsksForTheExitConfirmation) {
    run();
    h->seconds(1.0);
    h->audio().clear();
    h->back();
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToExit);
    EXPECT_TRUE(menu->frozen);
    EXPECT_TRUE(Director::getInstance()->isDepthTest());
    EXPECT_FALSE(menu->getChildByName("LAYER_MORE")->isVisible());
    EXPECT_EQ(h->played(), std::vector<std::string>{"sfx/touch.ogg"});
    h->back();
    EXPECT_EQ(h->played().size(), 1u);
}

TEST_F(SceneMenuTest, OtherKeysAndReleasesDoNothing) {
    run();
    h->seconds(1.0);
    h->audio().clear();
    auto* d = Director::getInstance()->getEventDispatcher();
    d->dispatchKeyPressed(EventKeyboard::KeyCode::KEY_ENTER);
    // The menu acts when the back key goes down. Acting on its release as well would make one
    // stroke count twice.
    d->dispatchKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_FALSE(menu->frozen);
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToGate);
    EXPECT_TRUE(h->played().empty());
}

TEST_F(SceneMenuTest, MoreCallbackOpensTheMakersAppsWhenCalled) {
    run();
    h->seconds(1.0);
    // The menu keeps this button hidden and disabled, so it is switched on by hand to reach its
    // callback.
    menu->buttonMore->setEnabled(true);
    menu->buttonMore->activate();
    EXPECT_EQ(hostCalls("showMore"), 1);
    EXPECT_EQ(count("sfx/touch.ogg"), 1);
    EXPECT_FALSE(menu->frozen);
}

// ---------------------------------------------------------------- without assets

class SceneMenuBareTest : public MenuFixture {
protected:
    // The second argument false leaves out the assets, so the menu has to build with its pictures
    // and skeletons missing.
    SceneMenuBareTest() : MenuFixture(1366.f, false) {}
};

TEST_F(SceneMenuBareTest, BuildsAndAnswersTouchesWithoutAnyPicture) {
    run();
    ASSERT_NE(menu, nullptr);
    // Both skeleton nodes are null here, not empty nodes. Code in the menu that touches them, in
    // the ad check or in the touch handling, has to test for null first.
    EXPECT_EQ(menu->starShip, nullptr);
    EXPECT_EQ(menu->promoFigure, nullptr);
    h->seconds(1.0);
    // The points are the middle of the window, the promotion figure's place (1366 - 60), the sun
    // (171 + 235) and the whale (2 * 171 + 983).
    for (const Vec2& p : {Vec2(683.f, 384.f), Vec2(1306.f, 60.f), Vec2(406.f, 391.f), Vec2(1325.f, 15.f)}) h->tap(p);
    // Lets the repeating ad check and the whole run of title voices, 7 s at the longest, pass
    // without any picture.
    h->seconds(8.0);
    h->back();
    h->frames(2);
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToExit);
}

}  // namespace
