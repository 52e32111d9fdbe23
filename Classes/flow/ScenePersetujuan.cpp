/*
 * Guards the way to the settings with a small puzzle: three letters are drawn at random and must
 * be tapped in the same order on five letter buttons. Taps fill the answer from the left and undo
 * empties it from the right, with answerCount marking the next free place; after either, cek
 * compares answer with question and sets which buttons work. Open and Home both store
 * closingTarget and then run playClosing, which leads straight to afterClosing and the fade to the
 * next screen.
 */
#include "flow/ScenePersetujuan.h"

#include <cstdio>

#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "flow/SceneSetting.h"
#include "flow/ScreenScene.h"
#include "scene/ActionEase.h"
#include "scene/ActionInterval.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

const char* const kTouch = "sfx/touch";
constexpr float kFade = 0.5f;
constexpr float kPopDelay = 0.5f;
constexpr float kPopTime = 0.5f;
constexpr float kOpenScale = 0.5f;

using Callback = void (ScenePersetujuan::*)(Ref*);

struct Letter {
    const char* picture;  // the base of "<base>1.png" and "<base>2.png"
    Callback callback;
    float x;              // inside the layout frame
};

// By letter value - 1: Alif, Ba, Ta, Tsa, Jim.
const Letter kLetterTable[ScenePersetujuan::kLetters] = {
    {"ButtonAlif", &ScenePersetujuan::ButtonChooseACallback, 270.f},
    {"ButtonBa", &ScenePersetujuan::ButtonChooseBCallback, 385.f},
    {"ButtonTa", &ScenePersetujuan::ButtonChooseCCallback, 507.f},
    {"ButtonTsa", &ScenePersetujuan::ButtonChooseDCallback, 625.f},
    {"ButtonJim", &ScenePersetujuan::ButtonChooseECallback, 741.f},
};
constexpr float kLetterY = 260.f;
const Vec2 kSlotPoints[ScenePersetujuan::kPlaces] = {{350.f, 410.f}, {512.f, 410.f}, {674.f, 410.f}};
const Vec2 kQuestionPoints[ScenePersetujuan::kPlaces] = {{340.f, 527.f}, {502.f, 527.f}, {664.f, 527.f}};

// A missing picture leaves an empty sprite in its place, so the gate still builds.
Sprite* picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

// The name is built in 32 characters, and a longer result would be cut short. "Quest%d.png" with 3
// gives "Quest3.png".
std::string numbered(const char* format, int value) {
    char name[32];
    std::snprintf(name, sizeof name, format, value);
    return name;
}

Sprite* place(Layer* layer, Sprite* sprite, const Vec2& point) {
    sprite->setPosition(point);
    layer->addChild(sprite, 0);
    return sprite;
}

// Waits 0.5 s, then grows for 0.5 s past the target scale and settles back on it, so a node is at
// rest about 1 s after the start. It shows as growth only if the node's scale was set to 0
// beforehand.
FiniteTimeAction* popIn(float scale) {
    return Sequence::create(DelayTime::create(kPopDelay), EaseBackOut::create(ScaleTo::create(kPopTime, scale)));
}

}  // namespace

Scene* ScenePersetujuan::scene() { return ScreenScene::create<ScenePersetujuan>(); }

ScenePersetujuan::~ScenePersetujuan() = default;

// Empties the answer and draws the letters. -1 is no letter value, so an unfilled place can't
// match. Only the first two places are kept different: a draw of 2, 2, 4 has its first letter
// drawn again until it isn't 2, while 2, 4, 2 or 4, 2, 2 stands.
void ScenePersetujuan::drawQuestion() {
    for (int i = 0; i < kPlaces; ++i) {
        answer[i] = -1;
        question[i] = GlobalVar::getRandom(1, kLetters);
    }
    while (question[0] == question[1]) question[0] = GlobalVar::getRandom(1, kLetters);
}

