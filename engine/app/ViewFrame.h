#pragma once
// Where the view's design area lands on an output of some pixel size.

#include "scene/Renderer.h"

namespace engine {

class GLView;

// The setup for drawing `view`'s design area on an output of that size: the frame fitted
// uniformly and centred, the view's viewport inside it.
FrameSetup frameSetupFor(const GLView& view, int outputWidth, int outputHeight);

}  // namespace engine
