// The cross-promotion exit ad on a plain layer: what it builds and where, its timeline,
// its buttons and flags, the way it goes, and a picture that cannot be shown.

#include <cmath>
#include <string>
#include <vector>

#include "ads/ExitAdsPanel.h"
#include "ads/InternalAdsFixture.h"
#include "app/Director.h"
#include "audio/RecordingAudioBackend.h"
#include "core/RuvelAudio.h"
#include "scene/ActionInterval.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace xpromo;

namespace {

// The expected positions below are worked out from this window size, so its centre is (683, 384).
constexpr float kW = 1366.f, kH = 768.f;
// The panel picture differs on purpose from the 723 by 547 it is shown at, so the scale must
// change on both axes: 723/880 is about 0.82 across and 547/520 about 1.05 up.
constexpr int kPanelW = 880, kPanelH = 520;

// Puts the ad on a plain layer in a running scene. A test first stores a picture, then calls
// show(), moves along the timeline with at(), and looks up the nodes by name or type. The
// constructor registers the pack before loading it, and runs one frame before the test body
// starts.
class ExitAdsTest : public InternalAdsTest {
protected:
    ExitAdsTest() {
        RuvelInternalAds::setPackageName(kPackage);
        h->addPack("Exit", {{"PanelDialog.png", kPanelW, kPanelH}, {"SceneMore/ButtonClose1.png", 60, 60}});
        RuvelRes::loadTexturePack("Exit");
        h->addPicture("internal/ButtonExit.png", 220, 80);
        h->addPicture("internal/ButtonInstall.png", 200, 90);
        h->addSound("sfx/bye");
        auto* scene = Scene::create();
        layer = Layer::create();
        layer->setPositionX(40.f);  // the ad still covers the window from its left edge
        scene->addChild(layer, 0, 1);
        Director::getInstance()->runWithScene(scene);
        h->frames(1);
    }

    // Stores a valid picture where the ad looks for it; without such a file the ad is not built at
    // all.
    void picture(int id, int w = 300, int hgt = 200) { writeFile(picturePath(id), pngBytes(w, hgt)); }
    // Notes the start time before building the ad, so that at() counts from the moment of the
    // call. The close callback records the flag as it stands during the call, not afterwards.
    bool show() {
        shown = h->now();
        return RuvelInternalAds::showExitAds(
            layer, [this](Ref*) { closeCalls.push_back(RuvelInternalAds::isShowingExitAds); }, "PanelDialog.png",
            "SceneMore/ButtonClose1.png");
    }
    // Runs frames up to t seconds after the ad was shown, rounded to the nearest whole frame.
    // Times are absolute on the ad's timeline: at(0.25) after at(0.15) adds only 0.1 s, and a time
    // already passed runs nothing.
    void at(double t) {
        int n = static_cast<int>(std::lround((shown + t - h->now()) / testsupport::Harness::kFrame));
        if (n > 0) h->frames(n);
    }
    // Null before the ad is built and again as soon as it is hidden, because hiding renames the
    // layer while it still slides away. menu(), buttons() and panel() use the result unchecked, so
    // call them only while the ad is up.
    Node* exitLayer() const { return layer->getChildByName("LAYER_EXIT"); }
    Node* menu() const { return exitLayer()->getChildByName("MENU"); }
    // The tests rely on the order of the menu's children: 0 is the ad picture, 1 close, 2 exit and
    // 3 install. The cast is unchecked, so each child must be a MenuItemSprite.
    std::vector<MenuItemSprite*> buttons() const {
        std::vector<MenuItemSprite*> out;
        for (Node* n : menu()->getChildren()) out.push_back(static_cast<MenuItemSprite*>(n));
        return out;
    }
    Sprite* panel() const {
        for (Node* n : exitLayer()->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(n)) return s;
        return nullptr;
    }
    // Converts the middle of the node's own content box, so the scale and offsets of the node and
    // its parents are included. Tap a button only once it has popped in, since it starts at scale
    // 0.
    static Vec2 worldCentre(const Node* n) {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2.f, n->getContentSize().height / 2.f));
    }

    Layer* layer = nullptr;
    double shown = 0.0;
    // isShowingExitAds as each close call saw it.
    std::vector<bool> closeCalls;
};

