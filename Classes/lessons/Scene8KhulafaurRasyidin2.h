#pragma once
// The caliphs one per page, the portrait above a text picture; only the portrait takes
// taps. The page opens silent: the caliph's sound was started by the scene that opened
// it.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene8KhulafaurRasyidin2 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToExplore = 1 };
    static constexpr int kPages = 4;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene8KhulafaurRasyidin2"; }
};
