#pragma once
// The prayer topic's menu: the procedure of prayer and its twelve movements.

#include <string>

#include "lessons/LessonMenuScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene13TataCaraShalat0 : public LessonMenuScene {
public:
    enum Target { kToMap = 0, kToProcedure = 1, kToMovements = 2 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene13TataCaraShalat0"; }
};
