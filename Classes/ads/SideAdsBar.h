#pragma once
// The cross-promotion side bar: a strip with the more-games button on top and one button
// per icon ad of the list below it, built on any layer under the name "LAYER_MORE". It
// shows what the list and the cache folder hold when it is built and is not rebuilt
// later. While some icon ad of the list has no usable picture yet (or the list is empty)
// the strip stays invisible and only the more-games button, its icon and a small badge
// show. Only the buttons inside the window get their picture (a texture within the
// pictures' budget, see PromoPicture). The service keeps no pointer to it: it lives and
// goes with the layer.

#include "base/Types.h"

namespace engine {
class Layer;
}  // namespace engine

class SideAdsBar {
public:
    static constexpr const char* kLayerName = "LAYER_MORE";
    static constexpr float kBarWidth = 130.f;

    // Style 0: a column at the left edge; 1: a row along the top; 2: a row along the bottom.
    static void build(engine::Layer* layer, int z, int style);
    // Shows or hides the layer's side bar; nothing when it has none.
    static void setVisible(engine::Layer* layer, bool visible);
    // The more-games button's tap: silences the effects and stops what runs on the layer
    // before the maker's apps page takes over.
    static void openMore(engine::Layer* layer);
};
