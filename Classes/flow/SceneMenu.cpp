/*
 * Builds the main menu and runs it until one of its ways out replaces the scene. init creates the
 * scenery, figures and buttons frozen, then either opens the menu at once or drops in a dialog
 * whose answer opens it. Most ways out set closingTarget and go through playClosing to
 * afterClosing; the promotion figure changes the scene by itself. Two switches hold input back:
 * frozen stops buttons, touches and the back key, while a disabled buttonMenu stops touches and
 * buttons but still lets the back key close the exit ad. Tappable figures each keep their own
 * ready state, so a running animation is not started again by a tap.
 */
#include "flow/SceneMenu.h"

#include "ads/ExitAdsPanel.h"
#include "ads/RuvelAds.h"
#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "core/CustomVar.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelDB.h"
#include "core/RuvelDebugger.h"
#include "core/RuvelRes.h"
#include "flow/SceneExit.h"
#include "flow/SceneMap.h"
#include "flow/ScenePersetujuan.h"
#include "flow/ScenePromo.h"
#include "flow/ScreenScene.h"
#include "games/ScenePilihBermain.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Touch.h"
#include "scene/Transition.h"
#include "skeleton/SkeletonNode.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

const char* const kMorePack = "SceneMore";
const char* const kTouch = "sfx/touch";
// The name under which the ad check is scheduled; checkAds uses the same name to unschedule itself
// once the star ship is out.
const char* const kCheckAds = "checkAds";
// The check runs every second until the star ship first appears, then every ten seconds after each
// tapped ship has sailed away.
constexpr float kFirstCheckInterval = 1.f;
constexpr float kLaterCheckInterval = 10.f;
constexpr float kPromoFade = 0.15f;
constexpr float kClosingFade = 0.5f;
// The exit ad comes and goes; the menu takes input again this long after.
constexpr float kExitAdsSettle = 0.5f;
// The one pending end of the exit ad's settle: the last show or hide is the one that counts.
constexpr int kExitAdsSettleTag = 0x5e77;
const char* const kExitAdsPanel = "PanelDialog.png";
const char* const kExitAdsClose = "SceneMore/ButtonClose1.png";

// ---- the dialogs ----
constexpr float kDialogDrop = 768.f;
constexpr float kDialogDropTime = 0.65f;
constexpr float kDialogLiftTime = 0.75f;
constexpr float kDialogButtonDx = 150.f;
// Out of 255, so the menu stays about half visible behind a dialog.
constexpr uint8_t kDimOpacity = 130;
constexpr float kDimInTime = 0.25f;
constexpr float kDimOutTime = 0.3f;
const char* const kDialogPanel = "PanelDialog.png";
const char* const kDialogIcon = "DialogReviewdanShare/IconTupo.png";

struct DialogPicture {
    const char* name;
    Vec2 offset;  // from the panel's centre
};

// Describes one answer of a dialog. The kind of action travels to dialogButtonTapped as an int,
// because this type is local to the file.
struct DialogButton {
    const char* picture;  // null: no such button
    const char* label;    // its analytics label
    enum class Then { Nothing, Rate, Share } then;
    const char* flag;  // stored true once tapped; null for none
};

// Everything that differs between the dialogs; showDialog supplies the shared panel, dimming and
// motion. The icon sprite is made for each dialog and merely hidden when the flag is false.
struct DialogContent {
    bool icon;
    std::vector<DialogPicture> pictures;
    float d;  // how far below the panel's centre the buttons stand
    DialogButton left;
    DialogButton right;
};

