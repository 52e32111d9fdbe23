// The main menu's way out: the back key takes turns between the cross-promotion exit ad
// (while its picture is there) and the exit confirmation, across menu instances; the
// exit ad's close and exit buttons; and the promotion figure, which acts only while the
// menu is open.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ads/RuvelInternalAds.h"
#include "flow/MenuFixture.h"
#include "flow/SceneExit.h"
#include "flow/ScenePromo.h"
#include "scene/Transition.h"
#include "skeleton/SkeletonNode.h"
#include "sprites/TextureCache.h"
#include "support/FixturePack.h"
#include "ui/Menu.h"

using namespace engine;
using testsupport::MenuFixture;

namespace {

constexpr double kFrame = testsupport::Harness::kFrame;

class SceneMenuExitTest : public MenuFixture {
protected:
    SceneMenuExitTest() {
        ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", "https://promo.example.test", 1);
        RuvelInternalAds::_packageName = "com.example.exit";
        RuvelInternalAds::viewLogSender = [this](const std::string& url) { views.push_back(url); };
        h->addSound("sfx/bye");
    }

    void writeExitAdPicture(int id = 5) {
        ASSERT_TRUE(testsupport::writeFixturePng(RuvelInternalAds::getAdImagePath(id), 300, 200));
    }
    Node* exitAd() const { return menu->getChildByName("LAYER_EXIT"); }
    bool sideBarVisible() const { return menu->getChildByName("LAYER_MORE")->isVisible(); }
    MenuItem* exitAdButton(int index) const {
        Node* m = exitAd()->getChildByName("MENU");
        return static_cast<MenuItem*>(m->getChildren().at(static_cast<std::size_t>(index)));
    }
    // Back on an open menu, and the 0.5 s until it takes input again.
    void backAndSettle() {
        h->back();
        h->seconds(0.5 + 2 * kFrame);
    }
    std::string viewOf(int id) const {
        return "https://promo.example.test/cross/v1/ads_view/" + std::to_string(id) + "/com.example.exit/android";
    }

    std::vector<std::string> views;
};

TEST_F(SceneMenuExitTest, WithThePictureBackTakesTurnsBetweenTheAdAndTheConfirmation) {
    writeExitAdPicture();
    run();
    h->seconds(1.0);
    h->audio().clear();

    // 1: the exit ad, its view logged.
    h->back();
    ASSERT_NE(exitAd(), nullptr);
    EXPECT_TRUE(RuvelInternalAds::isShowingExitAds);
    EXPECT_FALSE(RuvelInternalAds::shouldShowExitAds);
    EXPECT_EQ(views, std::vector<std::string>{viewOf(5)});
    EXPECT_FALSE(menu->buttonMenu->isEnabled());
    EXPECT_FALSE(sideBarVisible());
    EXPECT_TRUE(menu->frozen);
    EXPECT_EQ(h->findBySprite(RuvelInternalAds::getAdImagePath(5), exitAd()) != nullptr, true);
    // A back key within the half second does nothing.
    h->seconds(0.3);
    h->back();
    EXPECT_TRUE(RuvelInternalAds::isShowingExitAds);
    h->seconds(0.2 + 2 * kFrame);
    EXPECT_FALSE(menu->frozen);
    EXPECT_FALSE(menu->buttonMenu->isEnabled());

    // 2: hidden again; the menu works 0.5 s later.
    h->back();
    EXPECT_FALSE(RuvelInternalAds::isShowingExitAds);
    EXPECT_FALSE(RuvelInternalAds::shouldShowExitAds);
    EXPECT_EQ(exitAd(), nullptr);
    EXPECT_NE(menu->getChildByName("LAYER_USED"), nullptr);
    EXPECT_TRUE(sideBarVisible());
    EXPECT_TRUE(menu->frozen);
    h->seconds(0.5 + 2 * kFrame);
    EXPECT_FALSE(menu->frozen);
    EXPECT_TRUE(menu->buttonMenu->isEnabled());
    EXPECT_EQ(menu->getChildByName("LAYER_USED"), nullptr);

    // 3: the exit confirmation; the flag is set again. No view: the picture was not asked for.
    h->back();
    EXPECT_TRUE(RuvelInternalAds::shouldShowExitAds);
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToExit);
    EXPECT_EQ(views.size(), 1u);
    EXPECT_EQ(count("sfx/touch.ogg"), 3);
    h->frames(1);
    auto* fade = dynamic_cast<TransitionFade*>(h->scene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    ASSERT_TRUE(reaches("SceneExit", 0.5 + 3 * kFrame));

    // 4: its back key returns to a fresh menu, where back shows the ad again.
    h->seconds(0.6);
    h->back();
    ASSERT_TRUE(reaches("SceneMenu", 0.5 + 3 * kFrame));
    menu = h->layerAs<SceneMenu>();
    h->seconds(0.5);
    h->back();
    EXPECT_NE(exitAd(), nullptr);
    EXPECT_TRUE(RuvelInternalAds::isShowingExitAds);
    EXPECT_EQ(views.size(), 2u);
}

TEST_F(SceneMenuExitTest, WithoutThePictureEveryBackOpensTheConfirmation) {
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        restart();
        h->seconds(1.0);
        h->back();
        EXPECT_EQ(exitAd(), nullptr);
        EXPECT_EQ(menu->closingTarget, SceneMenu::kToExit);
        EXPECT_TRUE(RuvelInternalAds::shouldShowExitAds);
        EXPECT_FALSE(RuvelInternalAds::isShowingExitAds);
        ASSERT_TRUE(reaches("SceneExit", 0.5 + 3 * kFrame));
    }
    EXPECT_TRUE(views.empty());
    // The first back after the picture has come shows the ad.
    writeExitAdPicture();
    restart();
    h->seconds(1.0);
    h->back();
    EXPECT_NE(exitAd(), nullptr);
}

