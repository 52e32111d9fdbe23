#pragma once
// The angels one per page, each spoken with its own voice as it opens and as it comes
// to the centre.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene3MalaikatdanTugasnya2 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToExplore = 1 };
    static constexpr int kPages = 10;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene3MalaikatdanTugasnya2"; }
};
