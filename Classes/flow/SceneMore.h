#pragma once
// The maker's catalogue of other apps, opened by the side bar's more-games button. Until
// its page has first finished loading, every navigation stays in the view (redirects);
// after that, a link tapped in it goes to the browser and the catalogue is made afresh.
// Reload loads the page again in the same view; the back key is Close.

#include <string>

#include "flow/WebPage.h"

namespace engine {
class Scene;
}

class SceneMore : public WebPage {
public:
    static engine::Scene* scene();
    // The catalogue's address for the voice language (1 English, anything else Indonesian).
    static std::string catalogueUrl(int language);

    ~SceneMore() override;
    bool init() override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    // Close.
    virtual void buttonSkipCallback(engine::Ref* sender);
    // Reload.
    virtual void buttonHomeCallback(engine::Ref* sender);

    bool onWebViewShouldStartLoading(engine::WebView* view, const std::string& url) override;
    void onWebViewDidFinishLoading(engine::WebView* view, const std::string& url) override;
    std::string getDescription() const override { return "SceneMore"; }

    // 1 once a load has finished; cleared by Reload and by handing a link on.
    int pageLoaded = 0;
    // A link has gone to the browser and a new catalogue replaces this one next frame.
    bool replacing = false;
};
