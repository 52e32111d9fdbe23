#pragma once
// The ablution topic's menu: the intention, the movements and the prayer after ablution.

#include <string>

#include "lessons/LessonMenuScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene12TataCaraWudhu0 : public LessonMenuScene {
public:
    // Values of closingTarget: the map, then the three scenes of the menu.
    enum Target { kToMap = 0, kToIntention = 1, kToMovements = 2, kToPrayer = 3 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene12TataCaraWudhu0"; }
};
