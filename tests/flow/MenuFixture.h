#pragma once
// The main menu under test: the screen metrics of a chosen visible width, a texture pack
// with every picture the menu asks for (small ones for the backdrop), the skeletons of the
// star ship and the promotion figure, and the menu's sounds. The launch count is one at
// which no dialog opens, unless a test stores another.

#include <algorithm>
#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "audio/AudioEngine.h"
#include "core/GameFixture.h"
#include "flow/SceneMenu.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"
#include "ui/MenuItem.h"

namespace testsupport {

using namespace engine;

// A delay started in a frame takes its first step in the next one: one frame either way.
constexpr double kOneFrame = 1.5 * Harness::kFrame;

// A figure of one bone and one slot showing one square region, with the animations the
// menu plays; each animation keeps the pose, so the figure's box is the square's.
inline std::string skeletonJson(float side, const std::vector<std::string>& animations) {
    std::string json = R"({"bones": [{"name": "root"}], "slots": [{"name": "body", "bone": "root", "attachment": "box"}],)";
    json += R"("skins": {"default": {"body": {"box": {"width": )" + std::to_string(side) +
            R"(, "height": )" + std::to_string(side) + "}}}}, \"animations\": {";
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (i) json += ", ";
        json += "\"" + animations[i] +
                R"(": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}}})";
    }
    return json + "}}";
}

inline std::string atlasText(const std::string& page, int side) {
    const std::string s = std::to_string(side);
    return page + "\nsize: " + s + "," + s + "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nbox\n" +
           "  rotate: false\n  xy: 0, 0\n  size: " + s + ", " + s + "\n  orig: " + s + ", " + s +
           "\n  offset: 0, 0\n  index: -1\n";
}

// The picture sizes of the fixture pack; the backdrop's do not matter here and are kept small.
inline const std::vector<FixtureFrame> kMenuFrames = {
    {"Background.png", 64, 48},      {"Awan.png", 64, 32},            {"Pulau1.png", 64, 32},
    {"Pulau2.png", 64, 32},          {"Pulau3.png", 64, 32},          {"Laut.png", 64, 20},
    {"AnimasiPaus1.png", 100, 60},   {"AnimasiPaus2.png", 100, 60},   {"AnimasiPaus3.png", 100, 60},
    {"AnimasiPaus4.png", 100, 60},   {"AnimasiPaus5.png", 100, 60},   {"AnimasiPaus6.png", 100, 60},
    {"Kapal.png", 150, 120},         {"Matahari1.png", 120, 120},     {"Matahari2.png", 160, 160},
    {"LogoRuvel.png", 100, 100},     {"PanelBintang.png", 200, 80},
    {"SceneMenu/ButtonBelajar.png", 240, 120}, {"ButtonPlay1.png", 240, 120}, {"ButtonPlay2.png", 240, 120},
    {"ButtonSetting1.png", 80, 80},  {"ButtonSetting2.png", 80, 80},  {"ButtonMore1.png", 100, 100},
    {"ButtonMore2.png", 100, 100},
    // The dialogs and the exit ad's panel.
    {"PanelDialog.png", 880, 520}, {"DialogReviewdanShare/IconTupo.png", 200, 240},
    {"DialogInfoAwal/TitleHaloAyahBunda.png", 600, 70}, {"DialogInfoAwal/TextInfoAwal.png", 700, 200},
    {"DialogInfoAwal/TextInfoAwalB.png", 700, 50}, {"DialogInfoAwal/ButtonYaSayaMengerti.png", 300, 60},
    {"DialogReviewdanShare/TitleReview.png", 560, 70}, {"DialogReviewdanShare/TeksReview.png", 380, 180},
    {"DialogReviewdanShare/TitleBagikan.png", 560, 70}, {"DialogReviewdanShare/TeksBagikan.png", 380, 180},
    {"DialogReviewdanShare/ButtonBagikan.png", 240, 70}, {"ButtonNantiSaja1.png", 210, 70},
    {"ButtonReview1.png", 210, 70},
};

