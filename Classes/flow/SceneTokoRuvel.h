#pragma once
// The maker's web store page for this application. Links on the maker's own site stay in
// the view; any other goes to the browser and the page stays. The back key walks back
// through the pages shown, then closes. Refresh makes the page afresh. No screen opens it.

#include <string>

#include "flow/WebPage.h"

namespace engine {
class Scene;
}

class SceneTokoRuvel : public WebPage {
public:
    static engine::Scene* scene();
    static std::string storeUrl();

    ~SceneTokoRuvel() override;
    bool init() override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    virtual void buttonCloseCallback(engine::Ref* sender);
    virtual void buttonRefreshCallback(engine::Ref* sender);

    bool onWebViewShouldStartLoading(engine::WebView* view, const std::string& url) override;
    std::string getDescription() const override { return "SceneTokoRuvel"; }
};
