/*
 * Chains the cues into one sequence action on the node.
 */
#include "lessons/LessonTimeline.h"

#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Node.h"

using namespace engine;

void runTimeline(Node* node, const std::vector<LessonCue>& cues) {
    if (!node || cues.empty()) return;
    std::vector<FiniteTimeAction*> steps;
    for (const LessonCue& cue : cues) {
        // A cue without a delay adds no wait, and one without a call is a plain pause.
        if (cue.delay > 0.f) steps.push_back(DelayTime::create(cue.delay));
        if (cue.call) steps.push_back(CallFunc::create(cue.call));
    }
    node->runAction(Sequence::create(steps));
}
