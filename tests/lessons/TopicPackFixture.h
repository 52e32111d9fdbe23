#pragma once
// A lesson fixture with one topic's own pictures in a second pack and its sounds, on
// top of the backdrop, panel and buttons of the shared lesson fixture.

#include <string>
#include <vector>

#include "core/RuvelRes.h"
#include "lessons/LessonFixture.h"
#include "scene/EventDispatcher.h"

namespace lessontest {

struct TopicPack {
    std::vector<testsupport::FixtureFrame> frames;
    std::vector<std::string> sounds;  // as the game names them, "sfx/ah1"
};

// "<prefix><n><suffix>" for n = 1..count.
inline std::vector<std::string> numbered(const std::string& prefix, int count, const std::string& suffix = "") {
    std::vector<std::string> out;
    for (int n = 1; n <= count; ++n) out.push_back(prefix + std::to_string(n) + suffix);
    return out;
}

class TopicFixture : public LessonFixture {
protected:
    TopicFixture(float width, const TopicPack& pack) : LessonFixture(width) {
        h->addPack("Topic", pack.frames);
        RuvelRes::loadTexturePack("Topic");
        for (const std::string& s : pack.sounds) h->addSound(s);
    }

    // A finger down at `p`, a frame, and up again, as one touch of its own id.
    void tapWith(int id, const engine::Vec2& p) {
        auto* d = engine::Director::getInstance()->getEventDispatcher();
        d->dispatchTouchBegan(id, p);
        h->frames(1);
        d->dispatchTouchEnded(id, p);
    }
};

}  // namespace lessontest
