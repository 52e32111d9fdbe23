#pragma once
// Buttons for a Menu. An item is a node with a callback; the menu selects it while a
// finger holds it and activates it on release. MenuItemSprite shows one of up to three
// pictures (normal, pressed, disabled); MenuItemToggle cycles through sub-items.

#include <functional>
#include <initializer_list>
#include <vector>

#include "scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    // The sender is the item itself.
    using Callback = std::function<void(Ref*)>;

    static MenuItem* create(const Callback& callback = nullptr);
    bool initWithCallback(const Callback& callback);

    void setCallback(const Callback& callback) { _callback = callback; }
    // Runs the callback with this item as the sender; does nothing while disabled, or when
    // another input of this frame has already acted (EventDispatcher::claimInputFrame).
    virtual void activate();
    // The pressed look, while a finger holds the item.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // The item's content rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }
    std::string getDescription() const override { return "MenuItem"; }

protected:
    MenuItem() = default;

    Callback _callback;
    bool _selected = false;
    bool _enabled = true;
};

// A button made of pictures, which become its children. Each picture is anchored at its
// lower-left corner and keeps the position its caller gave it: a pressed picture drawn
// smaller is offset so a chosen point of the button stays put.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    // Also used on a live item to give it new pictures and a new callback; the item keeps
    // its place in the tree, position, scale, visibility and running actions.
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback);

    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }
    // The item takes the normal picture's content size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    std::string getDescription() const override { return "MenuItemSprite"; }

protected:
    MenuItemSprite() = default;
    // Shows exactly one picture for the current state.
    void updateImagesVisibility();
    // Puts `image` in `slot`, replacing (and removing) what was there.
    void swapImage(Node*& slot, Node* image);

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

// Cycles through sub-items; only the selected one is shown (it is the toggle's only child).
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* createWithCallback(const Callback& callback, std::initializer_list<MenuItem*> items);
    static MenuItemToggle* createWithCallback(const Callback& callback, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    // Out-of-range indices are ignored.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return _selectedIndex; }
    MenuItem* getSelectedItem() const;
    const std::vector<MenuItem*>& getSubItems() const { return _subItems; }

    // Moves to the next sub-item (wrapping), then runs the callback.
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void cleanup() override;
    std::string getDescription() const override { return "MenuItemToggle"; }

protected:
    MenuItemToggle() = default;
    bool initWithCallback(const Callback& callback, const std::vector<MenuItem*>& items);

    // Retained; the shown one is also a child.
    std::vector<MenuItem*> _subItems;
    unsigned _selectedIndex = 0;
};

}  // namespace engine
