#pragma once
// A full-screen layer of MenuItems that turns touches into button presses. It claims a
// touch (and swallows it) only when the touch lands on an enabled, visible item, so
// touches elsewhere fall through to the listeners below. While the finger is down the
// item under it shows its pressed look; releasing over an item activates it.

#include <initializer_list>
#include <vector>

#include "base/Ref.h"
#include "scene/Layer.h"
#include "ui/MenuItem.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;

    // A disabled menu claims no touch; disabling it lets go of a held item.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "Menu"; }

protected:
    Menu() = default;
    bool initWithArray(const std::vector<MenuItem*>& items);

    // The topmost enabled, visible item under the touch, hit-tested in the item's own space.
    MenuItem* itemForTouch(const Touch* touch) const;
    bool handleTouchBegan(Touch* touch);
    void handleTouchMoved(Touch* touch);
    void handleTouchEnded(Touch* touch);
    void handleTouchCancelled(Touch* touch);
    // Is the held item still one of ours and pressable?
    bool heldItemUsable() const;
    void releaseHeld();

    bool _enabled = true;
    EventListenerTouchOneByOne* _listener = nullptr;
    // While a touch is claimed: its id, the item under it (may be none), and whether the
    // held item was lost (removed or disabled) or the menu disabled, which voids the touch.
    bool _tracking = false;
    bool _voided = false;
    int _touchId = -1;
    RefPtr<MenuItem> _held;
};

}  // namespace engine
