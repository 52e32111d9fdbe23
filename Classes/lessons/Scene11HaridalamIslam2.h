#pragma once
// The days one per page, in the order of the panel scene's items, opening at the day it
// handed on. Back and Mode are silent: the touch sound comes as the panel scene slides in.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene11HaridalamIslam2 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToDays = 1 };
    static constexpr int kPages = 7;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene11HaridalamIslam2"; }
};