// The tables are function statics, built on the first call and kept for the rest of the run, so
// the returned pointer stays valid. An unknown type gives null. A new dialog needs a case here:
// showDialog returns early on null, and then no button exists whose tap would open the menu.
const DialogContent* dialogContent(int type) {
    using Then = DialogButton::Then;
    static const DialogContent kInfo{false,
                                     {{"DialogInfoAwal/TitleHaloAyahBunda.png", {0.f, 200.f}},
                                      {"DialogInfoAwal/TextInfoAwal.png", {0.f, 40.f}},
                                      {"DialogInfoAwal/TextInfoAwalB.png", {0.f, -193.f}}},
                                     130.f,
                                     {"DialogInfoAwal/ButtonYaSayaMengerti.png", "Mengerti - Dialog Awal", Then::Nothing,
                                      nullptr},
                                     {nullptr, nullptr, Then::Nothing, nullptr}};
    static const DialogContent kReview{true,
                                       {{"DialogReviewdanShare/TitleReview.png", {0.f, 155.f}},
                                        {"DialogReviewdanShare/TeksReview.png", {120.f, 0.f}}},
                                       160.f,
                                       {"ButtonNantiSaja1.png", "Nanti Saja - Dialog Review", Then::Nothing, nullptr},
                                       {"ButtonReview1.png", "Review - Dialog Review", Then::Rate, "review"}};
    static const DialogContent kShare{true,
                                      {{"DialogReviewdanShare/TitleBagikan.png", {0.f, 155.f}},
                                       {"DialogReviewdanShare/TeksBagikan.png", {120.f, 0.f}}},
                                      160.f,
                                      {"ButtonNantiSaja1.png", "Nanti Saja - Dialog Share", Then::Nothing, nullptr},
                                      {"DialogReviewdanShare/ButtonBagikan.png", "Share - Dialog Share", Then::Share,
                                       "share"}};
    switch (type) {
        case SceneMenu::kDialogInfo: return &kInfo;
        case SceneMenu::kDialogReview: return &kReview;
        case SceneMenu::kDialogShare: return &kShare;
        default: return nullptr;
    }
}

// A missing picture leaves an empty sprite in its place, so the screen still builds.
Sprite* picture(const std::string& name) {
    if (Sprite* s = RuvelRes::createSprite(name)) return s;
    return Sprite::create();
}

// Scales to 0.8, 1.2, 0.8, 1.2 and 1, `step` seconds each.
Sequence* pulse(float step, FiniteTimeAction* then = nullptr) {
    // Five steps in all, so a step of 0.1 lasts 0.5 s and one of 0.15 lasts 0.75 s. The last step
    // ends at exactly 1, whatever scale the node started from, so repeated pulses never change its
    // size.
    std::vector<FiniteTimeAction*> steps = {ScaleTo::create(step, 0.8f), ScaleTo::create(step, 1.2f),
                                            ScaleTo::create(step, 0.8f), ScaleTo::create(step, 1.2f),
                                            ScaleTo::create(step, 1.f)};
    // The extra action joins the same sequence and so runs only when the node is back at full
    // size.
    if (then) steps.push_back(then);
    return Sequence::create(steps);
}

// A timer that belongs to the node running it: stopping that node's actions cancels the call.
// afterClosing relies on this to drop pending steps of the title and the exit ad.
Sequence* after(float seconds, std::function<void()> call) {
    return Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(call)));
}

EaseSineOut* sineMove(float seconds, const Vec2& by) { return EaseSineOut::create(MoveBy::create(seconds, by)); }

}  // namespace

Scene* SceneMenu::scene() { return ScreenScene::create<SceneMenu>(); }

SceneMenu::~SceneMenu() = default;

// Depends on rel, so it is only right once init has set that. The patrol and the dive both take
// this point as their start and end.
Vec2 SceneMenu::whaleHome() const { return {2.f * rel + 983.f, 15.f}; }

