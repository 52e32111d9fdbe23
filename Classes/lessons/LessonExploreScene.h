#pragma once
// The explore kind: all items of a topic on one panel. A tapped item bounces and the
// topic's page scene slides in at that item's page; Mode opens it at page 1.

#include <vector>

#include "lessons/LessonScene.h"

class LessonExploreScene : public LessonScene {
public:
    // The closing target of a tapped item: the topic's page scene.
    static constexpr int kItemTarget = 1;

    struct Content {
        Lesson lesson;
        // In item order, which is also the order they are tested in; item k is page k.
        std::vector<Picture> items;
        // Item numbers in the order they are added, where that differs from item order.
        std::vector<int> addOrder = {};
        // Scale steps of the bounce, 0.15 s each; the last is the item's own scale.
        std::vector<float> pulse = {0.8f, 1.2f, 0.8f, 1.2f, 1.f};
    };

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void playOpening();
    // The bounce of a tapped item, then the closing.
    void aniTouch(engine::Node* node);

    engine::Sprite* panel = nullptr;
    std::vector<engine::Sprite*> itemSprites;

protected:
    bool build(const Content& content, const std::vector<Binding>& bindings, Hooks hooks = {});

private:
    const Content* _content = nullptr;
};
