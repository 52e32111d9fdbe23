/*
 * Runs a quiz as a chain of timed steps: playOpening leads to gameStart, then generateSoal,
 * playQuest, playSoal and showChoice, each step waiting in a delayed action on the layer. A touch
 * is judged only once the last choice has popped in and cleared frozen; showBenar then restarts
 * the chain at generateSoal, while showSalah reopens the same question. Beside the chain,
 * updateTimer counts down once a second and ends the game at 0. Waits sit on the layer but pops
 * sit on the choice sprites, so ending or leaving has to stop both.
 */
#include "games/SceneGameCepatTepat.h"

#include <algorithm>
#include <cstddef>

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/ScreenScene.h"
#include "games/DialogResultBintang.h"
#include "games/QuizContent.h"
#include "games/ScenePilihBermain.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Scene.h"
#include "scene/Touch.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

// Static, so it outlives each quiz scene. A running quiz reads its own copy, category, and a later
// write here does not change the question in play.
int SceneGameCepatTepat::kategori = 1;

namespace {

// The scheduled callback is a lambda, so this key is the handle by which updateTimer and
// afterClosing take it off again.
const char* const kTimerKey = "updateTimer";
const char* const kFont = "fonts/Curse Casual.ttf";
constexpr int kRightPoints = 10;
constexpr int kWrongPoints = 2;
constexpr float kLeaveFade = 1.f;

// A missing picture leaves an empty sprite in its place, so the screen still builds.
Sprite* picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

// Only builds the action; the caller runs it. Run on the layer, as is done throughout, the call is
// dropped by stopAllActions if the quiz ends or closes during the wait.
Sequence* after(float seconds, std::function<void()> call) {
    return Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(call)));
}

// An empty name stands for "no sound here", which QuizContent returns for some categories and
// items.
void play(const std::string& sound) {
    if (!sound.empty()) RuvelAudio::playEffect(sound);
}

// The same look as the time and score labels: 120 x 96, centred both ways.
Label* panelLabel(const std::string& text) {
    return Label::createWithTTF(text, kFont, 40.f, Size(120.f, 96.f), TextHAlignment::CENTER,
                                TextVAlignment::CENTER);
}

}  // namespace

Scene* SceneGameCepatTepat::scene() { return ScreenScene::create<SceneGameCepatTepat>(); }

// The bounds belong to the higher grade: 38 points give 1 star, 40 give 2, 98 still 2 and 100 give
// 3.
int SceneGameCepatTepat::starsFor(int points) {
    if (points <= 0) return 0;
    if (points < 40) return 1;
    if (points < 100) return 2;
    return 3;
}

// An index outside the table gives an empty name instead of reading past the vector.
std::string SceneGameCepatTepat::choicePicture(int item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= itemPictures.size()) return {};
    return "SceneBermain/" + itemPictures[static_cast<std::size_t>(item)] + ".png";
}