bool ScenePersetujuan::init() {
    if (!Layer::init()) return false;
    RuvelAnalytics::logScreen("ScenePersetujuan");
    frozen = false;
    closingTarget = kToMenu;
    answerCount = 0;
    lastLetter = -1;
    rel = GlobalVar::relativeSize.x;
    const float w = GlobalVar::winSize.x;
    // Has to come before the question pictures are made below, as their file names are built from
    // the drawn values.
    drawQuestion();

    backdrop.buildUpper(this, rel, w);
    // The first band's second strip lies under its first one here.
    if (Sprite* first = backdrop.sea[0]) {
        // Children of equal z order are drawn in the order they were added, so adding the strip
        // again puts it in front of the other. keep holds it while the layer has let go of it, and
        // false leaves its actions in place. Done any later, the strip would also cover the
        // panels.
        RefPtr<Sprite> keep(first);
        removeChild(first, false);
        addChild(first, 0);
    }
    backdrop.buildLower(this, rel);
    // Adding rel shifts the layout frame as a whole: with rel at 100, the panel's 512 becomes 612.
    // Home and the music toggle do without it, as they keep 50 from the screen's left and right
    // edges.
    dialogPanel = place(this, picture("PanelDialog.png"), Vec2(rel + 512.f, 384.f));
    gatePanel = place(this, picture("PanelPersetujuan.png"), Vec2(rel + 512.f, 404.f));
    title = place(this, picture("TitleKhususOrangTua.png"), Vec2(rel + 512.f, 625.f));
    for (int i = 0; i < kPlaces; ++i) {
        answerSlots[i] = place(this, Sprite::create(), kSlotPoints[i] + Vec2(rel, 0.f));
        questionPictures[i] =
            place(this, picture(numbered("Quest%d.png", question[i])), kQuestionPoints[i] + Vec2(rel, 0.f));
        questionPictures[i]->setScale(0.f);
    }

    buttonHome = MenuItemSprite::create(picture("ButtonHome1.png"), picture("ButtonHome2.png"),
                                        [this](Ref* sender) { ButtonBackCallback(sender); });
    buttonHome->setPosition(50.f, 720.f);
    buttonUndo = MenuItemSprite::create(picture("ButtonUndo1.png"), picture("ButtonUndo2.png"),
                                        [this](Ref* sender) { ButtonUndoCallback(sender); });
    buttonUndo->setPosition(rel + 786.f, 387.f);
    buttonUndo->setVisible(false);
    buttonOpen = MenuItemSprite::create(picture("ButtonOpen1.png"), picture("ButtonOpen2.png"),
                                        picture("ButtonOpen0.png"), [this](Ref* sender) { ButtonOpenCallback(sender); });
    buttonOpen->setPosition(rel + 512.f, 166.f);
    buttonOpen->setEnabled(false);
    buttonOpen->setScale(0.f);
    buttonMenu = Menu::create({buttonHome, buttonUndo, buttonOpen});
    for (int v = 0; v < kLetters; ++v) {
        const Letter& l = kLetterTable[v];
        const std::string base = l.picture;
        // Copied into the closure, so each button keeps the callback of its own table row.
        const Callback callback = l.callback;
        letterButtons[v] = MenuItemSprite::create(picture(base + "1.png"), picture(base + "2.png"),
                                                  [this, callback](Ref* sender) { (this->*callback)(sender); });
        letterButtons[v]->setPosition(rel + l.x, kLetterY);
        buttonMenu->addChild(letterButtons[v]);
    }
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    MenuItemSprite* musicOn = MenuItemSprite::create(picture("ButtonMusic1.png"), picture("ButtonMusic1.png"));
    MenuItemSprite* musicOff = MenuItemSprite::create(picture("ButtonMusic2.png"), picture("ButtonMusic2.png"));
    musicToggle = MenuItemToggle::createWithCallback([this](Ref* sender) { ButtonMusikCallback(sender); },
                                                     {musicOn, musicOff});
    musicToggle->setPosition(w - 50.f, 720.f);
    if (!RuvelAudio::isMusicEnabled()) musicToggle->setSelectedIndex(1);
    buttonMenu->addChild(musicToggle);

    backdrop.startLoops(rel, w);
    listenToInput(true);
    playOpening();
    return true;
}

// ---------------------------------------------------------------- opening and closing

void ScenePersetujuan::playOpening() {
    RuvelAudio::playMainTheme();
    frozen = true;
    // Only these nodes and the letters are set to scale 0 here; init has already done so for the
    // question pictures and the Open button.
    Node* popping[] = {dialogPanel, title, gatePanel};
    for (Node* n : popping) n->setScale(0.f);
    for (MenuItemSprite* b : letterButtons) b->setScale(0.f);
    for (Node* n : popping) n->runAction(popIn(1.f));
    for (MenuItemSprite* b : letterButtons) b->runAction(popIn(1.f));
    for (Sprite* q : questionPictures) q->runAction(popIn(1.f));
    buttonOpen->runAction(popIn(kOpenScale));
    // Input is live while the pictures pop in.
    afterOpening();
}

void ScenePersetujuan::afterOpening() { frozen = false; }

// frozen turns away the letters, undo, Open and music during the fade, and is not lifted again.
// leaving is a flag of its own because Home ignores frozen, which is also set for a moment during
// the opening.
void ScenePersetujuan::playClosing() {
    frozen = true;
    leaving = true;
    afterClosing();
}

void ScenePersetujuan::afterClosing() {
    stopAllActions();
    RuvelAudio::stopAllEffects();
    Scene* next = nullptr;
    if (closingTarget == kToMenu)
        next = SceneMenu::scene();
    else if (closingTarget == kToSettings)
        next = SceneSetting::scene();
    if (next) Director::getInstance()->replaceScene(TransitionFade::create(kFade, next));
}

// ---------------------------------------------------------------- the answer

