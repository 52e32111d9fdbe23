#pragma once
// A fixed schedule of calls run as one sequence on one node: each cue waits its delay
// after the one before it. The schedule follows the clock alone, never the length of a
// sound, and stopping the node's actions drops every cue not yet reached.

#include <functional>
#include <vector>

namespace engine {
class Node;
}  // namespace engine

struct LessonCue {
    float delay;  // seconds after the previous cue (the first: after the start)
    std::function<void()> call;
};

// Starts the cues on `node`; nothing when there are none.
void runTimeline(engine::Node* node, const std::vector<LessonCue>& cues);
