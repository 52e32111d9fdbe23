#pragma once
// The pillars of Islam, all five in a row: the first scene of topic 1. A voice asks
// which pillar the child wants to hear about; a tapped pillar opens the pages at it.

#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene1RukunIslam1 : public LessonExploreScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene1RukunIslam1"; }

    // The question voice, 1.83 s after the opening.
    void sQuest();
};
