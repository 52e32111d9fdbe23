/*
 * Supplies the store page's look, address and link rule to WebPage, which builds the view and
 * buttons. Close and Refresh both pass through letGo, so whichever comes first ends this page's
 * use.
 */
#include "flow/SceneTokoRuvel.h"

#include "app/Director.h"
#include "core/AppSettings.h"
#include "core/GlobalVar.h"
#include "core/RuvelAudio.h"
#include "flow/MakerLink.h"
#include "flow/ScreenScene.h"
#include "scene/Scene.h"
#include "ui/Menu.h"
#include "ui/WebView.h"

using namespace engine;

// Passing false adds the layer without ScreenScene's tag, so looking it up by kLayerTag finds
// nothing.
Scene* SceneTokoRuvel::scene() { return ScreenScene::create<SceneTokoRuvel>(false); }

std::string SceneTokoRuvel::storeUrl() {
    return "https://" + AppSettings::makerStoreHost() + "/" + GlobalVar::jniGetPackageName() + "/android";
}

SceneTokoRuvel::~SceneTokoRuvel() = default;

bool SceneTokoRuvel::init() {
    static const Look look{"SceneTokoRuvel",
                           true,
                           "internal/store/HeaderStore.png",
                           "internal/store/EN_HeaderStore.png",
                           "internal/store/LoadingSpin.png",
                           true,
                           1.f};
    return initPage(look, storeUrl(), [this](Ref* s) { buttonCloseCallback(s); },
                    [this](Ref* s) { buttonRefreshCallback(s); });
}

// True lets the view load the address, with the spinner shown meanwhile; false cancels the load
// after the browser has been given it.
bool SceneTokoRuvel::onWebViewShouldStartLoading(WebView*, const std::string& url) {
    if (MakerLink::isMakerPage(url, AppSettings::makerDomain())) {
        showLoading();
        return true;
    }
    GlobalVar::jniShowUrl(url);
    return false;
}

void SceneTokoRuvel::buttonCloseCallback(Ref*) {
    if (!letGo()) return;
    RuvelAudio::playEffect("sfx/touch");
    removeWebView();
    finish();
}

void SceneTokoRuvel::buttonRefreshCallback(Ref*) {
    // Like Close, it lets go of the page for good: later taps and keys do nothing.
    if (!letGo()) return;
    RuvelAudio::playEffect("sfx/touch");
    removeWebView();
    // The new layer starts at storeUrl() again, not at the page last shown.
    Director::getInstance()->replaceScene(SceneTokoRuvel::scene());
}

void SceneTokoRuvel::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    if (code != EventKeyboard::KeyCode::KEY_BACK || !ScreenScene::claimInput()) return;
    // webView is tested first because it is null once dropped. After two followed links, two
    // presses go back and the third closes.
    if (webView && buttonMenu->isEnabled() && webView->canGoBack())
        webView->goBack();
    else
        buttonCloseCallback(closeItem);
}
