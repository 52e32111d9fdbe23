#pragma once
// The four rightly guided caliphs, their portraits in one column: the first scene of topic
// 7. A tapped portrait bounces and opens the pages at it; the caliph's sound starts as
// they slide in.

#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene8KhulafaurRasyidin1 : public LessonExploreScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene8KhulafaurRasyidin1"; }
};
