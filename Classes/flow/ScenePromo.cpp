/*
 * Builds the whole page in init and then only reacts: the shop button hands a link to the
 * platform, while the back button and the back key both end in leave. Pictures come from a table
 * walked once, with the stored language choosing the file for each. Positions are design
 * coordinates shifted by GlobalVar::relativeSize, except for the back button. The leaving flag is
 * shared by both ways out, so only the first one starts the scene change.
 */
#include "flow/ScenePromo.h"

#include "app/Director.h"
#include "core/AppSettings.h"
#include "core/CustomVar.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "flow/ScreenScene.h"
#include "scene/ActionInterval.h"
#include "scene/EventDispatcher.h"
#include "scene/EventListener.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

const char* const kFolder = "internal/data/ScenePromo/";
const char* const kTouch = "sfx/touch";
constexpr float kBackFade = 0.25f;

// Puts the language prefix on the file name, not the folder: "TitlePromo.png" with english set
// gives "internal/data/ScenePromo/EN_TitlePromo.png".
std::string file(const std::string& name, bool english = false) {
    return std::string(kFolder) + (english ? "EN_" : "") + name;
}

// One row per picture. Set hasEnglish only where an "EN_" file exists, since init loads that name
// without a fallback of its own.
struct Picture {
    const char* name;
    bool hasEnglish;
    Vec2 position;
};

// In drawing order.
constexpr Picture kPictures[] = {
    {"FGPromoSetColor.png", false, {760.f, 384.f}}, {"OrnamenPromo.png", false, {211.f, 251.f}},
    {"PanelGarisHarga.png", false, {321.f, 383.f}}, {"PanelKode.png", false, {759.f, 235.f}},
    {"TextPromoA.png", true, {759.f, 295.f}},       {"TextPromoB.png", true, {759.f, 117.f}},
    {"TextPromoWeb.png", false, {759.f, 134.f}},    {"TitleGame.png", true, {775.f, 548.f}},
    {"TitlePromo.png", true, {284.f, 571.f}},
};

Label* makeLabel(const std::string& text, float size, const Size& box, TextHAlignment h, const Color3B& colour,
                 const Vec2& position) {
    Label* label = Label::createWithTTF(text, file("DEBUSSY.TTF"), size, box, h, TextVAlignment::CENTER);
    label->setTextColor(Color4B(colour));
    label->setPosition(position);
    return label;
}

}  // namespace

Scene* ScenePromo::scene() { return ScreenScene::create<ScenePromo>(); }

ScenePromo::~ScenePromo() = default;

// Static and built anew at each tap, so the shop button's lambda needs no pointer to the layer.
std::string ScenePromo::shopUrl() {
    return "https://" + AppSettings::get("REDIRECT_HOST", "redirect.razuroverez.com") + "/v1/redirect/qx/" +
           GlobalVar::jniGetPackageName();
}

// A false return makes ScreenScene::create release the layer and hand back an empty scene.
bool ScenePromo::init() {
    if (!Layer::init()) return false;
    RuvelAnalytics::logScreen("ScenePromo");
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* e) { onKeyPressed(code, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    // The white ground, the pictures and the labels all share order 0, so the order of adding
    // decides what covers what. The menu has order 1 and stays above them.
    addChild(LayerColor::create(Color4B(255, 255, 255, 255)), 0);
    Menu* menu = Menu::create();
    menu->setPosition(0.f, 0.f);
    addChild(menu, 1);

    const bool english = CustomVar::getLanguage() == 1;
    const Vec2 rel = GlobalVar::relativeSize;
    for (const Picture& p : kPictures) {
        Sprite* s = Sprite::create(file(p.name));
        if (!s) s = Sprite::create();  // a missing picture leaves a gap, not a hole in the code
        // Loads the English picture into the same sprite, before position, colour and scale are
        // set and before the title's width is measured.
        if (english && p.hasEnglish) s->initWithFile(file(p.name, true));
        s->setPosition(p.position + rel);
        const std::string name = p.name;
        if (name == "FGPromoSetColor.png") s->setColor(Color3B(0, 173, 249));
        if (name == "TextPromoWeb.png") s->setColor(Color3B(255, 232, 0));
        if (name == "TitleGame.png") {
            const float width = s->getContentSize().width;
            if (width > 0.f) s->setScale(400.f / width);
            // The two relative moves cancel out, so the title ends each 3.5 s round where it
            // began.
            s->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.75f, Vec2(0.f, -40.f)),
                                                                MoveBy::create(1.75f, Vec2(0.f, 40.f)))));
        }
        addChild(s, 0);
    }

    addChild(makeLabel("GGAXIPUYGS", 28.f, Size(300.f, 50.f), TextHAlignment::CENTER, Color3B(63, 33, 33),
                       Vec2(758.f, 234.f) + rel),
             0);
    Label* price = makeLabel("Rp 100.000", 38.f, Size(310.f, 50.f), TextHAlignment::LEFT, Color3B(0, 173, 249),
                             Vec2(330.f, 420.f) + rel);
    if (english) price->setString("IDR 100,000");
    addChild(price, 0);

    MenuItemSprite* shop = RuvelRes::createButton(
        file("ButtonBelanja.png", english),
        [](Ref*) {
            RuvelAudio::playEffect(kTouch);
            GlobalVar::jniShowUrl(shopUrl());
        },
        0, 1);
    shop->setPosition(Vec2(236.f, 66.f) + rel);
    MenuItemSprite* back =
        RuvelRes::createButton(file("ButtonKembali.png", english), [this](Ref*) { leave(false); }, 0, 1);
    back->setPosition(80.f, 727.f);
    menu->addChild(shop);
    menu->addChild(back);

    GlobalVar::addChildNodeToButton(Sprite::create("internal/data/AdColor.png"), shop, false, 0.f, 53.f);

    shop->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.75f, 0.9f), ScaleTo::create(0.75f, 1.f))));
    return true;
}

void ScenePromo::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // The key is tested first, so other keys don't use up the frame's single input claim.
    if (code == EventKeyboard::KeyCode::KEY_BACK && ScreenScene::claimInput()) leave(true);
}

// The flag is set before anything else happens and is never cleared here, so a second call builds
// no second menu scene. soundFirst only places the touch sound before or after the scene change.
void ScenePromo::leave(bool soundFirst) {
    if (leaving) return;
    leaving = true;
    if (soundFirst) RuvelAudio::playEffect(kTouch);
    Director::getInstance()->replaceScene(TransitionFade::create(kBackFade, SceneMenu::scene()));
    if (!soundFirst) RuvelAudio::playEffect(kTouch);
}
