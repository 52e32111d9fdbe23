#pragma once
// For engine tests that need the frame loop but no assets: a fresh director running an
// empty scene that has had its first frame (so the scene is entered).

#include <gtest/gtest.h>

#include "app/Director.h"
#include "scene/Scene.h"

namespace testsupport {

constexpr float kFrameSeconds = 1.f / 60.f;

// The running scene, after one frame.
inline engine::Scene* runEmptyScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    engine::Director::getInstance()->mainLoop(kFrameSeconds);
    return scene;
}

// A running scene with one plain node in it; frames are counted from the set-up on.
class RunningSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::destroyInstance();
        scene = runEmptyScene();
        node = engine::Node::create();
        scene->addChild(node);
    }
    void TearDown() override { engine::Director::destroyInstance(); }

    void frame(float dt = kFrameSeconds) {
        ++frameNo;
        engine::Director::getInstance()->mainLoop(dt);
    }
    void frames(int n, float dt = kFrameSeconds) {
        for (int i = 0; i < n; ++i) frame(dt);
    }

    engine::Scene* scene = nullptr;
    engine::Node* node = nullptr;
    int frameNo = 0;
};

}  // namespace testsupport
