#pragma once
// The skeleton every lesson scene stands on: the island backdrop with its title panel,
// the topic title, one menu of buttons, the input listeners, the opening and closing
// slides of Back and Mode, and the ways out that `closingTarget` chooses.
//
// A lesson class is thin: it derives from one of the four kinds (explore, page, menu,
// single), declares its own virtual button callbacks in its own slot order, and hands
// the kind a content table (pictures, positions, scales, sounds, pulse scales, ways
// out). What a lesson does beyond its table goes into a few hooks, set from its init.
//
// The skeleton adds no virtual operations of its own: the only virtual ones are the
// layer's (init and the input handlers) and the button callbacks each lesson declares,
// so a lesson's vtable keeps its callbacks in the order the lesson gives them.

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "flow/IslandBackdrop.h"
#include "scene/Event.h"
#include "scene/Layer.h"
#include "ui/MenuItem.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Node;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class LessonScene : public engine::Layer {
public:
    // --- content tables ---

    // Which edge a design x is measured from.
    enum class From {
        Frame,  // rel + x: inside the centred layout frame
        Right,  // 2 rel + x: keeps its distance to the right edge
        Screen  // x as it is
    };
    enum class Role { Back, Mode, Next, Previous, Up, Down, Other };
    struct ButtonSpec {
        Role role;
        const char* normal;
        const char* pressed;
        engine::Vec2 at;
        From from;
    };
    static const ButtonSpec kBack;
    static const ButtonSpec kMode;
    static const ButtonSpec kNext;
    static const ButtonSpec kPrevious;
    // A button of the menu and the lesson's own callback it is bound to.
    struct Binding {
        ButtonSpec spec;
        engine::MenuItem::Callback callback;
    };

    // A sound name may hold one "%d", replaced by a page or item number.
    struct Sound {
        enum class Kind { None, Voice, Effect };
        Kind kind = Kind::None;
        const char* name = nullptr;
    };
    static Sound voice(const char* name) { return {Sound::Kind::Voice, name}; }
    static Sound effect(const char* name) { return {Sound::Kind::Effect, name}; }

    // Where afterClosing goes for one value of closingTarget.
    struct Exit {
        int target;
        // Null: the topic map, after an interstitial request, through a 0.5 s fade.
        // Otherwise that scene, through a 0.5 s slide-in from the top.
        engine::Scene* (*scene)() = nullptr;
        // Played after all effects are stopped, just before the next scene is built;
        // "%d" is CustomVar::page.
        Sound leaving = {};
    };

    // A picture at a design point (rel + x, y).
    struct Picture {
        const char* name;
        engine::Vec2 at;
        float scale = 1.f;
    };

    // What every lesson table has.
    struct Lesson {
        const char* name;  // the class name, logged as the screen name
        Picture title;
        std::vector<Exit> exits;
        // False: Back and Mode stand still through the opening and the closing.
        bool buttonsSlide = true;
        // Seconds between the buttons sliding out and afterClosing.
        float closingDelay = 0.f;
        // True: the title panel and the title are drawn over the content (z 1, added
        // after it) rather than under it.
        bool titleOverContent = false;
        // The number in the names of item or page k's pictures and sounds, at k - 1
        // (for the page arrays, the page sound and the leaving sound); empty: k itself.
        std::vector<int> numbers = {};
        // The order the backdrop's sea strips are added in.
        IslandBackdrop::StripOrder seaStrips = IslandBackdrop::kStripOrder;
        // True: the title is added right after the content panel, before the items.
        bool titleAfterPanel = false;
    };

    // What a lesson adds to its kind, set from its init before the kind builds.
    struct Hooks {
        // Last step of playOpening before afterOpening (a delayed question voice...).
        std::function<void()> opening;
        // Right after a page's sound has been started (page kinds), with its number.
        std::function<void(int page)> pageSoundStarted;
        // In playClosing, after the buttons have started sliding out and before
        // afterClosing.
        std::function<void()> closing;
        // A tap on a page's touch area that the kind hands to the lesson (the vertical
        // page kind's headings), after input is frozen and before the bounce starts.
        std::function<void()> tapped;
    };

    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kTransitionSeconds = 0.5f;
    static constexpr float kPulseStep = 0.15f;
    static const char* const kTouchSound;

    // --- the layer ---

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    void afterOpening() { frozen = false; }
    void playClosing();
    void afterClosing();
    void unfreeze() { frozen = false; }

    // Plain references into the layer's own tree.
    engine::Menu* buttonMenu = nullptr;
    IslandBackdrop backdrop;
    engine::Sprite* titlePanel = nullptr;
    engine::Sprite* title = nullptr;
    // The items in the order of the lesson's callbacks, which is also their menu order.
    std::vector<engine::MenuItemSprite*> buttons;
    engine::MenuItemSprite* buttonBack = nullptr;
    engine::MenuItemSprite* buttonMode = nullptr;
    engine::MenuItemSprite* buttonNext = nullptr;
    engine::MenuItemSprite* buttonPrevious = nullptr;
    engine::MenuItemSprite* buttonUp = nullptr;
    engine::MenuItemSprite* buttonDown = nullptr;

    bool frozen = false;
    // Set by playClosing, for good: what `frozen` does not cover (a release) stops here too.
    bool leaving = false;
    int closingTarget = 0;
    float rel = 0.f;

