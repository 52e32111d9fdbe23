#pragma once
// The ten angels on one panel, in rows of four, four and two: the first scene of topic 3.
// A tapped angel bounces and opens the pages at it; this scene speaks nothing itself.

#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene3MalaikatdanTugasnya1 : public LessonExploreScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene3MalaikatdanTugasnya1"; }
};
