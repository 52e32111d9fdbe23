#pragma once
// The Arabic numerals 1 to 20 on one panel, in four rows of five read from right to left:
// the first scene of topic 5. A tapped numeral bounces and opens the pages at it; its
// sound starts as the pages slide in.

#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene5AngkaArab1 : public LessonExploreScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene5AngkaArab1"; }
};
