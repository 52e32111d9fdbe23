#pragma once
// The prayer after ablution on three pages one above the other: the Arabic text, its
// Latin letters and its meaning. Its reading plays as the scene opens and whenever a
// heading is tapped, and the prayer follows 2.5 s after the last of them.

#include <string>

#include "lessons/LessonVerticalPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene12TataCaraWudhu3 : public LessonVerticalPageScene {
public:
    enum Target { kToMenu = 0 };
    static constexpr int kPages = 3;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonUpCallBack(engine::Ref* sender);
    virtual void ButtonDownCallBack(engine::Ref* sender);

    std::string getDescription() const override { return "Scene12TataCaraWudhu3"; }

    // The prayer after ablution, after all other sounds are stopped.
    void sDoa();
};
