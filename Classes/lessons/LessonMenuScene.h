#pragma once
// The menu kind: a topic menu of a few pictures, each opening one scene of the topic.
// A tapped picture k bounces and the scene closes with closingTarget k; the lesson's
// ways out name the scene of each k. Only Back besides.

#include <vector>

#include "lessons/LessonScene.h"

class LessonMenuScene : public LessonScene {
public:
    struct Content {
        Lesson lesson;
        // Picture k (1-based) leads to the way out with target k.
        std::vector<Picture> items;
        std::vector<float> pulse = {0.8f, 1.2f, 0.8f, 1.2f, 1.f};
    };

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void playOpening();
    // The touch sound and the bounce of a tapped picture, then the closing.
    void aniTouch(engine::Node* node);

    engine::Sprite* panel = nullptr;
    std::vector<engine::Sprite*> itemSprites;

protected:
    bool build(const Content& content, const std::vector<Binding>& bindings, Hooks hooks = {});

private:
    const Content* _content = nullptr;
};
