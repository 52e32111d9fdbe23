/*
 * Drives the game chooser screen through its real scene and checks what it shows, plays and
 * reports, and where it leads. Tests open the chooser with the fixture's helper, step the harness
 * clock, then send taps, the back key or direct callback calls. Results are read from the
 * chooser's own fields, the sound record and the trace of host calls. Those records keep growing
 * within a test, so a check on one action clears them first or counts from the start. Statics such
 * as the quiz category and the depth test flag outlive a screen, so loops reset them before each
 * round.
 */
#include "games/ScenePilihBermain.h"
#include "storage/UserDefault.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "QuizFixture.h"
#include "app/Application.h"
#include "flow/SceneMenu.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace quiztest;

namespace {

// hostCalls compares whole trace entries, so the signature, the quotes and the spacing must all
// match exactly.
constexpr const char* kAdClickLog =
    "FirebaseWrapper.logEvent(Ljava/lang/String;Ljava/lang/String;)V \"Button\", \"Native Ads Pilih Bermain\"";

// x and y are rest positions in a layout 1024 wide. place() adds the side margin: (1366 - 1024) /
// 2 = 171, so x 252 rests at 423.
struct GameRow {
    float x, y;
    float from;   // the side it enters from: -1 left, +1 right
    double delay;
};
// Row k - 1 belongs to button k. In both rows the button with the longest way to go leads: button
// 3 from the left and button 4 from the right start at 0.0, and their neighbours follow 0.2 s
// apart.
const GameRow kGames[6] = {{252, 510, -1, 0.4}, {512, 510, -1, 0.2}, {772, 510, -1, 0.0},
                           {252, 250, 1, 0.0},  {512, 250, 1, 0.2},  {772, 250, 1, 0.4}};

// The lifecycle hooks do nothing, so no scene starts by itself and each test chooses the first
// one.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class ChooserTest : public QuizFixture {
protected:
    TestApp app;
    // k counts from 1 as in the picture names, while the array counts from 0; k must be 1 to 6.
    MenuItemSprite* game(int k) const { return chooser->gameButtons[static_cast<std::size_t>(k - 1)]; }
    Vec2 place(int k) const { return {rel() + kGames[k - 1].x, kGames[k - 1].y}; }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a chooser opened next can read it.
    void writeFile(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
};

TEST_F(ChooserTest, SetsUpItsPicturesMenuAndBanner) {
    openChooser();
    ASSERT_NE(chooser, nullptr);
    const float r = rel();
    EXPECT_EQ(chooser->background->getPosition(), Vec2(r + 512.f, 384.f));
    EXPECT_EQ(chooser->title->getPosition(), Vec2(r + 512.f, 718.f));
    EXPECT_EQ(chooser->homeButton->getPosition(), Vec2(50.f, 720.f));
    EXPECT_EQ(static_cast<Sprite*>(chooser->homeButton->getNormalImage())->getPictureName(), "ButtonHome1.png");
    EXPECT_EQ(static_cast<Sprite*>(chooser->homeButton->getSelectedImage())->getPictureName(), "ButtonHome2.png");
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(static_cast<Sprite*>(game(k)->getNormalImage())->getPictureName(),
                  "ScenePilihBermain/ButtonBermain" + std::to_string(k) + ".png");
    // Child order is part of the check: home first, then the games 1 to 6.
    std::vector<Node*> expected = {chooser->homeButton};
    for (int k = 1; k <= 6; ++k) expected.push_back(game(k));
    EXPECT_EQ(std::vector<Node*>(chooser->buttonMenu->getChildren().begin(), chooser->buttonMenu->getChildren().end()),
              expected);
    EXPECT_EQ(std::vector<Node*>(chooser->getChildren().begin(), chooser->getChildren().end()),
              (std::vector<Node*>{chooser->background, chooser->title, chooser->buttonMenu}));
    EXPECT_EQ(chooser->buttonMenu->getLocalZOrder(), 1);
    EXPECT_FALSE(chooser->frozen);
    EXPECT_EQ(chooser->closingTarget, ScenePilihBermain::kToMenu);
    EXPECT_EQ(hostCalls("FirebaseWrapper.logScreen(Ljava/lang/String;)V \"ScenePilihBermain\""), 1);
    EXPECT_EQ(hostCalls("AdMobBannerWrapper.showBanner()V"), 1);
    // Nothing cleared the record, so this is the complete list of sounds since the fixture was
    // built.
    EXPECT_EQ(h->played(), (std::vector<std::string>{"sfx/whoof.ogg", "sfx/title_pilih_bermain.ogg"}));
}

TEST_F(ChooserTest, GameButtonsSlideInRowByRowFromOppositeSides) {
    openChooser();
    std::array<double, 6> firstMove{};
    std::array<float, 6> start{};
    for (int k = 1; k <= 6; ++k) {
        start[k - 1] = game(k)->getPositionX();
        // Button 1 rests at 423 and comes from the left, so it starts near 423 - 1366 = -943. The
        // tolerance is wide because opening the screen has already run one frame, in which a
        // button without delay may have moved.
        EXPECT_NEAR(start[k - 1], place(k).x + kGames[k - 1].from * 1366.f, 60.f) << k;
        // No recorded time is negative, so -1 marks a button that has not moved yet and keeps the
        // loop from overwriting its first time.
        firstMove[k - 1] = -1.0;
    }
    // Each waits for its delay, then moves for 2 s; all are home at 2.4 s.
    while (h->now() - opened < 2.4 + kSlack) {
        h->frames(1);
        for (int k = 1; k <= 6; ++k)
            if (firstMove[k - 1] < 0.0 && game(k)->getPositionX() != start[k - 1])
                firstMove[k - 1] = h->now() - opened;
    }
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        // A slide of 1366 in 2 s covers a frame's worth at once (but for the first frame).
        EXPECT_NEAR(firstMove[k - 1], kGames[k - 1].delay + kFrame, kSlack);
        EXPECT_FLOAT_EQ(game(k)->getPositionX(), place(k).x);
        EXPECT_FLOAT_EQ(game(k)->getPositionY(), place(k).y);
    }
}

