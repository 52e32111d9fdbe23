#pragma once
// The days of the week, all seven on one panel: the first scene of the days topic. The
// days are not shown in the order of their numbers: `dayOrder` gives the day of each
// item and of each page of the page scene. A tapped day bounces and the pages slide in
// at it with its sound.

#include <array>
#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene11HaridalamIslam1 : public LessonExploreScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1 };
    static constexpr int kDays = 7;
    // The day shown by item and page k, at k - 1: the week starts on day 7.
    static constexpr std::array<int, kDays> dayOrder = {7, 1, 2, 3, 4, 5, 6};

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene11HaridalamIslam1"; }
};
