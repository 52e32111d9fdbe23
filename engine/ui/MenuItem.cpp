#include "ui/MenuItem.h"

#include "base/Services.h"
#include "scene/EventDispatcher.h"

namespace engine {

namespace {
// A press is one input's action: not when another input of the same frame has acted.
bool claimInput() {
    EventDispatcher* dispatcher = Services::get().getEventDispatcher();
    return !dispatcher || dispatcher->claimInputFrame();
}
}  // namespace

// ---------------------------------------------------------------- MenuItem

MenuItem* MenuItem::create(const Callback& callback) {
    auto* item = new MenuItem();
    if (item->init() && item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const Callback& callback) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback || !claimInput()) return;
    // The callback may remove this item or give it a new callback (re-initialising a
    // button from its own handler is common): keep both alive until it returns.
    RefPtr<MenuItem> keep(this);
    Callback callback = _callback;
    callback(this);
}

void MenuItem::selected() { _selected = true; }
void MenuItem::unselected() { _selected = false; }
void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

// ---------------------------------------------------------------- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, Callback());
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    auto* item = new MenuItemSprite();
    if (item->init() && item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    // Without a normal picture the item is refused and create() returns null; the other two
    // pictures may be null.
    if (!normal) return false;
    initWithCallback(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    updateImagesVisibility();
    return true;
}

void MenuItemSprite::swapImage(Node*& slot, Node* image) {
    if (slot == image) return;
    // A picture that belongs to another parent cannot become ours.
    if (image && image->getParent() && image->getParent() != this) return;
    Node* old = slot;
    // slot refers to one of the three picture fields, so it must be written before the check
    // below. With A as normal and B as selected, making B normal leaves A in no slot and removes
    // it; had A also been the disabled picture, it would stay.
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        if (!image->getParent()) addChild(image);
    }
    // The old picture may have moved to another slot (pictures swapped roles).
    if (old && old != _normalImage && old != _selectedImage && old != _disabledImage && old->getParent() == this)
        removeChild(old, true);
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (!image) return;  // an item always has a normal picture
    swapImage(_normalImage, image);
    // The size follows the normal picture alone, and Menu hit-tests against it, so a larger
    // pressed picture doesn't widen the touch area. The field is read rather than the argument
    // because swapImage() may have refused the new picture.
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    swapImage(_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    swapImage(_disabledImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // A disabled look wins over a pressed one; without either picture the normal one shows.
    Node* shown = _normalImage;
    if (!_enabled) {
        if (_disabledImage) shown = _disabledImage;
    } else if (_selected && _selectedImage) {
        shown = _selectedImage;
    }
    // Hide them all before showing one: the same node may fill two slots, and hiding it for the
    // second would undo showing it for the first.
    for (Node* image : {_normalImage, _selectedImage, _disabledImage})
        if (image) image->setVisible(false);
    if (shown) shown->setVisible(true);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// ---------------------------------------------------------------- MenuItemToggle

MenuItemToggle* MenuItemToggle::createWithCallback(const Callback& callback,
                                                   std::initializer_list<MenuItem*> items) {
    return createWithCallback(callback, std::vector<MenuItem*>(items));
}

MenuItemToggle* MenuItemToggle::createWithCallback(const Callback& callback, const std::vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    if (toggle->init() && toggle->initWithCallback(callback, items)) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

bool MenuItemToggle::initWithCallback(const Callback& callback, const std::vector<MenuItem*>& items) {
    MenuItem::initWithCallback(callback);
    for (MenuItem* item : items) addSubItem(item);
    return true;
}

MenuItemToggle::~MenuItemToggle() {
    // Balances the retain() in addSubItem().
    for (MenuItem* item : _subItems) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item || item->getParent()) return;
    // A hidden sub-item has no parent to keep it alive, so the toggle holds its own reference to
    // each.
    item->retain();
    // The toggle's state replaces whatever the sub-item had.
    item->setEnabled(_enabled);
    _subItems.push_back(item);
    // The first sub-item is shown at once, which also gives the toggle its size.
    if (_subItems.size() == 1) setSelectedIndex(0);
}

// Null while there are no sub-items, as index 0 is then out of range.
MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex] : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= _subItems.size()) return;
    // Must be read before _selectedIndex changes. For the first sub-item it equals next, so
    // nothing is removed.
    MenuItem* current = getSelectedItem();
    MenuItem* next = _subItems[index];
    _selectedIndex = index;
    if (current && current != next && current->getParent() == this) {
        if (_selected) current->unselected();
        // Kept for later: its actions pause rather than stop.
        removeChild(current, false);
    }
    if (next->getParent() != this) addChild(next);
    setContentSize(next->getContentSize());
    // Centres the sub-item, whose anchor initWithCallback() set to its middle: in an 80 by 40
    // toggle it sits at (40, 20).
    next->setPosition(getContentSize().width / 2.f, getContentSize().height / 2.f);
    // Carries the pressed look over to the new sub-item when the switch happens during a press.
    if (_selected) next->selected();
}

void MenuItemToggle::activate() {
    // Claimed before the toggle turns, so a press that may not act leaves it as it was.
    if (!_enabled || !claimInput()) return;
    // The callback reads the new index.
    if (!_subItems.empty()) setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned>(_subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated too, so one shown later already has the right look.
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

// setSelectedIndex() takes sub-items out without cleaning them up, so that is done here for the
// hidden ones; the shown one is left to the base call.
void MenuItemToggle::cleanup() {
    MenuItem::cleanup();
    // The hidden sub-items are not children, so the tree walk misses them.
    for (MenuItem* item : _subItems)
        if (item->getParent() != this) item->cleanup();
}

}  // namespace engine
