/*
 * Keeps a queue of message boxes and shows the front one as a node tree, taking input through the
 * dispatcher's capture. A new box joins the back; presenting the front one builds its tree and
 * schedules a task that lets it be closed. Touch and key events then lead to the close step, which
 * drops the front box and either presents the next or clears the tree. Scheduled tasks carry a
 * generation number, so one queued for an earlier state does nothing. The public static functions
 * forward to a single shared object.
 */
#include "ui/MessageBoxOverlay.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "base/Ref.h"
#include "base/Services.h"
#include "scene/EventDispatcher.h"
#include "scene/LayerColor.h"
#include "scene/Node.h"
#include "scene/Scheduler.h"
#include "text/Label.h"

namespace engine {

namespace {

constexpr float kPanelWidth = 720.f;
constexpr float kPanelHeight = 330.f;
constexpr float kMargin = 30.f;
constexpr float kButtonWidth = 200.f;
constexpr float kButtonHeight = 70.f;
const Color4B kInk(40, 40, 40, 255);

struct Box {
    std::string title;
    std::string message;
};

class Overlay : public InputCapture {
public:
    void show(Box box) {
        _boxes.push_back(std::move(box));
        if (EventDispatcher* d = Services::get().getEventDispatcher()) {
            d->setInputCapture(this);
            _dispatcher = d;
        }
        // A size of 1 means the queue was empty. With more, the front box is already built, and
        // presenting it again would disarm it.
        if (_boxes.size() == 1) present();
    }

    // Pops before presenting, since present() reads the front of the queue. Does nothing when no
    // box shows.
    void close() {
        if (_boxes.empty()) return;
        _boxes.pop_front();
        // A finger may still be down on OK when the back key or a caller closes the box; its
        // release must not count as a tap on the next one.
        _okTouch = -1;
        if (!_boxes.empty()) {
            present();
            return;
        }
        _root.reset();
        // The input that closed it is the frame's one: the rest of the frame's goes nowhere.
        _quiet = true;
        const std::uint64_t generation = ++_generation;
        if (Scheduler* s = Services::get().getScheduler())
            s->performFunctionInMainThread([this, generation] {
                // A box shown in the meantime has raised the count, so the flag stays set. That
                // does no harm: it is read only while no box shows, and that box's own close sets
                // it again.
                if (generation == _generation) _quiet = false;
            });
    }

    void reset() {
        _boxes.clear();
        _root.reset();
        _okTouch = -1;
        _backHeld = false;
        _armed = false;
        _quiet = false;
        // Tasks still queued from present() or close() now hold an older number and change
        // nothing.
        ++_generation;
        if (_dispatcher) _dispatcher->setInputCapture(nullptr);
        _dispatcher = nullptr;
    }

    bool showing() const { return !_boxes.empty(); }
    const Box* front() const { return _boxes.empty() ? nullptr : &_boxes.front(); }
    std::size_t waiting() const { return _boxes.empty() ? 0 : _boxes.size() - 1; }
    const Node* node() const { return _root.get(); }
    // _ok keeps the last box's rectangle after closing, hence the check.
    Rect okArea() const { return showing() ? _ok : Rect(); }

    // True keeps the event from the scene. In the quiet frame only new touches are swallowed;
    // moves and releases pass, so the scene can finish touches it already holds.
    bool captureTouch(EventTouch::EventCode code, int id, const Vec2& at) override {
        if (!showing()) return _quiet && code == EventTouch::EventCode::BEGAN;
        switch (code) {
            case EventTouch::EventCode::BEGAN:
                // A press before arming is swallowed but not remembered, so its release cannot
                // close the box either. A later finger on OK replaces an earlier one.
                if (_armed && _ok.containsPoint(at)) _okTouch = id;
                return true;
            case EventTouch::EventCode::MOVED:
            case EventTouch::EventCode::ENDED:
                if (id == _okTouch) {
                    if (code == EventTouch::EventCode::ENDED) {
                        // A release outside OK also ends the tap, and the box stays.
                        _okTouch = -1;
                        if (_ok.containsPoint(at)) close();
                    }
                } else if (_dispatcher) {
                    // Held on the scene before the box came: the scene's listeners let it go.
                    _dispatcher->dispatchTouchCancelled(id, at);
                }
                return true;
            case EventTouch::EventCode::CANCELLED:
                if (id != _okTouch) return false;  // the cancel above, on its way to the scene
                _okTouch = -1;
                return true;
        }
        return true;
    }