bool SceneGameCepatTepat::init() {
    if (!Layer::init()) return false;

    RuvelAudio::stopBackgroundMusic();
    RuvelAudio::playGameTheme(1, 4);
    const float rel = GlobalVar::relativeSize.x;

    background = picture("SceneBermain/BGSceneBermain.png");
    background->setPosition(rel + 512.f, 384.f);
    timePanel = picture("SceneBermain/PanelWaktu.png");
    timePanel->setPosition(rel + 262.f, 718.f);
    scorePanel = picture("SceneBermain/PanelSkor.png");
    scorePanel->setPosition(rel + 762.f, 718.f);
    questionPanel = picture("SceneBermain/PanelSoal.png");
    questionPanel->setPosition(rel + 512.f, 510.f);
    for (Sprite* s : {background, timePanel, scorePanel, questionPanel}) addChild(s, 0);
    // Starts at scale 0 for playSoal to pop it open. It is made visible further down for category
    // 1 alone; in the others the same scaling runs on a hidden panel.
    questionPanel->setScale(0.f);
    questionPanel->setVisible(false);

    // The centres lie 328 apart, at rel + 184, rel + 512 and rel + 840, so the middle choice is in
    // line with the panel above.
    for (std::size_t j = 0; j < 3; ++j) choicePositions[j] = Vec2(rel + 184.f + 328.f * static_cast<float>(j), 370.f);

    dutyLabel = Label::createWithTTF("", kFont, 38.f, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    GlobalVar::addChildFromParent(dutyLabel, questionPanel, true);

    // Has to come before the title and the three tables below, which are all fetched by this
    // number. A kategori of 7, for example, plays category 1.
    category = QuizContent::validCategory(kategori);
    RuvelAnalytics::logScreen("Game\t" + QuizContent::title(category));
    if (category == 1) {
        questionPanel->setVisible(true);
        for (Vec2& p : choicePositions) p.y -= 40.f;
    }
    itemPictures = QuizContent::itemPictures(category);
    itemSounds = QuizContent::itemSounds(category);
    dutyTexts = QuizContent::dutyTexts(category);

    // Items 0, 1 and 2 are placeholders: playOpening hides the sprites, and showChoice gives them
    // the drawn items' pictures before they grow.
    for (std::size_t j = 0; j < 3; ++j) {
        choiceSprites[j] = picture(choicePicture(static_cast<int>(j)));
        choiceSprites[j]->setPosition(choicePositions[j]);
        choiceItems[j] = static_cast<int>(j);
        addChild(choiceSprites[j], 0);
    }

    timeLabel = panelLabel("02:00");
    GlobalVar::addChildFromParent(timeLabel, timePanel, 30.f, 0.f);
    scoreLabel = panelLabel("0000");
    GlobalVar::addChildFromParent(scoreLabel, scorePanel, 30.f, 0.f);

    // Waits outside the layout at (-50, 818); gameStart moves it by (100, -100) to its place at
    // (50, 718).
    repeatButton = RuvelRes::createButton(
        "SceneBermain/ButtonRepeatVoice1.png", [this](Ref* sender) { ButtonSoundCallback(sender); }, 8, 0);
    repeatButton->setPosition(-50.f, 818.f);
    backButton = RuvelRes::createButton("ButtonBack1.png", [this](Ref* sender) { ButtonBackCallback(sender); }, 2, 0);
    // Mirrors the repeat button's final x of 50 about the layout centre rel + 512: 2 * (rel + 512)
    // - 50 = 2 * rel + 974.
    backButton->setPosition(2.f * rel + 974.f, 718.f);
    buttonMenu = Menu::create({repeatButton, backButton});
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    listenToInput(true);

    frozen = false;
    closingTarget = 0;
    playOpening();
    return true;
}

// ---------------------------------------------------------------- the game's course

void SceneGameCepatTepat::playOpening() {
    // Stays set through the opening and the whole first question; the first unfreeze comes from
    // showChoice's last pop.
    frozen = true;
    score = 0;
    timeLeft = kGameSeconds;
    for (Sprite* s : choiceSprites) s->setVisible(false);
    // The first question starts 0.5 + 2.25 = 2.75 s after set-up. The clock is scheduled there
    // too, so the opening costs no playing time.
    runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] { sQuest(); }),
                                DelayTime::create(2.25f), CallFunc::create([this] { gameStart(); }),
                                CallFunc::create([this] { afterOpening(); })}));
}

void SceneGameCepatTepat::gameStart() {
    schedule([this](float dt) { updateTimer(dt); }, 1.f, kTimerKey);
    generateSoal();
    // Shown only after generateSoal has set their scale to 0, otherwise the placeholder pictures
    // would flash up at full size.
    for (Sprite* s : choiceSprites) s->setVisible(true);
    repeatButton->runAction(Sequence::create(DelayTime::create(0.75f), MoveBy::create(0.5f, Vec2(100.f, -100.f))));
}

void SceneGameCepatTepat::updateTimer(float) {
    // The first call, one second into the game, gives 118; the call that reaches 0 is the 119th.
    const int t = timeLeft - 1;
    if (t >= 0 && t <= kTickFrom) RuvelAudio::playEffect("sfx/timetick");
    timeLeft = t;
    if (t == 0) {
        frozen = true;
        // Unlike frozen, this is never cleared here, so touches stay unjudged even if something
        // calls unfreeze afterwards.
        timeUp = true;
        // Cancels a pending question, unfreeze or repeat-button release.
        stopAllActions();
        // Must precede the scaling below: a pop still running on a sprite would make it grow
        // again, and the third one would also clear frozen.
        stopQuestionNodes();
        for (Sprite* s : choiceSprites) s->setScale(0.f);
        questionPanel->setScale(0.f);
        RuvelAudio::playEffect("sfx/timesover");
        unschedule(kTimerKey);
        GlobalVar::resultsGame = 2;
        GlobalVar::resultsScore = score;
        GlobalVar::resultsStar = starsFor(score);
        // Started after stopAllActions, which would otherwise cancel this wait as well and the
        // dialog would not appear.
        runAction(after(0.75f, [this] { showDialog(); }));
    }
    GlobalVar::setLabelTimer(timeLabel, t);
}

