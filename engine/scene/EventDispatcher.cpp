#include "scene/EventDispatcher.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "base/Services.h"
#include "scene/Scene.h"
#include "scene/Touch.h"

namespace engine {

namespace {

using ListenerRef = RefPtr<EventListener>;
using TouchListenerRef = RefPtr<EventListenerTouchOneByOne>;

// Can this listener be called right now? Checked again before every call, since an
// earlier handler of the same event may have removed, paused or detached it.
bool isLive(const EventListener* l) {
    if (!l->isRegistered() || l->isPaused() || !l->isEnabled()) return false;
    const Node* node = l->getAssociatedNode();
    return !node || node->isRunning();
}

}  // namespace

struct EventDispatcher::Impl {
    // One active touch and the listeners that claimed it, in the order they claimed it.
    struct TouchState {
        RefPtr<Touch> touch;
        std::vector<TouchListenerRef> claimers;
    };

    // Scene-graph listeners per node, in the order they were added.
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
    // Fixed-priority listeners, sorted by priority; equal priorities keep the order of adding.
    std::vector<EventListener*> fixed;
    std::size_t sceneGraphCount = 0;
    std::unordered_map<int, std::shared_ptr<TouchState>> touches;

    // Bumped whenever a listener is added or removed: with Node::treeGeneration() and the
    // running scene it tells whether a cached serving order still holds.
    std::uint64_t listenerGeneration = 0;
    struct OrderCache {
        bool valid = false;
        const Scene* scene = nullptr;
        std::uint64_t treeGeneration = 0;
        std::uint64_t listenerGeneration = 0;
        std::vector<EventListener*> sceneGraph;
    };
    mutable OrderCache orderCache[2];

    // Scene-graph listeners of `type` in the order they are served. The tree is walked
    // depth first in draw order (parent before children, children as getChildren() lists
    // them) and the result reversed, so the last drawn, and on one node the last added,
    // comes first. The walk is redone only when the tree or the listeners change.
    const std::vector<EventListener*>& sceneGraphOrder(EventListener::Type type, const Scene* scene) const {
        OrderCache& c = orderCache[type == EventListener::Type::Keyboard ? 1 : 0];
        if (c.valid && c.scene == scene && c.treeGeneration == Node::treeGeneration() &&
            c.listenerGeneration == listenerGeneration)
            return c.sceneGraph;
        c.sceneGraph.clear();
        std::vector<const Node*> stack{scene};
        while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            auto it = byNode.find(n);
            if (it != byNode.end())
                for (EventListener* l : it->second)
                    if (l->getType() == type) c.sceneGraph.push_back(l);
            const auto& children = n->getChildren();
            for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(*child);
        }
        std::reverse(c.sceneGraph.begin(), c.sceneGraph.end());
        c.valid = true;
        c.scene = scene;
        c.treeGeneration = Node::treeGeneration();
        c.listenerGeneration = listenerGeneration;
        return c.sceneGraph;
    }

    // Listeners of `type` in the order they are served: scene-graph ones, then fixed ones.
    std::vector<ListenerRef> collect(EventListener::Type type) const {
        std::vector<ListenerRef> out;
        if (sceneGraphCount > 0) {
            if (Scene* scene = Services::get().getRunningScene()) {
                const auto& order = sceneGraphOrder(type, scene);
                out.reserve(order.size() + fixed.size());
                for (EventListener* l : order) out.emplace_back(l);
            }
        }
        for (EventListener* l : fixed)
            if (l->getType() == type) out.emplace_back(l);
        return out;
    }

    // A listener that loses its place (removed or paused) gives up the touches it holds.
    void dropClaims(const EventListener* l) {
        for (auto& [id, state] : touches) {
            auto& c = state->claimers;
            c.erase(std::remove_if(c.begin(), c.end(), [l](const TouchListenerRef& r) { return r.get() == l; }),
                    c.end());
        }
    }

