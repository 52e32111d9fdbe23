#pragma once
// Runs the actions of every node. A node's actions are applied in the order they were
// started, so where two write the same property the later one wins each frame.
// Actions added during an update take their first step on the next update; actions
// and targets may be removed from inside any action's step. Removing an action stops
// it; adding one that is already running restarts it.
//
// Stepping a busy scene walks one contiguous array: a target's record holds its first
// action inline, and a run between two of its boundaries is stepped straight through
// its current leaf (see ActionSpan) instead of down the whole tree.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "scene/Action.h"

namespace engine {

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
    // The current elapsed time of a run that this manager steps through its span.
    double heldElapsed(const Action* action) const;

private:
    struct Slot {
        Action* action = nullptr;  // retained; null once removed during an update
        double elapsed = 0.0;      // the run's elapsed time while in its span
        // Set after a step that left the run between two boundaries; until the next one
        // the manager steps the span's leaf directly.
        ActionSpan span;
    };
    // A target's slots; the first inline, as most nodes run one action at a time.
    class Slots {
    public:
        std::size_t size() const { return _size; }
        Slot& operator[](std::size_t i) { return i == 0 ? _first : _more[i - 1]; }
        const Slot& operator[](std::size_t i) const { return i == 0 ? _first : _more[i - 1]; }
        void push_back(const Slot& slot);
        void erase(std::size_t index);
        void eraseEmpty();  // drops the slots whose action is null, keeping the order

    private:
        Slot _first;
        std::vector<Slot> _more;
        std::size_t _size = 0;
    };
    struct Element {
        Node* target = nullptr;  // retained; null once dropped (compacted after the pass)
        Slots actions;
        std::size_t live = 0;  // non-null slots
        bool paused = false;
    };

    Element* find(const Node* target);
    const Element* find(const Node* target) const;
    bool isListed(const Action* action) const;
    static std::size_t indexOf(const Element& element, const Action* action);
    void detach(Element& element, std::size_t index);
    // Hands the run's elapsed time back to its action when the span ends.
    static void endSpan(Slot& slot);
    void dropIfEmpty(Element& element);
    // Steps through the slot's span when the step stays within it; false otherwise.
    static bool stepWithinSpan(Slot& slot, float dt);
    void stepThroughTree(std::size_t element, std::size_t slot, float dt);
    void compact();

    // Targets in the order they first got an action: frames are deterministic. Records
    // are found by index, as adding a target may move them.
    std::vector<Element> _elements;
    std::unordered_map<const Node*, std::size_t> _index;
    // Emptied slots and dropped targets wait for the end of the pass (or of the current
    // call) to be compacted away, so indexes stay valid while stepping.
    bool _needsCompaction = false;
    // Actions removed during an update keep the manager's reference until its end, so
    // no step runs on a destroyed action and the pass needs no reference counting.
    std::vector<Action*> _toRelease;
    bool _updating = false;
};

}  // namespace engine