// If the dialog cannot be made or its init fails, dialog stays null and the back key still leaves
// the quiz.
void SceneGameCepatTepat::showDialog() {
    auto* d = new (std::nothrow) DialogResultBintang();
    if (!d) return;
    if (!d->init()) {
        d->release();
        return;
    }
    d->autorelease();
    dialog = d;
    addChild(d, kDialogZ);
}

void SceneGameCepatTepat::stopQuestionNodes() {
    for (Sprite* s : choiceSprites) s->stopAllActions();
    questionPanel->stopAllActions();
}

// ---------------------------------------------------------------- one question

void SceneGameCepatTepat::generateSoal() {
    for (Sprite* s : choiceSprites) s->setScale(0.f);
    // Covers the whole build-up of the question, so a touch cannot be judged against the new
    // answer while the choices are still missing.
    frozen = true;
    const QuizContent::Question q =
        QuizContent::drawQuestion(category, [](int low, int high) { return GlobalVar::getRandom(low, high); });
    choiceItems = q.choices;
    answer = q.answer;
    // The duty label is a child of the question panel, so the new text is set while the panel is
    // closed and appears when playSoal opens it.
    if (category == 1 && static_cast<std::size_t>(answer) < dutyTexts.size())
        dutyLabel->setString(dutyTexts[static_cast<std::size_t>(answer)]);
    playQuest();
}

void SceneGameCepatTepat::playQuest() {
    RuvelAudio::playEffect(QuizContent::introVoice(category));
    for (Sprite* s : choiceSprites) s->setScale(0.f);
    runAction(after(QuizContent::introWait(category), [this] { playSoal(); }));
}

void SceneGameCepatTepat::playSoal() {
    questionPanel->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.f)));
    for (Sprite* s : choiceSprites) s->setScale(0.f);
    play(QuizContent::questionSound(category, answer, itemSounds));
    runAction(after(QuizContent::questionWait(category, answer), [this] { showChoice(); }));
}

void SceneGameCepatTepat::showChoice() {
    const float x = QuizContent::popFactor(category);
    for (std::size_t j = 0; j < 3; ++j) {
        Sprite* s = choiceSprites[j];
        RuvelRes::initSprite(s, choicePicture(choiceItems[j]));
        s->setScale(0.f);
        // The tag carries the item index, which onTouchBegan compares with answer; the sprite's
        // position alone does not tell which item it shows.
        s->setTag(choiceItems[j]);
        // Choices are numbered 1 to 3 in popChoice, showBenar and showSalah, one above their array
        // index.
        const int choice = static_cast<int>(j) + 1;
        std::vector<FiniteTimeAction*> steps = {DelayTime::create((0.25f + static_cast<float>(j)) * x),
                                                CallFunc::create([this, choice] { popChoice(choice); }),
                                                EaseBackOut::create(ScaleTo::create(0.25f, 1.f))};
        // Only the last sprite opens the question for touches, after its growth has ended. With a
        // pop factor of 1 that is 2.25 + 0.25 = 2.5 s after this call.
        if (j == 2) steps.push_back(CallFunc::create([this] { unfreeze(); }));
        s->runAction(Sequence::create(steps));
    }
}

void SceneGameCepatTepat::popChoice(int choice) {
    RuvelAudio::playEffect("sfx/pop");
    play(QuizContent::popVoice(category, choiceItems[static_cast<std::size_t>(choice - 1)], itemSounds));
}

// ---------------------------------------------------------------- judging

bool SceneGameCepatTepat::onTouchBegan(Touch* touch, Event*) {
    // A quiz on its way out judges nothing: no sound, no next question in the fade.
    if (frozen || timeUp || leaving || !touch) return true;
    const Vec2 p = touch->getLocation();
    for (std::size_t j = 0; j < 3; ++j) {
        if (!choiceSprites[j]->getBoundingBox().containsPoint(p)) continue;
        // The input may already have been claimed by something else; the touch is then dropped
        // without a judgement or a change of score.
        if (!ScreenScene::claimInput()) break;
        if (choiceSprites[j]->getTag() == answer)
            showBenar(static_cast<int>(j) + 1);
        else
            showSalah(static_cast<int>(j) + 1);
        break;
    }
    return true;
}

