#pragma once
// The five prophets of firm resolve, reached from the prophets' panel. A fixed narration
// of three voices, then the five prophets pop in one after another, each speaking as it
// completes; 2.5 s after the last, taps are answered: the text repeats the first voice,
// a prophet its own, and the tapped picture bounces about the scale it has.

#include <array>
#include <string>

#include "lessons/LessonSingleScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene7NabiUlulAzmi : public LessonSingleScene {
public:
    // Values of closingTarget.
    enum Target { kToProphets = 0 };
    static constexpr int kProphets = 5;
    // The numbers of the five among the 25 prophets, in position order.
    static constexpr std::array<int, kProphets> kProphetNumbers = {3, 6, 14, 24, 25};
    static constexpr float kProphetScale = 0.25f;

    static engine::Scene* scene();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    virtual void ButtonBackCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene7NabiUlulAzmi"; }

    // The narration after the opening voice, and the start of the pop-ins.
    void sQuest1();
    void sQuest2();
    void sQuest3();
    // A pop-in has ended: the next prophet's voice, in position order.
    void sNabi();
    void questFinish();
    // The bounce about the node's scale at the moment of the tap, then unfreeze.
    void aniTouch(engine::Node* node);

    engine::Sprite* text = nullptr;
    std::array<engine::Sprite*, kProphets> prophetSprites{};
    bool questFinished = false;
    int prophetCount = 0;

private:
    void speakProphet(int position);
};