    // Unregisters without releasing; the caller releases the collected references last,
    // as a node's destructor may run then.
    void unregister(EventListener* l, std::vector<Ref*>& toRelease) {
        ++listenerGeneration;
        l->setRegistered(false);
        dropClaims(l);
        if (Node* node = l->getAssociatedNode()) {
            toRelease.push_back(node);
            l->setAssociatedNode(nullptr);
            --sceneGraphCount;
        }
        toRelease.push_back(l);
    }
};

namespace {
void releaseAll(std::vector<Ref*>& refs) {
    for (Ref* r : refs) r->release();
    refs.clear();
}

// Marks the time a handler runs for a dispatched input (dispatches may nest).
struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

// Touches and keys are dropped while a scene transition runs or the dispatcher is off.
bool inputBlocked(bool enabled) { return !enabled || Services::get().isTransitioning(); }
}  // namespace

EventDispatcher::EventDispatcher() : _impl(new Impl()) {}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    delete _impl;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->isRegistered()) return;
    listener->retain();
    // The node stays alive while it has listeners, as it does for its actions and timers.
    node->retain();
    listener->setAssociatedNode(node);
    listener->setRegistered(true);
    listener->setPaused(!node->isRunning());
    _impl->byNode[node].push_back(listener);
    ++_impl->sceneGraphCount;
    ++_impl->listenerGeneration;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->isRegistered()) return;
    listener->retain();
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(priority);
    listener->setRegistered(true);
    listener->setPaused(false);
    auto& f = _impl->fixed;
    auto pos = std::upper_bound(f.begin(), f.end(), priority,
                                [](int p, const EventListener* l) { return p < l->getFixedPriority(); });
    f.insert(pos, listener);
    ++_impl->listenerGeneration;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered()) return;
    if (Node* node = listener->getAssociatedNode()) {
        auto it = _impl->byNode.find(node);
        if (it != _impl->byNode.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), listener), v.end());
            if (v.empty()) _impl->byNode.erase(it);
        }
    } else {
        auto& f = _impl->fixed;
        f.erase(std::remove(f.begin(), f.end(), listener), f.end());
    }
    std::vector<Ref*> toRelease;
    _impl->unregister(listener, toRelease);
    releaseAll(toRelease);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto it = _impl->byNode.find(node);
    if (it == _impl->byNode.end()) return;
    std::vector<EventListener*> listeners = std::move(it->second);
    _impl->byNode.erase(it);
    std::vector<Ref*> toRelease;
    for (EventListener* l : listeners) _impl->unregister(l, toRelease);
    releaseAll(toRelease);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    auto it = _impl->byNode.find(node);
    if (it == _impl->byNode.end()) return;
    for (EventListener* l : it->second) {
        l->setPaused(true);
        _impl->dropClaims(l);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    auto it = _impl->byNode.find(node);
    if (it == _impl->byNode.end()) return;
    for (EventListener* l : it->second) l->setPaused(false);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    for (auto& [node, v] : _impl->byNode) all.insert(all.end(), v.begin(), v.end());
    all.insert(all.end(), _impl->fixed.begin(), _impl->fixed.end());
    _impl->byNode.clear();
    _impl->fixed.clear();
    _impl->touches.clear();
    std::vector<Ref*> toRelease;
    for (EventListener* l : all) _impl->unregister(l, toRelease);
    releaseAll(toRelease);
}

std::size_t EventDispatcher::listenerCount() const { return _impl->sceneGraphCount + _impl->fixed.size(); }

// ---------------------------------------------------------------- touches

bool EventDispatcher::isInputFrameFree() const {
    return _dispatching == 0 || !_claimed || _claimInput == _input || _claimTime != Services::get().getTotalTime();
}

