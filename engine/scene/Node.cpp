/*
 * Maintains a tree of reference-counted nodes and derives transforms, colours and opacity from it.
 * A parent holds one reference to each child, while the child's parent pointer holds none.
 * Attaching and detaching go through insertChild() and detachChild(), which keep the list sorted
 * by z, advance the shared tree generation and fire the enter or exit callbacks when the tree is
 * running. Actions, schedules and listeners live in outside services keyed by node: entering
 * resumes them, exiting pauses them and cleanup() removes them.
 */
#include "scene/Node.h"

#include <algorithm>
#include <cmath>

#include "base/Services.h"
#include "scene/Action.h"
#include "scene/ActionManager.h"
#include "scene/EventDispatcher.h"
#include "scene/Scheduler.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// The services are looked up on each use and dereferenced directly, so they must exist whenever a
// node enters, exits or is cleaned up.
ActionManager& actions() { return *Services::get().getActionManager(); }
Scheduler& scheduler() { return *Services::get().getScheduler(); }
EventDispatcher& dispatcher() { return *Services::get().getEventDispatcher(); }

// Retained copy of a child list, so callbacks may add or remove children while we walk it.
struct ChildSnapshot {
    std::vector<Node*> nodes;
    // Copying alone is not enough: a callback that removes a sibling drops the parent's reference,
    // which could delete a node still waiting in this list.
    explicit ChildSnapshot(const std::vector<Node*>& src) : nodes(src) {
        for (Node* n : nodes) n->retain();
    }
    ~ChildSnapshot() {
        for (Node* n : nodes) n->release();
    }
};
}  // namespace

std::uint64_t Node::s_treeGeneration = 0;

Node::Node() = default;

Node::~Node() {
    // A node dies only once nothing holds it, so it is neither running nor parented here.
    for (Node* child : _children) {
        // A child held elsewhere outlives this node, so its parent pointer is cleared before the
        // reference is dropped.
        child->_parent = nullptr;
        child->release();
    }
    if (_userObject) _userObject->release();
}

Node* Node::create() {
    auto* n = new Node();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

bool Node::init() { return true; }

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) {
    // A child that already has a parent is silently ignored, so moving a node means removing it
    // from the old parent first.
    if (!child || child->_parent || child == this) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child->_parent || child == this) return;
    // Set after the guard, so a refused child keeps its old tag, and before insertion, so
    // onEnter() already sees the new one.
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->_parent || child == this) return;
    child->_name = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    // This is the parent's reference, given back by detachChild() or the destructor.
    child->retain();
    child->_localZOrder = z;
    child->_parent = this;
    // After every child of lower or equal z: equal z keeps the order of adding.
    auto pos = std::upper_bound(_children.begin(), _children.end(), z,
                                [](int value, const Node* n) { return value < n->_localZOrder; });
    // With z values -1, 0, 0, 2, a new child of z 0 lands at index 3, just before the 2. The
    // search relies on the list already being sorted.
    _children.insert(pos, child);
    ++s_treeGeneration;
    // Displayed values depend on the parent, so they are recomputed here for the child's whole
    // subtree before any enter callback can read them.
    child->updateDisplayedOpacity(_cascadeOpacity ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColor ? _displayedColor : Color3B::WHITE);
    // Under a running parent the child enters at once; otherwise it waits for the parent's own
    // onEnter().
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    if (_parent) _parent->removeChild(this, doCleanup);
}

void Node::removeChild(Node* child, bool doCleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<std::size_t>(it - _children.begin()), doCleanup);
}

void Node::detachChild(Node* child, std::size_t index, bool doCleanup) {
    child->retain();  // keep it alive through its own exit callbacks
    // Erased before the callbacks run, because they may change the list and make `index` point at
    // another child.
    _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
    ++s_treeGeneration;
    // The parent pointer is still set during the exit callbacks and cleanup, although the child
    // has already left the list.
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, the work of a child that was running stays registered but paused by
    // onExit(), and resumes if the child is added to a running parent again.
    if (doCleanup) child->cleanup();
    child->_parent = nullptr;
    child->release();  // the parent's reference
    child->release();  // ours
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeChildByName(const std::string& name, bool doCleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, doCleanup);
}

