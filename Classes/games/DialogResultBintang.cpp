/*
 * Shows the result of a game as a timed show: grey stars drop in, the earned ones light up and fly
 * to the star panel, and a mascot cheers. init() builds every node and stores the new total, then
 * playOpening() queues all the steps as delayed actions measured from one start. The frozen flag
 * blocks both buttons until afterOpening() clears it, and leaving sets it again. Each button picks
 * closingTarget, which afterClosing() turns into the next scene. Delays in playOpening() and
 * lightStar() depend on each other, so change them together.
 */
#include "games/DialogResultBintang.h"

#include <algorithm>

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelDB.h"
#include "core/RuvelRes.h"
#include "flow/ScreenScene.h"
#include "games/SceneGameCepatTepat.h"
#include "games/ScenePilihBermain.h"
#include "particles/ParticleSystem.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "skeleton/SkeletonNode.h"
#include "sprites/Sprite.h"
#include "sprites/TextureCache.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

const Color3B DialogResultBintang::kGrey{166, 166, 166};

namespace {

const char* const kStar = "Bintang.png";
constexpr uint8_t kDimOpacity = 130;
constexpr float kLeaveFade = 0.25f;

struct StarPlace {
    float x, y, rotation;
};
// Before the drop of 100 into place.
const StarPlace kStarPlaces[DialogResultBintang::kStarCount] = {
    {345.f, 706.f, -30.f}, {512.f, 754.f, 0.f}, {678.f, 707.f, 30.f}};

// A missing picture yields an empty sprite, so callers can position and animate the result without
// a null check.
Sprite* picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

Sequence* after(float seconds, std::function<void()> call) {
    return Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(call)));
}

}  // namespace

Scene* DialogResultBintang::scene() { return ScreenScene::create<DialogResultBintang>(); }

// Zero and one star share a cheer, and two stars have their own. The draw matters only above two,
// where anything other than 0 or 1 falls to the last cheer.
DialogResultBintang::Cheer DialogResultBintang::cheerFor(int s, int draw) {
    if (s < 2) return {"ResultCobaLagi", "sfx/voices_id/result_0"};
    if (s == 2) return {"ResultBagus", "sfx/voices_id/result_1"};
    switch (draw) {
        case 0: return {"ResultHebat", "sfx/voices_id/result_2"};
        case 1: return {"ResultLuarBiasa", "sfx/voices_id/result_4"};
        default: return {"ResultPintar", "sfx/voices_id/result_3"};
    }
}

// Starts from the engine's preset and overrides its colours, motion and sizes. The result is null
// when the preset cannot be made, and otherwise the caller must add it to a node. It removes
// itself once its last particle is gone.
ParticleSystem* DialogResultBintang::createFirework(const Vec2& at) {
    ParticleSystem* p = ParticleSystem::createWithPreset("fireworks");
    if (!p) return nullptr;
    const Color4F white(1.f, 1.f, 1.f, 1.f);
    const Color4F none(0.f, 0.f, 0.f, 0.f);
    p->setStartColor(white);
    p->setStartColorVar(none);
    p->setEndColor(white);
    p->setEndColorVar(none);
    if (Texture2D* texture = TextureCache::getInstance()->addImage("particles/Partikel1.png")) p->setTexture(texture);
    p->setPosition(at);
    p->setPosVar(Vec2(20.f, 10.f));
    // 250 particles over the burst's design life of 3.5 s.
    p->setTotalParticles(250);
    // About 71 particles a second; with emission lasting 0.5 s, one burst releases roughly 36, far
    // below the limit of 250.
    p->setEmissionRate(250.f / 3.5f);
    p->setScale(2.5f);
    p->setDuration(0.5f);
    // With the variance below, a spark lives between 0 and 1 s.
    p->setLife(0.5f);
    p->setLifeVar(0.5f);
    p->setGravity(Vec2(10.f, -190.f));
    p->setSpeed(100.f);
    p->setStartSpinVar(100.f);
    // The burst's shape: straight up in a narrow fan, small sparks that keep their size.
    p->setAngle(90.f);
    p->setAngleVar(20.f);
    p->setSpeedVar(50.f);
    p->setStartSize(8.f);
    p->setStartSizeVar(2.f);
    p->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
    p->setEndSizeVar(0.f);
    p->setStartSpin(0.f);
    p->setEndSpin(0.f);
    p->setEndSpinVar(0.f);
    p->setAutoRemoveOnFinish(true);
    return p;
}

