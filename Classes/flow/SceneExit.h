#pragma once
// The exit confirmation: over the island backdrop, the game's title and a dialog asking
// whether the child really wants to leave. Back returns to the main menu, Later leaves
// for the goodbye scene with the music stopped, and Review opens the store's rating page
// and keeps the question open. The back key acts as Back.

#include <string>

#include "base/Ref.h"
#include "flow/IslandBackdrop.h"
#include "scene/Event.h"
#include "scene/Layer.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class SceneExit : public engine::Layer {
public:
    // Values of closingTarget: where afterClosing leads.
    enum Target { kToMenu = 0, kToBye = 1 };

    static engine::Scene* scene();

    ~SceneExit() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonNantiSajaCallback(engine::Ref* sender);
    virtual void ButtonReviewCallback(engine::Ref* sender);

    std::string getDescription() const override { return "SceneExit"; }

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    // Offered like on every screen; nothing here calls it.
    void unfreeze() { frozen = false; }

    // Plain references into the layer's own tree.
    engine::Menu* buttonMenu = nullptr;
    IslandBackdrop backdrop;
    engine::Sprite* panelTitle = nullptr;
    engine::Sprite* panelDialog = nullptr;
    engine::Sprite* rays = nullptr;
    engine::Sprite* sun = nullptr;
    engine::Sprite* question = nullptr;
    engine::Sprite* title = nullptr;
    engine::MenuItemSprite* buttonBack = nullptr;
    engine::MenuItemSprite* buttonNantiSaja = nullptr;
    engine::MenuItemSprite* buttonReview = nullptr;

    bool frozen = false;
    int closingTarget = kToMenu;
    float rel = 0.f;

    // Where Back rests, and where it slides in from and out to.
    engine::Vec2 backHome() const { return {2.f * rel + 975.f, 720.f}; }
    engine::Vec2 backAway() const { return {2.f * rel + 1175.f, 720.f}; }

private:
    // Leaving buttons: nothing while frozen; else the target, the closing, and only then
    // the touch sound, so that it outlives afterClosing's stop of all effects.
    void leave(int target);
};
