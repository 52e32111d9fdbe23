#pragma once
// The cross-promotion exit ad: a dimmed screen, a panel dropping in from above with the
// picture of the exit ad of the voice language, and four buttons: the picture itself and
// "install" open the ad's click link, the caller's close button hands control back, and
// "exit" leaves for the goodbye scene. Built on any layer under the name "LAYER_EXIT";
// when it is taken away the layer is renamed "LAYER_USED" so that nothing finds it again
// while it slides off, and then it removes itself.

#include <string>

#include "ui/MenuItem.h"

namespace engine {
class Layer;
class Sprite;
}  // namespace engine

class ExitAdsPanel {
public:
    static constexpr const char* kLayerName = "LAYER_EXIT";
    static constexpr const char* kUsedLayerName = "LAYER_USED";
    static constexpr const char* kMenuName = "MENU";
    static constexpr const char* kCloseName = "CLOSE";
    static constexpr const char* kExitPicture = "internal/ButtonExit.png";
    static constexpr const char* kInstallPicture = "internal/ButtonInstall.png";
    static constexpr int kDimmerTag = 5;
    static constexpr float kPanelWidth = 723.f;
    static constexpr float kPanelHeight = 547.f;

    // The ad of the voice language: 5 for Indonesian, 6 for English.
    static int adId();

    // False, with nothing built, when the ad's picture cannot be shown.
    static bool show(engine::Layer* layer, const engine::MenuItem::Callback& close, engine::Sprite* panel,
                     const std::string& closePicture);
    // Fires the close button, then slides the ad away; nothing when the layer shows none.
    static void hide(engine::Layer* layer);
};
