#pragma once
// The months of the Islamic calendar, all twelve on one panel: the first scene of the
// months topic. A tapped month bounces, the buttons slide away, and the pages slide in
// at that month with its sound.

#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene10BulandalamIslam1 : public LessonExploreScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1 };
    static constexpr int kMonths = 12;
    // The buttons slide out before the next scene comes.
    static constexpr float kClosingDelay = 0.5f;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene10BulandalamIslam1"; }
};
