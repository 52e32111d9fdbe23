#pragma once
// The 99 names of God, one per page: the first scene of its topic. It always opens at
// name 1, whose sound follows a moment later; Mode shows all the names as a list.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene9AsmaulHusna1 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToList = 1 };
    static constexpr int kPages = 99;
    // From the opening to the sound of the page then at the centre.
    static constexpr float kFirstSoundDelay = 2.3f;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene9AsmaulHusna1"; }
};