    bool captureKey(EventKeyboard::KeyCode code, bool pressed) override {
        const bool back = code == EventKeyboard::KeyCode::KEY_BACK;
        if (!showing()) {
            if (_quiet && pressed) return true;
            // The release of the press that closed the last box.
            if (!back || pressed || !_backHeld) return false;
            _backHeld = false;
            return true;
        }
        if (back && pressed && _armed) {
            // Set before close(), so that the key's release is still swallowed once no box is
            // left.
            _backHeld = true;
            close();
        } else if (back && !pressed) {
            _backHeld = false;
        }
        return true;
    }

private:
    // The front box: built, and ready for closing from the next frame on.
    void present() {
        build(_boxes.front());
        _armed = false;
        // With boxes A and B queued, A is presented as 1. If A closes before its task runs, B
        // becomes 2; the task holding 1 then leaves B unarmed, and B's own task arms it.
        const std::uint64_t generation = ++_generation;
        if (Scheduler* s = Services::get().getScheduler())
            s->performFunctionInMainThread([this, generation] {
                if (generation == _generation) _armed = true;
            });
    }

    void build(const Box& box) {
        const Size screen = Services::get().getVisibleSize();
        RefPtr<Node> root(Node::create());
        root->addChild(LayerColor::create(Color4B(0, 0, 0, 150), screen.width, screen.height));

        // On a screen 640 wide the panel shrinks to 640 - 60 = 580; at 960 it keeps its full 720.
        const float w = std::min(kPanelWidth, screen.width - 2.f * kMargin);
        const float h = kPanelHeight;
        const Vec2 corner((screen.width - w) / 2.f, (screen.height - h) / 2.f);
        auto* panel = LayerColor::create(Color4B(255, 255, 255, 255), w, h);
        panel->setPosition(corner);
        root->addChild(panel);

        const float cx = screen.width / 2.f;
        auto* title = Label::createWithSystemFont(box.title, "sans", 28.f, Size(w - 2.f * kMargin, 0.f),
                                                  TextHAlignment::CENTER);
        title->setTextColor(kInk);
        // Anchored at the top centre, so wrapped lines extend downwards.
        title->setAnchorPoint(Vec2(0.5f, 1.f));
        title->setPosition(cx, corner.y + h - kMargin);
        root->addChild(title);
        auto* text = Label::createWithSystemFont(box.message, "sans", 24.f, Size(w - 2.f * kMargin, 0.f),
                                                 TextHAlignment::CENTER);
        text->setTextColor(kInk);
        text->setAnchorPoint(Vec2(0.5f, 1.f));
        // Uses the title's laid-out height, so a title of several lines pushes the message down.
        text->setPosition(cx, title->getPositionY() - title->getContentSize().height - kMargin / 2.f);
        root->addChild(text);

        // Both the drawn button and the hit test use this rectangle. On a 960 x 640 screen the
        // panel's bottom is at 155, so OK spans 380 to 580 across and 185 to 255 up.
        _ok = Rect(cx - kButtonWidth / 2.f, corner.y + kMargin, kButtonWidth, kButtonHeight);
        auto* button = LayerColor::create(Color4B(40, 110, 200, 255), kButtonWidth, kButtonHeight);
        button->setPosition(_ok.origin);
        root->addChild(button);
        auto* ok = Label::createWithSystemFont("OK", "sans", 30.f);
        ok->setTextColor(Color4B(255, 255, 255, 255));
        ok->setPosition(cx, _ok.origin.y + kButtonHeight / 2.f);
        root->addChild(ok);
        _root = root;
    }

    std::deque<Box> _boxes;
    RefPtr<Node> _root;
    Rect _ok;
    bool _armed = false;
    // The id of the finger that went down on OK, or -1 for none.
    int _okTouch = -1;
    bool _backHeld = false;
    // The frame the last box closed in.
    bool _quiet = false;
    std::uint64_t _generation = 0;
    EventDispatcher* _dispatcher = nullptr;
};

// Never destroyed: its nodes must not outlive the engine's teardown into the process's exit.
Overlay& overlay() {
    static Overlay* o = new Overlay();
    return *o;
}

}  // namespace

void MessageBoxOverlay::show(const std::string& title, const std::string& message) {
    overlay().show(Box{title, message});
}
bool MessageBoxOverlay::showing() { return overlay().showing(); }
std::string MessageBoxOverlay::title() { return overlay().front() ? overlay().front()->title : std::string(); }
std::string MessageBoxOverlay::message() { return overlay().front() ? overlay().front()->message : std::string(); }
std::size_t MessageBoxOverlay::waiting() { return overlay().waiting(); }
const Node* MessageBoxOverlay::node() { return overlay().node(); }
Rect MessageBoxOverlay::okArea() { return overlay().okArea(); }
void MessageBoxOverlay::close() { overlay().close(); }
void MessageBoxOverlay::reset() { overlay().reset(); }

}  // namespace engine