void ScenePersetujuan::chooseLetter(int value) {
    if (frozen) return;
    // The letters are disabled once three are tapped; a stray fourth must not write past the answer.
    if (answerCount < 0 || answerCount >= kPlaces) return;
    RuvelAudio::playEffect(kTouch);
    lastLetter = value;
    // The place to fill is the old count. With the question 2, 4, 2, the taps 2, 4, 2 fill places
    // 0, 1 and 2; the third brings the count to 3, and cek then locks the letters and enables
    // Open.
    const int i = answerCount;
    answerCount = i + 1;
    answer[i] = value;
    answerSlots[i]->setVisible(true);
    RuvelRes::initSprite(answerSlots[i], numbered("Text%d.png", lastLetter));
    cek();
}

// These values tie the table to the pictures: the third row, ButtonTa, calls
// ButtonChooseCCallback, which stores 3, shows Text3.png and matches a place whose question is
// Quest3.png. Reordering the rows, the callbacks or the picture numbers alone would break the
// match.
void ScenePersetujuan::ButtonChooseACallback(Ref*) { chooseLetter(1); }
void ScenePersetujuan::ButtonChooseBCallback(Ref*) { chooseLetter(2); }
void ScenePersetujuan::ButtonChooseCCallback(Ref*) { chooseLetter(3); }
void ScenePersetujuan::ButtonChooseDCallback(Ref*) { chooseLetter(4); }
void ScenePersetujuan::ButtonChooseECallback(Ref*) { chooseLetter(5); }

void ScenePersetujuan::ButtonUndoCallback(Ref*) {
    if (frozen) return;
    // Undo is hidden at zero; an empty answer has nothing to take back.
    if (answerCount <= 0 || answerCount > kPlaces) return;
    RuvelAudio::playEffect(kTouch);
    // Lowered first, so that it is the index of the last filled place: from 3 it becomes 2, and
    // slot 2 is hidden and its answer cleared. The hidden sprite stays in the layer for the next
    // tap to fill and show again.
    answerCount = answerCount - 1;
    answerSlots[answerCount]->setVisible(false);
    answer[answerCount] = -1;
    if (answerCount == 0) buttonUndo->setVisible(false);
    cek();
}

// Must run after each change of the answer. The letters need no enabling at zero: undo goes one
// step at a time, so the step from 3 to 2 has already opened them. A full but wrong answer, such
// as 2, 1, 4 for 2, 4, 1, leaves Open disabled and the letters locked until undo is tapped.
void ScenePersetujuan::cek() {
    if (answerCount == 0) {
        buttonUndo->setVisible(false);
    } else {
        buttonUndo->setVisible(true);
        const bool lettersOpen = answerCount < kPlaces;
        for (MenuItemSprite* b : letterButtons) b->setEnabled(lettersOpen);
    }
    bool match = true;
    for (int i = 0; i < kPlaces; ++i) match = match && answer[i] == question[i];
    buttonOpen->setEnabled(match);
}

// ---------------------------------------------------------------- leaving and music

void ScenePersetujuan::ButtonOpenCallback(Ref*) {
    if (frozen) return;
    closingTarget = kToSettings;
    playClosing();
    // After the closing's stop of all effects, so it is heard during the fade.
    RuvelAudio::playEffect(kTouch);
}

void ScenePersetujuan::ButtonBackCallback(Ref*) {
    // No frozen test: Home works while the pictures pop in. But once: a second Home (or
    // Home after Open) in the frame the closing began would build a second screen.
    if (leaving) return;
    closingTarget = kToMenu;
    playClosing();
    RuvelAudio::playEffect(kTouch);
}

void ScenePersetujuan::ButtonMusikCallback(Ref*) {
    // The toggle has already moved to its other picture, frozen or not.
    if (frozen) return;
    RuvelAudio::playEffect(kTouch);
    // Index 1 is the picture for music off, the same meaning init relies on when it sets the
    // toggle from the stored setting.
    if (musicToggle->getSelectedIndex() != 0) {
        RuvelAudio::setMusicEnabled(false);
        if (RuvelAudio::isBackgroundMusicPlaying()) RuvelAudio::stopBackgroundMusic();
    } else {
        RuvelAudio::setMusicEnabled(true);
        RuvelAudio::playMainTheme();
    }
}

// ---------------------------------------------------------------- input

bool ScenePersetujuan::onTouchBegan(Touch*, Event*) { return !frozen; }
void ScenePersetujuan::onTouchMoved(Touch*, Event*) {}
void ScenePersetujuan::onTouchEnded(Touch*, Event*) {}

void ScenePersetujuan::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // The back key takes Home's path, so leaving also stops a repeated press from building a
    // second menu.
    if (code == EventKeyboard::KeyCode::KEY_BACK) buttonHome->activate();
}

void ScenePersetujuan::onKeyReleased(EventKeyboard::KeyCode, Event*) {}
