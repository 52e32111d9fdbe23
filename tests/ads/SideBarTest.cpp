// The cross-promotion side bar: what it shows for each state of the list and the pictures,
// where everything sits, its timeline, its taps and its visibility switch.

#include <string>
#include <vector>

#include "ads/InternalAdsFixture.h"
#include "ads/SideAdsBar.h"
#include "app/Director.h"
#include "audio/RecordingAudioBackend.h"
#include "flow/SceneMore.h"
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

// Interface pictures, with sizes that tell them apart.
constexpr int kMoreW = 130, kMoreH = 180;
// The tests rely on these sizes for positions. With a more button 180 high and icons 120 high, the
// first icon's centre comes out at 768 - 180 - 32 - 60 = 496.
constexpr int kIconW = 110, kIconH = 120;
constexpr float kH = 768.f;

// Puts an empty layer on a running scene. A test then fills adsVector and the picture cache, calls
// build(), moves time with at() and reads the resulting nodes through the accessors below. The
// list and the pictures have to be in place before build(), because a bar already built does not
// pick up later changes.
class SideBarTest : public InternalAdsTest {
protected:
    // The three IconMore pictures differ in width (50, 60, 70) so that a scale worked out from the
    // first can be told from one worked out again for each. The frame at the end lets the scene
    // start running before any test builds on the layer.
    SideBarTest() {
        RuvelInternalAds::setPackageName(kPackage);
        h->addPicture("internal/PanelMoreGames.png", kMoreW, kMoreH);
        h->addPicture("internal/PanelMoreGamesB.png", kMoreW, 150);
        h->addPicture("internal/IconMore1.png", 50, 50);
        h->addPicture("internal/IconMore2.png", 60, 60);
        h->addPicture("internal/IconMore3.png", 70, 70);
        h->addPicture("internal/data/PanelGameAd.png", 100, 40);
        h->addPicture("internal/PanelIconAds.png", kIconW, kIconH);
        auto* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer, 0, 1);
        Director::getInstance()->runWithScene(scene);
        h->frames(1);
    }

    // The second field tells the two kinds of ad apart: 0 here gives an ad with a button in the
    // bar, 1 in exitAd() gives one that the bar leaves out.
    static AdsStruct icon(int id, bool clickable = true) {
        return AdsStruct{id, 0, "icon_" + std::to_string(id), "", clickable};
    }
    static AdsStruct exitAd(int id) { return AdsStruct{id, 1, "exit_" + std::to_string(id), "", true}; }
    void picture(int id) { writeFile(picturePath(id), pngBytes(90, 90)); }

    // The position (999, 999) is deliberately far from anything the tests expect: the bar, its
    // menu and its buttons are placed from the window and the picture sizes, so a position that
    // leaked through would show up. The time is noted after the build, and at() counts from it.
    void build(int style = 0, int z = 1) {
        RuvelInternalAds::addSideAds(layer, Vec2(999, 999), z, style);
        built = h->now();
    }
    // Runs frames until `t` seconds after the build.
    void at(double t) {
        // The frame count comes from the time still left to t, not from a sum of earlier steps, so
        // rounding errors do not pile up over several calls. Time only moves forward: a t already
        // passed gives n <= 0 and runs nothing, so calls after one build need rising times.
        int n = static_cast<int>(std::lround((built + t - h->now()) / testsupport::Harness::kFrame));
        if (n > 0) h->frames(n);
    }

    // Null when the layer has no bar. bar() and menu() use the result unchecked, so they and
    // everything that goes through them need a build() first.
    Node* side() const { return layer->getChildByName("LAYER_MORE"); }
    // The accessors depend on child order: the gradient is child 0 of the side node and the menu
    // child 1. In the menu, the more button is child 0 and the icon buttons follow from 1.
    LayerGradient* bar() const { return dynamic_cast<LayerGradient*>(side()->getChildren().at(0)); }
    Menu* menu() const { return dynamic_cast<Menu*>(side()->getChildren().at(1)); }
    MenuItemSprite* more() const { return dynamic_cast<MenuItemSprite*>(menu()->getChildren().at(0)); }
    std::vector<MenuItemSprite*> iconButtons() const {
        std::vector<MenuItemSprite*> out;
        const auto& items = menu()->getChildren();
        for (std::size_t i = 1; i < items.size(); ++i) out.push_back(dynamic_cast<MenuItemSprite*>(items[i]));
        return out;
    }
    // Each icon button carries its ad's id as a RefInt user object; -1 means that there is none.
    static int idOf(const Node* button) {
        auto* id = dynamic_cast<RefInt*>(button->getUserObject());
        return id ? id->value() : -1;
    }
    // Sprites on a button's normal picture.
    static std::vector<Sprite*> spritesOn(const MenuItemSprite* button, bool pressed = false) {
        // Only the children laid over the button's picture are collected, not the picture itself,
        // so a plain button gives an empty list.
        std::vector<Sprite*> out;
        Node* image = pressed ? button->getSelectedImage() : button->getNormalImage();
        for (Node* n : image->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(n)) out.push_back(s);
        return out;
    }
    // A node that is no sprite gives an empty name, so mixed children such as gradients can be
    // compared by name. badgeOnBar() relies on this: a matching name proves that the node is a
    // Sprite, which makes its static_cast valid.
    static std::string pictureOf(const Node* n) {
        auto* s = dynamic_cast<const Sprite*>(n);
        return s ? s->getPictureName() : "";
    }
    Sprite* badgeOnBar() const {
        for (Node* n : bar()->getChildren())
            if (pictureOf(n) == "internal/data/PanelGameAd.png") return static_cast<Sprite*>(n);
        return nullptr;
    }
    // Turns the recorded view links back into ids by building the link of each id from -5 to 99
    // and comparing. The order of the requests is kept. A link outside that range matches nothing
    // and is dropped, so test ads need ids below 100.
    std::vector<int> viewedIds() const {
        std::vector<int> out;
        for (const std::string& url : views)
            for (int id = -5; id < 100; ++id)
                if (url == RuvelInternalAds::getAdViewURL(id)) out.push_back(id);
        return out;
    }
    static Vec2 worldCentre(const Node* n) {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }

    Layer* layer = nullptr;
    double built = 0;
};