bool SceneMenu::init() {
    if (!Layer::init()) return false;

    // Read once, before any dialog can raise the count, and handed to chooseDialog at the end. A
    // missing key counts as 1, the first start.
    const int usage = UserDefault::getInstance()->getIntegerForKey("USAGE", 1);
    RuvelAnalytics::logScreen("SceneMenu");
    // The banner stays off on this screen; afterClosing shows it again on the way to the map or
    // the game chooser.
    RuvelAds::hideBanner();
    // afterClosing unloads this pack again.
    RuvelRes::loadTexturePack(kMorePack);

    frozen = false;
    shipReady = logoReady = sunReady = whaleReady = titleReady = true;
    closingTarget = kToGate;
    // Set before any figure is placed, since whaleHome and most positions below are worked out
    // from it.
    rel = GlobalVar::relativeSize.x;
    const float relY = GlobalVar::relativeSize.y;
    const float w = GlobalVar::winSize.x;
    const float h = GlobalVar::winSize.y;

    // The whale's frames: 1 to 6 and back to 1.
    std::vector<SpriteFrame*> frames;
    // Missing pictures are skipped, so the list may be shorter or empty. With all six present, the
    // closing repeat of the first makes seven frames, or 1.4 s per run at 0.2 s each.
    for (int i = 1; i <= 6; ++i)
        if (Sprite* s = RuvelRes::createSprite("AnimasiPaus" + std::to_string(i) + ".png"))
            frames.push_back(s->getSpriteFrame());
    if (!frames.empty()) frames.push_back(frames.front());
    whaleAnimation = Animation::createWithSpriteFrames(frames, 0.2f);
    whale = frames.empty() ? Sprite::create() : Sprite::createWithSpriteFrame(frames.front());
    whale->setPosition(whaleHome());

    ship = picture("Kapal.png");
    ship->setPosition(rel + 77.f, 119.f);
    ship->setAnchorPoint(Vec2(0.15f, 0.5f));
    ship->setVisible(false);

    starShip = SkeletonNode::createWithFile("spine/AdsBintang.json", "spine/AdsBintang.atlas", 1.f);
    if (starShip) {
        // Tag 1 marks a ship that may be tapped; tapStarShip sets 2 while it sails off. It waits
        // hidden at its away position until checkAds finds an ad ready.
        starShip->setAnimation(0, "AdsBintang", true);
        starShip->setPosition(starShipAway());
        starShip->setVisible(false);
        starShip->setTag(1);
    }
    // Scheduled even without a ship; checkAds then returns at its first test.
    schedule([this](float dt) { checkAds(dt); }, kFirstCheckInterval, kCheckAds);

    // The menu's own figures swim between the first and the second band of sea.
    backdrop.buildUpper(this, rel, w);
    addChild(whale, 0);
    addChild(ship, 0);
    if (starShip) addChild(starShip, 0);
    backdrop.buildLower(this, rel);

    rays = picture("Matahari2.png");
    rays->setPosition(rel + 235.f, relY + 391.f);
    sun = picture("Matahari1.png");
    sun->setPosition(rel + 235.f, relY + 391.f);
    logo = picture("LogoRuvel.png");
    logo->setPosition(2.f * rel + 930.f, 704.f);
    title = picture("Title.png");
    title->setPosition(rel + 512.f, 600.f);
    starPanel = picture("PanelBintang.png");
    const Size panel = starPanel->getContentSize();
    // Placed by its own size, so its edges keep 15 from the right and top of the window. The
    // settings button hangs 220 below it and moves along with any change here.
    starPanel->setPosition(w - panel.width / 2.f - 15.f, h - panel.height / 2.f - 15.f);
    // All share one z order, so they draw in the order of this list: the rays must come before the
    // sun to lie behind it.
    for (Sprite* s : {rays, sun, logo, title, starPanel}) addChild(s, 0);

    // The names cross over here: buttonLearn runs ButtonPlayCallback, which leads to the topic
    // map, while buttonPlay goes straight to the game chooser.
    buttonLearn = RuvelRes::createButton(
        "SceneMenu/ButtonBelajar.png", [this](Ref* sender) { ButtonPlayCallback(sender); }, 0, 0);
    buttonLearn->setPosition(rel + 378.f, 315.f);
    buttonPlay = MenuItemSprite::create(picture("ButtonPlay1.png"), picture("ButtonPlay2.png"),
                                        [this](Ref*) { leave(kToGameChooser); });
    buttonPlay->setPosition(rel + 646.f, 315.f);
    buttonSetting = MenuItemSprite::create(picture("ButtonSetting1.png"), picture("ButtonSetting2.png"),
                                           [this](Ref* sender) { ButtonSettingCallback(sender); });
    buttonSetting->setPosition(starPanel->getPositionX(), starPanel->getPositionY() - 220.f);
    buttonMore = MenuItemSprite::create(picture("ButtonMore1.png"), picture("ButtonMore2.png"),
                                        [this](Ref* sender) { ButtonMoreCallback(sender); });
    buttonMore->setPosition(77.f, 487.f);
    buttonMenu = Menu::create({buttonPlay, buttonMore, buttonSetting, buttonLearn});
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 1);

    startWhalePatrol();
    backdrop.startLoops(rel, w);
    // The two turns and the two moves cancel out, so each 2 s round ends where it began and the
    // endless loop does not drift. The title's loop below works the same way: -50 + 100 - 50
    // across and -20 + 20 up.
    ship->runAction(RepeatForever::create(Sequence::create(RotateBy::create(0.5f, -5.f),
                                                           MoveBy::create(0.5f, Vec2(0.f, 5.f)),
                                                           RotateBy::create(0.5f, 5.f),
                                                           MoveBy::create(0.5f, Vec2(0.f, -5.f)))));
    rays->runAction(RepeatForever::create(RotateBy::create(0.5f, 20.f)));
    title->runAction(RepeatForever::create(Sequence::create(MoveBy::create(2.f, Vec2(-50.f, -20.f)),
                                                            MoveBy::create(2.f, Vec2(100.f, 0.f)),
                                                            MoveBy::create(2.f, Vec2(-50.f, 20.f)))));

    Label* xp = Label::createWithTTF("Err_", "fonts/Zo Vazuvo.ttf", 30.f, Size(100.f, 50.f),
                                     TextHAlignment::CENTER, TextVAlignment::CENTER);
    xp->setTextColor(Color4B(51, 22, 22, 255));
    GlobalVar::setLabelWithValue(xp, RuvelDB::getUserXP(), 1);
    GlobalVar::addChildFromParent(xp, starPanel, 0.f, -5.f);

    listenToInput(true);

    // Added hidden; afterOpening reveals them, so they do not show behind a dialog.
    RuvelInternalAds::addSideAds(this, Vec2(w - 77.f, 487.f), 1, 0);
    RuvelInternalAds::setSideAdsVisible(this, false);

    buttonMore->setVisible(false);
    buttonMore->setEnabled(false);
    logo->setVisible(false);

    promoFigure = SkeletonNode::createWithFile("internal/data/ScenePromo/ButtonPromo.json",
                                               "internal/data/ScenePromo/ButtonPromo.atlas", 0.8f);
    if (promoFigure) {
        const int language = CustomVar::getLanguage();
        if (language == 0)
            promoFigure->setAnimation(0, "Idle_ID", true);
        else if (language == 1)
            promoFigure->setAnimation(0, "Idle_EN", true);
        promoFigure->setPosition(w - 60.f, 60.f);
        addChild(promoFigure, 1);
    }

    // Stays true while a dialog is up, which keeps the buttons and the back key underneath dead.
    // Only afterOpening clears it, either right away or after the dialog has been answered and
    // lifted.
    frozen = true;
    for (Sprite* s : {rays, sun, title}) {
        s->setScale(0.f);
        s->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.f)));
    }

    // Above the dim layer at 9 and the menu's buttons at 1, so a dialog stands clear of both.
    dialogLayer = Layer::create();
    addChild(dialogLayer, 10);

    log::engine(log::Priority::Debug, "totalPenggunaan = %d", usage);

    // Comes last because it may call playOpening directly, which uses the title, the side ads and
    // the frozen flag set up above.
    chooseDialog(usage);
    return true;
}

