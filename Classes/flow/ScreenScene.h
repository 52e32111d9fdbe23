#pragma once
// The entry every screen class offers: a new scene holding a new layer of the class,
// under tag 1. A layer that cannot be made or initialised is left out, and the empty
// scene is returned all the same.

#include <new>

#include "scene/Scene.h"

class ScreenScene {
public:
    static constexpr int kLayerTag = 1;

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
