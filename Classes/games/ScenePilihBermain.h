#pragma once
// The game chooser: six quiz buttons in two rows slide in from opposite sides; a tap on
// one announces the game and fades to its quiz. Home and the back key lead back to the
// main menu. When the cross-promotion service holds ad 1's picture, an ad button slides
// in at the top right and opens the ad's link.

#include <array>
#include <string>

#include "base/Ref.h"
#include "scene/Event.h"
#include "scene/Layer.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class ScenePilihBermain : public engine::Layer {
public:
    // Values of closingTarget: 0 the main menu, 1 to 6 the games.
    static constexpr int kToMenu = 0;
    static constexpr int kGameCount = 6;

    static engine::Scene* scene();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // Home and the back key.
    virtual void ButtonBackCallback(engine::Ref* sender);
    // Bound to all six game buttons; the sender tells which game.
    void ButtonGameCallback(engine::Ref* sender);

    std::string getDescription() const override { return "ScenePilihBermain"; }

    void playOpening();
    void afterOpening() { frozen = false; }
    void playClosing();
    void afterClosing();
    void unfreeze() { frozen = false; }

    // Plain references into the layer's own tree.
    engine::Menu* buttonMenu = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* title = nullptr;
    engine::MenuItemSprite* homeButton = nullptr;
    // Null unless ad 1's picture was there when the chooser was built.
    engine::MenuItemSprite* adButton = nullptr;
    // Game k at index k - 1.
    std::array<engine::MenuItemSprite*, kGameCount> gameButtons{};
    bool frozen = false;
    int closingTarget = kToMenu;
    float rel = 0.f;

private:
    void buildAdButton();
    void adButtonCallback();
};