bool EventDispatcher::claimInputFrame() {
    if (!isInputFrameFree()) return false;
    if (_dispatching == 0) return true;
    _claimed = true;
    _claimInput = _input;
    _claimTime = Services::get().getTotalTime();
    return true;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    if (_capture && _capture->captureTouch(EventTouch::EventCode::BEGAN, id, location)) return;
    ++_input;
    Depth depth(_dispatching);
    if (inputBlocked(_enabled)) {
        _impl->touches.clear();
        return;
    }
    // A second began for a live id means we missed its end: start over.
    _impl->touches.erase(id);

    auto state = std::make_shared<Impl::TouchState>();
    state->touch = Touch::create(id, location);
    EventTouch event(EventTouch::EventCode::BEGAN);
    for (const ListenerRef& l : _impl->collect(EventListener::Type::TouchOneByOne)) {
        if (!isLive(l.get())) continue;
        auto* tl = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!tl->onTouchBegan) continue;
        event.setCurrentTarget(tl->getAssociatedNode());
        // Handlers are called through a copy: one may replace itself.
        auto handler = tl->onTouchBegan;
        bool claimed = handler(state->touch.get(), &event);
        if (claimed) {
            // A listener gone during its own handler holds nothing, but its swallow stands:
            // a button that removes itself on touch still consumes the touch.
            if (isLive(tl)) state->claimers.emplace_back(tl);
            if (tl->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    if (!state->claimers.empty()) _impl->touches[id] = std::move(state);
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    deliverToClaimers(id, location, EventTouch::EventCode::MOVED);
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    deliverToClaimers(id, location, EventTouch::EventCode::ENDED);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    deliverToClaimers(id, location, EventTouch::EventCode::CANCELLED);
}

void EventDispatcher::deliverToClaimers(int id, const Vec2& location, EventTouch::EventCode code) {
    if (_capture && _capture->captureTouch(code, id, location)) return;
    ++_input;
    Depth depth(_dispatching);
    if (inputBlocked(_enabled)) {
        _impl->touches.clear();
        return;
    }
    auto it = _impl->touches.find(id);
    if (it == _impl->touches.end()) return;
    std::shared_ptr<Impl::TouchState> state = it->second;
    state->touch->moveTo(location);
    EventTouch event(code);
    std::vector<TouchListenerRef> claimers = state->claimers;
    for (const TouchListenerRef& l : claimers) {
        // An earlier handler may have ended this touch or made the listener give it up.
        auto& now = state->claimers;
        if (std::find(now.begin(), now.end(), l) == now.end() || !isLive(l.get())) continue;
        auto handler = code == EventTouch::EventCode::MOVED   ? l->onTouchMoved
                       : code == EventTouch::EventCode::ENDED ? l->onTouchEnded
                                                              : l->onTouchCancelled;
        if (!handler) continue;
        event.setCurrentTarget(l->getAssociatedNode());
        handler(state->touch.get(), &event);
        if (event.isStopped()) break;
    }
    if (code == EventTouch::EventCode::MOVED) return;
    // A handler may have started a new touch with this id; only forget our own.
    it = _impl->touches.find(id);
    if (it != _impl->touches.end() && it->second == state) _impl->touches.erase(it);
}

// ---------------------------------------------------------------- keys

namespace {
void dispatchKey(const std::vector<ListenerRef>& listeners, EventKeyboard::KeyCode code, bool pressed) {
    EventKeyboard event(code, pressed);
    for (const ListenerRef& l : listeners) {
        if (!isLive(l.get())) continue;
        auto* kl = static_cast<EventListenerKeyboard*>(l.get());
        auto handler = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (!handler) continue;
        event.setCurrentTarget(kl->getAssociatedNode());
        handler(code, &event);
        if (event.isStopped()) break;
    }
}
}  // namespace

void EventDispatcher::dispatchKeyPressed(EventKeyboard::KeyCode code) {
    if (_capture && _capture->captureKey(code, true)) return;
    ++_input;
    Depth depth(_dispatching);
    if (inputBlocked(_enabled)) return;
    dispatchKey(_impl->collect(EventListener::Type::Keyboard), code, true);
}

void EventDispatcher::dispatchKeyReleased(EventKeyboard::KeyCode code) {
    if (_capture && _capture->captureKey(code, false)) return;
    ++_input;
    Depth depth(_dispatching);
    if (inputBlocked(_enabled)) return;
    dispatchKey(_impl->collect(EventListener::Type::Keyboard), code, false);
}

}  // namespace engine
