#include "scene/ActionManager.h"

#include <algorithm>

#include "base/Log.h"
#include "scene/Action.h"
#include "scene/Node.h"

namespace engine {

void ActionManager::Slots::push_back(const Slot& slot) {
    if (_size == 0)
        _first = slot;
    else
        _more.push_back(slot);
    ++_size;
}

void ActionManager::Slots::erase(std::size_t index) {
    if (index == 0) {
        if (!_more.empty()) {
            _first = _more.front();
            _more.erase(_more.begin());
        } else {
            _first = Slot{};
        }
    } else {
        _more.erase(_more.begin() + static_cast<std::ptrdiff_t>(index - 1));
    }
    --_size;
}

void ActionManager::Slots::eraseEmpty() {
    for (std::size_t i = _size; i-- > 0;)
        if (!(*this)[i].action) erase(i);
}

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) {
    auto it = _index.find(target);
    return it == _index.end() ? nullptr : &_elements[it->second];
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _index.find(target);
    return it == _index.end() ? nullptr : &_elements[it->second];
}

std::size_t ActionManager::indexOf(const Element& e, const Action* action) {
    for (std::size_t i = 0; i < e.actions.size(); ++i)
        if (e.actions[i].action == action) return i;
    return e.actions.size();
}

bool ActionManager::isListed(const Action* action) const {
    const Element* e = find(action->getOriginalTarget());
    return e && indexOf(*e, action) < e->actions.size();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    RefPtr<Action> hold(action);  // removal below may drop the last other reference
    if (action->getTarget()) {
        // An action runs on one target at a time: running it again restarts it (it takes
        // its first step on the next update). An inner action of a running composite
        // belongs to that composite and cannot be taken over.
        if (!isListed(action)) {
            log::engine("runAction: action is part of a running composite; ignored");
            return;
        }
        removeAction(action);
    }
    Element* e = find(target);
    if (!e) {
        target->retain();  // a node with running actions stays alive until they end
        _index.emplace(target, _elements.size());
        e = &_elements.emplace_back();
        e->target = target;
        e->paused = paused;
    }
    action->retain();
    e->actions.push_back({action, 0.0, {}});
    ++e->live;
    action->startWithTarget(target);
}

double ActionManager::heldElapsed(const Action* action) const {
    if (const Element* e = find(action->getOriginalTarget())) {
        std::size_t index = indexOf(*e, action);
        if (index < e->actions.size() && e->actions[index].span.leaf) return e->actions[index].elapsed;
    }
    return action->_elapsed;
}

void ActionManager::endSpan(Slot& slot) {
    if (!slot.span.leaf) return;
    if (slot.span.leafStateHeld) slot.span.leaf->leaveSpan(slot.span);
    slot.span.leaf = nullptr;
    slot.action->_elapsed = slot.elapsed;
    slot.action->_elapsedHeldBy = nullptr;
}

void ActionManager::detach(Element& e, std::size_t index) {
    endSpan(e.actions[index]);
    Action* a = e.actions[index].action;
    if (_updating) {
        e.actions[index] = Slot{};
        _needsCompaction = true;
    } else {
        e.actions.erase(index);
    }
    --e.live;
    // From here on `e` may move: stopping may add targets.
    // A removed composite must stop its inner actions too, or a nested sequence whose
    // callback stopped everything would run its remaining steps.
    if (a->getTarget()) a->stop();
    a->setTarget(nullptr);
    if (_updating)
        _toRelease.push_back(a);
    else
        a->release();
}

