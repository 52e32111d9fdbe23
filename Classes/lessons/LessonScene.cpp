/*
 * Carries a lesson from set-up to its replacement by the next scene. A kind calls beginLesson,
 * adds its content, calls finishLesson and then plays its opening. From then on `frozen` gates the
 * input, and a way out sets closingTarget before playClosing slides the buttons away and
 * afterClosing looks the target up among the lesson's exits. The lesson table is held by pointer
 * throughout, so it must live as long as the scene.
 */
#include "lessons/LessonScene.h"

#include <algorithm>
#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "core/CustomVar.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMap.h"
#include "flow/ScreenScene.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Scene.h"
#include "scene/Touch.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"

using namespace engine;

const char* const LessonScene::kTouchSound = "sfx/touch";

const LessonScene::ButtonSpec LessonScene::kBack = {Role::Back, "ButtonBack1.png", "ButtonBack2.png", {975.f, 720.f},
                                                    From::Right};
const LessonScene::ButtonSpec LessonScene::kMode = {Role::Mode, "ButtonMode1.png", "ButtonMode2.png", {50.f, 720.f},
                                                    From::Screen};
const LessonScene::ButtonSpec LessonScene::kNext = {Role::Next, "ButtonNext1.png", "ButtonNext2.png", {930.f, 405.f},
                                                    From::Right};
const LessonScene::ButtonSpec LessonScene::kPrevious = {Role::Previous, "ButtonPrevious1.png", "ButtonPrevious2.png",
                                                        {90.f, 405.f}, From::Screen};

namespace {

// Where Back and Mode wait before they slide in and after they slide out: Back 200 to
// the right of its place, Mode at this screen x.
constexpr float kBackOffset = 200.f;
// An absolute screen x, unlike Back's offset, because Mode is measured from the left of the
// screen.
constexpr float kModeOutX = -150.f;
constexpr float kTitlePanelY = 705.f;

}  // namespace

// A null pattern gives an empty name, and a pattern without "%d" comes back as it is. "Item%d.png"
// with 12 gives "Item12.png".
std::string lessonName(const char* pattern, int number) {
    std::string name = pattern ? pattern : "";
    const auto at = name.find("%d");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(number));
    return name;
}

Sprite* LessonScene::picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

// With rel = 100, a design x of 975 lands at 1075 for Frame, 1175 for Right and 975 for Screen.
Vec2 LessonScene::place(const Vec2& at, From from) const {
    switch (from) {
        case From::Frame: return {rel + at.x, at.y};
        case From::Right: return {2.f * rel + at.x, at.y};
        case From::Screen: break;
    }
    return at;
}

Sprite* LessonScene::addPicture(const Picture& p, int z) {
    Sprite* s = picture(p.name);
    s->setPosition(place(p.at, From::Frame));
    s->setScale(p.scale);
    addChild(s, z);
    return s;
}

// ---------------------------------------------------------------- set-up

bool LessonScene::beginLesson(const Lesson& lesson, Hooks lessonHooks) {
    if (!Layer::init()) return false;
    _lesson = &lesson;
    hooks = std::move(lessonHooks);
    RuvelAnalytics::logScreen(lesson.name);

    frozen = false;
    leaving = false;
    closingTarget = 0;
    // Both widths must be known before the backdrop and the first picture, since place() adds rel
    // to the design x.
    rel = GlobalVar::relativeSize.x;
    visibleWidth = GlobalVar::winSize.x;

    backdrop.build(this, rel, visibleWidth, lesson.seaStrips);
    if (!lesson.titleOverContent) titlePanel = addPicture({"PanelTitle.png", {512.f, kTitlePanelY}}, 0);
    return true;
}