TEST_F(ChooserTest, AGameTapAnnouncesTheGameAndFadesToItsQuizEvenWhileSliding) {
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        openChooser();
        h->seconds(0.5);  // still sliding in
        h->audio().clear();
        Director::getInstance()->setDepthTest(false);
        // The category is static; resetting it keeps a value from the round before out of the
        // check after the tap.
        SceneGameCepatTepat::kategori = 1;
        // Runs the item's callback without a touch, so it does not matter where the sliding button
        // is at 0.5 s.
        game(k)->activate();
        EXPECT_TRUE(chooser->frozen);
        EXPECT_EQ(chooser->closingTarget, k);
        EXPECT_EQ(SceneGameCepatTepat::kategori, k);
        // The full event list is needed here, since the stop is an event of its own and not a
        // played sound.
        const auto events = h->audio().events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().kind, AudioEvent::Kind::StopAll);
        // The title voice first, then the quiz's own opening, then the touch.
        const auto played = h->played();
        ASSERT_GE(played.size(), 2u);
        EXPECT_EQ(played.front(), "sfx/voices_id/title_bermain_" + std::to_string(k) + ".ogg");
        EXPECT_EQ(played.back(), "sfx/touch.ogg");
        // The scene change takes effect with the next frame; only then is the fade the running
        // scene.
        h->frames(1);
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
        // 0.6 s covers the 0.5 s fade and leaves a little room.
        ASSERT_TRUE(reaches("SceneGameCepatTepat", 0.6));
        EXPECT_EQ(h->layerAs<SceneGameCepatTepat>()->category, k);
    }
}

TEST_F(ChooserTest, OnlyTheFirstTapCounts) {
    openChooser();
    // The last slide ends at 0.4 + 2 = 2.4 s, so every button is at rest when tapped.
    h->seconds(2.5);
    h->audio().clear();
    tapNow(game(3));
    tapNow(game(5));
    tapNow(chooser->homeButton);
    h->backPressed();
    // Goes straight to the callback, past menu and touch handling, so the callback itself has to
    // refuse a second game.
    chooser->ButtonGameCallback(game(6));
    EXPECT_EQ(chooser->closingTarget, 3);
    EXPECT_EQ(SceneGameCepatTepat::kategori, 3);
    EXPECT_EQ(playedCount("sfx/touch"), 1);
    EXPECT_EQ(playedCount("sfx/voices_id/title_bermain_5"), 0);
    // Host calls were not cleared, so the count includes the chooser's own opening; a second quiz
    // would make it 3.
    EXPECT_EQ(methodCalls("logScreen"), 2);  // the chooser and one quiz
}

// The home button sits in the same menu but is not one of the six. Neither it nor null may freeze
// the screen, or its buttons would stop working with no scene change under way.
TEST_F(ChooserTest, ASenderThatIsNoGameButtonDoesNothing) {
    openChooser();
    chooser->ButtonGameCallback(chooser->homeButton);
    chooser->ButtonGameCallback(nullptr);
    EXPECT_FALSE(chooser->frozen);
    EXPECT_EQ(chooser->closingTarget, ScenePilihBermain::kToMenu);
}

