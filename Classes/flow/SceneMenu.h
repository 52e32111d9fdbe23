#pragma once
// The main menu: the hub every page returns to. Over the island backdrop it shows the
// title, a sun, a whale, a star panel with the child's experience points, the learn,
// play and settings buttons, the cross-promotion side bar, a star ship that flies in
// while a triggered ad is ready, and the promotion figure that opens the promotion page.
//
// Its scenery reacts to taps in the touch-began handler, each figure guarded by a flag
// of its own; the promotion figure reacts where a touch ends, and only on the open menu.
//
// Set-up ends with the launch count's choice of a dialog (first-use information, rating,
// sharing) that holds the menu until it is answered. The back key is the way out of the
// game: it takes turns between the cross-promotion exit ad, while its picture is there,
// and the exit confirmation.

#include <functional>
#include <string>

#include "base/Ref.h"
#include "flow/IslandBackdrop.h"
#include "scene/Event.h"
#include "scene/Layer.h"
#include "sprites/Animation.h"

namespace engine {
class LayerColor;
class Menu;
class MenuItemSprite;
class Scene;
class SkeletonNode;
class Sprite;
class Touch;
}  // namespace engine

class SceneMenu : public engine::Layer {
public:
    // Values of closingTarget: where afterClosing leads.
    enum Target { kToGate = 0, kToMap = 1, kToExit = 2, kToGameChooser = 3 };

    static engine::Scene* scene();

    ~SceneMenu() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // Bound to the learn button (the play button has a closure of its own).
    virtual void ButtonPlayCallback(engine::Ref* sender);
    virtual void ButtonMoreCallback(engine::Ref* sender);
    virtual void ButtonSettingCallback(engine::Ref* sender);

    std::string getDescription() const override { return "SceneMenu"; }

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze() { frozen = false; }
    // Brings the star ship in once a triggered ad is ready; scheduled on the layer.
    void checkAds(float dt);

    void aniKapal();
    void aniKapalFinish();
    void aniLogo();
    void aniLogoFinish();
    void aniMatahari();
    void aniMatahariFinish();
    void aniPaus();
    void aniPausFinish();
    void aniTitle();
    void sTitleSub();
    void aniTitleFinish();

    // The first-use information (1), the request to rate (2) or to share (3) the game,
    // sliding down over the dimmed menu, which stays frozen until a button is tapped.
    enum Dialog { kDialogInfo = 1, kDialogReview = 2, kDialogShare = 3 };
    void showDialog(int type);
    // The exit ad's close button; also fired by hideExitAds, when it finds the ad already
    // going and does nothing.
    void exitAdsCloseCallback(engine::Ref* sender);

    // Plain references into the layer's own tree.
    // Its enabled state also gates the scenery taps.
    engine::Menu* buttonMenu = nullptr;
    // Tag 1 while it waits or may be tapped, 2 while it flies out. Null without its files.
    engine::SkeletonNode* starShip = nullptr;
    // Null without its files.
    engine::SkeletonNode* promoFigure = nullptr;
    IslandBackdrop backdrop;
    engine::Sprite* whale = nullptr;
    engine::Sprite* ship = nullptr;
    engine::Sprite* rays = nullptr;
    engine::Sprite* sun = nullptr;
    engine::Sprite* logo = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* starPanel = nullptr;
    // Receives a dialog's panel and menu, above everything else.
    engine::Layer* dialogLayer = nullptr;
    // Frames 1 to 6 and 1 again, 0.2 s each; kept for the layer's whole life.
    engine::RefPtr<engine::Animation> whaleAnimation;
    engine::MenuItemSprite* buttonPlay = nullptr;
    engine::MenuItemSprite* buttonMore = nullptr;
    engine::MenuItemSprite* buttonSetting = nullptr;
    engine::MenuItemSprite* buttonLearn = nullptr;

    bool frozen = false;
    // A set flag: the figure may be tapped; cleared while its tap animation runs.
    bool shipReady = true;
    bool logoReady = true;
    bool sunReady = true;
    bool whaleReady = true;
    bool titleReady = true;
    int closingTarget = kToGate;
    float rel = 0.f;

    // The whale's home point, where its patrol starts and its jump ends.
    engine::Vec2 whaleHome() const;

private:
    // Leaving buttons: nothing while frozen; else the main theme, the target, the closing,
    // and only then the touch sound, so that it outlives afterClosing's stop of all effects.
    void leave(int target);
    void startWhalePatrol();
    void tapStarShip();
    // Shows the dialog the usage count and the review and share flags call for, or opens.
    void chooseDialog(int usage);
    // The back key's way while no exit ad shows: the exit ad or the exit confirmation.
    void exitPath();
    // Back from the exit ad: the side bar again, and the menu live 0.5 s later.
    void leaveExitAds();
    // `then` 0.5 s after the exit ad came or went, in place of any such call still pending.
    void settleExitAds(std::function<void()> then);
    // A dialog button: `then` 1 opens the rating page, 2 shares the game; `flag`, when
    // given, is stored true.
    void dialogButtonTapped(engine::Ref* sender, engine::LayerColor* dim, const char* label, int then,
                            const char* flag);
    // Gone past the menu's screen area: the star ship's point while it waits.
    static engine::Vec2 starShipAway() { return {-100.f, 150.f}; }
};