TEST_F(ExitAdsTest, BuildsTheOverlayWhereAndWhenItShould) {
    picture(5);
    ASSERT_TRUE(show());
    EXPECT_TRUE(RuvelInternalAds::isShowingExitAds);
    EXPECT_FALSE(RuvelInternalAds::shouldShowExitAds);
    ASSERT_NE(exitLayer(), nullptr);
    EXPECT_EQ(exitLayer()->getLocalZOrder(), 99);
    // Cancels the layer's own offset of 40, which puts the ad's left edge at 0 in the window.
    EXPECT_EQ(exitLayer()->getPositionX(), -40.f);

    auto* dimmer = dynamic_cast<LayerColor*>(exitLayer()->getChildByTag(5));
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getContentSize(), Size(kW, kH));
    EXPECT_EQ(dimmer->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(dimmer->getOpacity(), 0);

    Sprite* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getPictureName(), "PanelDialog.png");
    EXPECT_FLOAT_EQ(p->getScaleX(), 723.f / kPanelW);
    EXPECT_FLOAT_EQ(p->getScaleY(), 547.f / kPanelH);
    EXPECT_EQ(p->getPosition(), Vec2(kW / 2.f, 1152.f));
    EXPECT_EQ(menu()->getLocalZOrder(), 1);
    EXPECT_EQ(menu()->getPosition(), Vec2::ZERO);

    const auto b = buttons();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_TRUE(h->findBySprite(picturePath(5), b[0]));
    EXPECT_EQ(b[1]->getName(), "CLOSE");
    EXPECT_TRUE(h->findBySprite("SceneMore/ButtonClose1.png", b[1]));
    EXPECT_TRUE(h->findBySprite("internal/ButtonExit.png", b[2]));
    EXPECT_TRUE(h->findBySprite("internal/ButtonInstall.png", b[3]));
    // With the numbers filled in: picture (683, 434), close (1019.5, 632.5), which is 25 in from
    // the panel's top right corner, exit (563, 212) and install (803, 212).
    const Vec2 places[] = {{kW / 2.f, 434.f},
                           {kW / 2.f + 723.f / 2.f - 25.f, kH / 2.f + 547.f / 2.f - 25.f},
                           {kW / 2.f - 120.f, 212.f},
                           {kW / 2.f + 120.f, 212.f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b[static_cast<std::size_t>(i)]->getPosition(), places[i]) << i;
        EXPECT_EQ(b[static_cast<std::size_t>(i)]->getScale(), 0.f) << i;
    }

    // The panel waits 0.15 s, then drops 768 in 0.25 s; the buttons pop in from 0.25 s.
    at(0.15);
    EXPECT_EQ(p->getPosition(), Vec2(kW / 2.f, 1152.f));
    at(0.25);
    EXPECT_EQ(b[0]->getScale(), 0.f);
    // The drop ends at 0.15 + 0.25 = 0.4 s; two more frames leave room for frame rounding. The
    // panel has then gone from 1152 to 384.
    at(0.4 + 2 * testsupport::Harness::kFrame);
    EXPECT_EQ(p->getPosition(), Vec2(kW / 2.f, 384.f));
    EXPECT_EQ(dimmer->getOpacity(), 125);
    at(0.5 + 2 * testsupport::Harness::kFrame);
    for (MenuItemSprite* button : b) EXPECT_EQ(button->getScale(), 1.f);
    EXPECT_EQ(b[0]->getPosition(), places[0]);  // it stays where it stood while the panel dropped
}

TEST_F(ExitAdsTest, PictureAndClicksFollowTheVoiceLanguage) {
    pointAtServer();
    // With both ads and both pictures present, only the language decides which is shown: ad 5 for
    // language 0, ad 6 for language 1.
    RuvelInternalAds::adsVector = {AdsStruct{5, 1, "exit_5", "", true}, AdsStruct{6, 1, "exit_6", "", true}};
    picture(5);
    picture(6);
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        GlobalVar::language = language;
        const int id = language == 0 ? 5 : 6;
        host.clearCalls();
        ASSERT_TRUE(show());
        at(0.6);
        const auto b = buttons();
        EXPECT_TRUE(h->findBySprite(picturePath(id), b[0]));
        h->tap(worldCentre(b[0]));
        h->tap(worldCentre(b[3]));
        // The same address twice, since the picture and the install button each open it. The calls
        // were cleared at the start of the round, so the other language's links don't count.
        EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{RuvelInternalAds::getAdClickURL(id),
                                                                RuvelInternalAds::getAdClickURL(id)}));
        RuvelInternalAds::hideExitAds(layer);
        // Leaves 0.4 s after the hide at 0.6 s, longer than the 0.35 s closing, so the old ad is
        // gone before the next round shows its own.
        at(1.0);
    }
}

TEST_F(ExitAdsTest, AdThatIsNotClickableOpensNothing) {
    pointAtServer();
    // Differs from the clickable ad 5 of the test above only in the last field.
    RuvelInternalAds::adsVector = {AdsStruct{5, 1, "exit_5", "", false}};
    picture(5);
    ASSERT_TRUE(show());
    at(0.6);
    h->tap(worldCentre(buttons()[0]));
    h->tap(worldCentre(buttons()[3]));
    EXPECT_TRUE(host.openedUrls().empty());
}

