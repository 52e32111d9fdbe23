/*
 * Builds the exit ad as one child layer of the caller's layer and takes it down again. show()
 * first makes sure the picture can be had, then stacks a dimmer, a panel and a menu of buttons
 * whose entry animations run side by side. hide() finds these parts by the names and the tag that
 * show() gave them, fires the close button and lets the layer remove itself after the slide.
 */
#include "ads/ExitAdsPanel.h"

#include "ads/RuvelInternalAds.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"

#include <vector>
#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneBye.h"
#include "scene/LayerColor.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"

using namespace engine;

namespace {

constexpr uint8_t kDimmerOpacity = 125;
constexpr float kDimTime = 0.35f;
constexpr float kDropDelay = 0.15f;
constexpr float kDropTime = 0.25f;
// The panel starts at y 1152 and falls 768, so it rests at 384. hide() moves it up by the same
// distance.
constexpr float kDrop = 768.f;
constexpr float kPanelStartY = 1152.f;
// The picture stands this far below the panel's starting point, where the panel ends.
constexpr float kPictureBelowPanelStart = 718.f;
constexpr float kCloseInset = 25.f;
constexpr float kButtonsDx = 120.f;
constexpr float kButtonsY = 212.f;
// The buttons grow from 0.25 s to 0.5 s, while the panel lands at 0.15 + 0.25 = 0.4 s.
constexpr float kPopDelay = 0.25f;
constexpr float kPopTime = 0.25f;
constexpr float kHideTime = 0.35f;
constexpr float kByeFade = 0.2f;

void openExitAd(Ref*) { RuvelInternalAds::openAd(ExitAdsPanel::adId()); }

void popIn(Node* node) {
    // Scale 0 at once keeps the button out of sight during the delay; the back easing then
    // overshoots full size a little before settling on it.
    node->setScale(0.f);
    node->runAction(Sequence::create(DelayTime::create(kPopDelay), EaseBackOut::create(ScaleTo::create(kPopTime, 1.f))));
}

}  // namespace

int ExitAdsPanel::adId() { return GlobalVar::language != 0 ? 6 : 5; }

bool ExitAdsPanel::show(Layer* layer, const MenuItem::Callback& close, Sprite* panel, const std::string& closePicture) {
    if (!layer) return false;
    const int id = adId();
    // Tested before anything changes: a picture that will not show leaves no half-built
    // ad and no flag behind, so the caller can take its other way.
    Sprite* picture = RuvelInternalAds::getAdSprite(id);
    if (!picture || picture->getContentSize().width <= 0.f || picture->getContentSize().height <= 0.f) return false;

    RuvelInternalAds::shouldShowExitAds = false;
    RuvelInternalAds::isShowingExitAds = true;

    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;

    Layer* exitLayer = Layer::create();
    // Cancels the layer's own horizontal offset: on a layer scrolled to x -300 the ad sits at 300,
    // which brings it back to 0.
    exitLayer->setPositionX(-layer->getPositionX());
    exitLayer->setName(kLayerName);
    layer->addChild(exitLayer, 99);

    LayerColor* dimmer = LayerColor::create(Color4B(0, 0, 0, 255), W, H);
    dimmer->setOpacity(0);
    dimmer->runAction(FadeTo::create(kDimTime, kDimmerOpacity));
    dimmer->setTag(kDimmerTag);
    exitLayer->addChild(dimmer);

    // Without a panel an empty sprite takes its place, so the steps below need no null checks; the
    // size test then avoids a division by zero.
    if (!panel) panel = Sprite::create();
    const Size panelSize = panel->getContentSize();
    if (panelSize.width > 0.f && panelSize.height > 0.f) {
        // Each side is scaled on its own, so a picture of any shape fills the panel: one 1446 wide
        // gets a horizontal scale of 0.5.
        panel->setScaleX(kPanelWidth / panelSize.width);
        panel->setScaleY(kPanelHeight / panelSize.height);
    }
    const Vec2 panelStart(W / 2.f, kPanelStartY);
    panel->setPosition(panelStart);
    panel->runAction(Sequence::create(DelayTime::create(kDropDelay),
                                      EaseSineOut::create(MoveBy::create(kDropTime, Vec2(0.f, -kDrop)))));
    exitLayer->addChild(panel);

    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    menu->setName(kMenuName);
    exitLayer->addChild(menu, 1);

    MenuItemSprite* adButton = RuvelRes::createButton(RuvelInternalAds::getAdImagePath(id), openExitAd, 0, 1);
    // Placed at its final spot, 1152 - 718 = 434, from the start; the picture pops in there and
    // does not fall with the panel.
    adButton->setPosition(panelStart.x, panelStart.y - kPictureBelowPanelStart);

    MenuItemSprite* closeButton = RuvelRes::createButton(closePicture, close, 0, 0);
    closeButton->setName(kCloseName);
    // The panel's top right corner, moved in by 25 both ways. In a 1024 by 768 window that is x
    // 512 + 361.5 - 25 = 848.5 and y 384 + 273.5 - 25 = 632.5.
    closeButton->setPosition(W / 2.f + kPanelWidth / 2.f - kCloseInset, H / 2.f + kPanelHeight / 2.f - kCloseInset);

    MenuItemSprite* exitButton = RuvelRes::createButton(
        kExitPicture,
        [layer](Ref*) {
            GlobalVar::layerCleanup(layer);
            RuvelAudio::stopAllEffects();
            RuvelAudio::stopBackgroundMusic();
            Director::getInstance()->replaceScene(TransitionFade::create(kByeFade, SceneBye::scene()));
        },
        0, 1);
    exitButton->setPosition(W / 2.f - kButtonsDx, kButtonsY);

    MenuItemSprite* installButton = RuvelRes::createButton(kInstallPicture, openExitAd, 0, 1);
    installButton->setPosition(W / 2.f + kButtonsDx, kButtonsY);

    for (MenuItemSprite* button : {adButton, closeButton, exitButton, installButton}) {
        popIn(button);
        menu->addChild(button);
    }
    return true;
}

void ExitAdsPanel::hide(Layer* layer) {
    if (!layer) return;
    Node* exitLayer = layer->getChildByName(kLayerName);
    if (!exitLayer) return;
    // The close callback below may take the ad off the layer; this reference keeps it valid for
    // the rest of the method.
    RefPtr<Node> keep(exitLayer);
    // This must come before activate(): the layer still has its findable name then, so a callback
    // that calls hide() while the flag is set would otherwise re-enter here without end.
    RuvelInternalAds::isShowingExitAds = false;
    // The caller's close callback runs once more from here, with the flag already clear.
    if (Node* menu = exitLayer->getChildByName(kMenuName))
        if (auto* closeButton = dynamic_cast<MenuItem*>(menu->getChildByName(kCloseName))) closeButton->activate();
    exitLayer->setName(kUsedLayerName);
    for (Node* child : std::vector<Node*>(exitLayer->getChildren().begin(), exitLayer->getChildren().end())) {
        // The dimmer fades where it stands, since sliding it would uncover the bottom of the
        // screen. The menu moves as one node and carries its buttons along.
        if (child->getTag() == kDimmerTag)
            child->runAction(FadeOut::create(kHideTime));
        else
            child->runAction(MoveBy::create(kHideTime, Vec2(0.f, kDrop)));
    }
    // Waits as long as the children's actions take, so they finish before the layer goes.
    exitLayer->runAction(Sequence::create(DelayTime::create(kHideTime), RemoveSelf::create()));
}
