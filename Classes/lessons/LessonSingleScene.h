#pragma once
// The single kind: one fixed page of pictures with a voice that starts as it opens, and
// Back alone, which returns to the scene that opened it. Taps do nothing unless the
// lesson gives the page a behaviour of its own.

#include <vector>

#include "lessons/LessonScene.h"

class LessonSingleScene : public LessonScene {
public:
    struct Content {
        Lesson lesson;
        std::vector<Picture> pictures;
        Sound openingVoice = {};
    };

    void playOpening();

    engine::Sprite* panel = nullptr;
    // The page's pictures, in table order.
    std::vector<engine::Sprite*> itemSprites;

protected:
    bool build(const Content& content, const std::vector<Binding>& bindings, Hooks hooks = {});

private:
    const Content* _content = nullptr;
};
