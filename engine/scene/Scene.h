#pragma once
#include "scene/Node.h"

namespace engine {

// The root of a screen's tree; its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    std::string getDescription() const override { return "Scene"; }
};

}  // namespace engine
