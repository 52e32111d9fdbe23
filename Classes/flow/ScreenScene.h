#pragma once
// The entry every screen class offers: a new scene holding a new layer of the class,
// under tag 1. A layer that cannot be made or initialised is left out, and the empty
// scene is returned all the same.
//
// And the rule every screen's input keeps: one input, one action. A touch handler that
// is about to act on a hit (bounce, judge, speak) asks claimInput() first; the buttons
// ask it themselves (MenuItem::activate). So of two inputs in one frame only the first
// that acts does, and the screen freezes at that hit, before the next input is handled.

#include <new>

#include "base/Services.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"

class ScreenScene {
public:
    static constexpr int kLayerTag = 1;

    // False when another input of this frame has already acted; else the frame is this
    // input's.
    static bool claimInput() {
        engine::EventDispatcher* dispatcher = engine::Services::get().getEventDispatcher();
        return !dispatcher || dispatcher->claimInputFrame();
    }
    // Whether claimInput() would succeed, claiming nothing: for what a touch does on the way
    // to its action (dropping a pending sound), which a frame already taken must not see.
    static bool inputFrameFree() {
        engine::EventDispatcher* dispatcher = engine::Services::get().getEventDispatcher();
        return !dispatcher || dispatcher->isInputFrameFree();
    }

    template <class Screen>
    static engine::Scene* create(bool tagged = true) {
        engine::Scene* scene = engine::Scene::create();
        auto* layer = new (std::nothrow) Screen();
        if (!layer) return scene;
        if (!layer->init()) {
            layer->release();
            return scene;
        }
        layer->autorelease();
        if (tagged)
            scene->addChild(layer, 0, kLayerTag);
        else
            scene->addChild(layer);
        return scene;
    }
};