// Taking the last child avoids shifting the others, and rereading the list on each pass copes with
// exit callbacks that change it.
void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    while (!_children.empty()) detachChild(_children.back(), _children.size() - 1, doCleanup);
}

bool Node::isDescendantOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->_parent)
        if (n == ancestor) return true;
    return false;
}

// ---------------------------------------------------------------- geometry

void Node::setAnchorPoint(const Vec2& anchor) { _anchorPoint = anchor; }
void Node::setContentSize(const Size& size) { _contentSize = size; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { _ignoreAnchorPointForPosition = ignore; }

Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}

AffineTransform Node::getNodeToParentTransform() const {
    // parent = translate(position) * rotate * scale * translate(-anchorInPoints)
    Vec2 anchor = _ignoreAnchorPointForPosition ? Vec2::ZERO : getAnchorPointInPoints();
    float cosR = 1.f, sinR = 0.f;
    if (_rotation != 0.f) {
        // At 90 degrees the cosine is 0 and the sine -1, so the node's x axis (1, 0) maps to (0,
        // -1), pointing down.
        float rad = -_rotation * kDegToRad;  // clockwise on screen with y up
        cosR = std::cos(rad);
        sinR = std::sin(rad);
    }
    AffineTransform t;
    t.a = cosR * _scaleX;
    t.b = sinR * _scaleX;
    t.c = -sinR * _scaleY;
    t.d = cosR * _scaleY;
    // Chosen so that the anchor lands exactly on the position. For position (100, 50), size 40 x
    // 20, a centre anchor and scale 2 without rotation, the anchor is (20, 10) and the translation
    // (60, 30); the anchor then maps to (60 + 40, 30 + 20) = (100, 50).
    t.tx = _position.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = _position.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const {
    AffineTransform inv;
    // A zero scale on either axis has no inverse, so the result falls back to a matrix with a zero
    // diagonal.
    if (!getNodeToParentTransform().invert(inv)) {
        inv = AffineTransform{};
        inv.a = inv.d = 0.f;
    }
    return inv;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform is applied outside the result so far, from the nearest parent up
    // to the root. Nothing is cached, so the cost grows with depth but the result always reflects
    // the current setters.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

bool Node::getWorldToNodeTransform(AffineTransform& out) const {
    return getNodeToWorldTransform().invert(out);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    AffineTransform inv;
    // NaN fails every ordered comparison, so a range test on the returned point is false instead
    // of matching by accident.
    if (!getWorldToNodeTransform(inv)) return {NAN, NAN};
    return inv.apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Rect Node::getBoundingBox() const {
    Rect local(0.f, 0.f, _contentSize.width, _contentSize.height);
    return getNodeToParentTransform().applyToRect(local);
}

// ---------------------------------------------------------------- appearance

void Node::setVisible(bool visible) { _visible = visible; }

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_visible) return false;
    return true;
}

void Node::setOpacity(uint8_t opacity) {
    // The requested value is kept apart from the displayed one, so a parent's fade can be undone
    // without losing it.
    _realOpacity = opacity;
    uint8_t parentOpacity = (_parent && _parent->_cascadeOpacity) ? _parent->_displayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Integer division truncates: 128 under a parent at 128 gives 16384 / 255 = 64, while a parent
    // at 255 leaves the value unchanged. Starting from the real opacity each time keeps rounding
    // from building up.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    // With cascading off the children are still visited, but with 255, which leaves them at their
    // own opacity.
    uint8_t forChildren = _cascadeOpacity ? _displayedOpacity : 255;
    for (Node* c : _children) c->updateDisplayedOpacity(forChildren);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    Color3B parentColor = (_parent && _parent->_cascadeColor) ? _parent->_displayedColor : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parent) {
    // Works per channel like opacity, with white as the neutral parent: 200 under 100 gives 20000
    // / 255 = 78.
    _displayedColor = Color3B(static_cast<uint8_t>(_realColor.r * parent.r / 255),
                              static_cast<uint8_t>(_realColor.g * parent.g / 255),
                              static_cast<uint8_t>(_realColor.b * parent.b / 255));
    Color3B forChildren = _cascadeColor ? _displayedColor : Color3B::WHITE;
    for (Node* c : _children) c->updateDisplayedColor(forChildren);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacity == enabled) return;
    _cascadeOpacity = enabled;
    // Switching off passes 255 down, so children return to their own opacity at once instead of
    // keeping the last dimmed value.
    uint8_t forChildren = enabled ? _displayedOpacity : 255;
    for (Node* c : _children) c->updateDisplayedOpacity(forChildren);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColor == enabled) return;
    _cascadeColor = enabled;
    Color3B forChildren = enabled ? _displayedColor : Color3B::WHITE;
    for (Node* c : _children) c->updateDisplayedColor(forChildren);
}

