/*
 * Builds a page around a web view and keeps the view and the spinner in opposite states. Loading
 * hides the view and shows the spinner, a finished load swaps them, and a failed one leaves the
 * spinner up. A subclass calls initPage() from its init() with its pictures, address and button
 * callbacks. To leave, it calls letGo(), then removeWebView(), and then finish() or a scene change
 * of its own.
 */
#include "flow/WebPage.h"

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "app/MessageBox.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "scene/ActionInterval.h"
#include "scene/EventDispatcher.h"
#include "scene/EventListener.h"
#include "scene/LayerColor.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/WebView.h"

using namespace engine;

namespace {

constexpr float kViewHeight = 643.f;
constexpr float kSpin = 30.f;
constexpr float kSpinInterval = 0.075f;
constexpr float kFade = 0.25f;

Sprite* picture(const std::string& name, bool file) {
    Sprite* s = file ? Sprite::create(name) : RuvelRes::createSprite(name);
    return s ? s : Sprite::create();
}

// Changes the picture inside the existing sprite, so the node and the pointers to it stay the
// same.
void repicture(Sprite* s, const std::string& name, bool file) {
    if (file)
        s->initWithFile(name);
    else
        RuvelRes::initSprite(s, name);
}

// One round lasts two seconds: a second up to full size, then a second down to 0.8.
void pulse(Node* n) {
    n->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(1.f, 1.f), ScaleTo::create(1.f, 0.8f))));
}

}  // namespace

WebPage::~WebPage() = default;

bool WebPage::initPage(const Look& look, const std::string& url, MenuItem::Callback close,
                       MenuItem::Callback reload) {
    if (!Layer::init()) return false;
    RuvelAnalytics::logScreen(look.screenName);
    RuvelAds::hideBanner();
    RuvelRes::loadTexturePack(kPack);
    // Centred items add this offset once and those at the right edge twice, while Close on the
    // left ignores it.
    const float rel = GlobalVar::relativeSize.x;

    auto* white = LayerColor::create(Color4B(255, 255, 255, 255));
    white->setPosition(0.f, 0.f);
    addChild(white, 0);

    closeItem = RuvelRes::createButton("SceneMore/ButtonClose1.png", std::move(close), 0, 0);
    closeItem->setPosition(44.f, 726.f);
    reloadItem = RuvelRes::createButton("SceneMore/ButtonReload1.png", std::move(reload), 0, 0);
    reloadItem->setPosition(2.f * rel + 980.f, 726.f);
    pulse(closeItem);
    pulse(reloadItem);
    buttonMenu = Menu::create({closeItem, reloadItem});
    buttonMenu->setPosition(0.f, 0.f);
    addChild(buttonMenu, 5);

    pageUrl = url;
    header = picture(look.header, look.files);
    if (GlobalVar::language == 1) repicture(header, look.englishHeader, look.files);
    header->setPosition(rel + 512.f, 698.f);
    addChild(header, 4);

    webView = WebView::create();
    webView->setPosition(rel + 512.f, kViewHeight / 2.f);
    webView->setContentSize(Size(GlobalVar::winSize.x, kViewHeight));
    webView->setScalesPageToFit(true);
    webView->setVisible(false);
    webView->loadURL(pageUrl);
    webView->setOnShouldStartLoading(
        [this](WebView* v, const std::string& u) { return onWebViewShouldStartLoading(v, u); });
    webView->setOnDidFinishLoading([this](WebView* v, const std::string& u) { onWebViewDidFinishLoading(v, u); });
    webView->setOnDidFailLoading([this](WebView* v, const std::string& u) { onWebViewDidFailLoading(v, u); });
    addChild(webView, 0);

    loadingSpinner = picture(look.spinner, look.files);
    if (look.greySpinner) loadingSpinner->setColor(Color3B(128, 128, 128));
    loadingSpinner->setScale(look.spinnerScale);
    loadingSpinner->setPosition(rel + 512.f, 324.f);
    loadingSpinner->setVisible(true);
    addChild(loadingSpinner, 10);

    auto* keys = EventListenerKeyboard::create();
    // The call is virtual, so a subclass's handling of the back key runs from here.
    keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* e) { onKeyPressed(code, e); };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* e) { onKeyReleased(code, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    schedule([this](float dt) { loader(dt); }, kSpinInterval, "loader");
    return true;
}

void WebPage::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// The exact comparison holds because steps of 30 from 0 land on 360 precisely: 330 + 30 becomes 0.
// Twelve steps of 0.075 s make a full turn in 0.9 s. A step that does not divide 360 would miss
// the reset.
void WebPage::loader(float) {
    float rotation = loadingSpinner->getRotation() + kSpin;
    if (rotation == 360.f) rotation = 0.f;
    loadingSpinner->setRotation(rotation);
}

void WebPage::showLoading() {
    if (webView) webView->setVisible(false);
    loadingSpinner->setVisible(true);
}

void WebPage::onWebViewDidFinishLoading(WebView*, const std::string&) {
    loadingSpinner->setVisible(false);
    if (webView) webView->setVisible(true);
}

void WebPage::onWebViewDidFailLoading(WebView*, const std::string&) {
    showLoading();
    messageBox(kFailMessage, kFailTitle);
}

// The menu's enabled state is itself the guard: the first caller disables it and gets true, and
// later callers get false. Buttons and keys are thus shut off together.
bool WebPage::letGo() {
    if (!buttonMenu->isEnabled()) return false;
    buttonMenu->setEnabled(false);
    return true;
}

// The pointer is cleared because removal may destroy the view; showLoading() and the finish
// handler test it before use.
void WebPage::removeWebView() {
    if (!webView) return;
    webView->removeFromParent();
    webView = nullptr;
}

void WebPage::finish() {
    RuvelRes::unloadTexturePack(kPack);
    Director::getInstance()->replaceScene(TransitionFade::create(kFade, SceneMenu::scene()));
}
