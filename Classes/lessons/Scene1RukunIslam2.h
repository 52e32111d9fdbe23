#pragma once
// The pillars of Islam, one per page, each spoken as it comes to the centre. Here
// CustomVar::page always holds the page at the centre. The first page has a second,
// longer explanation that follows its voice unless the child moves on first.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene1RukunIslam2 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToPillars = 1 };
    static constexpr int kPages = 5;

    static engine::Scene* scene();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);
    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene1RukunIslam2"; }

    // The first page's explanation, 3.75 s after its voice started.
    void sRukunAdd();
};