// ---------------------------------------------------------------- identity

void Node::setLocalZOrder(int z) {
    if (!_parent) {
        _localZOrder = z;
        return;
    }
    // Re-sort among the siblings: the node goes after every sibling of the same z.
    auto& siblings = _parent->_children;
    // The node is taken out before its z changes, so the remaining siblings stay sorted for the
    // search below.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    _localZOrder = z;
    // Setting the same z again still moves the node: with A, B, C all at 0, giving A a z of 0
    // yields B, C, A.
    auto pos = std::upper_bound(siblings.begin(), siblings.end(), z,
                                [](int value, const Node* n) { return value < n->_localZOrder; });
    siblings.insert(pos, this);
    ++s_treeGeneration;
}

void Node::setUserObject(Ref* object) {
    // Retaining the new object first keeps it alive when it is the one already stored. Null just
    // drops the old one.
    if (object) object->retain();
    if (_userObject) _userObject->release();
    _userObject = object;
}

// ---------------------------------------------------------------- life cycle

void Node::onEnter() {
    // Set before the children are visited, so a child added by a callback enters through
    // insertChild(). The `_running` test below then skips a child that was removed and added again
    // meanwhile, which would otherwise enter twice.
    _running = true;
    resume();
    ChildSnapshot snap(_children);
    for (Node* c : snap.nodes)
        if (c->_parent == this && !c->_running) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    ChildSnapshot snap(_children);
    // The parent test skips children that an earlier callback in this loop removed.
    for (Node* c : snap.nodes)
        if (c->_parent == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    ChildSnapshot snap(_children);
    for (Node* c : snap.nodes)
        if (c->_parent == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by one of their callbacks does not enter
    // a node that is leaving. Children already stopped are skipped.
    _running = false;
    ChildSnapshot snap(_children);
    for (Node* c : snap.nodes)
        if (c->_parent == this && c->_running) c->onExit();
}

void Node::cleanup() {
    // These remove the work for good, unlike pause(), so a later onEnter() has nothing left to
    // resume. Callbacks that captured this node must be gone before it is deleted.
    stopAllActions();
    unscheduleAllCallbacks();
    dispatcher().removeEventListenersForTarget(this);
    ChildSnapshot snap(_children);
    for (Node* c : snap.nodes) c->cleanup();
}

void Node::pause() {
    // Affects this node alone; a whole subtree pauses because onExit() calls this on each running
    // node in turn.
    actions().pauseTarget(this);
    scheduler().pauseTarget(this);
    dispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    actions().resumeTarget(this);
    scheduler().resumeTarget(this);
    dispatcher().resumeEventListenersForTarget(this);
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added paused, and resume() in onEnter() starts
    // it. Schedules below follow the same rule.
    actions().addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActionsInTarget(this); }

// ---------------------------------------------------------------- scheduling

void Node::schedule(ScheduleCallback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(ScheduleCallback callback, float interval, unsigned repeat, float delay, const std::string& key) {
    scheduler().schedule(std::move(callback), this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(ScheduleCallback callback, float delay, const std::string& key) {
    // Zero interval and zero repeats leave a single call after `delay`. The key, together with
    // this node, identifies the callback for unschedule().
    scheduler().schedule(std::move(callback), this, 0.f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }

void Node::scheduleUpdate() {
    // The lambda does not retain the node, so the update must be unscheduled before the node dies;
    // cleanup() does this through unscheduleAllCallbacks().
    scheduler().scheduleUpdate([this](float dt) { update(dt); }, this, !_running);
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

}  // namespace engine