// ---------------------------------------------------------------- the dialogs

void SceneMenu::chooseDialog(int usage) {
    // Every fifth count asks for a review, then for a share once "review" is stored, then falls
    // back to the information. As an answer also adds one, a first start at 1 leaves 2; the next
    // starts count 3, 4 and 5, so the fourth start asks for the review, and its answer leaves 6.
    // Coming back to the menu at 6 opens it without a dialog.
    UserDefault* store = UserDefault::getInstance();
    if (usage == 1)
        showDialog(kDialogInfo);
    else if (usage % 5 != 0)
        playOpening();
    else if (!store->getBoolForKey("review", false))
        showDialog(kDialogReview);
    else if (!store->getBoolForKey("share", false))
        showDialog(kDialogShare);
    else
        showDialog(kDialogInfo);
}

void SceneMenu::showDialog(int type) {
    const DialogContent* content = dialogContent(type);
    if (!content) return;
    RuvelAudio::playMainTheme();

    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 255));
    dim->setOpacity(0);
    dim->runAction(FadeTo::create(kDimInTime, kDimOpacity));
    // A child of the menu rather than of dialogLayer, so it fades in place while the dialog slides
    // away.
    addChild(dim, 9);

    Sprite* panel = picture(kDialogPanel);
    Sprite* icon = picture(kDialogIcon);
    dialogLayer->addChild(panel, 10);
    Menu* dialogMenu = Menu::create();
    dialogMenu->setPosition(0.f, 0.f);
    dialogLayer->addChild(dialogMenu, 10);
    // Starts one drop height too high: 384 + 768 = 1152, and the fall of 768 brings it to rest at
    // 384. The pictures are children of the panel and fall with it.
    panel->setPosition(rel + 512.f, 384.f + kDialogDrop);
    GlobalVar::addChildFromParent(icon, panel, -180.f, 0.f);
    icon->setVisible(content->icon);
    for (const DialogPicture& p : content->pictures)
        GlobalVar::addChildFromParent(picture(p.name), panel, p.offset.x, p.offset.y);

    // Each button holds the dim layer, so a late step never reaches a freed one.
    RefPtr<LayerColor> dimHeld(dim);
    // The outer lambda runs only within this call and may borrow its locals. The button's callback
    // outlives the call, so it takes copies of the button's data and of the held dim layer.
    auto makeButton = [&](const DialogButton& b, float dx) -> MenuItemSprite* {
        if (!b.picture) return nullptr;
        MenuItemSprite* button = RuvelRes::createButton(
            b.picture, [this, dimHeld, b](Ref* sender) { dialogButtonTapped(sender, dimHeld.get(), b.label,
                                                                             static_cast<int>(b.then), b.flag); },
            0, 0);
        // Measured from the panel while it is still raised. With 160 below the centre, a button
        // starts at 1152 - 160 = 992 and lands at 224.
        button->setPosition(panel->getPositionX() + dx, panel->getPositionY() - content->d);
        return button;
    };
    MenuItemSprite* left = makeButton(content->left, -kDialogButtonDx);
    MenuItemSprite* right = makeButton(content->right, kDialogButtonDx);

    // Buttons sit in the menu, not in the panel, so each needs its own fall. The same time, easing
    // and distance keep them in line with the panel all the way down.
    auto drop = [] { return EaseBackOut::create(MoveBy::create(kDialogDropTime, Vec2(0.f, -kDialogDrop))); };
    panel->runAction(drop());
    for (MenuItemSprite* button : {left, right})
        if (button) {
            button->runAction(drop());
            dialogMenu->addChild(button);
        }
}

