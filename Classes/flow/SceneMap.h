#pragma once
// The topic map: thirteen topic buttons that lead to the lessons.

#include <string>

#include "nodes/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

class SceneMap : public engine::Layer {
public:
    static engine::Scene* scene();

    bool init() override;
    std::string getDescription() const override { return "SceneMap"; }
};
