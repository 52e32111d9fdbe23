#pragma once
// The parental gate between the main menu and the settings page: three Arabic letters
// drawn afresh on every visit, to be tapped in the same order on the five letter
// buttons. Only the exact answer enables Open, which leads to the settings page; Home
// and the back key lead back to the menu. The gate also holds the game's music switch.

#include <array>
#include <string>

#include "base/Ref.h"
#include "flow/IslandBackdrop.h"
#include "scene/Event.h"
#include "scene/Layer.h"

namespace engine {
class Menu;
class MenuItemSprite;
class MenuItemToggle;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class ScenePersetujuan : public engine::Layer {
public:
    // Values of closingTarget.
    enum Target { kToMenu = 0, kToSettings = 1 };
    static constexpr int kLetters = 5;
    static constexpr int kPlaces = 3;

    static engine::Scene* scene();

    ~ScenePersetujuan() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // Home.
    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonUndoCallback(engine::Ref* sender);
    virtual void ButtonOpenCallback(engine::Ref* sender);
    // Alif, Ba, Ta, Tsa and Jim: letter values 1 to 5.
    virtual void ButtonChooseACallback(engine::Ref* sender);
    virtual void ButtonChooseBCallback(engine::Ref* sender);
    virtual void ButtonChooseCCallback(engine::Ref* sender);
    virtual void ButtonChooseDCallback(engine::Ref* sender);
    virtual void ButtonChooseECallback(engine::Ref* sender);
    virtual void ButtonMusikCallback(engine::Ref* sender);

    std::string getDescription() const override { return "ScenePersetujuan"; }

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    // Offered like on every screen; the gate itself never calls it.
    void unfreeze() { frozen = false; }
    // After every change of the answer: Undo's visibility, the letters, Open.
    void cek();

    bool frozen = false;
    // Set by playClosing for good: Home, which does not test `frozen`, acts only before it.
    bool leaving = false;
    int closingTarget = kToMenu;
    float rel = 0.f;
    // Letter values 1 to 5, to be tapped in this order; the first two always differ.
    std::array<int, kPlaces> question{};
    // Tapped so far, -1 where nothing is yet.
    std::array<int, kPlaces> answer{-1, -1, -1};
    int answerCount = 0;
    int lastLetter = -1;

    // Plain references into the layer's own tree.
    IslandBackdrop backdrop;
    engine::Sprite* dialogPanel = nullptr;
    engine::Sprite* gatePanel = nullptr;
    engine::Sprite* title = nullptr;
    std::array<engine::Sprite*, kPlaces> answerSlots{};
    std::array<engine::Sprite*, kPlaces> questionPictures{};
    engine::MenuItemSprite* buttonHome = nullptr;
    engine::MenuItemSprite* buttonUndo = nullptr;
    engine::MenuItemSprite* buttonOpen = nullptr;
    // By letter value - 1.
    std::array<engine::MenuItemSprite*, kLetters> letterButtons{};
    engine::MenuItemToggle* musicToggle = nullptr;
    engine::Menu* buttonMenu = nullptr;

private:
    void drawQuestion();
    // A letter tap: nothing while frozen, and nothing once all three places are filled.
    void chooseLetter(int value);
};