DialogResultBintang::~DialogResultBintang() = default;

bool DialogResultBintang::init() {
    if (!Layer::init()) return false;

    RuvelAnalytics::logScreen("DialogResultBintang");
    RuvelAds::hideBanner();
    listenToInput(true);

    const float rel = GlobalVar::relativeSize.x;
    // The count later indexes starSprites and is added to the stored total, so it must stay within
    // 0 to kStarCount; a value of 5 becomes 3.
    stars = std::clamp(GlobalVar::resultsStar, 0, kStarCount);

    dim = LayerColor::create(Color4B(0, 0, 0, 255));
    dim->setOpacity(0);
    addChild(dim, 0);
    dim->runAction(FadeTo::create(0.25f, kDimOpacity));

    frozen = false;
    closingTarget = kToChooser;

    // Read before the total is raised below, so the panel opens with the old number and the
    // arriving stars count it up.
    const int xp = RuvelDB::getUserXP();
    xpPanel = picture("PanelBintang.png");
    xpPanel->setPosition(2.f * rel + 963.f, 711.f);
    xpPanel->setScale(0.f);
    // The tag holds the number on show. With 40 stored and 2 stars earned, the store gets its 2 at
    // once while the tag goes 40, 41, 42 as the stars land.
    xpPanel->setTag(xp);
    addChild(xpPanel, 1);
    xpPanel->runAction(Sequence::create(DelayTime::create(0.25f), EaseBackOut::create(ScaleTo::create(0.25f, 1.f))));

    xpLabel = Label::createWithTTF("Err_", "fonts/Zo Vazuvo.ttf", 30.f, Size(100.f, 50.f), TextHAlignment::CENTER,
                                   TextVAlignment::CENTER);
    xpLabel->setTextColor(Color4B(51, 22, 22, 255));
    GlobalVar::setLabelWithValue(xpLabel, xp, 1);
    GlobalVar::addChildFromParent(xpLabel, xpPanel, 0.f, -5.f);

    // Stored before anything moves: the game's stars count whatever happens next.
    RuvelDB::incrementUserXP(stars);

    // The order matters: a star's index decides whether it is lit, when it starts and which hit
    // sound it plays.
    for (const StarPlace& place : kStarPlaces) {
        Sprite* star = picture(kStar);
        star->setColor(kGrey);
        star->setOpacity(0);
        star->setPosition(rel + place.x, place.y);
        star->setRotation(place.rotation);
        star->setScale(0.6f);
        addChild(star, 1);
        starSprites.emplace_back(star);
    }

    const Cheer cheer = cheerFor(stars, stars > 2 ? GlobalVar::getRandom(0, 2) : 0);
    mascot = SkeletonNode::createWithFile("spine/TupoResult.json", "spine/TupoResult.atlas", 1.f);
    if (mascot) {
        mascot->setPosition(rel + 512.f, 287.f);
        mascot->setScale(0.7f);
        mascot->setOpacity(0);
        addChild(mascot, 0);
        mascot->setAnimation(0, cheer.animation, true);
    }
    const std::string voice = cheer.voice;
    runAction(after(0.75f, [voice] { RuvelAudio::playEffect(voice); }));

    buttonMenu = Menu::create();
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 0);
    homeButton = RuvelRes::createButton("ButtonHome.png", [this](Ref* sender) { ButtonHomeCallback(sender); }, 0, 0);
    homeButton->setPosition(rel + 453.f, 110.f);
    replayButton =
        RuvelRes::createButton("ButtonReplay.png", [this](Ref* sender) { ButtonReplayCallback(sender); }, 0, 0);
    replayButton->setPosition(rel + 570.f, 110.f);
    for (MenuItemSprite* b : {homeButton, replayButton}) {
        b->setScale(0.f);
        buttonMenu->addChild(b);
    }

    // Must come last, since the show uses the star sprites, the panel and both buttons without
    // checking that they exist.
    playOpening();
    return true;
}

