#pragma once
// The Arabic numerals one per page, each 12 above its panel's centre. The page opens
// silent: the numeral's sound was started by the scene that opened it.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene5AngkaArab2 : public LessonPageScene {
public:
    // Values of closingTarget.
    enum Target { kToExplore = 1 };
    static constexpr int kPages = 20;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene5AngkaArab2"; }
};
