#include "ui/Menu.h"

#include "base/Services.h"
#include "scene/EventDispatcher.h"
#include "scene/EventListener.h"
#include "scene/Touch.h"
#include "ui/MenuItem.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->init() && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

Menu::~Menu() {
    // The dispatcher retains the menu while the listener is registered, so it is not here.
    if (_listener) _listener->release();
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    _enabled = true;
    for (MenuItem* item : items)
        if (item) addChild(item);

    _listener = EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* t, Event*) { return handleTouchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t, Event*) { handleTouchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t, Event*) { handleTouchEnded(t); };
    _listener->onTouchCancelled = [this](Touch* t, Event*) { handleTouchCancelled(t); };
    return true;
}

void Menu::onEnter() {
    Layer::onEnter();
    // Registered on entering rather than at creation, so a menu that never runs is not
    // kept alive by the dispatcher; cleanup() removes it and a later entry adds it back.
    if (!_listener->isRegistered())
        Services::get().getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
}

void Menu::onExit() {
    // The dispatcher forgets our touch when we stop running; so do we.
    releaseHeld();
    _tracking = false;
    Layer::onExit();
}

void Menu::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled && _tracking) {
        releaseHeld();
        _voided = true;
    }
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    if (!_enabled) return nullptr;
    const Vec2 location = touch->getLocation();
    const auto& children = getChildren();
    // The last drawn is on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        AffineTransform toItem;
        if (!item->getWorldToNodeTransform(toItem)) continue;  // scaled to nothing
        const Size& size = item->getContentSize();
        if (Rect(0.f, 0.f, size.width, size.height).containsPoint(toItem.apply(location))) return item;
    }
    return nullptr;
}

bool Menu::heldItemUsable() const {
    return _held->getParent() == this && _held->isRunning() && _held->isEnabled() && _held->isVisible();
}

void Menu::releaseHeld() {
    if (!_held) return;
    RefPtr<MenuItem> item = std::move(_held);
    item->unselected();
}

bool Menu::handleTouchBegan(Touch* touch) {
    if (!_enabled || !isVisibleInTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    // A new finger on an item takes over from one still held: the dispatcher may have
    // dropped the old touch without telling us (input switched off), and a stale hold
    // must not lock the menu.
    releaseHeld();
    _tracking = true;
    _voided = false;
    _touchId = touch->getID();
    _held = item;
    item->selected();
    return true;
}

void Menu::handleTouchMoved(Touch* touch) {
    if (!_tracking || _voided || touch->getID() != _touchId) return;
    if (_held && !heldItemUsable()) {
        releaseHeld();
        _voided = true;
        return;
    }
    MenuItem* item = itemForTouch(touch);
    if (item == _held.get()) return;
    releaseHeld();
    _held = item;
    if (item) item->selected();
}

void Menu::handleTouchEnded(Touch* touch) {
    if (!_tracking || touch->getID() != _touchId) return;
    _tracking = false;
    if (_voided || (_held && !heldItemUsable())) {
        releaseHeld();
        return;
    }
    // The end may land elsewhere than the last move did.
    MenuItem* item = itemForTouch(touch);
    if (item != _held.get()) {
        releaseHeld();
        _held = item;
    }
    if (!_held) return;
    RefPtr<MenuItem> pressed = std::move(_held);
    pressed->unselected();
    pressed->activate();
}

void Menu::handleTouchCancelled(Touch* touch) {
    if (!_tracking || touch->getID() != _touchId) return;
    _tracking = false;
    releaseHeld();
}

}  // namespace engine
