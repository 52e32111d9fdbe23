#pragma once
// The star result laid over a finished quiz. It dims the quiz, adds the game's stars to
// the stored experience points at once, lights the earned stars one after another (each
// with a sound and a firework), flies them into the experience panel, which counts up,
// and lets the mascot cheer and speak by the star count. Home (the game chooser) and
// Replay (a new game of the same category) pop up once the stars are home.
//
// All touches stop here, so nothing reaches the quiz below; the back key's release is
// Replay.

#include <string>
#include <vector>

#include "base/Ref.h"
#include "scene/Event.h"
#include "scene/Layer.h"
// Complete for the retained stars.
#include "sprites/Sprite.h"

namespace engine {
class Label;
class LayerColor;
class Menu;
class MenuItemSprite;
class ParticleSystem;
class Scene;
class SkeletonNode;
class Touch;
}  // namespace engine

class DialogResultBintang : public engine::Layer {
public:
    enum Target { kToChooser = 0, kToReplay = 1 };
    static constexpr int kStarCount = 3;
    // The white of a lit star and the grey of an unlit one.
    static const engine::Color3B kGrey;

    // A dialog in a scene of its own; the quiz adds the layer itself instead.
    static engine::Scene* scene();
    // The mascot's animation and voice for s stars; `draw` picks among the three-star ones.
    struct Cheer {
        const char* animation;
        const char* voice;
    };
    static Cheer cheerFor(int stars, int draw);
    // The firework of a lit star, set up as the star's burst, at `at`.
    static engine::ParticleSystem* createFirework(const engine::Vec2& at);

    ~DialogResultBintang() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    void ButtonHomeCallback(engine::Ref* sender);
    void ButtonReplayCallback(engine::Ref* sender);

    std::string getDescription() const override { return "DialogResultBintang"; }

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void onfreeze() { frozen = true; }
    void unfreeze() { frozen = false; }

    int closingTarget = kToChooser;
    bool frozen = false;
    // Plain references into the layer's own tree, but for the stars, which it retains.
    engine::Menu* buttonMenu = nullptr;
    engine::LayerColor* dim = nullptr;
    // Its tag is the experience value it shows.
    engine::Sprite* xpPanel = nullptr;
    std::vector<engine::RefPtr<engine::Sprite>> starSprites;
    engine::MenuItemSprite* homeButton = nullptr;
    engine::MenuItemSprite* replayButton = nullptr;
    engine::Label* xpLabel = nullptr;
    // Null without its files.
    engine::SkeletonNode* mascot = nullptr;
    // The star count of the game, 0 to 3.
    int stars = 0;

private:
    void lightStar(int i, float d);
    void starArrived();
};