// What the bar shows for each state of the list and of the pictures.
TEST_F(SideBarTest, TheBarShowsIconAdsOnlyWhenEveryIconPictureIsThere) {
    // One row pairs a list and the state of its pictures with the expected bar. barOpacity is 155
    // for a bar that is shown and 0 for a hidden one; buttons and views follow list order.
    struct Case {
        const char* name;
        std::vector<AdsStruct> list;
        std::vector<int> pictures;       // ids whose picture is on disk
        std::vector<int> brokenPictures;  // ids whose file does not decode
        uint8_t barOpacity;
        std::vector<int> buttons;  // icon buttons, in order
        std::vector<int> views;
    };
    // One absent or undecodable icon picture hides the whole bar, yet the icons that did load
    // still count as viewed: with 1 and 3 present and 2 missing, no button appears but views are
    // {1, 3}. Exit ads need no picture, so a list of them alone shows the bar, while an empty list
    // does not. Entries with the same id are not merged.
    const std::vector<Case> cases = {
        {"empty list", {}, {}, {}, 0, {}, {}},
        {"before any picture", {icon(1), icon(2)}, {}, {}, 0, {}, {}},
        {"three icons and an exit ad",
         {icon(3), exitAd(5), icon(1), icon(2)}, {1, 2, 3, 5}, {}, 155, {3, 1, 2}, {3, 1, 2}},
        {"exit ads only", {exitAd(5), exitAd(6)}, {}, {}, 155, {}, {}},
        {"one icon missing", {icon(1), icon(2), icon(3)}, {1, 3}, {}, 0, {}, {1, 3}},
        {"one icon does not decode", {icon(1), icon(2)}, {1}, {2}, 0, {}, {1}},
        {"two entries of one ad", {icon(4), icon(4)}, {4}, {}, 155, {4, 4}, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty cache, or a picture written for an earlier case would
        // make a missing icon look present.
        std::filesystem::remove_all(cache());
        for (int id : c.pictures) picture(id);
        for (int id : c.brokenPictures) writeFile(picturePath(id), brokenPngBytes());
        RuvelInternalAds::adsVector = c.list;
        views.clear();
        // The previous bar has to go first, since side() looks it up by name and could return the
        // old one.
        layer->removeAllChildren();
        build();
        // By 1.5 s the fade and the pop-ins are over and the more icon has changed once, at 1 s,
        // which is why IconMore2 is expected below.
        at(1.5);

        EXPECT_EQ(viewedIds(), c.views);
        EXPECT_EQ(bar()->getOpacity(), c.barOpacity);
        std::vector<int> ids;
        for (MenuItemSprite* b : iconButtons()) ids.push_back(idOf(b));
        EXPECT_EQ(ids, c.buttons);

        // The more button always carries its icon; the badge goes on it only while the bar
        // is hidden, else onto the bar.
        std::vector<std::string> onMore;
        for (Sprite* s : spritesOn(more())) onMore.push_back(s->getPictureName());
        const bool shown = c.barOpacity == 155;
        const std::vector<std::string> expected =
            shown ? std::vector<std::string>{"internal/IconMore2.png"}
                  : std::vector<std::string>{"internal/IconMore2.png", "internal/data/PanelGameAd.png"};
        EXPECT_EQ(onMore, expected);
        EXPECT_EQ(badgeOnBar() != nullptr, shown);
    }
}

TEST_F(SideBarTest, BuiltBeforeAnyPictureOnlyTheMoreButtonItsIconAndTheSmallBadgeShow) {
    // 171 is the layer's offset in a 1366 wide window: (1366 - 1024) / 2. The side node has to sit
    // at -171 to cancel it and touch the window's edge.
    layer->setPositionX(171);
    RuvelInternalAds::adsVector = {icon(1), icon(2)};
    build(0, 1);
    Node* s = side();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getLocalZOrder(), 1);
    EXPECT_EQ(s->getPositionX(), -171.f);
    EXPECT_EQ(layer->convertToWorldSpace(s->getPosition()).x, 0.f);  // the window's left edge

    LayerGradient* g = bar();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getContentSize(), Size(130, kH));
    EXPECT_EQ(g->getStartColor(), Color3B(0, 0, 0));
    EXPECT_EQ(g->getEndColor(), Color3B(102, 51, 51));
    EXPECT_EQ(g->getStartOpacity(), 255);
    EXPECT_EQ(g->getEndOpacity(), 255);
    EXPECT_EQ(g->getVector(), Vec2(1, 0));
    // The node's own opacity hides the gradient here; its two end opacities stay at 255
    // throughout.
    EXPECT_EQ(g->getOpacity(), 0);
    EXPECT_EQ(menu()->getPosition(), Vec2::ZERO);
    ASSERT_EQ(menu()->getChildrenCount(), 1u);

    MenuItemSprite* m = more();
    // With the 130 x 180 picture this is (65, 678), which puts the button in the window's top left
    // corner. It starts at scale 0 because it pops in later.
    EXPECT_EQ(m->getPosition(), Vec2(kMoreW / 2.f, kH - kMoreH / 2.f));
    EXPECT_EQ(m->getScale(), 0.f);
    std::vector<Sprite*> on = spritesOn(m);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0]->getPictureName(), "internal/IconMore1.png");
    EXPECT_FLOAT_EQ(on[0]->getScale(), 2.f);  // 100 units wide
    // The icon lands at (63, 113) on the button's picture and the badge at (63, 10).
    EXPECT_EQ(on[0]->getPosition(), Vec2(kMoreW / 2.f - 2, kMoreH / 2.f + 23));
    EXPECT_EQ(on[1]->getPictureName(), "internal/data/PanelGameAd.png");
    EXPECT_FLOAT_EQ(on[1]->getScale(), 0.7f);
    EXPECT_EQ(on[1]->getPosition(), Vec2(kMoreW / 2.f - 2, kMoreH / 2.f - 80));
    EXPECT_EQ(spritesOn(m, true).size(), 2u);  // copies on the pressed picture

    at(2.0);
    // By 2 s a bar with its icons present would long have faded in, so an opacity of 0 shows that
    // no fade was started, while the more button popped in as usual.
    EXPECT_EQ(g->getOpacity(), 0);
    EXPECT_FLOAT_EQ(m->getScale(), 1.f);

    // Pictures arriving later change nothing until the bar is built again.
    picture(1);
    picture(2);
    at(3.0);
    EXPECT_EQ(menu()->getChildrenCount(), 1u);
    EXPECT_EQ(g->getOpacity(), 0);
}

