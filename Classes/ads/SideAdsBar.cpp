/*
 * Lays out the strip, the more-games button and the icon buttons under one named child layer, so a
 * single lookup by name shows or hides them together. The build asks the service about each icon
 * ad first, and that one combined answer sets the strip's opacity and decides whether the build
 * stops after the more-games button. Otherwise the icon buttons are placed relative to the
 * more-games button, and each carries its ad's id for the tap handler to read back.
 */
#include "ads/SideAdsBar.h"

#include <vector>

#include "ads/PromoPictureDecoder.h"
#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMore.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/LayerColor.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"

using namespace engine;

namespace {

constexpr const char* kMoreButton = "internal/PanelMoreGames.png";
constexpr const char* kMoreButtonBottom = "internal/PanelMoreGamesB.png";
constexpr const char* kMoreIcons[] = {"internal/IconMore1.png", "internal/IconMore2.png", "internal/IconMore3.png"};
constexpr const char* kBadge = "internal/data/PanelGameAd.png";
constexpr const char* kIconPanel = "internal/PanelIconAds.png";

const Color4B kBarStart(0, 0, 0, 255);
const Color4B kBarEnd(102, 51, 51, 255);
constexpr uint8_t kBarOpacity = 155;
constexpr float kIconGapRow = 20.f;  // between the icons of a row (styles 1 and 2)

// Grows the node from 0 to `scale` after `delay`.
void popIn(Node* node, float delay, float scale) {
    // The zero scale has to be set before the action runs, or the node would show at full size
    // during the delay. The ease overshoots the target a little and then settles on it.
    node->setScale(0.f);
    node->runAction(Sequence::create(DelayTime::create(delay), EaseBackOut::create(ScaleTo::create(0.5f, scale))));
}

// The more icon changes every second: 2, 3, 1, and again.
void cycleMoreIcon(Sprite* icon) {
    // The callback captures the bare character pointer, which stays valid for the endless action
    // because the file names are string literals.
    auto show = [](const char* file) {
        return CallFuncN::create([file](Node* node) {
            if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->initWithFile(file);
        });
    };
    icon->runAction(RepeatForever::create(Sequence::create(DelayTime::create(1.f), show(kMoreIcons[1]),
                                                           DelayTime::create(1.f), show(kMoreIcons[2]),
                                                           DelayTime::create(1.f), show(kMoreIcons[0]))));
}

// The button, at its full size, overlaps the window (the bar's layer starts at its left edge).
bool insideWindow(const Node* button, float width, float height) {
    // The position is taken as the button's centre. A partial overlap counts as inside, mere
    // contact does not: a button 100 wide centred at x = -50 ends exactly at 0 and is outside.
    const Vec2 p = button->getPosition();
    const Size s = button->getContentSize();
    return p.x + s.width / 2.f > 0.f && p.x - s.width / 2.f < width && p.y + s.height / 2.f > 0.f &&
           p.y - s.height / 2.f < height;
}

// The button brings an id, not an index, since a list downloaded after the bar was built may order
// its ads differently.
void openTappedAd(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    if (auto* id = dynamic_cast<RefInt*>(button->getUserObject())) RuvelInternalAds::openAd(id->value());
}

}  // namespace

