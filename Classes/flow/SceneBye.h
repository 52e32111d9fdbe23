#pragma once
// The goodbye: a white screen with the waving goodbye figure, the farewell sound after
// 0.3 s and the end of the application 2 s after the scene starts to run. Nothing the
// child does changes that: the scene stays frozen until the end.

#include <string>

#include "scene/Event.h"
#include "scene/Layer.h"

namespace engine {
class Scene;
class SkeletonNode;
class Touch;
}  // namespace engine

class SceneBye : public engine::Layer {
public:
    static constexpr float kSoundAt = 0.3f;
    static constexpr float kEndAt = 2.f;

    static engine::Scene* scene();

    ~SceneBye() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    std::string getDescription() const override { return "SceneBye"; }

    // Starts both timelines: the sound (playClosing) and the end (afterOpening).
    void playOpening();
    // Ends the application.
    void afterOpening();
    // Plays the farewell sound.
    void playClosing();
    // Offered like on every screen; nothing calls these two.
    void afterClosing();
    void unfreeze() { frozen = false; }

    // Null without its files.
    engine::SkeletonNode* figure = nullptr;
    bool frozen = false;
};