TEST_F(SideBarTest, IconButtonsFormAColumnUnderTheMoreButtonWithTheBadgeBelow) {
    // The exit ad sits between two icons to show that it leaves no gap in the column.
    RuvelInternalAds::adsVector = {icon(1), exitAd(5), icon(2), icon(3)};
    for (int id : {1, 2, 3}) picture(id);
    build();
    const float ym = kH - kMoreH / 2.f;
    const std::vector<MenuItemSprite*> buttons = iconButtons();
    ASSERT_EQ(buttons.size(), 3u);
    for (std::size_t n = 0; n < buttons.size(); ++n) {
        SCOPED_TRACE(n);
        // Centres are one icon height plus a gap of 32 apart, 152 in all: 496, 344 and 192 for the
        // three icons.
        const float y = ym - kMoreH / 2.f - 32 - kIconH / 2.f - n * (kIconH + 32);
        EXPECT_EQ(buttons[n]->getPosition(), Vec2(65, y));
        EXPECT_EQ(buttons[n]->getContentSize(), Size(kIconW, kIconH));
        std::vector<Sprite*> on = spritesOn(buttons[n]);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0]->getPictureName(), picturePath(idOf(buttons[n])));
        EXPECT_EQ(on[0]->getPosition(), Vec2(kIconW / 2.f, kIconH / 2.f));
        EXPECT_EQ(spritesOn(buttons[n], true).size(), 1u);
    }
    EXPECT_EQ(buttons[0]->getPositionY(), 496.f);
    Sprite* badge = badgeOnBar();
    ASSERT_NE(badge, nullptr);
    // 678 - 90 - 575 puts the badge at y = 13, near the bottom of the window and at full scale,
    // unlike the 0.7 it has on the more button.
    EXPECT_EQ(badge->getPosition(), Vec2(65, ym - kMoreH / 2.f - 575));
    EXPECT_FLOAT_EQ(badge->getScale(), 1.f);

    // More icon ads than the window holds: each gets its button, the column runs on below.
    layer->removeAllChildren();
    RuvelInternalAds::adsVector.clear();
    for (int id = 10; id < 18; ++id) {
        RuvelInternalAds::adsVector.push_back(icon(id));
        picture(id);
    }
    build();
    ASSERT_EQ(iconButtons().size(), 8u);
    // The eighth centre is at 496 - 7 * 152 = -568, so even its top edge, at -508, is below the
    // window.
    EXPECT_LT(iconButtons().back()->getPositionY() + kIconH / 2.f, 0.f);
}

