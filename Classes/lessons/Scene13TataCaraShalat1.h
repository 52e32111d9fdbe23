#pragma once
// The procedure of prayer on one page, read as it opens.

#include <string>

#include "lessons/LessonSingleScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene13TataCaraShalat1 : public LessonSingleScene {
public:
    enum Target { kToMenu = 0 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene13TataCaraShalat1"; }
};