void LessonScene::finishLesson(const std::vector<Binding>& bindings) {
    if (_lesson->titleOverContent) titlePanel = addPicture({"PanelTitle.png", {512.f, kTitlePanelY}}, 1);
    // A lesson whose title stands among its own content adds it itself, or has already.
    if (!title && _lesson->title.name) title = addPicture(_lesson->title, _lesson->titleOverContent ? 1 : 0);

    std::vector<MenuItem*> items;
    for (const Binding& b : bindings) {
        MenuItemSprite* item = makeButton(b);
        buttons.push_back(item);
        items.push_back(item);
    }
    buttonMenu = Menu::createWithArray(items);
    // With the menu at the origin, the items' positions are layer positions, which the slides in
    // and out rely on.
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    backdrop.startLoops(rel, visibleWidth);
    listenToInput(true);
}

// Makes the item, puts it in place and files it under its role. For Back and Mode the place is
// also remembered as the rest position that both slides are computed from. If two bindings share a
// role, the later one takes the role's pointer, though both stay in the menu; Other gets no
// pointer.
MenuItemSprite* LessonScene::makeButton(const Binding& b) {
    MenuItemSprite* item = MenuItemSprite::create(picture(b.spec.normal), picture(b.spec.pressed), b.callback);
    item->setPosition(place(b.spec.at, b.spec.from));
    switch (b.spec.role) {
        case Role::Back:
            buttonBack = item;
            _backRest = item->getPosition();
            break;
        case Role::Mode:
            buttonMode = item;
            _modeRest = item->getPosition();
            break;
        case Role::Next: buttonNext = item; break;
        case Role::Previous: buttonPrevious = item; break;
        case Role::Up: buttonUp = item; break;
        case Role::Down: buttonDown = item; break;
        case Role::Other: break;
    }
    return item;
}

Sprite* LessonScene::addPanelAndItems(const std::vector<Picture>& items, const std::vector<int>& addOrder,
                                      std::vector<Sprite*>& sprites) {
    Sprite* panel = addPicture({"PanelDialog.png", {512.f, 384.f}}, 0);
    if (_lesson->titleAfterPanel) title = addPicture(_lesson->title, 0);
    sprites.assign(items.size(), nullptr);
    auto add = [&](std::size_t i) {
        // The bounds test also rejects item number 0, whose index wraps to a huge value, and the
        // null test skips repeated numbers.
        if (i < items.size() && !sprites[i]) sprites[i] = addPicture(items[i], 0);
    };
    // With four items and addOrder {3, 1}, they are added as 3, 1, 2, 4, while `sprites` still
    // holds them as 1, 2, 3, 4. Taps are therefore tested in item order whatever the drawing
    // order.
    for (int number : addOrder) add(static_cast<std::size_t>(number - 1));
    // Whatever the add order leaves out still gets its place, after the others.
    for (std::size_t i = 0; i < items.size(); ++i) add(i);
    return panel;
}

// ---------------------------------------------------------------- opening and closing

Vec2 LessonScene::backOut() const { return _backRest + Vec2(kBackOffset, 0.f); }
Vec2 LessonScene::modeOut() const { return {kModeOutX, _modeRest.y}; }

void LessonScene::slideButtonsIn() {
    if (!_lesson->buttonsSlide) return;
    // Moves to their places, so they end exactly there.
    if (buttonBack) {
        // Back at rest at x 975 starts from 1175 and moves left to its place.
        buttonBack->setPosition(backOut());
        buttonBack->runAction(MoveTo::create(kSlideSeconds, _backRest));
    }
    if (buttonMode) {
        buttonMode->setPosition(modeOut());
        buttonMode->runAction(MoveTo::create(kSlideSeconds, _modeRest));
    }
}

void LessonScene::playClosing() {
    frozen = true;
    leaving = true;
    if (_lesson->buttonsSlide) {
        if (buttonBack) {
            // The opening slide may still be running, since playOpening can unfreeze input before
            // its 0.5 s are over. Without the stop, two moves would pull the button to different
            // places.
            buttonBack->stopAllActions();
            buttonBack->runAction(MoveTo::create(kSlideSeconds, backOut()));
        }
        if (buttonMode) {
            buttonMode->stopAllActions();
            buttonMode->runAction(MoveTo::create(kSlideSeconds, modeOut()));
        }
    }
    if (hooks.closing) hooks.closing();
    // Without a delay the transition is requested within this same call, while the buttons are
    // still sliding out.
    if (_lesson->closingDelay > 0.f)
        later(_lesson->closingDelay, [this] { afterClosing(); });
    else
        afterClosing();
}

