#pragma once
// The brand intro, second screen of every start: counts the start in "USAGE", opens two
// banks of cloud, bursts the game's title in with two particle systems, and fades to
// the main menu 7.25 s after it was built. It listens to no input.

#include <string>

#include "scene/Layer.h"

namespace engine {
class Scene;
}

class SceneLoadingNew : public engine::Layer {
public:
    static engine::Scene* scene();

    ~SceneLoadingNew() override;
    bool init() override;

    std::string getDescription() const override { return "SceneLoadingNew"; }
};