void SceneGameCepatTepat::onTouchMoved(Touch*, Event*) {}

void SceneGameCepatTepat::onTouchEnded(Touch*, Event*) {}

void SceneGameCepatTepat::showBenar(int choice) {
    // Not released here: the freeze lasts until the next question's third choice has popped, so
    // one answer cannot score twice.
    frozen = true;
    RuvelAudio::playEffect("sfx/right");
    for (int j = 1; j <= 3; ++j) {
        Sprite* s = choiceSprites[static_cast<std::size_t>(j - 1)];
        if (j == choice)
            s->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.3f, 1.f)));
        else
            s->runAction(EaseBackIn::create(ScaleTo::create(0.5f, 0.f)));
    }
    // One second matches the panel's 0.5 s wait plus 0.5 s shrink below, so the panel is closed
    // before the next duty text is set.
    runAction(after(1.f, [this] { generateSoal(); }));
    questionPanel->runAction(
        Sequence::create(DelayTime::create(0.5f), EaseBackIn::create(ScaleTo::create(0.5f, 0.f))));
    score += kRightPoints;
    GlobalVar::setLabelWithValue(scoreLabel, score, 4);
}

void SceneGameCepatTepat::showSalah(int choice) {
    frozen = true;
    // Slightly longer than the 0.2 + 0.3 = 0.5 s animations below, so all three choices are back
    // at full size when touches count again. Question and answer stay as they are.
    runAction(after(0.6f, [this] { unfreeze(); }));
    RuvelAudio::playEffect("sfx/wrong");
    for (int j = 1; j <= 3; ++j) {
        Sprite* s = choiceSprites[static_cast<std::size_t>(j - 1)];
        if (j == choice)
            s->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.3f, 1.f)));
        else
            s->runAction(Sequence::create(ScaleTo::create(0.2f, 0.f), ScaleTo::create(0.3f, 1.f)));
    }
    // From 10 points a wrong answer leaves 8; from 0 it leaves 0, not -2.
    score = std::max(0, score - kWrongPoints);
    GlobalVar::setLabelWithValue(scoreLabel, score, 4);
}

// ---------------------------------------------------------------- buttons and keys

void SceneGameCepatTepat::ButtonSoundCallback(Ref*) {
    if (leaving) return;
    // Disabled for a second so that quick taps do not stack the same sound. There is no freeze
    // test, so the question can also be heard again while the choices are popping in.
    repeatButton->setEnabled(false);
    play(QuizContent::questionSound(category, answer, itemSounds));
    runAction(after(1.f, [this] { bReplay(); }));
}

void SceneGameCepatTepat::bReplay() { repeatButton->setEnabled(true); }

void SceneGameCepatTepat::ButtonBackCallback(Ref*) {
    // No freeze test: Back works in every phase, but only once.
    if (leaving) return;
    leaving = true;
    closingTarget = 0;
    // Runs before the touch sound, because it stops all effects and would cut that sound off.
    afterClosing();
    RuvelAudio::playEffect("sfx/touch");
}

void SceneGameCepatTepat::afterClosing() {
    // Drops the layer's own waits, among them the next question and the star dialog; the sprites'
    // actions need the separate call below.
    stopAllActions();
    // The leaving quiz keeps running through the fade: no tick, pop, name or time-out.
    unschedule(kTimerKey);
    stopQuestionNodes();
    RuvelAudio::stopAllEffects();
    RuvelAudio::stopBackgroundMusic();
    // A target other than 0 only silences and stops the quiz, without music, advertisement or
    // change of scene. The code here sets nothing but 0.
    if (closingTarget != 0) return;
    RuvelAudio::playMainTheme();
    RuvelAds::showInterstitial(false);
    Director::getInstance()->replaceScene(TransitionFadeDown::create(kLeaveFade, ScenePilihBermain::scene()));
}

void SceneGameCepatTepat::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // Once the star dialog is there, the back key is its Replay.
    if (code != EventKeyboard::KeyCode::KEY_BACK || dialog) return;
    // As a press of the button: not when another input of this frame has acted.
    if (ScreenScene::claimInput()) ButtonBackCallback(backButton);
}

void SceneGameCepatTepat::onKeyReleased(EventKeyboard::KeyCode, Event*) {}