void SceneMenu::dialogButtonTapped(Ref* sender, LayerColor* dim, const char* label, int then, const char* flag) {
    // One answer per dialog: the first tap shuts the dialog's menu, so a second one during
    // the slide away counts, logs and opens nothing.
    auto* item = dynamic_cast<Node*>(sender);
    auto* dialogMenu = item ? dynamic_cast<Menu*>(item->getParent()) : nullptr;
    if (!dialogMenu || !dialogMenu->isEnabled()) return;
    dialogMenu->setEnabled(false);

    UserDefault* store = UserDefault::getInstance();
    // Counting the answer moves the number off 1 or off a multiple of five, so the same dialog
    // does not return when the child comes back to the menu in this run.
    store->setIntegerForKey("USAGE", store->getIntegerForKey("USAGE", 1) + 1);
    RuvelAnalytics::logAction("Button", label);
    if (then == static_cast<int>(DialogButton::Then::Rate)) GlobalVar::jniShowRate();
    if (then == static_cast<int>(DialogButton::Then::Share)) GlobalVar::jniShareApp();
    // The steps run one after another: the dialog is emptied only when out of sight, and the menu
    // opens only after that. The layer is not lowered again, which suits a menu that chooses its
    // dialog once, in init.
    dialogLayer->runAction(Sequence::create(EaseBackIn::create(MoveBy::create(kDialogLiftTime, Vec2(0.f, kDialogDrop))),
                                            CallFunc::create([this] { dialogLayer->removeAllChildren(); }),
                                            CallFunc::create([this] { playOpening(); })));
    if (dim) dim->runAction(Sequence::create(FadeOut::create(kDimOutTime), RemoveSelf::create()));
    RuvelAudio::playEffect(kTouch);
    // Stored whether or not the host could open the page.
    if (flag) store->setBoolForKey(flag, true);
}

// ---------------------------------------------------------------- opening and closing

void SceneMenu::playOpening() {
    // There is no opening animation to wait for, so the freeze is lifted again at once by
    // afterOpening.
    frozen = true;
    afterOpening();
}

