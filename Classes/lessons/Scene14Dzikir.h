#pragma once
// The remembrance after prayer on three pages, the first and only scene of its topic:
// it always opens at the first passage, whose recitation follows after a second.

#include <string>

#include "lessons/LessonPageScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Scene14Dzikir : public LessonPageScene {
public:
    enum Target { kToMap = 0 };
    static constexpr int kPages = 3;

    static engine::Scene* scene();

    bool init() override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonNextCallback(engine::Ref* sender);
    virtual void ButtonPreviousCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene14Dzikir"; }

    // The first passage's recitation, 1 s after the opening.
    void sDzikir();
};
