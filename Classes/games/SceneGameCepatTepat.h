#pragma once
// The timed picture quiz of one category (kategori, chosen in the game chooser). For
// 119 ticking seconds it asks one question after another: three item pictures, one of
// them the answer, put by a voice (and, for the angels, by a duty text). A right answer
// scores 10 and brings the next question, a wrong one costs 2 (never below 0) and keeps
// it. When the time is up the result is written and the star dialog laid over the quiz.
//
// Back and the back key leave for the chooser at any time, without the freeze test,
// until the star dialog is there; from then on the dialog owns the back key.

#include <array>
#include <string>
#include <vector>

#include "base/Ref.h"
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

class DialogResultBintang;

class SceneGameCepatTepat : public engine::Layer {
public:
    // 1 to 6; written by the chooser before it opens the quiz, kept for Replay.
    static int kategori;
    static constexpr int kGameSeconds = 119;
    // The last ticks that sound: from 8 seconds left down to 0.
    static constexpr int kTickFrom = 8;
    static constexpr int kDialogZ = 100;

    static engine::Scene* scene();
    // 0 for 0 points, 1 up to 39, 2 up to 99, 3 from 100.
    static int starsFor(int score);

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    virtual void ButtonSoundCallback(engine::Ref* sender);
    virtual void ButtonBackCallback(engine::Ref* sender);

    std::string getDescription() const override { return "SceneGameCepatTepat"; }

    void playOpening();
    void afterOpening() {}
    void sQuest() {}
    void gameStart();
    void generateSoal();
    void playQuest();
    void playSoal();
    void showChoice();
    void showBenar(int choice);
    void showSalah(int choice);
    void updateTimer(float dt);
    void unfreeze() { frozen = false; }
    void bReplay();
    void playClosing() {}
    void afterClosing();

    // Plain references into the layer's own tree.
    engine::Menu* buttonMenu = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* timePanel = nullptr;
    engine::Sprite* scorePanel = nullptr;
    engine::Sprite* questionPanel = nullptr;
    std::array<engine::Sprite*, 3> choiceSprites{};
    engine::MenuItemSprite* repeatButton = nullptr;
    engine::MenuItemSprite* backButton = nullptr;
    bool frozen = false;
    bool timeUp = false;
    int closingTarget = 0;
    std::array<engine::Vec2, 3> choicePositions{};
    std::vector<std::string> itemPictures;
    std::vector<std::string> itemSounds;
    std::vector<std::string> dutyTexts;
    int timeLeft = kGameSeconds;
    int score = 0;
    int answer = 0;
    std::array<int, 3> choiceItems{};
    engine::Label* timeLabel = nullptr;
    engine::Label* scoreLabel = nullptr;
    engine::Label* dutyLabel = nullptr;

    // Set once the quiz has asked for the chooser: it leaves only once.
    bool leaving = false;
    // The star dialog, once added; it owns the back key from then on.
    DialogResultBintang* dialog = nullptr;
    // The category this quiz plays, read once at set-up.
    int category = 1;

private:
    void popChoice(int choice);
    void showDialog();
    void stopQuestionNodes();
    std::string choicePicture(int item) const;
};