TEST_F(SideBarTest, TheBarFadesInAndTheButtonsPopInOneAfterAnother) {
    RuvelInternalAds::adsVector = {icon(1), icon(2), icon(3)};
    for (int id : {1, 2, 3}) picture(id);
    build();
    const double frame = testsupport::Harness::kFrame;
    struct Check {
        double t;
        std::function<void()> expect;
    };
    auto scaleOf = [this](int n) { return iconButtons().at(n)->getScale(); };
    // Times must rise, as at() cannot go back. Each is kept two or three frames away from the
    // moment it tests, because at() stops on whole frames. Icon button n starts at 0.18 + 0.1 * n
    // seconds, the bar is at its full 155 by 0.41 s, and the last button is at full scale by 0.88
    // s.
    const std::vector<Check> checks = {
        {0.15 - 2 * frame, [&] {
             EXPECT_EQ(bar()->getOpacity(), 0);
             EXPECT_EQ(more()->getScale(), 0.f);
         }},
        {0.18 - 2 * frame, [&] { EXPECT_EQ(scaleOf(0), 0.f); }},
        {0.18 + 2 * frame, [&] {
             EXPECT_GT(bar()->getOpacity(), 0);
             EXPECT_GT(more()->getScale(), 0.f);
             EXPECT_GT(scaleOf(0), 0.f);
             EXPECT_EQ(scaleOf(1), 0.f);
         }},
        {0.28 - 2 * frame, [&] { EXPECT_EQ(scaleOf(1), 0.f); }},
        {0.28 + 2 * frame, [&] { EXPECT_GT(scaleOf(1), 0.f); EXPECT_EQ(scaleOf(2), 0.f); }},
        {0.38 - 2 * frame, [&] { EXPECT_EQ(scaleOf(2), 0.f); }},
        {0.38 + 2 * frame, [&] { EXPECT_GT(scaleOf(2), 0.f); }},
        {0.41 + 3 * frame, [&] { EXPECT_EQ(bar()->getOpacity(), 155); }},
        {0.88 + 3 * frame, [&] {
             EXPECT_FLOAT_EQ(more()->getScale(), 1.f);
             for (int n = 0; n < 3; ++n) EXPECT_FLOAT_EQ(scaleOf(n), 1.f) << n;
         }},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.t);
        at(c.t);
        c.expect();
    }
}