TEST_F(SceneMenuExitTest, EnglishVoicesAskForAdSix) {
    GlobalVar::language = 1;
    writeExitAdPicture(5);
    run();
    h->seconds(1.0);
    h->back();
    EXPECT_EQ(exitAd(), nullptr);  // only ad 5's picture is there
    ASSERT_TRUE(reaches("SceneExit", 0.5 + 3 * kFrame));
    writeExitAdPicture(6);
    restart();
    h->seconds(1.0);
    h->back();
    ASSERT_NE(exitAd(), nullptr);
    EXPECT_NE(h->findBySprite(RuvelInternalAds::getAdImagePath(6), exitAd()), nullptr);
    EXPECT_EQ(views, std::vector<std::string>{viewOf(6)});
}

TEST_F(SceneMenuExitTest, WhileTheAdShowsOnlyItsOwnButtonsAct) {
    writeExitAdPicture();
    run();
    h->seconds(1.0);
    backAndSettle();
    h->audio().clear();
    tapItem(menu->buttonLearn);
    h->tap(menu->sun->getPosition());
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToGate);
    EXPECT_TRUE(h->played().empty());
    EXPECT_TRUE(menu->sunReady);

    // The close button: the ad goes, the side bar comes back, the menu works 0.5 s later.
    MenuItem* close = exitAdButton(1);
    ASSERT_EQ(close->getName(), "CLOSE");
    tapItem(close);
    EXPECT_FALSE(RuvelInternalAds::isShowingExitAds);
    EXPECT_EQ(exitAd(), nullptr);
    EXPECT_TRUE(sideBarVisible());
    EXPECT_EQ(count("sfx/touch.ogg"), 1);  // the callback fired twice, the second did nothing
    EXPECT_TRUE(menu->frozen);
    h->seconds(0.5 + 2 * kFrame);
    EXPECT_TRUE(menu->buttonMenu->isEnabled());
    EXPECT_FALSE(menu->frozen);
    h->tap(menu->sun->getPosition());
    EXPECT_FALSE(menu->sunReady);
    // The next back goes to the confirmation.
    h->back();
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToExit);
}

TEST_F(SceneMenuExitTest, AnAdClosedEarlyKeepsTheMenuFrozenHalfASecondFromTheClose) {
    writeExitAdPicture();
    run();
    h->seconds(1.0);
    h->back();
    ASSERT_NE(exitAd(), nullptr);
    // Closed 0.4 s after it appeared, as soon as its button has popped in: the half second
    // of its appearing must not count, the close's own must.
    h->seconds(0.4);
    tapItem(exitAdButton(1));
    ASSERT_FALSE(RuvelInternalAds::isShowingExitAds);
    h->seconds(0.3);
    h->back();
    EXPECT_TRUE(menu->frozen);
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToGate);
    EXPECT_EQ(h->layerAs<SceneMenu>(), menu);
    EXPECT_FALSE(RuvelInternalAds::isShowingExitAds);
    // Half a second after the close the menu is live, and back opens the confirmation.
    h->seconds(0.2 + 2 * kFrame);
    EXPECT_FALSE(menu->frozen);
    EXPECT_TRUE(menu->buttonMenu->isEnabled());
    h->back();
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToExit);
}

