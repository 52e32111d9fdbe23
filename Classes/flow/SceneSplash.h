#pragma once
// The first screen of every start: the maker's logo on white with its brand sound, the
// stored application version brought up to date, then the game's texture packs and
// three sounds preloaded in small timed steps behind a progress bar, and a fade to the
// brand intro. It listens to no input; everything is one timed sequence.

#include <string>

#include "scene/Layer.h"

namespace engine {
class Label;
class ProgressTimer;
class Scene;
class Sprite;
}  // namespace engine

class SceneSplash : public engine::Layer {
public:
    // The pictures are plain files in this folder, not pack frames: no pack is loaded yet.
    static constexpr const char* kPictureFolder = "splash/hd_gfx/";
    static constexpr const char* kFont = "splash/fonts/glenbold.ttf";
    static constexpr const char* kBrandSound = "splash/sfx/razuroverez";
    static constexpr int kTexturePacks = 13;

    static engine::Scene* scene();

    ~SceneSplash() override;
    // Offered for a per-frame start of the preload; nothing schedules it.
    void update(float dt) override;
    bool init() override;

    void playRazurOverez();
    // The sixteen preload steps, 10 ms apart, each advancing the bar.
    void loadAsset();
    void finish();

    std::string getDescription() const override { return "SceneSplash"; }

    // Any of them is null when its picture or font is missing.
    engine::Sprite* loadingBarPanel = nullptr;
    engine::ProgressTimer* loadingBar = nullptr;
    engine::Label* labelStatus = nullptr;
};