TEST_F(ChooserTest, HomeAndTheBackKeyFadeToTheMenu) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "key" : "home");
        openChooser();
        h->seconds(0.5);
        // The first round leaves the flag on; without this the check below would pass in the
        // second round whatever the key did.
        Director::getInstance()->setDepthTest(false);
        h->audio().clear();
        if (key)
            h->backPressed();
        else
            tapNow(chooser->homeButton);
        EXPECT_TRUE(chooser->frozen);
        EXPECT_EQ(chooser->closingTarget, ScenePilihBermain::kToMenu);
        EXPECT_TRUE(Director::getInstance()->isDepthTest());
        EXPECT_EQ(playedCount("sfx/touch"), 1);
        // Frozen now: the key again does nothing.
        h->backPressed();
        EXPECT_EQ(playedCount("sfx/touch"), 1);
        h->frames(1);
        auto* fade = dynamic_cast<TransitionFade*>(h->scene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
        ASSERT_TRUE(reaches("SceneMenu", 0.6));
    }
}

TEST_F(ChooserTest, TouchesAreClaimedUnlessFrozen) {
    openChooser();
    // The touch and event are null because the answer depends on the frozen state alone.
    EXPECT_TRUE(chooser->onTouchBegan(nullptr, nullptr));
    chooser->frozen = true;
    EXPECT_FALSE(chooser->onTouchBegan(nullptr, nullptr));
    chooser->unfreeze();
    EXPECT_TRUE(chooser->onTouchBegan(nullptr, nullptr));
}

// ---------------------------------------------------------------- the ad button

TEST_F(ChooserTest, AdButtonOnlyForADecodablePicture) {
    const std::string path = RuvelInternalAds::getAdImagePath(1);
    struct Case {
        const char* what;
        bool file;
        std::string content;
        bool shown;
    };
    // The content is used only by the cases that write a plain file; the picture case takes the
    // PNG branch first.
    const Case cases[] = {
        {"no file", false, "", false},
        {"0-byte file", true, "", false},
        {"1-byte file", true, "x", false},
        {"picture", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the file of the case before; removing a file that does not exist is no
        // error.
        std::filesystem::remove(path);
        if (c.shown)
            ASSERT_TRUE(testsupport::writeFixturePng(path, 150, 60));
        else if (c.file)
            writeFile(path, c.content);
        // The fixture's sender appends each logged view, so the list must start empty for each
        // case.
        views.clear();
        openChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->adButton != nullptr, c.shown);
        // Home and six games make 7; the ad makes 8.
        EXPECT_EQ(chooser->buttonMenu->getChildrenCount(), c.shown ? 8u : 7u);
        EXPECT_EQ(views, c.shown ? std::vector<std::string>{RuvelInternalAds::getAdViewURL(1)}
                                 : std::vector<std::string>{});
        h->seconds(0.1);
    }
}

TEST_F(ChooserTest, AdButtonSlidesToTheTopRightCornerWithTheAdScaledOnIt) {
    ASSERT_TRUE(testsupport::writeFixturePng(RuvelInternalAds::getAdImagePath(1), 150, 60));
    openChooser();
    MenuItemSprite* ad = chooser->adButton;
    ASSERT_NE(ad, nullptr);
    // Home, the ad, then the games.
    EXPECT_EQ(chooser->buttonMenu->getChildren().at(1), ad);
    // Half the button plus a margin of 15 from each edge: 1366 - 65 - 15 = 1286 and 768 - 70 - 15
    // = 683.
    const Vec2 rest(GlobalVar::winSize.x - kAdW / 2.f - 15.f, 768.f - kAdH / 2.f - 15.f);
    EXPECT_GT(ad->getPositionX(), rest.x + 200.f);
    EXPECT_FLOAT_EQ(ad->getPositionY(), rest.y);
    runUntilTime(opened + 0.75 + kSlack);
    EXPECT_NEAR(ad->getPositionX(), rest.x, 0.01f);
    Sprite* picture = nullptr;
    // The item's state images are children too; the sprite that is neither of them is the ad
    // picture.
    for (Node* n : ad->getChildren())
        if (n != ad->getNormalImage() && n != ad->getSelectedImage()) picture = dynamic_cast<Sprite*>(n);
    ASSERT_NE(picture, nullptr);
    // The 150 x 60 picture is drawn at half size, 75 x 30, centred on the 130 x 140 button.
    EXPECT_FLOAT_EQ(picture->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(picture->getBoundingBox().size.width, 75.f);
    EXPECT_EQ(picture->getPosition(), Vec2(kAdW / 2.f, kAdH / 2.f));
}

TEST_F(ChooserTest, AdTapOpensTheClickLinkEveryTimeAndTheChooserStays) {
    ASSERT_TRUE(testsupport::writeFixturePng(RuvelInternalAds::getAdImagePath(1), 100, 100));
    openChooser();
    h->seconds(1.0);
    host.clearCalls();
    h->audio().clear();
    tapNow(chooser->adButton);
    const std::string click = RuvelInternalAds::getAdClickURL(1);
    EXPECT_EQ(hostCalls(kAdClickLog), 1);
    EXPECT_EQ(host.openedUrls(), std::vector<std::string>{click});
    // Unlike the game and home buttons, the ad plays no touch sound and stops none.
    EXPECT_TRUE(h->audio().events().empty());
    EXPECT_FALSE(chooser->frozen);
    // The next frame's tap (in the same frame, one input acts: see SameFrameInputTest).
    h->frames(1);
    tapNow(chooser->adButton);
    EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{click, click}));
    // Gives a scene change, had the tap asked for one, time to show before the check.
    h->frames(2);
    EXPECT_EQ(h->layerAs<ScenePilihBermain>(), chooser);
}

