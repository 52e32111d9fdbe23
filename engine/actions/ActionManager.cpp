#include "actions/ActionManager.h"

#include <algorithm>

#include "actions/Action.h"
#include "nodes/Node.h"
#include "platform/Log.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

bool ActionManager::isListed(const Action* action) const {
    const Element* e = find(action->getOriginalTarget());
    return e && std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end();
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
        e = new Element();
        e->target = target;
        e->paused = paused;
        target->retain();  // a node with running actions stays alive until they end
        _byTarget.emplace(target, e);
        _order.push_back(e);
    }
    action->retain();
    e->actions.push_back(action);
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::detach(Element& e, std::size_t index) {
    Action* a = e.actions[index];
    if (_updating) {
        e.actions[index] = nullptr;
        if (!e.swept) {
            e.swept = true;
            _toSweep.push_back(&e);
        }
    } else {
        e.actions.erase(e.actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    --e.live;
    // A removed composite must stop its inner actions too, or a nested sequence whose
    // callback stopped everything would run its remaining steps.
    if (a->getTarget()) a->stop();
    a->setTarget(nullptr);
    a->release();
}

void ActionManager::dropIfEmpty(const Node* target) {
    // While updating, empty elements are swept at the end of the pass instead.
    if (_updating) return;
    Element* e = find(target);
    if (!e || e->live != 0) return;
    _byTarget.erase(target);
    _order.erase(std::find(_order.begin(), _order.end(), e));
    Node* node = e->target;
    delete e;
    node->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    Element* e = target ? find(target) : nullptr;
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    detach(*e, static_cast<std::size_t>(it - e->actions.begin()));
    dropIfEmpty(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (std::size_t i = e->actions.size(); i-- > 0;)
        if (i < e->actions.size() && e->actions[i]) detach(*e, i);
    dropIfEmpty(target);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            detach(*e, i);
            break;
        }
    }
    dropIfEmpty(target);
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (Element* e : _order) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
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

void ActionManager::update(float dt) {
    _updating = true;
    // Elements and slots stay where they are for the whole pass (removal leaves a null
    // slot); whatever is added during the pass lies past the counts taken here, so it
    // takes its first step on the next update.
    const std::size_t targets = _order.size();
    for (std::size_t i = 0; i < targets; ++i) {
        Element* e = _order[i];
        const std::size_t count = e->actions.size();
        for (std::size_t k = 0; k < count && !e->paused; ++k) {
            Action* a = e->actions[k];
            if (!a) continue;
            a->retain();  // a step may remove its own action
            a->step(dt);
            if (e->actions[k] == a && !a->isEndless() && a->isDone()) {
                a->stop();
                // stop() may itself have removed the action.
                if (e->actions[k] == a) detach(*e, k);
            }
            a->release();
        }
    }
    _updating = false;
    sweep();
}

void ActionManager::sweep() {
    std::vector<Element*> batch;
    batch.swap(_toSweep);
    for (Element* e : batch) {
        e->swept = false;
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        dropIfEmpty(e->target);
    }
}

}  // namespace engine