void ActionManager::dropIfEmpty(Element& e) {
    if (e.live != 0 || !e.target) return;
    _needsCompaction = true;
    // While updating, the record stays (and can take new actions) until the pass ends.
    if (_updating) return;
    Node* node = e.target;
    _index.erase(node);
    e.target = nullptr;
    node->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    Element* e = target ? find(target) : nullptr;
    if (!e) return;
    std::size_t index = indexOf(*e, action);
    if (index == e->actions.size()) return;
    detach(*e, index);
    if ((e = find(target))) dropIfEmpty(*e);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Downwards, so removal keeps the lower indexes; what stopping adds is left alone.
    for (std::size_t i = e->actions.size(); i-- > 0;) {
        e = find(target);
        if (!e) return;
        if (i < e->actions.size() && e->actions[i].action) detach(*e, i);
    }
    if ((e = find(target))) dropIfEmpty(*e);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].action && e->actions[i].action->getTag() == tag) {
            detach(*e, i);
            break;
        }
    }
    if ((e = find(target))) dropIfEmpty(*e);
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (const Element& e : _elements)
        if (e.target) targets.push_back(e.target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* e = find(target);
    if (!e) return nullptr;
    for (std::size_t i = 0; i < e->actions.size(); ++i)
        if (Action* a = e->actions[i].action; a && a->getTag() == tag) return a;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = find(target);
    return e ? e->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

namespace {
// Records this far ahead have their node fetched early: stepping reads and writes it.
constexpr std::size_t kPrefetchAhead = 8;
}  // namespace

inline bool ActionManager::stepWithinSpan(Slot& slot, float dt) {
    ActionSpan& span = slot.span;
    if (!span.leaf) return false;
    const double elapsed = slot.elapsed + dt;
    if (!(elapsed >= 0.0 && elapsed < span.until)) return false;
    slot.elapsed = elapsed;
    span.kernel(span, span.leafTime(elapsed));
    return true;
}

void ActionManager::stepThroughTree(std::size_t element, std::size_t index, float dt) {
    // Records are re-read after every call out: a step may add targets, moving them.
    auto slot = [&]() -> Slot& { return _elements[element].actions[index]; };
    Action* a = slot().action;
    endSpan(slot());
    a->step(dt);
    // The step may have removed this action (its slot is empty then).
    if (slot().action != a) return;
    if (!a->isEndless() && a->isDone()) {
        a->stop();
        // stop() may itself have removed the action.
        if (slot().action == a) detach(_elements[element], index);
        return;
    }
    ActionSpan::Levels levels;
    ActionSpan span(levels);
    if (a->describeRun(span) && span.seal()) {
        slot() = {a, a->_elapsed, span};
        a->_elapsedHeldBy = this;
    }
}

void ActionManager::update(float dt) {
    _updating = true;
    // Records and slots stay where they are for the whole pass (removal leaves an empty
    // slot); whatever is added during the pass lies past the counts taken here, so it
    // takes its first step on the next update.
    const std::size_t targets = _elements.size();
    for (std::size_t i = 0; i < targets; ++i) {
        if (i + kPrefetchAhead < targets) {
            const Element& ahead = _elements[i + kPrefetchAhead];
            __builtin_prefetch(ahead.target);
        }
        const std::size_t count = _elements[i].actions.size();
        for (std::size_t k = 0; k < count; ++k) {
            Element& e = _elements[i];
            if (e.paused) break;
            Slot& slot = e.actions[k];
            if (slot.action && !stepWithinSpan(slot, dt)) stepThroughTree(i, k, dt);
        }
    }
    _updating = false;
    if (_needsCompaction) compact();
}

void ActionManager::compact() {
    _needsCompaction = false;
    std::vector<Node*> dropped;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        Element& e = _elements[i];
        if (e.target && e.live == 0) {
            _index.erase(e.target);
            dropped.push_back(e.target);
            e.target = nullptr;
        }
        if (!e.target) continue;
        e.actions.eraseEmpty();
        if (kept != i) {
            _elements[kept] = std::move(e);
            _index[_elements[kept].target] = kept;
        }
        ++kept;
    }
    _elements.resize(kept);
    // Last, with the records in order: releasing may destroy nodes and actions whose
    // destructors call back in.
    std::vector<Action*> released;
    released.swap(_toRelease);
    for (Action* a : released) a->release();
    for (Node* node : dropped) node->release();
}

}  // namespace engine