// ---------------------------------------------------------------- the stars' show

void DialogResultBintang::playOpening() {
    frozen = true;
    RuvelAudio::stopBackgroundMusic();
    RuvelAudio::playEffect("sfx/stage_complete");
    const float s = static_cast<float>(stars);
    // The wait before the lit stars take off grows with their number, so that all have been lit
    // before the first one flies. Three stars give 2.5 s: the last is lit by 2.3 s and the first
    // leaves at 3.8 s.
    const float d = 0.5f * s + 1.f;
    for (int i = 0; i < kStarCount; ++i) {
        Sprite* star = starSprites[static_cast<std::size_t>(i)].get();
        star->runAction(Sequence::create(
            DelayTime::create(0.15f * static_cast<float>(i)),
            Spawn::create(ScaleTo::create(0.15f, 0.75f), MoveBy::create(0.15f, Vec2(0.f, -100.f)),
                          FadeIn::create(0.15f))));
        if (i < stars) lightStar(i, d);
    }
    if (mascot)
        mascot->runAction(Sequence::create(
            DelayTime::create(0.5f),
            Spawn::create(FadeIn::create(0.25f), EaseBackOut::create(MoveBy::create(0.25f, Vec2(0.f, 100.f)))),
            CallFunc::create([] { RuvelAudio::playEffect("sfx/cheers"); })));
    // For three stars this is 3 + 0.5 + 2.5 = 6 s, just after the last star has landed at 5.8 s
    // and faded by 5.95 s. With one star it is 3 s, slightly before the landing at 3.3 s.
    const float buttonsAt = s + 0.5f + d;
    homeButton->runAction(
        Sequence::create(DelayTime::create(buttonsAt), EaseBackOut::create(ScaleTo::create(0.25f, 1.f))));
    replayButton->runAction(
        Sequence::create(DelayTime::create(buttonsAt + 0.15f), EaseBackOut::create(ScaleTo::create(0.25f, 1.f))));
    // Half a second covers the replay button's later start and growth, 0.15 + 0.25 s, so input
    // opens only when both buttons have full size.
    runAction(after(buttonsAt + 0.5f, [this] { afterOpening(); }));
}

