#pragma once
// The Arabic letters one per page. The page opens silent: the letter's sound was started
// by the scene that opened it.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene4HurufArab2 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToExplore = 1 };
    static constexpr int kPages = 28;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene4HurufArab2"; }
};