TEST_F(SceneMenuExitTest, ExitButtonOfTheAdLeadsToTheGoodbyeWithTheMusicStopped) {
    writeExitAdPicture();
    run();
    h->seconds(1.0);
    RuvelAudio::playMainTheme();
    backAndSettle();
    ASSERT_TRUE(h->audio().isBackgroundMusicPlaying());
    h->audio().clear();
    tapItem(exitAdButton(2));
    EXPECT_FALSE(h->audio().isBackgroundMusicPlaying());
    EXPECT_FALSE(menu->isScheduled("checkAds"));
    EXPECT_EQ(menu->getNumberOfRunningActions(), 0u);
    std::vector<AudioEvent::Kind> kinds;
    for (const AudioEvent& e : h->audio().events()) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<AudioEvent::Kind>{AudioEvent::Kind::StopAll, AudioEvent::Kind::StopMusic}));
    h->frames(1);
    auto* fade = dynamic_cast<TransitionFade*>(h->scene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.2f);
    ASSERT_TRUE(reaches("SceneBye", 0.2 + 3 * kFrame));
    // The flags are left as they were; the goodbye ends the game.
    EXPECT_TRUE(RuvelInternalAds::isShowingExitAds);
    EXPECT_TRUE(h->runUntil([] { return Director::getInstance()->hasEnded(); }, 2.5));
}

TEST_F(SceneMenuExitTest, PictureThatCannotBeShownCountsAsNoAd) {
    struct Case {
        const char* what;
        std::string content;
    };
    for (const Case& c : {Case{"empty file", ""}, Case{"not a picture", "<html>404</html>"},
                          Case{"cut-off picture", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'x')}}) {
        SCOPED_TRACE(c.what);
        const std::string path = RuvelInternalAds::getAdImagePath(5);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << c.content;
        restart();
        h->seconds(1.0);
        h->back();
        EXPECT_EQ(exitAd(), nullptr);
        EXPECT_FALSE(RuvelInternalAds::isShowingExitAds);
        EXPECT_TRUE(RuvelInternalAds::shouldShowExitAds);
        EXPECT_TRUE(menu->buttonMenu->isEnabled());
        EXPECT_EQ(menu->closingTarget, SceneMenu::kToExit);
        ASSERT_TRUE(reaches("SceneExit", 0.5 + 3 * kFrame));
    }
    EXPECT_TRUE(views.empty());
}

TEST_F(SceneMenuExitTest, ShowExitAdsRefusingThePictureLeavesTheMenuItsOtherWay) {
    // The picture was fine when the menu asked, and is broken by the time the ad is built.
    writeExitAdPicture();
    run();
    h->seconds(1.0);
    RuvelInternalAds::viewLogSender = [this](const std::string& url) {
        views.push_back(url);
        std::ofstream(RuvelInternalAds::getAdImagePath(5), std::ios::binary | std::ios::trunc) << "";
        TextureCache::getInstance()->removeTextureForKey(RuvelInternalAds::getAdImagePath(5));
    };
    h->back();
    EXPECT_EQ(views.size(), 1u);
    EXPECT_EQ(exitAd(), nullptr);
    EXPECT_FALSE(RuvelInternalAds::isShowingExitAds);
    EXPECT_TRUE(RuvelInternalAds::shouldShowExitAds);
    EXPECT_TRUE(menu->buttonMenu->isEnabled());
    EXPECT_EQ(menu->closingTarget, SceneMenu::kToExit);
    ASSERT_TRUE(reaches("SceneExit", 0.5 + 3 * kFrame));
}

TEST_F(SceneMenuExitTest, PromotionFigureActsOnlyWhileTheMenuIsOpen) {
    const Vec2 figure(width() - 95.f, 95.f);
    struct Case {
        const char* what;
        bool picture;  // the exit ad shows; else the back key starts the closing
    };
    for (const Case& c : {Case{"under the exit ad", true}, Case{"while closing", false}}) {
        SCOPED_TRACE(c.what);
        RuvelInternalAds::isShowingExitAds = false;
        RuvelInternalAds::shouldShowExitAds = true;
        if (c.picture) writeExitAdPicture();
        restart();
        h->seconds(1.0);
        // Claimed on the open menu, on the sun; the back key comes while the finger is down.
        h->touchDown(menu->sun->getPosition());
        h->frames(1);
        h->back();
        h->touchMove(figure);
        h->touchUp(figure);
        EXPECT_EQ(menu->promoFigure->getCurrentAnimationName(1), "");
        h->seconds(0.7);
        EXPECT_EQ(h->layerAs<ScenePromo>(), nullptr);
        if (c.picture) {
            EXPECT_NE(exitAd(), nullptr);
        } else {
            EXPECT_TRUE(reaches("SceneExit", 0.5));
        }
        std::filesystem::remove(RuvelInternalAds::getAdImagePath(5));
    }
}

}  // namespace