void SideAdsBar::build(Layer* layer, int z, int style) {
    if (!layer) return;
    const float H = Director::getInstance()->getWinSize().height;
    const float winWidth = Director::getInstance()->getWinSize().width;
    const bool row = style == 1 || style == 2;
    // Only the rows shrink on a tablet; the column keeps its full size there.
    const float d = row && GlobalVar::jniIsTablet() ? 0.7f : 1.f;
    // The gap between icons: 32 in the column, replaced by the row gap in the loop below. The
    // badge and the fade after the loop use whichever value is left.
    float c = 32.f;

    // Every icon ad is asked (each loaded one logs its view), even after one has failed.
    std::vector<AdsStruct> icons;
    // An empty list counts as not loaded, but a list that holds only ads of other types leaves
    // this true.
    bool allLoaded = !RuvelInternalAds::adsVector.empty();
    // The loop walks a copy, so nothing called inside it can disturb the iteration by changing the
    // shared list.
    for (const AdsStruct& ad : std::vector<AdsStruct>(RuvelInternalAds::adsVector)) {
        if (ad.type != 0) continue;
        icons.push_back(ad);
        if (!RuvelInternalAds::isAdLoaded(ad.id)) allLoaded = false;
    }

    Layer* side = Layer::create();
    side->setName(kLayerName);
    // Cancels the layer's own offset: a layer at x = 171 gets its side layer at -171.
    side->setPositionX(-layer->getPositionX());  // the window's left edge
    layer->addChild(side, z);

    LayerGradient* bar = LayerGradient::create(kBarStart, kBarEnd, Vec2(1.f, 0.f));
    bar->changeWidthAndHeight(kBarWidth, H);
    bar->setOpacity(0);
    side->addChild(bar);
    bar->runAction(Sequence::create(DelayTime::create(0.15f), FadeTo::create(0.26f, allLoaded ? kBarOpacity : 0)));

    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    side->addChild(menu);

    // The bare layer pointer is held by a button that is itself a descendant of that layer.
    auto moreTap = [layer](Ref*) { openMore(layer); };
    MenuItemSprite* more = RuvelRes::createButton(kMoreButton, moreTap, 8, 1);
    const Size moreSize = more->getContentSize();
    // The content size is unscaled, so half of it is multiplied by d to put the button flush with
    // the corner once it has popped in.
    more->setPosition(moreSize.width / 2.f * d, style == 2 ? moreSize.height / 2.f * d : H - moreSize.height / 2.f * d);
    if (style == 2) RuvelRes::initButton(more, kMoreButtonBottom, moreTap, 6, 1);
    menu->addChild(more);
    popIn(more, 0.15f, d);

    if (Sprite* icon = Sprite::create(kMoreIcons[0])) {
        const float w = icon->getContentSize().width;
        // Brings a picture of any width to 100 units; the check avoids dividing by zero.
        if (w > 0.f) icon->setScale(100.f / w);
        GlobalVar::addChildNodeToButton(icon, more, false, -2.f, 23.f);
        cycleMoreIcon(icon);
    }

    if (!allLoaded) {
        if (Sprite* badge = Sprite::create(kBadge)) {
            badge->setScale(0.7f);
            GlobalVar::addChildNodeToButton(badge, more, false, -2.f, -80.f);
        }
        return;
    }

    const float xm = more->getPositionX();
    const float ym = more->getPositionY();
    const float wm = more->getContentSize().width;
    const float hm = more->getContentSize().height;
    const float k = static_cast<float>(icons.size());
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const int id = icons[i].id;
        const float n = static_cast<float>(i);
        MenuItemSprite* button = RuvelRes::createButton(kIconPanel, openTappedAd, 0, 1);
        const float wi = button->getContentSize().width;
        const float hi = button->getContentSize().height;
        if (!row) {
            // With H = 768, a more button 130 high and icon buttons 100 high, ym is 703 and the
            // more button ends at 638. The first icon is centred at 638 - 32 - 50 = 556, the next
            // one 132 lower at 424.
            button->setPosition(kBarWidth / 2.f, ym - hm / 2.f - c - hi / 2.f - n * (hi + c));
        } else {
            const float barHeight = 130.f * d;
            // The icon panel's width is first known here, so the bar is sized inside the loop.
            // With d = 1, wi = 100, wm = 130 and three icons it is 490 wide; the icons are centred
            // at 200, 320 and 440, so the last one ends exactly at 490.
            bar->changeWidthAndHeight(((wi + kIconGapRow) * k + wm) * d, barHeight);
            button->setPosition(xm + (wi / 2.f + wm / 2.f + kIconGapRow) * d + n * (wi + kIconGapRow) * d,
                                style == 1 ? H - barHeight / 2.f : barHeight / 2.f);
            c = kIconGapRow;
        }
        button->setUserObject(RefInt::create(id));
        menu->addChild(button);
        popIn(button, 0.18f + 0.1f * n, d);
        // A picture only for a button inside the window: a long list costs no texture for
        // the icons nobody can see. The picture was found usable above, in this same frame.
        if (!insideWindow(button, winWidth, H)) continue;
        // A null picture leaves the button in place without one, and it can still be tapped.
        if (Sprite* picture = RuvelInternalAds::getAdSprite(id, PromoPicture::Use::Icon)) {
            GlobalVar::addChildNodeToButton(picture, button, false, 0.f, 0.f);
            // The button pops in from nothing: a picture a few frames late goes unseen.
            PromoPictureDecoder::showWhenDecoded(picture);
        }
    }

    // Read after the loop, because a row has resized the bar there.
    const float barWidth = bar->getContentSize().width;
    const float barHeight = bar->getContentSize().height;
    if (Sprite* badge = Sprite::create(kBadge)) {
        // The offset does not depend on the number of icons. In the column it is 32 + 3 * 112 +
        // 207 = 575 below the more button's lower edge.
        badge->setPosition(barWidth / 2.f, ym - hm / 2.f - c - 3.f * (c + 80.f) - 207.f);
        bar->addChild(badge);
    }

    if (row) {
        LayerGradient* fade = LayerGradient::create(Color4B(102, 51, 51, 155), Color4B(102, 51, 51, 0), Vec2(1.f, 0.f));
        fade->changeWidthAndHeight(2.f * c * d, barHeight);
        fade->setPosition(barWidth, 0.f);
        bar->addChild(fade);
        // The bar is placed by its lower edge: 768 - 130 = 638 puts it along the top. The fade is
        // its child and moves with it.
        if (style == 1) bar->setPositionY(H - barHeight);
    }
}

void SideAdsBar::setVisible(Layer* layer, bool visible) {
    if (!layer) return;
    if (Node* side = layer->getChildByName(kLayerName)) side->setVisible(visible);
}

void SideAdsBar::openMore(Layer* layer) {
    RuvelAudio::stopAllEffects();
    GlobalVar::layerCleanup(layer);
    Director::getInstance()->replaceScene(TransitionFade::create(0.25f, SceneMore::scene()));
}