// ---------------------------------------------------------------- from the menu

TEST_F(ChooserTest, MenuPlayButtonOpensTheChooserWithTheBanner) {
    // A launch that brings no dialog, which would hold the menu's buttons.
    h->store().setIntegerForKey("USAGE", 2);
    Director::getInstance()->runWithScene(SceneMenu::scene());
    h->frames(2);
    auto* menu = h->layerAs<SceneMenu>();
    ASSERT_NE(menu, nullptr);
    host.clearCalls();
    // Cleared so that the check below proves the play button switched it on.
    Director::getInstance()->setDepthTest(false);
    menu->buttonPlay->activate();
    EXPECT_TRUE(Director::getInstance()->isDepthTest());
    EXPECT_GE(hostCalls("AdMobBannerWrapper.showBanner()V"), 1);
    h->frames(1);
    auto* fade = dynamic_cast<TransitionFade*>(h->scene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    ASSERT_TRUE(reaches("ScenePilihBermain", 0.6));
}

// ---------------------------------------------------------------- a whole visit

TEST_F(ChooserTest, FromTheChooserThroughAGameToItsStarsAndHome) {
    // Taken first, because the player's total is stored and only the gain of this visit is
    // checked.
    const int xp = RuvelDB::getUserXP();
    openChooser();
    h->seconds(0.5);
    tapNow(game(3));
    ASSERT_TRUE(reaches("SceneGameCepatTepat", 0.6));
    // The chooser opened this quiz, not openQuiz, so the pointer is set by hand; untilAnswering
    // and the choice helpers read through it.
    quiz = h->layerAs<SceneGameCepatTepat>();
    // Five right answers: 50 points, two stars.
    for (int i = 0; i < 5; ++i) {
        // The quiz freezes between questions, and a tap made too early would not count as an
        // answer.
        ASSERT_TRUE(untilAnswering());
        tapChoice(rightChoice());
    }
    EXPECT_EQ(quiz->score, 50);
    // Cuts the round short instead of waiting out the clock; the dialog follows once time runs
    // out.
    quiz->timeLeft = 1;
    // The dialog is null until the round ends and frozen at first, so both are awaited before
    // tapping home.
    ASSERT_TRUE(h->runUntil([&] { return quiz->dialog && !quiz->dialog->frozen; }, 8.0));
    EXPECT_EQ(GlobalVar::resultsStar, 2);
    EXPECT_EQ(RuvelDB::getUserXP(), xp + 2);
    EXPECT_EQ(quiz->dialog->xpLabel->getString(), std::to_string(xp + 2));
    tapNow(quiz->dialog->homeButton);
    ASSERT_TRUE(reaches("ScenePilihBermain", 0.5));
    h->back();
    ASSERT_TRUE(reaches("SceneMenu", 0.7));
    // The menu's star panel shows the new total.
    auto* menu = h->layerAs<SceneMenu>();
    Label* shown = nullptr;
    for (Node* n : menu->starPanel->getChildren())
        if (auto* l = dynamic_cast<Label*>(n)) shown = l;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getString(), std::to_string(xp + 2));
}

}  // namespace
