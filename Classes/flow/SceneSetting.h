#pragma once
// The parents' settings page, reached only through the parental gate: over the island
// backdrop a panel with five link buttons (rate, the maker's other apps, mail, the
// maker's two social pages), the application's version in its corner, and Home back to
// the main menu. The links leave the page as it is; it stores nothing.

#include <string>

#include "base/Ref.h"
#include "flow/IslandBackdrop.h"
#include "scene/Event.h"
#include "scene/Layer.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class SceneSetting : public engine::Layer {
public:
    static engine::Scene* scene();

    ~SceneSetting() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    virtual void ButtonHomeCallback(engine::Ref* sender);
    virtual void ButtonRateCallback(engine::Ref* sender);
    virtual void ButtonMoreCallback(engine::Ref* sender);
    virtual void ButtonMailCallback(engine::Ref* sender);
    virtual void ButtonFacebookCallback(engine::Ref* sender);
    virtual void ButtonTwitterCallback(engine::Ref* sender);

    std::string getDescription() const override { return "SceneSetting"; }

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze() { frozen = false; }

    // Plain references into the layer's own tree.
    engine::Menu* buttonMenu = nullptr;
    // Made and kept hidden.
    engine::Sprite* musicOn = nullptr;
    engine::Sprite* musicOff = nullptr;
    IslandBackdrop backdrop;
    engine::Sprite* panel = nullptr;
    engine::MenuItemSprite* buttonHome = nullptr;
    engine::MenuItemSprite* buttonRate = nullptr;
    engine::MenuItemSprite* buttonMore = nullptr;
    engine::MenuItemSprite* buttonMail = nullptr;
    engine::MenuItemSprite* buttonFacebook = nullptr;
    engine::MenuItemSprite* buttonTwitter = nullptr;
    engine::Label* versionLabel = nullptr;

    bool frozen = false;
    int closingTarget = 0;
    float rel = 0.f;

private:
    // A link button's tap: the touch sound, then `action`; nothing while frozen.
    void link(void (*action)());
};
