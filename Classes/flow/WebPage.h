#pragma once
// What the maker's two web pages share: a white screen, a header, the web view below it
// (hidden until its page has loaded), a turning spinner while it is hidden, Close at the
// top left and a reload button at the top right, both pulsing. A failed load shows a
// message box; Close acts once, drops the view and fades to the main menu.
//
// The pages have no freeze flag or touch handler: their buttons work through their menu.

#include <string>

#include "base/Ref.h"
#include "scene/Event.h"
#include "scene/Layer.h"
#include "ui/MenuItem.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Sprite;
class WebView;
}  // namespace engine

class WebPage : public engine::Layer {
public:
    static constexpr const char* kPack = "SceneMore";
    static constexpr const char* kFailTitle = "Could not connect to server.\nCheck your internet connection";
    static constexpr const char* kFailMessage = "Connection Failed";

    ~WebPage() override;
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // Every 0.075 s: the spinner turns by 30 degrees.
    void loader(float dt);
    // Unloads the pack and fades to the main menu.
    void finish();
    virtual bool onWebViewShouldStartLoading(engine::WebView* view, const std::string& url) = 0;
    virtual void onWebViewDidFinishLoading(engine::WebView* view, const std::string& url);
    void onWebViewDidFailLoading(engine::WebView* view, const std::string& url);

    // Plain references into the layer's own tree.
    engine::Menu* buttonMenu = nullptr;
    engine::MenuItemSprite* closeItem = nullptr;
    engine::MenuItemSprite* reloadItem = nullptr;
    engine::Sprite* header = nullptr;
    engine::Sprite* loadingSpinner = nullptr;
    // Null once the page has dropped it.
    engine::WebView* webView = nullptr;
    std::string pageUrl;

protected:
    struct Look {
        const char* screenName;
        // Pictures: frames of the pack, or files when `files` is set.
        bool files;
        const char* header;
        const char* englishHeader;
        const char* spinner;
        bool greySpinner;
        float spinnerScale;
    };

    // The set-up both pages share, with what differs.
    bool initPage(const Look& look, const std::string& url, engine::MenuItem::Callback close,
                  engine::MenuItem::Callback reload);
    // The once-only guard of leaving: false when the page has already let go.
    bool letGo();
    void removeWebView();
    void showLoading();
};
