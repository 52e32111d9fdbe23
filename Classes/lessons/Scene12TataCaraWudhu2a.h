#pragma once
// The ten movements of ablution in two rows: a tapped one is spoken as the pages of the
// movements open at it.

#include <string>

#include "lessons/LessonExploreScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene12TataCaraWudhu2a : public LessonExploreScene {
public:
    enum Target { kToMenu = 0, kToPages = 1 };

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene12TataCaraWudhu2a"; }
};
