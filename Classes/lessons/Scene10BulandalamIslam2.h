#pragma once
// The months one per page, opening at the month the panel scene handed on. Its Back and
// Mode stand still: they are in place from the start and stay there as it closes.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene10BulandalamIslam2 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToMonths = 1 };
    static constexpr int kPages = 12;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene10BulandalamIslam2"; }
};
