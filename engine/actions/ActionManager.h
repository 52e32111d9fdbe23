#pragma once
// Runs the actions of every node. A node's actions are applied in the order they were
// started, so where two write the same property the later one wins each frame.
// Actions added during an update take their first step on the next update; actions
// and targets may be removed from inside any action's step. Removing an action stops
// it; adding one that is already running restarts it.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    // During an update, removed actions leave an empty slot (null) so that indexes stay
    // valid for the pass; emptied slots and targets are swept at its end.
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;
        std::size_t live = 0;  // non-null slots
        bool paused = false;
        bool swept = false;  // listed for the end-of-update sweep
    };
    Element* find(const Node* target);
    bool isListed(const Action* action) const;
    const Element* find(const Node* target) const;
    void detach(Element& element, std::size_t index);
    void dropIfEmpty(const Node* target);
    void sweep();

    // Targets in the order they first got an action: frames are deterministic.
    std::vector<Element*> _order;
    std::unordered_map<const Node*, Element*> _byTarget;
    std::vector<Element*> _toSweep;
    bool _updating = false;
};

}  // namespace engine
