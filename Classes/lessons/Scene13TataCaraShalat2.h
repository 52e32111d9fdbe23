#pragma once
// The twelve movements of prayer, one per page, with no Mode: a narration opens them and
// the first movement's voice follows 2 s later, whatever page the child has moved to.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene13TataCaraShalat2 : public LessonPageScene {
public:
    enum Target { kToMenu = 0 };
    static constexpr int kPages = 12;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene13TataCaraShalat2"; }

    // The first movement's voice, 2 s after the opening.
    void sGerakan();
};
