#pragma once
// The 25 prophets and messengers on one panel, five rows of five: the first scene of topic
// 6. A tapped portrait bounces and opens the pages at it, its name spoken as they slide
// in. A button that stands still opens the five prophets of firm resolve.

#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene6Nabi1 : public LessonExploreScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1, kToFirmResolve = 2 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonUlulAzmiCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene6Nabi1"; }

    // Does not slide with Back and Mode.
    static const ButtonSpec kUlulAzmi;
    engine::MenuItemSprite* buttonUlulAzmi = nullptr;
};
