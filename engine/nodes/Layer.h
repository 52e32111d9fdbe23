#pragma once
#include "nodes/Node.h"

namespace engine {

// A full-screen node at (0, 0), placed by its lower-left corner.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    std::string getDescription() const override { return "Layer"; }
};

}  // namespace engine