TEST_F(SideBarTest, TheMoreIconChangesEverySecond) {
    build();
    // Both sprites are fetched once and kept: the change swaps the picture inside the same sprite,
    // and the copy on the pressed picture takes no part in it.
    Sprite* shown = spritesOn(more()).at(0);
    Sprite* pressed = spritesOn(more(), true).at(0);
    const double frame = testsupport::Harness::kFrame;
    const std::pair<double, const char*> steps[] = {
        {1 - 2 * frame, "internal/IconMore1.png"}, {1 + 2 * frame, "internal/IconMore2.png"},
        {2 + 2 * frame, "internal/IconMore3.png"}, {3 + 2 * frame, "internal/IconMore1.png"},
        {4 + 2 * frame, "internal/IconMore2.png"},
    };
    for (const auto& [t, name] : steps) {
        at(t);
        EXPECT_EQ(shown->getPictureName(), name) << t;
        EXPECT_TRUE(pressed->getPictureName().ends_with("internal/IconMore1.png")) << t;
        // The scale stays at the 2 worked out for the 50 wide first picture, so the 60 and 70 wide
        // ones appear 120 and 140 wide.
        EXPECT_FLOAT_EQ(shown->getScale(), 2.f) << t;  // set up again, scale kept
    }
}

TEST_F(SideBarTest, TappingAnIconOpensItsClickLinkWhenItIsClickable) {
    pointAtServer();
    RuvelInternalAds::adsVector = {icon(1), icon(2, false), icon(3)};
    for (int id : {1, 2, 3}) picture(id);
    build();
    // The buttons start at scale 0, so the taps wait until they have grown to full size.
    at(1.5);
    const std::vector<MenuItemSprite*> buttons = iconButtons();
    for (MenuItemSprite* b : buttons) h->tap(worldCentre(b));
    // Three taps give two links, in tap order: ad 2 has its button but is not clickable, so it
    // opens nothing.
    EXPECT_EQ(host.openedUrls(), (std::vector<std::string>{RuvelInternalAds::getAdClickURL(1),
                                                            RuvelInternalAds::getAdClickURL(3)}));

    // Hidden, the bar takes no taps; shown again, it does.
    RuvelInternalAds::setSideAdsVisible(layer, false);
    EXPECT_FALSE(side()->isVisible());
    h->tap(worldCentre(buttons[0]));
    EXPECT_EQ(host.openedUrls().size(), 2u);
    RuvelInternalAds::setSideAdsVisible(layer, true);
    EXPECT_TRUE(side()->isVisible());
    h->tap(worldCentre(buttons[0]));
    EXPECT_EQ(host.openedUrls().size(), 3u);
}

TEST_F(SideBarTest, TappingMoreSilencesTheEffectsAndStopsWhatRunsOnTheLayer) {
    build();
    at(1.0);
    // An endless action cannot finish by itself, so a count of 0 after the tap shows that it was
    // stopped.
    layer->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(1, 0))));
    int ticks = 0;
    layer->schedule([&ticks](float) { ++ticks; }, 0.f, "tick");
    Scene* before = h->scene();
    // Earlier sounds are dropped so that the StopAll counted below can only come from the tap.
    h->audio().clear();
    h->tap(worldCentre(more()));
    EXPECT_EQ(h->audio().eventsOfKind(AudioEvent::Kind::StopAll).size(), 1u);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(layer->isScheduled("tick"));
    // The more icon (a grandchild of the layer) goes on changing.
    EXPECT_EQ(spritesOn(more()).at(0)->getNumberOfRunningActions(), 1u);
    // The maker's catalogue follows through a 0.25 s fade.
    h->frames(1);
    EXPECT_NE(dynamic_cast<TransitionFade*>(h->scene()), nullptr);
    h->frames(30);
    ASSERT_NE(h->scene(), before);
    ASSERT_EQ(h->scene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<SceneMore*>(h->scene()->getChildren()[0]), nullptr);
}