// Queues the whole life of one earned star, from its lighting to its flight into the panel. It
// runs beside the drop queued in playOpening(), which ends by 0.45 s, well before the first
// lighting at 1 s.
void DialogResultBintang::lightStar(int i, float d) {
    Sprite* star = starSprites[static_cast<std::size_t>(i)].get();
    // The unlit star left behind in the lit one's place once it has flown.
    Sprite* copy = picture(kStar);
    copy->setRotation(star->getRotation());
    copy->setColor(kGrey);
    copy->setScale(0.75f);
    // Hidden until the star has settled, when it takes the star's position. It lies one layer
    // below at the same scale, so it shows only after the star flies off.
    copy->setVisible(false);
    addChild(copy, 0);

    const float fi = static_cast<float>(i);
    // Star i lands at 1.8 + 0.75 * i + d seconds: 0.5 * i from the lighting and 0.25 * i from the
    // later wait. With d = 2.5 the three land at 4.3, 5.05 and 5.8 s. The order is raised to 2
    // before the flight so that the star passes over the panel, which is at 1.
    star->runAction(Sequence::create(
        {DelayTime::create(0.5f * fi + 1.f),
         Spawn::create(ScaleTo::create(0.15f, 0.9f), TintTo::create(0.15f, 255, 255, 255)),
         CallFunc::create([this, star, i] {
             RuvelAudio::playEffect("sfx/starhit" + std::to_string(i + 1));
             if (ParticleSystem* firework = createFirework(star->getPosition())) addChild(firework, 1);
         }),
         EaseBackOut::create(ScaleTo::create(0.15f, 0.75f)), CallFunc::create([star, copy] {
             copy->setPosition(star->getPosition());
             copy->setVisible(true);
         }),
         DelayTime::create(0.25f * fi + d), CallFunc::create([star] { star->setLocalZOrder(2); }),
         CallFunc::create([] { RuvelAudio::playEffect("sfx/cring3"); }),
         Spawn::create(JumpTo::create(0.5f, xpPanel->getPosition(), -100.f, 1),
                       EaseSineIn::create(RotateBy::create(0.5f, -540.f)), ScaleTo::create(0.5f, 0.25f)),
         CallFunc::create([this] { starArrived(); }), FadeOut::create(0.15f)}));
}

// The panel jumps to 1.3 and settles in 0.15 s. Landings are 0.75 s apart, so one bounce ends
// before the next begins.
void DialogResultBintang::starArrived() {
    xpPanel->setScale(1.3f);
    xpPanel->runAction(EaseBackOut::create(ScaleTo::create(0.15f, 1.f)));
    xpPanel->setTag(xpPanel->getTag() + 1);
    GlobalVar::setLabelWithValue(xpLabel, xpPanel->getTag(), 1);
}

void DialogResultBintang::afterOpening() {
    frozen = false;
    RuvelAudio::playMainTheme();
}

// ---------------------------------------------------------------- leaving

void DialogResultBintang::ButtonHomeCallback(Ref*) {
    if (frozen) return;
    closingTarget = kToChooser;
    // The touch sound has to follow this call, which stops all effects before it returns and would
    // cut the sound off.
    playClosing();
    RuvelAudio::playEffect("sfx/touch");
}

void DialogResultBintang::ButtonReplayCallback(Ref*) {
    if (frozen) return;
    closingTarget = kToReplay;
    playClosing();
    RuvelAudio::playEffect("sfx/touch");
}

// Setting the flag again makes further taps do nothing while the fade runs. The scene change
// follows at once, without waiting for the interstitial to close.
void DialogResultBintang::playClosing() {
    frozen = true;
    RuvelAds::hideBanner();
    RuvelAds::showInterstitial(true);
    afterClosing();
}

void DialogResultBintang::afterClosing() {
    // Stops only the actions run on the layer itself; those on the stars, buttons and mascot are
    // separate.
    stopAllActions();
    RuvelAudio::stopAllEffects();
    Director* director = Director::getInstance();
    if (closingTarget == kToReplay)
        director->replaceScene(TransitionFade::create(kLeaveFade, SceneGameCepatTepat::scene()));
    else if (closingTarget == kToChooser)
        director->replaceScene(TransitionFade::create(kLeaveFade, ScenePilihBermain::scene()));
}

// ---------------------------------------------------------------- input

bool DialogResultBintang::onTouchBegan(Touch*, Event*) { return true; }

void DialogResultBintang::onTouchMoved(Touch*, Event*) {}

void DialogResultBintang::onTouchEnded(Touch*, Event*) {}

void DialogResultBintang::onKeyPressed(EventKeyboard::KeyCode, Event*) {}

void DialogResultBintang::onKeyReleased(EventKeyboard::KeyCode code, Event*) {
    // The back key means replay here, not home. It goes through the button's callback, so it too
    // is ignored while the dialog is frozen.
    if (code == EventKeyboard::KeyCode::KEY_BACK) replayButton->activate();
}
