/*
 * Hosts a web page and decides, for each navigation the view asks about, whether it loads here or
 * goes to the browser. The flags pageLoaded and replacing carry that decision between the load
 * callbacks and the buttons: a finished load arms the hand-over, while a handed-on link or a
 * reload disarms it. Page building and closing are left to WebPage.
 */
#include "flow/SceneMore.h"

#include "app/Director.h"
#include "base/Ref.h"
#include "core/AppSettings.h"
#include "core/GlobalVar.h"
#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"
#include "sprites/Sprite.h"
#include "ui/Menu.h"
#include "ui/WebView.h"

using namespace engine;

Scene* SceneMore::scene() { return ScreenScene::create<SceneMore>(false); }

std::string SceneMore::catalogueUrl(int language) {
    return "https://" + AppSettings::makerAppsHost() +
           (language == 1 ? "/brand/zorvanandfriends?lang=en" : "/brand/zorvan");
}

SceneMore::~SceneMore() = default;

bool SceneMore::init() {
    static const Look look{"SceneMore", false, "SceneMore/IDHeader.png", "SceneMore/ENHeader.png",
                           "SceneMore/loading.png", false, 0.5f};
    pageLoaded = 0;
    return initPage(look, catalogueUrl(GlobalVar::language), [this](Ref* s) { buttonSkipCallback(s); },
                    [this](Ref* s) { buttonHomeCallback(s); });
}

bool SceneMore::onWebViewShouldStartLoading(WebView*, const std::string& url) {
    // From the hand-over until the new page takes over, further navigations are refused, so a
    // second tap can neither open the browser again nor queue another replacement.
    if (replacing) return false;
    if (pageLoaded == 1) {
        // The view never fetches a handed-on link; the new catalogue comes next frame,
        // outside the view's own callback.
        GlobalVar::jniShowUrl(url);
        pageLoaded = 0;
        replacing = true;
        // Unless the page has been closed (or replaced) meanwhile.
        RefPtr<SceneMore> self(this);
        Director::getInstance()->getScheduler()->performFunctionInMainThread([self] {
            if (self->isRunning() && self->buttonMenu->isEnabled())
                Director::getInstance()->replaceScene(SceneMore::scene());
        });
        return false;
    }
    showLoading();
    return true;
}

void SceneMore::onWebViewDidFinishLoading(WebView* view, const std::string& url) {
    WebPage::onWebViewDidFinishLoading(view, url);
    pageLoaded = 1;
}

void SceneMore::buttonSkipCallback(Ref*) {
    if (!letGo()) return;
    RuvelAudio::playEffect("sfx/touch");
    removeWebView();
    finish();
}

void SceneMore::buttonHomeCallback(Ref*) {
    // Cleared before loadURL: with the flag still 1, this load would be taken for a tapped link,
    // sent to the browser and refused in the view.
    pageLoaded = 0;
    RuvelAudio::playEffect("sfx/touch");
    if (webView) webView->loadURL(pageUrl);
}

void SceneMore::onKeyPressed(EventKeyboard::KeyCode code, Event*) {
    // claimInput is asked only after the key has proved to be the back key, so other keys claim
    // nothing.
    if (code == EventKeyboard::KeyCode::KEY_BACK && ScreenScene::claimInput()) buttonSkipCallback(closeItem);
}
