#pragma once
// A fixture for the parent pages (the gate, the settings page): the island backdrop's
// and the pages' pictures as frames of one loaded pack, each of a size of its own, the
// touch sound, and the screen metrics of a chosen visible width.

#include <algorithm>
#include <string>
#include <vector>

#include "app/Director.h"
#include "app/GLView.h"
#include "core/GameFixture.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"
#include "ui/MenuItem.h"

class ParentPagesTest : public GameTest {
protected:
    explicit ParentPagesTest(float visibleWidth = 1366.f) : GameTest(visibleWidth, 768.f) {
        h->view()->setDesignResolutionSize(1366.f, 768.f, engine::ResolutionPolicy::FIXED_HEIGHT);
        GlobalVar::winSize = engine::Vec2(visibleWidth, 768.f);
        GlobalVar::relativeSize = engine::Vec2((visibleWidth - 1024.f) / 2.f, 0.f);
        std::vector<testsupport::FixtureFrame> frames = {
            {"Background.png", 300, 200}, {"Awan.png", 120, 60},        {"Pulau1.png", 90, 50},
            {"Pulau2.png", 92, 50},       {"Pulau3.png", 94, 50},       {"Laut.png", 200, 40},
            {"PanelDialog.png", 700, 500}, {"PanelPersetujuan.png", 640, 420}, {"TitleKhususOrangTua.png", 400, 70},
            {"PanelSetting1.png", 800, 600}, {"ButtonHome1.png", 80, 81}, {"ButtonHome2.png", 80, 82},
            {"ButtonUndo1.png", 70, 71},  {"ButtonUndo2.png", 70, 72},  {"ButtonOpen0.png", 200, 90},
            {"ButtonOpen1.png", 200, 91}, {"ButtonOpen2.png", 200, 92}, {"ButtonMusic1.png", 80, 83},
            {"ButtonMusic2.png", 80, 84},
        };
        for (const char* base : {"ButtonAlif", "ButtonBa", "ButtonTa", "ButtonTsa", "ButtonJim", "ButtonRate",
                                 "ButtonMore", "ButtonMail", "ButtonFacebook", "ButtonTwitter"}) {
            frames.push_back({std::string(base) + "1.png", 100, 90});
            frames.push_back({std::string(base) + "2.png", 100, 90});
        }
        for (int v = 1; v <= 5; ++v) {
            frames.push_back({"Quest" + std::to_string(v) + ".png", 60 + v, 60});
            frames.push_back({"Text" + std::to_string(v) + ".png", 50 + v, 50});
        }
        h->addPack("Parents", frames);
        RuvelRes::loadTexturePack("Parents");
        // A launch that brings the menu no dialog, which would hold its buttons.
        h->store().setIntegerForKey("USAGE", 2);
        h->addSound("sfx/touch");
        h->addSound("sfx/theme");
    }
    ~ParentPagesTest() override { engine::Director::getInstance()->setDepthTest(false); }

    // A new scene of `Screen` as the running one, its first frame run.
    template <class Screen>
    Screen* open() {
        engine::Director* d = engine::Director::getInstance();
        if (d->getRunningScene())
            d->replaceScene(Screen::scene());
        else
            d->runWithScene(Screen::scene());
        h->frames(1);
        return h->layerAs<Screen>();
    }

    void tapItem(engine::MenuItem* item) {
        const engine::Size s = item->getContentSize();
        h->tap(item->convertToWorldSpace(engine::Vec2(s.width / 2.f, s.height / 2.f)));
    }

    int count(const std::string& path) const {
        auto p = h->played();
        return static_cast<int>(std::count(p.begin(), p.end(), path));
    }
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& c : host.calls()) n += c.method == method;
        return n;
    }
    // The picture a menu item shows now.
    static std::string shownPicture(engine::MenuItemSprite* item) {
        for (engine::Node* n : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()})
            if (n && n->isVisible())
                if (auto* s = dynamic_cast<engine::Sprite*>(n)) return s->getPictureName();
        return {};
    }
};
