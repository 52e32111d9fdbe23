#pragma once
// The older brand intro: a still island scene with a swimming whale, the game's title
// growing in, and the main menu 4 s later. Kept and built, though no screen opens it.

#include <string>

#include "scene/Layer.h"

namespace engine {
class Menu;
class Scene;
class Sprite;
}  // namespace engine

class SceneLoading : public engine::Layer {
public:
    static engine::Scene* scene();

    ~SceneLoading() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze();

    std::string getDescription() const override { return "SceneLoading"; }

    bool frozen = false;
    // 0, the only target: the main menu.
    int closingTarget = 0;
    float rel = 0.f;

    // Null where the picture is missing.
    engine::Sprite* background = nullptr;
    engine::Sprite* cloud = nullptr;
    engine::Sprite* panelTitle = nullptr;
    engine::Sprite* island3 = nullptr;
    engine::Sprite* island2 = nullptr;
    engine::Sprite* island1 = nullptr;
    engine::Sprite* whale = nullptr;
    engine::Sprite* sea[3] = {};
    engine::Sprite* panelDialog = nullptr;
    engine::Sprite* logo = nullptr;
    engine::Sprite* sunRays = nullptr;
    engine::Sprite* sun = nullptr;
    engine::Sprite* title = nullptr;
    // Holds no buttons: this screen has none.
    engine::Menu* buttonMenu = nullptr;
};