TEST_F(SideBarTest, VisibilityActsOnlyOnALayerThatHasTheBar) {
    RuvelInternalAds::setSideAdsVisible(layer, false);  // none yet: nothing happens
    // A null layer is accepted by both calls and changes nothing, as the null result of side()
    // confirms.
    RuvelInternalAds::setSideAdsVisible(nullptr, false);
    RuvelInternalAds::addSideAds(nullptr, Vec2::ZERO, 1, 0);
    EXPECT_EQ(side(), nullptr);
    EXPECT_TRUE(layer->isVisible());
    build();
    RuvelInternalAds::setSideAdsVisible(layer, false);
    EXPECT_FALSE(side()->isVisible());
    // The switch acts on the bar's node alone; the layer holding it stays visible.
    EXPECT_TRUE(layer->isVisible());
}

TEST_F(SideBarTest, MissingInterfacePicturesGiveEmptyButtonsAndNoCrash) {
    std::filesystem::remove_all(h->assetRoot() + "internal");
    RuvelInternalAds::adsVector = {icon(1)};
    picture(1);
    build();
    // Four seconds take the more icon through several changes with none of its pictures on disk.
    at(4.0);
    ASSERT_NE(side(), nullptr);
    ASSERT_EQ(iconButtons().size(), 1u);
    EXPECT_EQ(more()->getContentSize(), Size(0, 0));
    EXPECT_EQ(spritesOn(more()).size(), 0u);  // no icon picture, no badge picture
    EXPECT_EQ(badgeOnBar(), nullptr);
    // Ad pictures come from the cache and not from the assets, so this button keeps its picture
    // although its background is gone.
    EXPECT_EQ(spritesOn(iconButtons()[0]).size(), 1u);  // the ad's own picture is there
}

// Rows along the top or the bottom: not used by any screen, built all the same.
TEST_F(SideBarTest, RowStylesLineTheIconsUpAlongTheEdge) {
    RuvelInternalAds::adsVector = {icon(1), icon(2)};
    picture(1);
    picture(2);
    struct Case {
        int style;
        bool tablet;
        float d;
    };
    // d scales the whole row: 0.7 when the host answers that the device is a tablet, else 1.
    for (const Case& c : {Case{2, false, 1.f}, Case{1, true, 0.7f}}) {
        SCOPED_TRACE(c.style);
        host.answer(kCreativeWrapper, "isTablet", "()Z", testsupport::TestHost::boolean(c.tablet ? 1 : 0));
        layer->removeAllChildren();
        build(c.style);
        at(1.0);
        const float barH = 130 * c.d;
        // Two icons with 20 between them plus the more button: (130 * 2 + 130) * d, which is 390
        // at scale 1 and 273 at 0.7.
        const float barW = ((kIconW + 20) * 2 + kMoreW) * c.d;
        EXPECT_FLOAT_EQ(more()->getScale(), c.d);
        EXPECT_EQ(bar()->getContentSize(), Size(barW, barH));
        EXPECT_EQ(bar()->getPositionY(), c.style == 1 ? kH - barH : 0.f);
        if (c.style == 2) {
            EXPECT_EQ(pictureOf(more()->getNormalImage()), "internal/PanelMoreGamesB.png");
            EXPECT_EQ(more()->getPositionY(), kMoreH / 2.f);
        } else {
            EXPECT_EQ(pictureOf(more()->getNormalImage()), "internal/PanelMoreGames.png");
        }
        const float xm = kMoreW / 2.f * c.d;
        for (int n = 0; n < 2; ++n) {
            MenuItemSprite* b = iconButtons().at(n);
            // At scale 1 the icons are centred at x = 205 and 335, at 0.7 at 143.5 and 234.5.
            EXPECT_FLOAT_EQ(b->getPositionX(), xm + (kIconW / 2.f + kMoreW / 2.f + 20) * c.d + n * (kIconW + 20) * c.d);
            EXPECT_FLOAT_EQ(b->getPositionY(), c.style == 1 ? kH - barH / 2 : barH / 2);
        }
        // The soft end of the row.
        LayerGradient* end = nullptr;
        // The bar's children can also include the badge, so the end piece is found by type.
        for (Node* n : bar()->getChildren())
            if (auto* g = dynamic_cast<LayerGradient*>(n)) end = g;
        ASSERT_NE(end, nullptr);
        // It begins where the bar stops and goes from the bar's own 155 down to 0, so the row has
        // no hard edge.
        EXPECT_EQ(end->getPosition(), Vec2(barW, 0));
        EXPECT_EQ(end->getContentSize(), Size(2 * 20 * c.d, barH));
        EXPECT_EQ(end->getStartOpacity(), 155);
        EXPECT_EQ(end->getEndOpacity(), 0);
    }
}

}  // namespace
