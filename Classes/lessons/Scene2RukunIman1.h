#pragma once
// The pillars of faith, all six in two rows of three: the first scene of topic 2. A voice
// asks which pillar the child wants to hear about; a tapped pillar opens the pages at it.

#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene2RukunIman1 : public LessonExploreScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene2RukunIman1"; }

    // The question voice, 1.78 s after the opening.
    void sQuest();
};
