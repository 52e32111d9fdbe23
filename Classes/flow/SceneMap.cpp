#include "flow/SceneMap.h"

#include "flow/ScreenScene.h"
#include "nodes/Scene.h"

using namespace engine;

Scene* SceneMap::scene() { return ScreenScene::create<SceneMap>(); }

bool SceneMap::init() { return Layer::init(); }