void SceneMenu::afterOpening() {
    RuvelInternalAds::setSideAdsVisible(this, true);
    frozen = false;
    // Grows from nothing to a tenth in 0.5 s; the pulse in aniTitle then carries it on through 0.8
    // and 1.2 to its full size of 1.
    title->setScale(0.f);
    title->runAction(Sequence::create(ScaleTo::create(0.5f, 0.1f), CallFunc::create([this] { aniTitle(); })));
}

void SceneMenu::playClosing() {
    frozen = true;
    afterClosing();
}

void SceneMenu::afterClosing() {
    // Ends the layer's own timers, such as the title's next voice or the return of the main theme,
    // which would otherwise still fire during the fade.
    stopAllActions();
    // Cuts effects that are already playing, so a caller that wants its touch sound heard must
    // start it after playClosing.
    RuvelAudio::stopAllEffects();
    RuvelRes::unloadTexturePack(kMorePack);
    Director* director = Director::getInstance();
    // A new target needs a case here: the default changes no scene, and playClosing has already
    // frozen the menu.
    switch (closingTarget) {
        case kToGate:
            director->setDepthTest(true);
            director->replaceScene(TransitionFade::create(0.5f, ScenePersetujuan::scene()));
            break;
        case kToMap:
            RuvelAds::showBanner();
            director->setDepthTest(true);
            director->replaceScene(TransitionFade::create(0.5f, SceneMap::scene()));
            break;
        case kToExit:
            director->setDepthTest(true);
            director->replaceScene(TransitionFade::create(kClosingFade, SceneExit::scene()));
            break;
        case kToGameChooser:
            RuvelAds::showBanner();
            director->setDepthTest(true);
            director->replaceScene(TransitionFade::create(0.5f, ScenePilihBermain::scene()));
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- buttons and keys

void SceneMenu::leave(int target) {
    if (frozen) return;
    // Closing cancels the title's timers, and with them the step that brings the theme back after
    // the voices, so it is started here.
    RuvelAudio::playMainTheme();
    closingTarget = target;
    playClosing();
    RuvelAudio::playEffect(kTouch);
}

void SceneMenu::ButtonPlayCallback(Ref*) { leave(kToMap); }

void SceneMenu::ButtonSettingCallback(Ref*) { leave(kToGate); }

void SceneMenu::ButtonMoreCallback(Ref*) {
    if (frozen) return;
    GlobalVar::jniShowMore();
    RuvelAudio::playEffect(kTouch);
}

void SceneMenu::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // The claim is tested last, so a key that is not Back, or one pressed while frozen, does not
    // use up the frame's input.
    if (code != EventKeyboard::KeyCode::KEY_BACK || frozen || !ScreenScene::claimInput()) return;
    frozen = true;
    if (RuvelInternalAds::isShowingExitAds) {
        leaveExitAds();
    } else {
        // The side ads go before either way out; if the exit ad is shown, leaveExitAds brings them
        // back.
        RuvelInternalAds::setSideAdsVisible(this, false);
        exitPath();
    }
    RuvelAudio::playEffect(kTouch);
}

// The exit ad and the exit confirmation take turns while the ad's picture is there.
void SceneMenu::exitPath() {
    // The first pass only sets the flag and goes on to the confirmation below; an ad can come up
    // on a later pass that finds the flag set and the picture loaded.
    if (!RuvelInternalAds::shouldShowExitAds) {
        RuvelInternalAds::shouldShowExitAds = true;
    } else if (RuvelInternalAds::isAdLoaded(ExitAdsPanel::adId())) {
        // Off while the ad shows: the buttons, and with them the scenery and the figure.
        buttonMenu->setEnabled(false);
        if (RuvelInternalAds::showExitAds(this, [this](Ref* sender) { exitAdsCloseCallback(sender); },
                                          kExitAdsPanel, kExitAdsClose)) {
            // Lifts only the freeze, so the back key can close the ad. The menu stays disabled
            // until leaveExitAds turns it on again.
            settleExitAds([this] { frozen = false; });
            return;
        }
        // The picture would not show after all: the confirmation, as without one.
        buttonMenu->setEnabled(true);
    }
    closingTarget = kToExit;
    playClosing();
}

void SceneMenu::leaveExitAds() {
    RuvelInternalAds::setSideAdsVisible(this, true);
    RuvelInternalAds::hideExitAds(this);
    settleExitAds([this] {
        unfreeze();
        buttonMenu->setEnabled(true);
    });
}

// An ad closed within the settle of its showing must not be unfrozen by that earlier
// settle: a back key within 0.5 s of the close does nothing.
void SceneMenu::settleExitAds(std::function<void()> then) {
    // Example: an ad shown at 0 s and closed at 0.3 s has a settle due at 0.5 s. It is dropped
    // here, and the new one ends the freeze at 0.8 s.
    stopActionByTag(kExitAdsSettleTag);
    Action* settle = after(kExitAdsSettle, std::move(then));
    settle->setTag(kExitAdsSettleTag);
    runAction(settle);
}

void SceneMenu::exitAdsCloseCallback(Ref*) {
    // The test is for a showing ad, not for frozen, so the close button already works during the
    // first half second, when the menu is still frozen.
    if (!RuvelInternalAds::isShowingExitAds) return;
    RuvelAudio::playEffect(kTouch);
    frozen = true;
    leaveExitAds();
}

void SceneMenu::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// ---------------------------------------------------------------- touches

bool SceneMenu::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    // Needed beside the frozen test: once the exit ad has settled, frozen is false again and only
    // the disabled menu keeps taps off the figures.
    if (buttonMenu && !buttonMenu->isEnabled()) return false;
    const Vec2 p = touch->getLocation();
    // Each figure acts only for the frame's first input that acts (claimInput, last).
    if (shipReady && ship->getBoundingBox().containsPoint(p) && ship->isVisible() && ScreenScene::claimInput()) {
        aniKapal();
    } else if (sunReady && sun->getBoundingBox().containsPoint(p) && ScreenScene::claimInput()) {
        // Cleared here because aniMatahari does not do it itself, unlike the ship, whale and title
        // animations.
        sunReady = false;
        aniMatahari();
    } else if (whaleReady && whale->getBoundingBox().containsPoint(p) && ScreenScene::claimInput()) {
        aniPaus();
    } else if (titleReady && title->getBoundingBox().containsPoint(p) && ScreenScene::claimInput()) {
        aniTitle();
    } else if (starShip && starShip->getBoundingBox().containsPoint(p) && starShip->isVisible() &&
               starShip->getTag() == 1 && starShip->getNumberOfRunningActions() == 0 && ScreenScene::claimInput()) {
        tapStarShip();
    }
    // Claimed all the same, so that the end of the touch is seen (the promotion figure).
    return true;
}

