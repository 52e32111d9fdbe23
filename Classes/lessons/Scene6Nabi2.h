#pragma once
// The prophets and messengers one per page. The page opens silent: the prophet's name was
// spoken by the scene that opened it.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene6Nabi2 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToExplore = 1 };
    static constexpr int kPages = 25;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene6Nabi2"; }
};