TEST_F(ExitAdsTest, HideFiresTheCloseButtonOnceMoreAndSlidesTheAdAway) {
    picture(5);
    // A close callback that hides the ad while it shows, as the menu's does.
    shown = h->now();
    ASSERT_TRUE(RuvelInternalAds::showExitAds(
        layer,
        [this](Ref*) {
            // Recorded before hiding. The tap records true, then the hide clears the flag and
            // fires this callback again, which records false. The check on the next line stops
            // that second call from hiding once more.
            closeCalls.push_back(RuvelInternalAds::isShowingExitAds);
            if (RuvelInternalAds::isShowingExitAds) RuvelInternalAds::hideExitAds(layer);
        },
        "PanelDialog.png", "SceneMore/ButtonClose1.png"));
    at(0.6);
    Node* exit = exitLayer();
    // The closing removes the layer from its parent; this reference keeps it and its children
    // readable for the checks after that, until the release at the end.
    exit->retain();
    Sprite* p = panel();
    Node* m = menu();
    auto* dimmer = static_cast<LayerColor*>(exit->getChildByTag(5));
    h->tap(worldCentre(buttons()[1]));
    EXPECT_EQ(closeCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(RuvelInternalAds::isShowingExitAds);
    EXPECT_FALSE(RuvelInternalAds::shouldShowExitAds);  // unchanged by hiding
    EXPECT_EQ(exitLayer(), nullptr);
    EXPECT_EQ(exit->getName(), "LAYER_USED");
    // A second hide during the closing finds nothing and fires nothing.
    RuvelInternalAds::hideExitAds(layer);
    EXPECT_EQ(closeCalls.size(), 2u);

    const double hidden = h->now();
    // One frame short of the 0.35 s closing the ad must still be attached; three frames later it
    // must be gone.
    h->seconds(0.35 - testsupport::Harness::kFrame);
    EXPECT_EQ(exit->getParent(), layer);
    h->frames(3);
    EXPECT_EQ(exit->getParent(), nullptr);
    EXPECT_EQ(dimmer->getOpacity(), 0);
    EXPECT_EQ(p->getPosition(), Vec2(kW / 2.f, 384.f + 768.f));
    EXPECT_EQ(m->getPosition(), Vec2(0.f, 768.f));
    EXPECT_GE(h->now() - hidden, 0.35);
    exit->release();
}

TEST_F(ExitAdsTest, HideWithoutAnAdDoesNothing) {
    // Set by hand with no ad built: the hide goes by the layer it finds, not by this flag, and
    // leaves the flag alone.
    RuvelInternalAds::isShowingExitAds = true;
    RuvelInternalAds::hideExitAds(layer);
    EXPECT_TRUE(RuvelInternalAds::isShowingExitAds);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

TEST_F(ExitAdsTest, PictureThatCannotBeShownBuildsNothingAndKeepsBothFlags) {
    struct Case {
        const char* what;
        bool file;
        std::string content;
    };
    // The first 33 bytes of a PNG are its signature and header chunk, so a cut at 40 keeps the
    // size readable while the picture data is filler.
    const std::string png = pngBytes(64, 64);
    const Case cases[] = {
        {"no file", false, ""},
        {"empty file", true, ""},
        {"not a picture", true, "<html>404</html>"},
        {"cut-off picture", true, png.substr(0, 40) + std::string(60, '\x5a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(picturePath(5));
        if (c.file) writeFile(picturePath(5), c.content);
        // The opposite of what a successful show leaves behind, so a change to either flag would
        // be noticed.
        RuvelInternalAds::isShowingExitAds = false;
        RuvelInternalAds::shouldShowExitAds = true;
        EXPECT_FALSE(show());
        EXPECT_EQ(layer->getChildrenCount(), 0u);
        EXPECT_FALSE(RuvelInternalAds::isShowingExitAds);
        EXPECT_TRUE(RuvelInternalAds::shouldShowExitAds);
    }
}

TEST_F(ExitAdsTest, ExitButtonStopsTheLayerAndTheSoundAndFadesToTheGoodbye) {
    picture(5);
    ASSERT_TRUE(show());
    at(0.6);
    // A repeating timer and an endless action: neither ends by itself, so finding them gone proves
    // that the exit button stopped them.
    layer->schedule([](float) {}, 1.f, "tick");
    layer->runAction(RepeatForever::create(RotateBy::create(1.f, 10.f)));
    RuvelAudio::playEffect("sfx/bye");
    RuvelAudio::playMainTheme();
    // Drops the events of the two plays above, leaving only what the tap causes, in order.
    h->audio().clear();
    h->tap(worldCentre(buttons()[2]));
    EXPECT_FALSE(layer->isScheduled("tick"));
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    std::vector<AudioEvent::Kind> kinds;
    for (const AudioEvent& e : h->audio().events()) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<AudioEvent::Kind>{AudioEvent::Kind::StopAll, AudioEvent::Kind::StopMusic}));
    h->frames(1);
    auto* fade = dynamic_cast<TransitionFade*>(h->scene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.2f);
    // Both flags stay as they were: the goodbye ends the game.
    EXPECT_TRUE(RuvelInternalAds::isShowingExitAds);
    EXPECT_FALSE(RuvelInternalAds::shouldShowExitAds);
    ASSERT_TRUE(h->runUntil([this] { return h->layer() && h->layer()->getDescription() == "SceneBye"; }, 0.5));
}

}  // namespace