void LessonScene::afterClosing() {
    // Cancels what later() still has waiting on the layer, such as a page sound, so that it cannot
    // start after the effects are stopped. Actions on child nodes are not touched.
    stopAllActions();
    RuvelAudio::stopAllEffects();
    const Exit* exit = nullptr;
    for (const Exit& e : _lesson->exits) {
        // The first exit with a matching target wins.
        if (e.target == closingTarget) {
            exit = &e;
            break;
        }
    }
    // A value the lesson does not list leads nowhere.
    if (!exit) return;
    Director* director = Director::getInstance();
    if (!exit->scene) {
        RuvelAds::showInterstitial(false);
        director->replaceScene(TransitionFade::create(kTransitionSeconds, SceneMap::scene()));
        return;
    }
    // Must follow stopAllEffects above, which would otherwise cut an effect played here.
    playSound(exit->leaving, numberOf(CustomVar::page));
    director->replaceScene(TransitionSlideInT::create(kTransitionSeconds, exit->scene()));
}

void LessonScene::leave(int target, bool touchSound) {
    if (frozen) return;
    // Set first, because with no closing delay playClosing reaches afterClosing, which reads it,
    // before returning.
    closingTarget = target;
    playClosing();
    if (touchSound) RuvelAudio::playEffect(kTouchSound);
}

int LessonScene::numberOf(int k) const {
    const std::vector<int>& numbers = _lesson->numbers;
    if (numbers.empty()) return k;
    // The page number comes from outside the scene: keep it on the table.
    const int i = std::clamp(k, 1, static_cast<int>(numbers.size())) - 1;
    return numbers[static_cast<std::size_t>(i)];
}

// ---------------------------------------------------------------- input

bool LessonScene::onTouchBegan(Touch*, Event*) { return !frozen; }
void LessonScene::onTouchMoved(Touch*, Event*) {}
void LessonScene::onTouchEnded(Touch*, Event*) {}

void LessonScene::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // As a tap on Back would: its callback runs and obeys `frozen`.
    if (code == EventKeyboard::KeyCode::KEY_BACK && buttonBack) buttonBack->activate();
}

void LessonScene::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// ---------------------------------------------------------------- shared pieces

int LessonScene::hitItem(const std::vector<Sprite*>& items, const Vec2& p) {
    // Where boxes overlap, the lower item number wins, even if the other picture is drawn on top.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->getBoundingBox().containsPoint(p)) return static_cast<int>(i);
    return -1;
}

bool LessonScene::startAtHit(Node* node, std::function<void()> start) {
    // Claimed before anything changes, so a refused hit leaves `frozen` as it was and queues no
    // action.
    if (!ScreenScene::claimInput()) return false;
    frozen = true;
    node->runAction(CallFunc::create(std::move(start)));
    return true;
}

void LessonScene::pulse(Node* node, const std::vector<float>& scales, std::function<void()> then) {
    std::vector<FiniteTimeAction*> steps;
    // The scales are absolute, not factors of the current one, so the last entry decides the size
    // the node keeps. Five entries take 0.75 s before `then` runs.
    for (float s : scales) steps.push_back(ScaleTo::create(kPulseStep, s));
    if (then) steps.push_back(CallFunc::create(std::move(then)));
    node->runAction(Sequence::create(steps));
}

void LessonScene::playSound(const Sound& sound, int number) {
    switch (sound.kind) {
        case Sound::Kind::Voice: RuvelAudio::playVoice(lessonName(sound.name, number)); break;
        case Sound::Kind::Effect: RuvelAudio::playEffect(lessonName(sound.name, number), false); break;
        case Sound::Kind::None: break;
    }
}

// The waiting action belongs to the layer, not to the node that `f` may act on.
void LessonScene::later(float seconds, std::function<void()> f) {
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(f))));
}
