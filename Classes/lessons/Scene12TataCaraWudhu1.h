#pragma once
// The intention of ablution on one page: its reading as the page opens, the prayer before
// ablution 1.75 s later, both again when the header is tapped.

#include <string>

#include "lessons/LessonSingleScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene12TataCaraWudhu1 : public LessonSingleScene {
public:
    enum Target { kToMenu = 0 };

    static engine::Scene* scene();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    virtual void ButtonBackCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene12TataCaraWudhu1"; }

    // The header's bounce, with the reading started again.
    void aniTouch(engine::Node* node);
    // The prayer before ablution, over whatever still plays.
    void sNiat();
};
