#pragma once
// A fixture for the maker's web pages: their pack and files, the scripted page engine in
// place of a real one (each view made is reachable through ScriptedWebView), the message
// boxes forgotten, a package name, and an application whose URL opener the test host
// records.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "app/MessageBox.h"
#include "core/GameFixture.h"
#include "scene/Scene.h"
#include "ui/MenuItem.h"
#include "ui/MessageBoxOverlay.h"
#include "ui/ScriptedWebView.h"

class WebPageTest : public GameTest {
protected:
    static constexpr const char* kPackage = "com.example.zp";

    class App : public engine::Application {
    public:
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    };

    explicit WebPageTest(float visibleWidth = 1366.f) : GameTest(visibleWidth, 768.f) {
        h->view()->setDesignResolutionSize(1366.f, 768.f, engine::ResolutionPolicy::FIXED_HEIGHT);
        GlobalVar::winSize = engine::Vec2(visibleWidth, 768.f);
        GlobalVar::relativeSize = engine::Vec2((visibleWidth - 1024.f) / 2.f, 0.f);
        for (const char* name : {"MAKER_DOMAIN", "MAKER_APPS_HOST", "MAKER_STORE_HOST"})
            ::unsetenv((std::string("ZORVANPELKARO_") + name).c_str());
        host.answer("com/razuroverez/wrapper/CreativeWrapper", "getPackageName", "()Ljava/lang/String;",
                    std::string(kPackage));
        h->addPack("SceneMore", {{"SceneMore/ButtonClose1.png", 70, 71},
                                 {"SceneMore/ButtonReload1.png", 70, 72},
                                 {"SceneMore/IDHeader.png", 600, 100},
                                 {"SceneMore/ENHeader.png", 610, 100},
                                 {"SceneMore/loading.png", 90, 90}});
        h->addPicture("internal/store/HeaderStore.png", 500, 90);
        h->addPicture("internal/store/EN_HeaderStore.png", 510, 90);
        h->addPicture("internal/store/LoadingSpin.png", 80, 80);
        h->addSound("sfx/touch");
        engine::ScriptedWebView::install();
        engine::platform::clearMessageBoxes();
    }
    ~WebPageTest() override {
        engine::ScriptedWebView::uninstall();
        engine::platform::clearMessageBoxes();
        for (const char* name : {"MAKER_DOMAIN", "MAKER_APPS_HOST", "MAKER_STORE_HOST"})
            ::unsetenv((std::string("ZORVANPELKARO_") + name).c_str());
    }

    // A new page of `Page` as the running scene, its first frame run.
    template <class Page>
    Page* open() {
        engine::Director* d = engine::Director::getInstance();
        if (d->getRunningScene())
            d->replaceScene(Page::scene());
        else
            d->runWithScene(Page::scene());
        h->frames(1);
        return page<Page>();
    }
    // The running scene's page layer (these pages have no tag).
    template <class Page>
    Page* page() const {
        engine::Scene* s = h->scene();
        if (!s) return nullptr;
        for (engine::Node* n : s->getChildren())
            if (auto* p = dynamic_cast<Page*>(n)) return p;
        return nullptr;
    }
    std::shared_ptr<engine::ScriptedWebView> view() const { return engine::ScriptedWebView::latest(); }

    void tapItem(engine::MenuItem* item) {
        const engine::Size s = item->getContentSize();
        h->tap(item->convertToWorldSpace(engine::Vec2(s.width / 2.f, s.height / 2.f)));
    }
    std::vector<engine::platform::MessageBoxRecord> boxes() const { return engine::platform::shownMessageBoxes(); }
    // The in-game box over the page, closed with its OK button (the next one, if any, shows).
    void closeBox() {
        ASSERT_TRUE(h->runUntil([] { return engine::MessageBoxOverlay::showing(); }, 1.0));
        h->frames(1);
        const std::size_t behind = engine::MessageBoxOverlay::waiting();
        const engine::Rect ok = engine::MessageBoxOverlay::okArea();
        h->tap(engine::Vec2(ok.getMidX(), ok.getMidY()));
        ASSERT_EQ(engine::MessageBoxOverlay::showing(), behind > 0);
        h->frames(1);  // the frame's input was the tap on OK
    }

    App app;
};