void SceneMenu::onTouchMoved(Touch*, Event*) {}

void SceneMenu::onTouchEnded(Touch* touch, Event*) {
    const Vec2 p = touch->getLocation();
    RuvelLogVec2(p, true, true);
    // Only the open menu: not under a dialog or the exit ad, nor once a way out has begun.
    if (frozen || !buttonMenu->isEnabled()) return;
    // Only the point of release counts: the touch may have begun elsewhere, as long as
    // onTouchBegan accepted it.
    if (!promoFigure || !promoFigure->isVisible() || !promoFigure->getBoundingBox().containsPoint(p)) return;
    if (!ScreenScene::claimInput()) return;
    // This way out bypasses the closing: shut the other ways out before the scene changes.
    frozen = true;
    buttonMenu->setEnabled(false);
    promoFigure->setAnimation(1, "Klik", true);
    GlobalVar::layerCleanup(this);
    // Before the touch sound at the end, which would otherwise be cut off.
    RuvelAudio::stopAllEffects();
    Director::getInstance()->replaceScene(TransitionFade::create(kPromoFade, ScenePromo::scene()));
    RuvelAudio::playEffect(kTouch);
}

// ---------------------------------------------------------------- the star ship

void SceneMenu::checkAds(float) {
    // Waits for a ship that is hidden and an ad that is ready. Once the ship sets out, the check
    // unschedules itself; tapStarShip schedules it again.
    if (!starShip || starShip->isVisible() || !RuvelAds::isTriggeredAdsReady()) return;
    starShip->setVisible(true);
    starShip->runAction(EaseSineOut::create(MoveTo::create(2.f, Vec2(220.f, 150.f))));
    unschedule(kCheckAds);
}