protected:
    // A callback that reaches the lesson's own virtual callback `f`.
    template <class Self>
    engine::MenuItem::Callback bind(void (Self::*f)(engine::Ref*)) {
        Self* self = static_cast<Self*>(this);
        return [self, f](engine::Ref* sender) { (self->*f)(sender); };
    }

    // The set-up every kind shares, around its own content (steps of init in order):
    // begin: layer set-up, screen log, flags, backdrop and title panel;
    // the kind adds its content; finish: title, buttons, loops, listeners.
    // The kind then runs its own playOpening.
    bool beginLesson(const Lesson& lesson, Hooks hooks);
    void finishLesson(const std::vector<Binding>& bindings);

    // Back, Mode and the other leaving buttons: nothing while frozen; else the target,
    // the closing, and only then the touch sound, which thus outlives afterClosing's stop.
    void leave(int target, bool touchSound = true);
    // The number that names item or page k's pictures and sounds (Lesson::numbers).
    int numberOf(int k) const;

    // Opening slides of Back (from 200 to the right) and Mode (from the left edge).
    void slideButtonsIn();

    // The panel "PanelDialog.png" at (512, 384), then the items, added in `addOrder`
    // (item numbers, 1-based; empty: item order). Returns the panel; `sprites` gets the
    // items in item order.
    engine::Sprite* addPanelAndItems(const std::vector<Picture>& items, const std::vector<int>& addOrder,
                                     std::vector<engine::Sprite*>& sprites);
    // The first item (in item order) whose box holds `p`: its index, or -1.
    static int hitItem(const std::vector<engine::Sprite*>& items, const engine::Vec2& p);
    // A hit that starts something on `node` (a bounce, a reading): input is frozen at the
    // hit, so neither a second finger nor the back key of the same frame gets in, and
    // `start` runs as `node`'s next action, a frame later. False, with nothing done, when
    // another input of this frame has already acted.
    bool startAtHit(engine::Node* node, std::function<void()> start);
    // Scale-to steps of 0.15 s through `scales`, then `then`.
    static void pulse(engine::Node* node, const std::vector<float>& scales, std::function<void()> then);

    void playSound(const Sound& sound, int number);
    // `f` after `seconds`, run by the layer, so a closing (which stops the layer's
    // actions) or any other stop of them cancels it.
    void later(float seconds, std::function<void()> f);

    // A sprite of the picture, or an empty one when it is missing, so the scene still builds.
    static engine::Sprite* picture(const std::string& name);
    engine::Sprite* addPicture(const Picture& p, int z);
    engine::Vec2 place(const engine::Vec2& at, From from) const;

    float visibleWidth = 0.f;
    Hooks hooks;

private:
    engine::MenuItemSprite* makeButton(const Binding& binding);
    engine::Vec2 backOut() const;
    engine::Vec2 modeOut() const;

    const Lesson* _lesson = nullptr;
    engine::Vec2 _backRest;
    engine::Vec2 _modeRest;
};

// "%d" in `pattern` replaced by `number` (the first one only).
std::string lessonName(const char* pattern, int number);
