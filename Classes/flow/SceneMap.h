#pragma once
// The topic map: the child picks one of thirteen topics here, or goes home to the main
// menu. The topic buttons bob up and down for as long as the map lives (through the fade
// out too); the chosen topic is announced by its title voice as the map closes. Every
// entry asks the ad facade for an interstitial, and when the cross-promotion service
// holds ad 1's picture an ad button slides in at the top right.
//
// The topics live in one table in SceneMap.cpp (picture, place, bobbing phase, title
// voice, first lesson scene). A topic whose lesson scene does not exist yet has no scene
// there, and its button is inert: it plays nothing and closes nothing.

#include <array>
#include <string>

#include "base/Ref.h"
#include "scene/Event.h"
#include "scene/Layer.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Node;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class SceneMap : public engine::Layer {
public:
    // Values of closingTarget: 0 the main menu, 1 to 13 the topics in table order.
    static constexpr int kToMenu = 0;
    static constexpr int kTopicCount = 13;

    static engine::Scene* scene();
    // Whether the topic's button leads anywhere yet (its lesson scene exists).
    static bool opensLesson(int target);

    ~SceneMap() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // The Home button.
    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void BulanDalamIslamCallback(engine::Ref* sender);
    virtual void ButtonAngkaArabCallback(engine::Ref* sender);
    virtual void ButtonAsmaulHusnaCallback(engine::Ref* sender);
    virtual void ButtonDzikirCallback(engine::Ref* sender);
    virtual void ButtonHariDalamIslamCallback(engine::Ref* sender);
    virtual void ButtonHurufArabCallback(engine::Ref* sender);
    virtual void ButtonKhulafaurRasyidinCallback(engine::Ref* sender);
    virtual void ButtonMalaikatDanTugasnyaCallback(engine::Ref* sender);
    virtual void ButtonNabidanRasulCallback(engine::Ref* sender);
    virtual void ButtonRukunImanCallback(engine::Ref* sender);
    virtual void ButtonRukunIslamCallback(engine::Ref* sender);
    virtual void ButtonTataCaraShalatCallback(engine::Ref* sender);
    virtual void ButtonTataCaraWudhuCallback(engine::Ref* sender);

    std::string getDescription() const override { return "SceneMap"; }

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    // Offered like on every screen; the map itself never calls it.
    void unfreeze() { frozen = false; }
    // Endless bobbing, 1.2 s each way: down first, and up first.
    void aniButton1(engine::Node* node);
    void aniButton2(engine::Node* node);

    bool frozen = false;
    int closingTarget = kToMenu;
    float rel = 0.f;

    // Plain references into the layer's own tree.
    engine::Sprite* background = nullptr;
    engine::Sprite* title = nullptr;
    engine::MenuItemSprite* buttonHome = nullptr;
    // By closingTarget - 1 (table order), not by creation order.
    std::array<engine::MenuItemSprite*, kTopicCount> topicButtons{};
    // Null unless ad 1's picture was there when the map was built.
    engine::MenuItemSprite* buttonAd = nullptr;
    engine::Menu* buttonMenu = nullptr;

private:
    // A topic button's tap: nothing while frozen or while the topic has no lesson yet.
    void chooseTopic(int target);
    void buildAdButton();
    void adButtonCallback();
};
