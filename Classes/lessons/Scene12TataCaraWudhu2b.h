#pragma once
// The movements of ablution, one per page; the text panel is the page's touch area and
// bounces with its text.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene12TataCaraWudhu2b : public LessonPageScene {
public:
    enum Target { kToMovements = 1 };
    static constexpr int kPages = 10;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene12TataCaraWudhu2b"; }
};