class MenuFixture : public GameTest {
protected:
    // A title of 700 x 440 covers the sun's centre, so a tap there can fall through to it.
    explicit MenuFixture(float frameWidth = 1366.f, bool assets = true, Size title = Size(300.f, 100.f))
        : GameTest(frameWidth, 768.f) {
        h->view()->setDesignResolutionSize(1366.f, 768.f, ResolutionPolicy::FIXED_HEIGHT);
        const Size visible = Director::getInstance()->getVisibleSize();
        GlobalVar::winSize = Vec2(visible.width, visible.height);
        GlobalVar::relativeSize = Vec2((visible.width - 1024.f) / 2.f, 0.f);
        RuvelAds::_AdServiceID = 0;
        RuvelAds::_allowBanner = true;
        h->store().setIntegerForKey("USAGE", 2);
        if (!assets) return;
        auto frames = kMenuFrames;
        frames.push_back({"Title.png", static_cast<int>(title.width), static_cast<int>(title.height)});
        h->addPack("Menu", frames);
        h->addPack("SceneMore", {{"SceneMore/ButtonClose1.png", 60, 60}});
        RuvelRes::loadTexturePack("Menu");
        writeSkeleton("spine/AdsBintang", 160, {"AdsBintang"});
        writeSkeleton("internal/data/ScenePromo/ButtonPromo", 100, {"Idle_ID", "Idle_EN", "Klik"});
        h->addPicture("internal/ButtonExit.png", 220, 80);
        h->addPicture("internal/ButtonInstall.png", 220, 80);
        for (const char* s : {"sfx/touch", "sfx/star", "sfx/voices_id/title", "sfx/voices_id/title_sub1",
                              "sfx/voices_id/title_sub2", "sfx/voices_id/title_sub3"})
            h->addSound(s);
    }
    ~MenuFixture() override { RuvelAds::_allowBanner = true; }

    void writeSkeleton(const std::string& base, int side, const std::vector<std::string>& animations) {
        const std::string page = base.substr(base.rfind('/') + 1) + ".png";
        h->addAsset(base + ".json", skeletonJson(static_cast<float>(side), animations));
        h->addAsset(base + ".atlas", atlasText(page, side));
        h->addPicture(base.substr(0, base.rfind('/') + 1) + page, side, side);
    }

    SceneMenu* run() {
        Director::getInstance()->runWithScene(SceneMenu::scene());
        h->frames(1);
        menu = h->layerAs<SceneMenu>();
        return menu;
    }
    // A fresh menu in place of the running one, for tests that try several cases in turn.
    SceneMenu* restart() {
        if (!h->scene()) return run();
        Director::getInstance()->replaceScene(SceneMenu::scene());
        h->frames(1);
        menu = h->layerAs<SceneMenu>();
        return menu;
    }
    // A point of the whale clear of the promotion figure, which stands over its home.
    Vec2 onWhale() const { return menu->whale->getPosition() + Vec2(31.f, 0.f); }

    float rel() const { return GlobalVar::relativeSize.x; }
    float width() const { return GlobalVar::winSize.x; }
    static Vec2 centre(const Node* n) {
        const Rect box = n->getBoundingBox();
        return {box.getMidX(), box.getMidY()};
    }
    void tapItem(MenuItem* item) { h->tap(item->convertToWorldSpace(Vec2(item->getContentSize().width / 2.f,
                                                                         item->getContentSize().height / 2.f))); }

    int count(const std::string& path) const {
        auto p = h->played();
        return static_cast<int>(std::count(p.begin(), p.end(), path));
    }
    // Times at which `path` started, in order.
    std::vector<double> startTimes(const std::string& path) const {
        std::vector<double> out;
        for (const AudioEvent& e : h->audio().events())
            if (e.kind == AudioEvent::Kind::PlayEffect && e.path == path) out.push_back(e.time);
        return out;
    }
    std::vector<double> musicStarts() const {
        std::vector<double> out;
        for (const AudioEvent& e : h->audio().eventsOfKind(AudioEvent::Kind::PlayMusic)) out.push_back(e.time);
        return out;
    }
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& c : host.calls()) n += c.method == method;
        return n;
    }
    void runUntilTime(double t) { h->seconds(t - h->now()); }
    // Runs until the running scene's screen is of this class; true when it came in time.
    bool reaches(const std::string& description, double seconds) {
        return h->runUntil(
            [&] {
                Node* l = h->layer();
                return l && l->getDescription() == description;
            },
            seconds);
    }

    SceneMenu* menu = nullptr;
};

}  // namespace testsupport