void SceneMenu::tapStarShip() {
    RuvelAudio::playEffect(kTouch);
    starShip->setTag(2);
    RuvelAds::showTriggeredAds();
    // The order matters: the ship must be hidden before checking resumes, since checkAds ignores a
    // visible one. It becomes tappable again only after it has left, and the next check follows
    // ten seconds later.
    starShip->runAction(Sequence::create(EaseSineIn::create(MoveTo::create(2.f, starShipAway())), Hide::create(),
                                         CallFunc::create([this] {
                                             starShip->setTag(1);
                                             schedule([this](float dt) { checkAds(dt); }, kLaterCheckInterval,
                                                      kCheckAds);
                                         })));
}

// ---------------------------------------------------------------- figures

void SceneMenu::aniKapal() {
    shipReady = false;
    RuvelAudio::playEffect("sfx/star");
    runAction(after(0.75f, [this] { aniKapalFinish(); }));
}

void SceneMenu::aniKapalFinish() { shipReady = true; }

void SceneMenu::aniLogo() {
    RuvelAudio::playEffect("sfx/razuroverez");
    logo->runAction(pulse(0.1f, CallFunc::create([this] { aniLogoFinish(); })));
}

void SceneMenu::aniLogoFinish() { logoReady = true; }

void SceneMenu::aniMatahari() {
    RuvelAudio::playEffect("sfx/star");
    // Only the sun carries the finishing call. The rays pulse for the same 0.5 s, so one call is
    // enough to make both ready again.
    sun->runAction(pulse(0.1f, CallFunc::create([this] { aniMatahariFinish(); })));
    rays->runAction(pulse(0.1f));
}

void SceneMenu::aniMatahariFinish() { sunReady = true; }

void SceneMenu::startWhalePatrol() {
    // One round takes 16 s: up, wait, down and across to the left, then the same mirrored on the
    // way back. The moves are relative and sum to zero, so the whale must start at whaleHome,
    // facing its first way, or the whole patrol is shifted.
    whale->runAction(RepeatForever::create(Sequence::create(
        {sineMove(2.f, Vec2(0.f, 125.f)), DelayTime::create(2.f), sineMove(2.f, Vec2(0.f, -125.f)),
         sineMove(2.f, Vec2(-400.f, 0.f)), FlipX::create(true), sineMove(2.f, Vec2(0.f, 125.f)),
         DelayTime::create(2.f), sineMove(2.f, Vec2(0.f, -125.f)), sineMove(2.f, Vec2(400.f, 0.f)),
         FlipX::create(false)})));
}

void SceneMenu::aniPaus() {
    whaleReady = false;
    // The tap may catch the whale anywhere on its round. The patrol is dropped for good, and the
    // sequence ends by placing the whale at home unflipped, ready for a new one.
    whale->stopAllActions();
    whale->runAction(Sequence::create({MoveBy::create(0.5f, Vec2(0.f, 50.f)),
                                       Repeat::create(Animate::create(whaleAnimation.get()), 2),
                                       DelayTime::create(1.8f), MoveBy::create(1.f, Vec2(0.f, -150.f)),
                                       Place::create(whaleHome()), FlipX::create(false),
                                       CallFunc::create([this] { aniPausFinish(); })}));
}

void SceneMenu::aniPausFinish() {
    whaleReady = true;
    whale->stopAllActions();
    startWhalePatrol();
}

// Runs as a chain of timers on the layer: the title voice, a subtitle voice after 2 s, then
// aniTitleFinish. Taps on the title are ignored until that last step, 4.5 s or 6.5 s after the
// start.
void SceneMenu::aniTitle() {
    titleReady = false;
    RuvelAudio::stopAllEffects();
    RuvelAudio::playVoice("sfx/title");
    title->runAction(pulse(0.15f));
    runAction(after(2.f, [this] { sTitleSub(); }));
}

void SceneMenu::sTitleSub() {
    const int n = GlobalVar::getRandom(1, 3);
    RuvelAudio::playVoice("sfx/title_sub" + std::to_string(n));
    // The third subtitle gets 4.5 s before the theme returns, the other two 2.5 s.
    runAction(after(n == 3 ? 4.5f : 2.5f, [this] { aniTitleFinish(); }));
}

void SceneMenu::aniTitleFinish() {
    titleReady = true;
    RuvelAudio::playMainTheme();
}
